#!/usr/bin/env bash
# run_if_present.sh TOOL COMMAND...: runs COMMAND, or reports a skip (77) when TOOL is missing.
set -euo pipefail
tool=$1
shift
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
fi
exec "$@"
