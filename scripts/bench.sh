#!/usr/bin/env bash
# Builds Quillmark and runs every benchmark program in bench/ one after the other.
# Each prints our figure beside the other tool's and their ratio. Extra arguments are passed
# to every benchmark (for example a smaller size for a quick look).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for bench in build/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@" || status=1
done
exit $status
