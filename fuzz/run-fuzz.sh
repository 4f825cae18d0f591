#!/usr/bin/env bash
# Fuzzes the receiver file and the channel lists with libFuzzer, in a clang
# build of its own (build-fuzz/) whose whole core is compiled with coverage,
# AddressSanitizer and UBSan. SECONDS (default 60) are shared among the
# named targets, or all of them:
#   fdu_load      load, verified save, load of the saved file, save again
#   fdu_loadonly  the load alone, for volume
#   list_csv      the list reader on csv lists
#   list_txt      the list reader on txt lists
#   list_json     the list reader on json exports
#   apply         a list (or another file) applied to a fixed file, saved, loaded
#   diff          two files compared
# (fuzz/fuzzchecks.h says what each checks.) Each target's committed seeds
# (fuzz/corpus/<target>) are copied into a working corpus outside the source
# tree (build-fuzz/corpus-run/<target>) that grows from run to run; its
# earlier findings, kept in fuzz/regressions/<target>, are run first.
#
# Exit status: 0 when nothing was found, or when clang or libFuzzer is not
# available (the run is then skipped with a message); non-zero on a finding
# (the input is left in build-fuzz/findings/<target>/) or when the build fails.
# Usage: fuzz/run-fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail

all_targets=(fdu_load fdu_loadonly list_csv list_txt list_json apply diff)

seconds="${1:-60}"
case "$seconds" in
    '' | *[!0-9]*)
        echo "usage: $0 [SECONDS [TARGET...]]  (targets: ${all_targets[*]})" >&2
        exit 2
        ;;
esac
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=("${all_targets[@]}")
fi
for target in "${targets[@]}"; do
    case " ${all_targets[*]} " in
        *" $target "*) ;;
        *)
            echo "run-fuzz: no target $target (targets: ${all_targets[*]})" >&2
            exit 2
            ;;
    esac
done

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
# The flags leave NDEBUG out, so assertions stay on; -O2 runs the checks
# of an input in well under the time -O1 takes. Given on every run, so
# that a build folder made with other flags takes them too.
optimisation=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g")
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${optimisation[@]}" \
        -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
else
    cmake -S "$root" -B "$build" "${optimisation[@]}" >/dev/null
fi
build_targets=(fdu_fuzz_seeds)
for target in "${targets[@]}"; do
    build_targets+=("${target}_fuzzer")
done
cmake --build "$build" --target "${build_targets[@]}"

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# What each target starts from and mutates with. The file targets take
# inputs up to 64 KiB, the load alone 16 KiB so that more of them run, the
# lists 16 KiB, json exports 4 KiB (a few services; longer ones only repeat
# them); apply reads every kind of list, and another receiver file.
seeds_of() {
    case "$1" in
        fdu_loadonly) echo "fdu_load fdu_loadonly" ;;
        *) echo "$1" ;;
    esac
}
dicts_of() {
    case "$1" in
        fdu_load | fdu_loadonly) echo "fdu.dict" ;;
        apply) echo "list_csv.dict list_txt.dict list_json.dict fdu.dict" ;;
        diff) echo "fdu.dict diff.dict" ;;
        *) echo "$1.dict" ;;
    esac
}
max_len_of() {
    case "$1" in
        fdu_load | diff) echo 65536 ;;
        list_json) echo 4096 ;;
        *) echo 16384 ;;
    esac
}

count=${#targets[@]}
share=$((seconds / count))
extra=$((seconds % count))
mkdir -p "$build/dicts" "$build/logs"
failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    fuzzer="$build/bin/${target}_fuzzer"
    corpus="$build/corpus-run/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings"
    for folder in $(seeds_of "$target"); do
        cp -n "$root/fuzz/corpus/$folder"/* "$corpus"/ 2>/dev/null || true
    done
    dict="$build/dicts/$target.dict"
    : >"$dict"
    for file in $(dicts_of "$target"); do
        cat "$root/fuzz/$file" >>"$dict"
    done

    # Earlier findings must stay fixed: each is run once.
    shopt -s nullglob
    regressions=("$root/fuzz/regressions/$target"/*)
    shopt -u nullglob
    if [ ${#regressions[@]} -gt 0 ]; then
        echo "run-fuzz: $target: running ${#regressions[@]} regression input(s)"
        if ! "$fuzzer" -timeout=30 -rss_limit_mb=2048 "${regressions[@]}" >"$build/logs/$target-regressions.log" 2>&1; then
            tail -n 40 "$build/logs/$target-regressions.log"
            echo "run-fuzz: $target: a regression input FAILED again"
            failed=1
            continue
        fi
    fi

    time_for=$((share + (i < extra ? 1 : 0)))
    if [ "$time_for" -lt 1 ]; then
        time_for=1
    fi
    echo "run-fuzz: $target: fuzzing for ${time_for}s (log: $log)"
    status=0
    "$fuzzer" -max_len="$(max_len_of "$target")" -max_total_time="$time_for" -timeout=30 -rss_limit_mb=2048 \
        -dict="$dict" -artifact_prefix="$findings/" -print_final_stats=1 \
        "$corpus" >"$log" 2>&1 || status=$?

    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    coverage="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "run-fuzz: $target: FINDING (libFuzzer exit status $status); input in $findings/"
        echo "run-fuzz: minimise with: $fuzzer -minimize_crash=1 -runs=100000 -artifact_prefix=$findings/min- FILE"
        echo "run-fuzz: keep it as fuzz/regressions/$target/NAME once mended"
        failed=1
        continue
    fi
    echo "run-fuzz: $target: no findings in ${time_for}s, ${executions:-?} executions, ${coverage:-no coverage line}," \
        "corpus $(ls "$corpus" | wc -l) inputs"
done
exit "$failed"
