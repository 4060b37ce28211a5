#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, where missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev qt6-wayland libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libmspack-dev
    fonts-liberation
    clang libclang-rt-14-dev clang-format
    socat mscompress poppler-utils desktop-file-utils appstream lintian dpkg-dev fakeroot file
    cups printer-driver-cups-pdf fonts-dejavu-core xdg-utils librsvg2-bin qt6-svg-dev
    python3 python3-vobject abook sqlite3 miller
    xvfb xauth openbox xdotool x11-utils at-spi2-core python3-pyatspi dbus-x11 weston
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
