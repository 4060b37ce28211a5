#!/usr/bin/env bash
# fresh-check.sh [-j CPUS] [--keep]: runs ./test.sh on a freshly made, minimal Debian 12.
#
# Makes a Debian 12 (bookworm) root with debootstrap in a temporary folder, copies the working
# tree in (the files git knows of, with their changes; no build folder), and runs ./test.sh there
# as root, exactly as a new user on a new machine would: everything the project needs must come
# from its own set-up. First ./run.sh must install what it needs, build and start the program
# (stopped once it runs); then ./test.sh installs the rest and runs every test. Reports the
# result and exits with the status of ./test.sh (4 when ./run.sh failed).
#
# Everything runs in a mount and PID namespace of its own: the mounts the root needs (/proc,
# /sys, /dev, /dev/pts, /dev/shm) never show outside it and vanish with it, and no process
# started inside outlives it, also on Ctrl+C or a kill. The root is removed at the end unless
# --keep is given. Needs root, debootstrap and the Debian mirror (DEBIAN_MIRROR, by default
# http://deb.debian.org/debian). -j CPUS runs the tests on that many processors (all by
# default); a full run takes 20 to 40 minutes.
set -euo pipefail

# The whole script is one compound command, read before it runs: a change to this file during a
# run (they are long) cannot change what the run does.
{
cpus=
keep=0
while [ $# -gt 0 ]; do
    case $1 in
        -j) cpus=${2:?-j needs a number}; shift 2 ;;
        -j*) cpus=${1#-j}; shift ;;
        --keep) keep=1; shift ;;
        -h | --help) sed -n '2,17s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "fresh-check: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
if [ -n "$cpus" ] && ! [[ $cpus =~ ^[1-9][0-9]*$ ]]; then
    echo "fresh-check: -j needs a positive number, not $cpus" >&2
    exit 2
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security_mirror=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-check: run it as root (debootstrap and chroot need it), e.g. sudo $0" >&2
    exit 2
fi
for tool in debootstrap unshare chroot git; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "fresh-check: $tool is missing (apt-get install debootstrap util-linux git)" >&2
        exit 2
    }
done

root=$(mktemp -d "${TMPDIR:-/var/tmp}/quillary-fresh.XXXXXX")
log=$root.log
child=

cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then
        # The namespace's first process dies with unshare (--kill-child), and every other
        # process of the namespace with it.
        kill -KILL "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    if grep -q " ${root}[/ ]" /proc/self/mountinfo; then
        # Never the case with the namespace gone; if it is, removing would reach the mounts.
        echo "fresh-check: something is still mounted under $root; left in place" >&2
    elif [ $keep -eq 1 ]; then
        echo "fresh-check: the root is kept in $root"
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'echo "fresh-check: interrupted" >&2; exit 130' INT TERM HUP

# The working tree as it stands: tracked and new files that git does not ignore.
mkdir -p "$root/.tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$root/.tree"

# The part that runs inside the namespace, as its first process.
inner() {
    set -euo pipefail
    trap 'exit 130' INT TERM HUP
    local root=$1 mirror=$2 security_mirror=$3 cpus=$4
    echo "== debootstrap: Debian 12 (bookworm, minbase) from $mirror"
    debootstrap --variant=minbase bookworm "$root/sys-root" "$mirror" >"$root/debootstrap.log" 2>&1 || {
        tail -n 30 "$root/debootstrap.log"
        echo "fresh-check: debootstrap failed (the whole log: $root/debootstrap.log)" >&2
        return 3
    }
    local r=$root/sys-root
    cat >"$r/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
EOF
    # As in every chroot: packages do not start their services (a cupsd of the installed
    # package would listen beside the host's); the tests start their own servers.
    printf '#!/bin/sh\nexit 101\n' >"$r/usr/sbin/policy-rc.d"
    chmod 755 "$r/usr/sbin/policy-rc.d"
    cp -L /etc/resolv.conf "$r/etc/resolv.conf"

    # The root a mount of its own, as / is on a machine: mount namespaces made inside (the
    # full-disk tests make one) need / to be a mount point.
    mount --bind "$r" "$r"
    mount -t proc -o nosuid,nodev,noexec proc "$r/proc"
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$r/sys"
    mount -t tmpfs -o mode=755,nosuid quillary-dev "$r/dev"
    local node
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r name major minor <<<"$node"
        mknod -m 666 "$r/dev/$name" c "$major" "$minor"
    done
    mkdir "$r/dev/pts" "$r/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$r/dev/pts"
    ln -s pts/ptmx "$r/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$r/dev/shm"
    ln -s /proc/self/fd "$r/dev/fd"
    ln -s /proc/self/fd/0 "$r/dev/stdin"
    ln -s /proc/self/fd/1 "$r/dev/stdout"
    ln -s /proc/self/fd/2 "$r/dev/stderr"

    mkdir -p "$r/root/quillary"
    tar -C "$root/.tree" -cf - . | tar -C "$r/root/quillary" -xf -

    # ./run.sh first, while only its own packages can be there: it must install, build and
    # start the program. Started, the program is given a few seconds and then stopped by its pid.
    cat >"$r/root/run-check.sh" <<'EOF'
#!/bin/bash
set -u
cd /root/quillary
program=/root/quillary/build/app/quillary
QT_QPA_PLATFORM=offscreen ./run.sh >/root/run.log 2>&1 </dev/null &
pid=$!
until [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        status=$?
        tail -n 40 /root/run.log
        echo "fresh-check: ./run.sh ended with status $status before the program started" >&2
        exit 1
    fi
    sleep 1
done
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    tail -n 40 /root/run.log
    echo "fresh-check: the program started by ./run.sh ended at once (status $status)" >&2
    exit 1
fi
kill -TERM "$pid"
wait "$pid"
if grep -q "fonts are not installed" /root/run.log; then
    grep "fonts are not installed" /root/run.log
    echo "fresh-check: ./run.sh did not install the program's fonts" >&2
    exit 1
fi
echo "fresh-check: ./run.sh installed, built and started the program"
EOF
    chmod 755 "$r/root/run-check.sh"

    local env=(/usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
    local pin=()
    [ -n "$cpus" ] && pin=(taskset -c "0-$((cpus - 1))")
    echo "== ./run.sh in the fresh root${cpus:+ on $cpus processors}"
    "${pin[@]}" chroot "$r" "${env[@]}" /root/run-check.sh || return 4
    echo "== ./test.sh in the fresh root${cpus:+ on $cpus processors}"
    "${pin[@]}" chroot "$r" "${env[@]}" /bin/bash -c 'cd /root/quillary && ./test.sh'
}

echo "fresh-check: working in $root, the whole output in $log"
start=$(date +%s)
set +e
unshare --mount --pid --fork --kill-child --propagation private \
    bash -c "$(declare -f inner); inner \"\$@\"" inner "$root" "$mirror" "$security_mirror" "$cpus" \
    > >(tee "$log") 2>&1 &
child=$!
wait "$child"
status=$?
child=
set -e
minutes=$((($(date +%s) - start + 59) / 60))

echo
if [ $status -eq 0 ]; then
    echo "fresh-check: ./run.sh and ./test.sh PASSED on a fresh Debian 12 (${minutes} min)"
    grep -E '^[0-9]+% tests passed|\(Skipped\)$' "$log" || true
elif [ $status -eq 4 ]; then
    echo "fresh-check: ./run.sh FAILED on a fresh Debian 12 (${minutes} min)"
else
    echo "fresh-check: ./test.sh FAILED on a fresh Debian 12 (status $status, ${minutes} min)"
    sed -n '/tests passed, .* tests failed/,$p' "$log" | head -n 80
fi
echo "fresh-check: the whole output is in $log"
exit $status
}
