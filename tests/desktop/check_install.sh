#!/usr/bin/env bash
# check_install.sh BUILD_DIR WORK_DIR: installs the build into WORK_DIR with prefix /usr and
# checks that every file a desktop expects is where it looks for it.
set -euo pipefail
build=$1
root=$2/root
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

status=0
fail() {
    echo "FAIL: $*"
    status=1
}
expect_file() {
    [ -f "$root/usr/$1" ] || fail "usr/$1 is not installed"
}

for program in quillary quillary-tool; do
    [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not an installed program"
done
expect_file share/applications/org.quillary.Quillary.desktop
expect_file share/metainfo/org.quillary.Quillary.metainfo.xml
expect_file share/icons/hicolor/scalable/apps/org.quillary.Quillary.svg
expect_file share/man/man1/quillary.1.gz
expect_file share/man/man1/quillary-tool.1.gz
expect_file share/doc/quillary/copyright
expect_file share/quillary/ldap/quillary.ldif
for size in 16 22 24 32 48 64 128 256; do
    png=share/icons/hicolor/${size}x${size}/apps/org.quillary.Quillary.png
    expect_file "$png"
    if [ -f "$root/usr/$png" ] && command -v file >/dev/null 2>&1; then
        file "$root/usr/$png" | grep -q "PNG image data, $size x $size," ||
            fail "$png is not a $size x $size PNG: $(file -b "$root/usr/$png")"
    fi
done

# The menu entry names the installed icon and starts the program in the user's data folder.
entry=$root/usr/share/applications/org.quillary.Quillary.desktop
if [ -f "$entry" ]; then
    grep -qx 'Icon=org.quillary.Quillary' "$entry" || fail "the desktop entry names another icon"
    grep -qx 'Exec=quillary --data-folder' "$entry" ||
        fail "the desktop entry does not start quillary in its data folder"
fi

# The manual pages read without a warning.
for page in quillary quillary-tool; do
    if [ -f "$root/usr/share/man/man1/$page.1.gz" ] && command -v groff >/dev/null 2>&1; then
        warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1 || true)
        [ -z "$warnings" ] || fail "the manual page of $page has warnings: $warnings"
    fi
done

# The entry, the metainfo and the icon as a software centre sees them together.
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate-tree --no-net "$root/usr" >"$2/validate-tree.log" 2>&1 ||
        fail "appstreamcli validate-tree: $(cat "$2/validate-tree.log")"
fi

[ $status -eq 0 ] && echo "installed tree is complete"
exit $status
