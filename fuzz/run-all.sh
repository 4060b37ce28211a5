#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, starting from its seeds (copied to a
# temporary corpus, so the committed seeds stay as they are). Fails on any crash, leak, hang
# (-timeout) or running out of memory (-rss_limit_mb).
#   fuzz/run-all.sh BUILD_DIR SECONDS
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build_dir=$1
seconds=$2
targets="$build_dir/fuzz/targets.txt"
if [ ! -f "$targets" ]; then
    echo "no fuzz targets in $build_dir (configure with -DQUILLARY_FUZZ=ON)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# As many targets at once as there are processors: each is one process fuzzing one input at a
# time, so the whole run takes SECONDS times the targets over the processors.
jobs=$(nproc)

# run_target NAME BINARY SEEDS: writes NAME.log and NAME.status (0 passed) into the work folder.
run_target() {
    local name=$1 binary=$2 seeds=$3
    local corpus="$work/$name"
    if [ ! -x "$binary" ]; then
        echo "fuzz target $name is not built ($binary)" >"$work/$name.log"
        echo 1 >"$work/$name.status"
        return
    fi
    mkdir -p "$corpus"
    if [ -d "$seeds" ]; then cp -r "$seeds"/. "$corpus"/; fi
    local status=0
    (cd "$work" && "$binary" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 >"$work/$name.log" 2>&1) || status=1
    echo "$status" >"$work/$name.status"
}

names=()
while read -r name binary seeds; do
    [ -n "$name" ] || continue
    names+=("$name")
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    echo "== $name for ${seconds}s"
    run_target "$name" "$binary" "$seeds" </dev/null &
done <"$targets"
wait

failed=0
ran=${#names[@]}
for name in "${names[@]}"; do
    if [ "$(cat "$work/$name.status" 2>/dev/null || echo 1)" != 0 ]; then
        echo "fuzz target $name failed:" >&2
        tail -n 60 "$work/$name.log" >&2
        failed=$((failed + 1))
    else
        echo "-- $name"
        grep -E "^(stat::number_of_executed_units|Done)" "$work/$name.log" || true
    fi
done

if [ "$ran" -eq 0 ]; then
    echo "no fuzz targets listed in $targets" >&2
    exit 1
fi
echo "fuzz: $((ran - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
