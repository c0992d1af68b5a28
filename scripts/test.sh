#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds Quillmark with every test, benchmark
# and fuzz target, warnings counting as errors, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh --werror
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)"
