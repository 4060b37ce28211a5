#!/usr/bin/env bash
# desktop_session.sh x11|wayland PROGRAM WORK_DIR SCRIPT [ARGS...]: starts PROGRAM in an empty
# WORK_DIR in a fresh desktop session, with a session bus and the accessibility bus, runs the
# Python SCRIPT against it with the system's python3 (where pyatspi lives) and ends the program if
# the script left it running. x11 is Xvfb with openbox; wayland is a headless weston and no X
# display at all. Exits with the script's status, or 77 (skipped) when a tool is missing.
set -euo pipefail
session=$1
program=$2
work=$3
script=$4
shift 4

python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
skip() {
    echo "$1 is not installed: skipped"
    exit 77
}
tools=(dbus-run-session)
case $session in
    x11) tools+=(xvfb-run openbox) ;;
    wayland) tools+=(weston) ;;
    *) echo "unknown session $session" >&2; exit 2 ;;
esac
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool"
done
[ -x "$launcher" ] || skip "the AT-SPI bus"
"$python" -c 'import pyatspi' 2>/dev/null || skip pyatspi

if [ "${QUILLARY_E2E_INNER:-}" != 1 ]; then
    rm -rf "$work"
    mkdir -p "$work"
    export QUILLARY_E2E_INNER=1
    inner=(dbus-run-session -- "$0" "$session" "$program" "$work" "$script" "$@")
    [ "$session" = x11 ] && inner=(xvfb-run -a -s '-screen 0 1280x1024x24' "${inner[@]}")
    set +e
    "${inner[@]}" 2>&1 | grep -v -e 'Failed to set fd limit' -e 'SpiRegistry daemon is running'
    exit "${PIPESTATUS[0]}"
fi

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
# A runtime folder of this session's own: the accessibility bus puts its socket there, so that
# sessions running side by side never share (and break) one bus.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
"$launcher" --launch-immediately >/dev/null 2>&1 &
pids+=($!)
# The program and the script need the bus registered before they look for it.
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
if [ "$session" = x11 ]; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    platform=xcb
else
    unset DISPLAY
    export WAYLAND_DISPLAY=quillary-e2e
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
        [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
        sleep 0.1
    done
    platform=wayland
fi
sleep 1
cd "$work"
QT_QPA_PLATFORM=$platform QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
program_pid=$!
status=0
"$python" "$script" "$program_pid" "$@" || status=$?
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
exit $status
