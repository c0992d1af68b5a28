#!/usr/bin/env bash
# Configures and builds Quillmark into build/ (the program folder).
#
#   scripts/build.sh [--program-only] [--werror]
#
#   --program-only  only the program and its folder (the executable, the dictionaries and the
#                   help pages), none of the tests, benchmarks and fuzz targets
#   --werror        compiler warnings are errors; build/ keeps this setting for later builds
#                   until it is configured with -DQM_WERROR=OFF
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
while [ $# -gt 0 ]; do
    case "$1" in
    --program-only) targets=(--target quillmark) ;;
    --werror) configure+=(-DQM_WERROR=ON) ;;
    *)
        echo "not understood: $1 (options: --program-only, --werror)" >&2
        exit 2
        ;;
    esac
    shift
done

bash scripts/install-deps.sh
cmake -S . -B build "${configure[@]}" >/dev/null
cmake --build build -j "$(nproc)" "${targets[@]}"
