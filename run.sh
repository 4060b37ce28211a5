#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillary in its data folder.
set -euo pipefail
cd "$(dirname "$0")"
source_dir=$(pwd)

# Say so at once rather than after a build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Quillary is a desktop program and needs a display: run it inside a graphical session" >&2
    echo "(or set DISPLAY, for example under Xvfb)." >&2
    exit 1
fi

# Only what building and running need: the test tools are ./test.sh's.
./scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLARY_TESTS=OFF -DQUILLARY_BENCH=OFF
cmake --build build -j "$(nproc)" --target quillary

# The program makes its data folder, $XDG_DATA_HOME/quillary, on first use.
exec "$source_dir/build/app/quillary" --data-folder
