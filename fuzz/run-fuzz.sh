#!/usr/bin/env bash
# Fuzzes CFdu::Load and the save->load round trip for SECONDS seconds
# (default 60) with libFuzzer, in a clang build of its own (build-fuzz/)
# whose whole core is compiled with coverage, AddressSanitizer and UBSan.
# The committed seeds (fuzz/corpus) are copied into a working corpus outside
# the source tree (build-fuzz/corpus-run) that grows from run to run; earlier
# findings kept in fuzz/regressions are run first.
#
# Exit status: 0 when nothing was found, or when clang or libFuzzer is not
# available (the run is then skipped with a message); non-zero on a finding
# (the input is left in build-fuzz/findings/) or when the build fails.
# Usage: fuzz/run-fuzz.sh [SECONDS]
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in
    '' | *[!0-9]*)
        echo "usage: $0 [SECONDS]" >&2
        exit 2
        ;;
esac

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
    echo "run-fuzz: clang/clang++ not found; fuzzing skipped"
    exit 0
fi

# libFuzzer ships with compiler-rt (Debian: libclang-rt-dev); without it
# clang cannot link -fsanitize=fuzzer, and fuzzing is skipped, not failed.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
cat >"$probe/probe.cpp" <<'CPP'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *, std::size_t) { return 0; }
CPP
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >"$probe/log" 2>&1 \
    || ! "$probe/probe" -runs=1 >>"$probe/log" 2>&1; then
    echo "run-fuzz: clang++ cannot build or run a libFuzzer program (install libclang-rt-dev); fuzzing skipped"
    sed -n '1,5s/^/  /p' "$probe/log"
    exit 0
fi

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    # The build type keeps optimisation low and assertions on.
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
else
    cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target fdu_load_fuzzer fdu_fuzz_seeds

fuzzer="$build/bin/fdu_load_fuzzer"
findings="$build/findings"
corpus="$build/corpus-run"
mkdir -p "$findings" "$corpus"
cp -n "$root"/fuzz/corpus/* "$corpus"/ 2>/dev/null || true

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Earlier findings must stay fixed: each is run once.
shopt -s nullglob
regressions=("$root"/fuzz/regressions/*.fdu)
shopt -u nullglob
if [ ${#regressions[@]} -gt 0 ]; then
    echo "run-fuzz: running ${#regressions[@]} regression input(s)"
    "$fuzzer" -timeout=30 -rss_limit_mb=2048 "${regressions[@]}"
fi

echo "run-fuzz: fuzzing for ${seconds}s (log: $build/fuzz.log)"
status=0
"$fuzzer" -max_len=65536 -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -dict="$root/fuzz/fdu.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" >"$build/fuzz.log" 2>&1 || status=$?

executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz.log" | tail -n 1)"
if [ "$status" -ne 0 ]; then
    tail -n 60 "$build/fuzz.log"
    echo "run-fuzz: FINDING (libFuzzer exit status $status); input in $findings/"
    echo "run-fuzz: minimise with: $fuzzer -minimize_crash=1 -runs=100000 -artifact_prefix=$findings/min- FILE"
    exit "$status"
fi
echo "run-fuzz: no findings in ${seconds}s, ${executions:-?} executions, corpus $(ls "$corpus" | wc -l) inputs"
