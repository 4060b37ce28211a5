#!/usr/bin/env bash
# check_deb.sh BUILD_DIR WORK_DIR: makes the Debian package with cpack and checks it with dpkg-deb
# and lintian, which must report no error. Skips (77) when a tool is missing.
set -euo pipefail
build=$1
work=$2
for tool in cpack dpkg-deb lintian fakeroot; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(ls "$work"/quillary_*.deb)

status=0
fail() {
    echo "FAIL: $*"
    status=1
}
depends=$(dpkg-deb -f "$deb" Depends)
for needed in qt6-qpa-plugins qt6-wayland libqt6widgets6 libcups2 libldap-2.5-0 fonts-dejavu-core fonts-liberation; do
    grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/quillary ./usr/share/applications/org.quillary.Quillary.desktop \
    ./usr/share/metainfo/org.quillary.Quillary.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.quillary.Quillary.svg \
    ./usr/share/man/man1/quillary.1.gz ./usr/share/doc/quillary/copyright \
    ./usr/bin/quillary-tool ./usr/share/man/man1/quillary-tool.1.gz; do
    grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done

# The packaged program runs from the unpacked files (with the libraries the package depends on).
dpkg-deb -x "$deb" "$work/unpacked"
version=$("$work/unpacked/usr/bin/quillary" --version 2>&1 || true)
[ "$version" = "quillary 1.0" ] || fail "the packaged program answers --version with: $version"
version=$("$work/unpacked/usr/bin/quillary-tool" --version 2>&1 || true)
[ "$version" = "quillary-tool 1.0" ] || fail "the packaged quillary-tool answers --version with: $version"

# The licence, where Debian and software centres read it.
copyright=$work/unpacked/usr/share/doc/quillary/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable form"
grep -qx "License: GPL-3+" "$copyright" || fail "the copyright file does not name GPL-3+"
grep -q "<project_license>GPL-3.0-or-later</project_license>" \
    "$work/unpacked/usr/share/metainfo/org.quillary.Quillary.metainfo.xml" ||
    fail "the metainfo does not name the project's licence"

# lintian warns about running as root; only its E: lines count.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
echo "$report"
if grep -q '^E:' <<<"$report"; then
    fail "lintian reports errors"
fi
[ $status -eq 0 ] && echo "package $(basename "$deb") is sound"
exit $status
