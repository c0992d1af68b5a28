#!/usr/bin/env bash
# Builds Quillmark and runs every benchmark program in bench/ one after the other.
# Each prints our figure beside the other tool's and their ratio. Extra arguments are passed
# to every benchmark (for example a smaller size for a quick look).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The benchmarks compare with the sqlite3 command-line tool; it is needed for them alone.
if ! command -v sqlite3 >/dev/null 2>&1; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends sqlite3
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for bench in build/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@" || status=1
done
exit $status
