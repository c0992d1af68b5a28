#!/usr/bin/env bash
# Installs what is missing, builds Quillmark (the program alone) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --program-only
exec ./build/quillmark
