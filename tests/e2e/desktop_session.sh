#!/usr/bin/env bash
# desktop_session.sh PROGRAM WORK_DIR SCRIPT [ARGS...]: starts PROGRAM in an empty WORK_DIR on a
# fresh X server (Xvfb, openbox) with a session bus and the accessibility bus, runs the Python
# SCRIPT against it with the system's python3 (where pyatspi lives), and ends the program if the
# script left it running. Exits with the script's status, or 77 (skipped) when a tool is missing.
set -euo pipefail
program=$1
work=$2
script=$3
shift 3

python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
for tool in xvfb-run dbus-run-session openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done
if [ ! -x "$launcher" ] || ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "the AT-SPI bus or pyatspi is not installed: skipped"
    exit 77
fi

if [ "${QUILLARY_E2E_INNER:-}" != 1 ]; then
    rm -rf "$work"
    mkdir -p "$work"
    export QUILLARY_E2E_INNER=1
    set +e
    xvfb-run -a -s '-screen 0 1280x1024x24' \
        dbus-run-session -- "$0" "$program" "$work" "$script" "$@" 2>&1 |
        grep -v -e 'Failed to set fd limit' -e 'SpiRegistry daemon is running'
    exit "${PIPESTATUS[0]}"
fi

"$launcher" --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
cd "$work"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
program_pid=$!
status=0
"$python" "$script" "$program_pid" "$@" || status=$?
if kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null || true
fi
wait "$program_pid" 2>/dev/null || true
kill "$wm_pid" "$launcher_pid" 2>/dev/null || true
exit $status
