#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the
# repository's .clang-format, naming the file and the lines; `clang-format -i FILE` mends it.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format is missing; scripts/install-deps.sh installs it" >&2
    exit 1
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r file; do
        [ -f "$file" ] && files+=("$file")
    done < <(git ls-files -- '*.cpp' '*.h')
else
    while IFS= read -r file; do
        files+=("$file")
    done < <(find app bench common fuzz keyword_db platform tagger tests -name '*.cpp' -o -name '*.h')
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "no C++ files found to check" >&2
    exit 1
fi

if ! "$format" --dry-run --Werror "${files[@]}"; then
    echo "the files above differ from their clang-format layout" >&2
    exit 1
fi
echo "clang-format: ${#files[@]} files as formatted"
