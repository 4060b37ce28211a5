#!/usr/bin/env bash
# install-deps.sh run|test: installs the Debian 12 packages that are missing. "run" is what
# building and running the program need (./run.sh); "test" is that and the tools the tests, the
# benchmarks, the fuzz targets and the package checks use (./test.sh). Without an argument, "test".
set -euo pipefail

# Building and running. The fonts are the faces the windows and reports name (README, "Fonts").
run_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev qt6-qpa-plugins qt6-wayland libgl-dev
    libmspack-dev libcups2-dev librsvg2-bin libldap-dev qtkeychain-qt6-dev
    fonts-dejavu-core fonts-liberation
)
# The tests and their peers.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    socat mscompress poppler-utils desktop-file-utils appstream lintian dpkg-dev fakeroot file
    cups printer-driver-cups-pdf xdg-utils qt6-svg-dev
    python3 python3-vobject abook sqlite3 miller
    xvfb xauth openbox xdotool x11-utils at-spi2-core python3-pyatspi dbus-x11 weston
    slapd ldap-utils openssl radicale xandikos vdirsyncer khard gnome-keyring
)

case ${1:-test} in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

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
