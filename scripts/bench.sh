#!/usr/bin/env bash
# Builds Quillmark and runs every benchmark program in bench/ one after the other.
# Each prints our figure beside the other tool's and their ratio. Extra arguments are passed
# to every benchmark (for example a smaller size for a quick look).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The tools the benchmarks compare against; CI and the program itself do not need them.
bench_tools=()
command -v vipsthumbnail >/dev/null 2>&1 || bench_tools+=(libvips-tools)
[ -x /usr/bin/convert-im6.q16 ] || command -v magick >/dev/null 2>&1 || bench_tools+=(imagemagick)
command -v sqlite3 >/dev/null 2>&1 || bench_tools+=(sqlite3)
command -v curl >/dev/null 2>&1 || bench_tools+=(curl)
if [ ${#bench_tools[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    echo "Installing for the benchmarks: ${bench_tools[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${bench_tools[@]}"
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for bench in build/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@" || status=1
done
exit $status
