#!/usr/bin/env bash
# Checks that the source folders depend on each other one way only:
#
#   platform <- common <- keyword_db, tagger <- app
#
# A folder may include its own headers and those of the folders below it; keyword_db and
# tagger stand side by side and include nothing of each other.
#
#   scripts/check-layers.sh [PLATFORM.a COMMON.a KEYWORD_DB.a TAGGER.a APP.a]
#
# With the five built libraries, in that order, it also checks that no library takes a
# symbol that only a library above it or beside it defines (a declaration written by hand
# instead of an include). ctest runs it as the test "layer_directions".
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform common keyword_db tagger app)
declare -A allowed=(
    [platform]="platform"
    [common]="common platform"
    [keyword_db]="keyword_db common platform"
    [tagger]="tagger common platform"
    [app]="app keyword_db tagger common platform"
)

failures=0

# Includes: every "#include "folder/..."" or <folder/...> naming one of the five folders.
for layer in "${layers[@]}"; do
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        target=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([a-z_]+)\/.*/\1/' <<<"$hit")
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "$layer may not include $target: $hit"
            failures=$((failures + 1))
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](platform|common|keyword_db|tagger|app)/' \
        --include='*.cpp' --include='*.h' -r "$layer" || true)
done

# Symbols: what each library leaves undefined and another library defines outright (weak
# definitions, such as template instances and inline functions, are made wherever they are
# used and prove nothing).
if [ $# -gt 0 ]; then
    if [ $# -ne ${#layers[@]} ]; then
        echo "give the five libraries in the order: ${layers[*]}" >&2
        exit 2
    fi
    libraries=("$@")
    declare -A library
    for i in "${!layers[@]}"; do
        library[${layers[$i]}]=${libraries[$i]}
    done
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/qm-layers-XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    for layer in "${layers[@]}"; do
        nm --format=posix "${library[$layer]}" 2>/dev/null |
            awk 'NF >= 2 && $2 ~ /^[TDBR]$/ { print $1 }' | sort -u >"$scratch/$layer.strong"
        nm --format=posix --defined-only "${library[$layer]}" 2>/dev/null |
            awk 'NF >= 2 { print $1 }' | sort -u >"$scratch/$layer.defined"
        nm --format=posix --undefined-only "${library[$layer]}" 2>/dev/null |
            awk 'NF >= 2 { print $1 }' | sort -u |
            comm -23 - "$scratch/$layer.defined" >"$scratch/$layer.needed"
        if [ ! -s "$scratch/$layer.strong" ]; then
            echo "no symbols read from ${library[$layer]}" >&2
            exit 2
        fi
    done
    for layer in "${layers[@]}"; do
        for other in "${layers[@]}"; do
            [[ " ${allowed[$layer]} " == *" $other "* ]] && continue
            taken=$(comm -12 "$scratch/$layer.needed" "$scratch/$other.strong")
            [ -n "$taken" ] || continue
            echo "$layer uses what only $other defines:"
            c++filt <<<"$taken" | head -n 10 | sed 's/^/    /'
            failures=$((failures + 1))
        done
    done
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures dependencies run against the folders' order"
    exit 1
fi
echo "the folders depend on each other one way only"
