#!/usr/bin/env bash
# Builds the fuzz targets with clang as libFuzzer programs under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/, apart from the normal build) and runs each one
# for the given number of seconds, starting from its seed corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [seconds per target, default 300] [target ...]
#
# fuzz/<target>.options may hold flags of that target's own (for example its memory limits).
# JOBS (default 1) runs that many fuzzing processes per target. Inputs found along the way go
# to build-fuzz/corpus/<target>/ and failures to build-fuzz/artifacts/<target>/; copy a
# reproducer into fuzz/corpus/<target>/ to keep it checked by ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
jobs=${JOBS:-1}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$src" .cpp)")
    done
fi

bash scripts/install-deps.sh
# clang and its runtime with libFuzzer and the sanitizers, for this script only.
missing=()
for p in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"${BUILD_JOBS:-4}" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
# The database and settings targets write a file per input: keep that in memory when we can.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=${TMPDIR:-/dev/shm}
fi
# Qt and fontconfig keep caches for the life of the process; they are not leaks of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$target
    artifacts=build-fuzz/artifacts/$target/
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: $seconds s, $jobs job(s)"
    args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096
          -artifact_prefix="$artifacts" -print_final_stats=1)
    if [ "$jobs" -gt 1 ]; then
        args+=(-fork="$jobs")
    fi
    # A target's own libFuzzer flags, one a line, come last and so win over the ones above.
    if [ -f "fuzz/$target.options" ]; then
        mapfile -t extra < <(grep -Ev '^[[:space:]]*(#|$)' "fuzz/$target.options")
        args+=("${extra[@]}")
    fi
    set +e
    "build-fuzz/fuzz/$target" "${args[@]}" "$corpus" "fuzz/corpus/$target" \
        >"build-fuzz/$target.log" 2>&1
    rc=$?
    set -e
    grep -E "^(Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|.*check failed)" \
        "build-fuzz/$target.log" || true
    # With several jobs the last progress line holds the total of executions.
    if [ "$jobs" -gt 1 ]; then
        grep -E "^#[0-9]+:" "build-fuzz/$target.log" | tail -1 || true
    fi
    if [ $rc -ne 0 ]; then
        echo "!! $target failed; see build-fuzz/$target.log and $artifacts"
        status=1
    fi
done
exit $status
