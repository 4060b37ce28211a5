#!/usr/bin/env bash
# Fails when a tracked C++ source file differs from what clang-format makes of it (.clang-format
# at the root). Lists each such file; `clang-format -i <file>` applies the format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${#files[@]}" -eq 0 ]; then
    exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
