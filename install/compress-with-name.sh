#!/bin/sh
# Compresses a file with mscompress into the SZDD format and keeps the last character of its
# name in the header (the format's name-restoring option), naming the result the same way:
# "quillary" becomes "quillar_", which the installer expands back to "quillary".
#   compress-with-name.sh <file> <output folder>
# MSCOMPRESS names the compressor when it is not "mscompress" on the PATH.
set -eu
src=$1
out_dir=$2
name=$(basename "$src")
last=$(printf '%s' "$name" | tail -c 1)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$src" "$tmp/$name"
"${MSCOMPRESS:-mscompress}" "$tmp/$name"
# mscompress leaves the name byte (offset 9) at 0: store the character there.
printf '%s' "$last" | dd of="$tmp/${name}_" bs=1 seek=9 count=1 conv=notrunc status=none
chmod --reference="$src" "$tmp/${name}_"
mv "$tmp/${name}_" "$out_dir/${name%?}_"
