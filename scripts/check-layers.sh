#!/usr/bin/env bash
# Checks that the source folders depend on each other one way only, as scripts/layers.txt
# lists them: a folder may include its own headers and those of every folder it reaches
# through the folders it links to; folders side by side include nothing of each other. A
# test in tests/<folder>/ is held to the same rule as <folder> itself.
#
#   scripts/check-layers.sh [qm_FOLDER=LIBRARY.a ...]
#
# With the built libraries (every folder that has sources of its own), it also checks that no
# library takes a symbol that only a library above it or beside it defines (a declaration
# written by hand instead of an include). ctest runs it as the test "layer_directions".
set -euo pipefail
cd "$(dirname "$0")/.."

layers=()
declare -A links=()
while read -r name below; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    layers+=("$name")
    links[$name]="$below"
done <scripts/layers.txt

# allowed[x]: x and everything it reaches.
declare -A allowed=()
reach() {
    local seen=" $1 " todo=("$1") next
    while [ ${#todo[@]} -gt 0 ]; do
        next=${todo[0]}
        todo=("${todo[@]:1}")
        for below in ${links[$next]}; do
            [[ "$seen" == *" $below "* ]] && continue
            seen+="$below "
            todo+=("$below")
        done
    done
    echo "$seen"
}
for layer in "${layers[@]}"; do
    allowed[$layer]=$(reach "$layer")
done

# The folder of the list that holds a path: the longest one it begins with.
owner() {
    local path=$1 best=""
    for layer in "${layers[@]}"; do
        if [[ "$path" == "$layer/"* && ${#layer} -gt ${#best} ]]; then
            best=$layer
        fi
    done
    echo "$best"
}

failures=0
tops=$(printf '%s\n' "${layers[@]}" | cut -d/ -f1 | sort -u | paste -sd'|')

# Includes: every "#include "folder/..."" or <folder/...> naming a folder of the list, in the
# product's folders and in the tests of each.
check_includes() { # FOLDER-TO-CHECK-AGAINST FILES-UNDER
    local layer=$1 place=$2 hit file included target
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        file=${hit%%:*}
        if [ -z "$layer" ]; then
            owned=$(owner "$file")
        else
            owned=$layer
        fi
        [ -n "$owned" ] || continue
        included=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"$hit")
        target=$(owner "$included")
        [ -n "$target" ] || continue
        if [[ " ${allowed[$owned]} " != *" $target "* ]]; then
            echo "$owned may not include $target: $hit"
            failures=$((failures + 1))
        fi
    done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($tops)/" \
        --include='*.cpp' --include='*.h' -r "$place" || true)
}
for top in $(tr '|' ' ' <<<"$tops"); do
    check_includes "" "$top"
    if [ -d "tests/$top" ]; then
        check_includes "$top" "tests/$top"
    fi
done

# Symbols: what each library leaves undefined and another library defines outright (weak
# definitions, such as template instances and inline functions, are made wherever they are
# used and prove nothing).
if [ $# -gt 0 ]; then
    declare -A library=()
    for given in "$@"; do
        target=${given%%=*}
        for layer in "${layers[@]}"; do
            [ "qm_${layer//\//_}" == "$target" ] && library[$layer]=${given#*=}
        done
        if [ "$target" == "$given" ] || [ -z "${library[*]}" ]; then
            echo "not a library of scripts/layers.txt: $given" >&2
            exit 2
        fi
    done
    built=()
    for layer in "${layers[@]}"; do
        [ -n "${library[$layer]:-}" ] && built+=("$layer")
    done
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/qm-layers-XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    for layer in "${built[@]}"; do
        file=$scratch/${layer//\//_}
        nm --format=posix "${library[$layer]}" 2>/dev/null |
            awk 'NF >= 2 && $2 ~ /^[TDBR]$/ { print $1 }' | sort -u >"$file.strong"
        nm --format=posix --defined-only "${library[$layer]}" 2>/dev/null |
            awk 'NF >= 2 { print $1 }' | sort -u >"$file.defined"
        nm --format=posix --undefined-only "${library[$layer]}" 2>/dev/null |
            awk 'NF >= 2 { print $1 }' | sort -u |
            comm -23 - "$file.defined" >"$file.needed"
        if [ ! -s "$file.strong" ]; then
            echo "no symbols read from ${library[$layer]}" >&2
            exit 2
        fi
    done
    for layer in "${built[@]}"; do
        for other in "${built[@]}"; do
            [[ " ${allowed[$layer]} " == *" $other "* ]] && continue
            taken=$(comm -12 "$scratch/${layer//\//_}.needed" "$scratch/${other//\//_}.strong")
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
