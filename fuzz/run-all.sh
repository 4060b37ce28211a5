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
failed=0
ran=0
while read -r name binary seeds; do
    [ -n "$name" ] || continue
    if [ ! -x "$binary" ]; then
        echo "fuzz target $name is not built ($binary)" >&2
        ran=$((ran + 1))
        failed=$((failed + 1))
        continue
    fi
    corpus="$work/$name"
    mkdir -p "$corpus"
    if [ -d "$seeds" ]; then cp -r "$seeds"/. "$corpus"/; fi
    echo "== $name for ${seconds}s"
    ran=$((ran + 1))
    if ! (cd "$work" && "$binary" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
            -timeout=10 -print_final_stats=1 >"$work/$name.log" 2>&1); then
        echo "fuzz target $name failed:" >&2
        tail -n 60 "$work/$name.log" >&2
        failed=$((failed + 1))
    else
        grep -E "^(stat::number_of_executed_units|Done)" "$work/$name.log" || true
    fi
done <"$targets"

if [ "$ran" -eq 0 ]; then
    echo "no fuzz targets listed in $targets" >&2
    exit 1
fi
echo "fuzz: $((ran - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
