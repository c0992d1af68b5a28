#!/usr/bin/env bash
# Builds Quillmark and runs the benchmark programs of bench/, one after the other. Each prints
# our figures beside the other tool's, or beside the physical floor where no tool does the
# same job, as the minimum and median of interleaved pairs of runs, with their ratio
# (ours / theirs).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'EOF'
usage: bash scripts/bench.sh [options] [-- options for the benchmarks]

  --quick            small sizes, for a first look (passed on as --quick)
  --pairs N          interleaved pairs of runs, at least 5 (passed on as --pairs N)
  --only NAME        run only this benchmark; repeat it or give several names parted by
                     commas (names as --list shows them, with or without "bench_")
  --list             list the benchmarks and stop
  --no-build         run what build/bench holds without building first
  --install          install what is missing (the build's packages and the tools the
                     benchmarks compare against) with apt-get; without it the script names
                     what is missing with the command that installs it, and stops
  --help             this text

Options after "--" go to every benchmark that runs, for example
  bash scripts/bench.sh --only word_lists -- --lines 50000
Every benchmark lists its own options with --help: build/bench/bench_NAME --help
EOF
}

quick=0
pairs=""
only=()
list=0
build=1
install=0
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
    --quick) quick=1 ;;
    --pairs)
        [ $# -ge 2 ] || { echo "--pairs needs a number" >&2; exit 2; }
        pairs="$2"
        shift
        ;;
    --pairs=*) pairs="${1#--pairs=}" ;;
    --only)
        [ $# -ge 2 ] || { echo "--only needs a name" >&2; exit 2; }
        IFS=',' read -r -a names <<<"$2"
        only+=("${names[@]}")
        shift
        ;;
    --only=*)
        IFS=',' read -r -a names <<<"${1#--only=}"
        only+=("${names[@]}")
        ;;
    --list) list=1 ;;
    --no-build) build=0 ;;
    --install) install=1 ;;
    --help | -h)
        usage
        exit 0
        ;;
    --)
        shift
        extra=("$@")
        break
        ;;
    *)
        echo "not understood: $1 (sizes are named options of each benchmark, after --)" >&2
        usage >&2
        exit 2
        ;;
    esac
    shift
done
if [ -n "$pairs" ] && ! [[ "$pairs" =~ ^[0-9]+$ && "$pairs" -ge 5 ]]; then
    echo "--pairs takes a whole number of at least 5, not '$pairs'" >&2
    exit 2
fi

# Listing names what is built; it never builds. Nothing is installed unless asked for.
if [ "$build" -eq 1 ] && [ "$list" -eq 0 ]; then
    if [ "$install" -eq 0 ] && ! bash scripts/install-deps.sh --ask; then
        echo "or run again with --install" >&2
        exit 1
    fi
    bash scripts/build.sh
fi

benches=()
for bench in build/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] && benches+=("$bench")
done
if [ ${#benches[@]} -eq 0 ]; then
    echo "no benchmark programs in build/bench; build first (without --no-build)" >&2
    exit 1
fi
if [ "$list" -eq 1 ]; then
    for bench in "${benches[@]}"; do basename "$bench" | sed 's/^bench_//'; done
    exit 0
fi
if [ ${#only[@]} -gt 0 ]; then
    chosen=()
    for name in "${only[@]}"; do
        name="bench_${name#bench_}"
        if [ ! -x "build/bench/$name" ]; then
            echo "no benchmark named ${name#bench_}; --list shows them" >&2
            exit 2
        fi
        chosen+=("build/bench/$name")
    done
    benches=("${chosen[@]}")
fi

# The tools the benchmarks compare against; the program and its tests do not need them.
bench_tools=()
command -v hunspell >/dev/null 2>&1 || bench_tools+=(hunspell)
command -v zip >/dev/null 2>&1 || bench_tools+=(zip)
command -v unzip >/dev/null 2>&1 || bench_tools+=(unzip)
command -v sqlite3 >/dev/null 2>&1 || bench_tools+=(sqlite3)
command -v vipsthumbnail >/dev/null 2>&1 || bench_tools+=(libvips-tools)
[ -x /usr/bin/convert-im6.q16 ] || command -v magick >/dev/null 2>&1 || bench_tools+=(imagemagick)
command -v curl >/dev/null 2>&1 || bench_tools+=(curl)
if [ ${#bench_tools[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    if [ "$install" -eq 0 ]; then
        echo "The benchmarks compare against tools that are missing: ${bench_tools[*]}" >&2
        echo "Install them with:" >&2
        echo "  ${sudo_cmd[*]}${sudo_cmd[*]:+ }apt-get install --no-install-recommends ${bench_tools[*]}" >&2
        echo "or run again with --install" >&2
        exit 1
    fi
    echo "Installing for the benchmarks: ${bench_tools[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${bench_tools[@]}"
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qm-bench-runtime-XXXXXX")
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

failed=()
for bench in "${benches[@]}"; do
    name=$(basename "$bench")
    echo "== $name"
    # A benchmark names the shared options it takes in its --help; only those are passed on.
    # (Its exit status for --help is not relied on; the usage text is.)
    help=$(timeout 60 "$bench" --help 2>&1 >/dev/null || true)
    if [[ "$help" != *"options:"* ]]; then
        echo "$name does not answer --help with its options; skipped" >&2
        failed+=("$name")
        continue
    fi
    args=()
    if [ "$quick" -eq 1 ]; then
        if [[ "$help" == *"  --quick "* ]]; then args+=(--quick); else echo "($name has no --quick; its own sizes)"; fi
    fi
    if [ -n "$pairs" ]; then
        if [[ "$help" == *"  --pairs "* ]]; then args+=(--pairs "$pairs"); else echo "($name has no --pairs; its own count)"; fi
    fi
    "$bench" "${args[@]}" "${extra[@]}" || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
