# Builds the libFuzzer targets (clang 14, AddressSanitizer and UndefinedBehaviorSanitizer, model
# code only) in build/fuzz and runs each for a bounded time from a scratch copy of its committed
# seed corpus. Any crash, sanitizer report, broken property, leak or time-out fails the stage; the
# input that caused it is kept in build/fuzz/findings. Sourced by scripts/test.sh with ROOT and
# test-lib.sh. BREVICUE_FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
fuzz_build="${ROOT}/build/fuzz"
fuzz_seconds="${BREVICUE_FUZZ_SECONDS:-60}"

mkdir -p "${fuzz_build}"
cmake -S "${ROOT}" -B "${fuzz_build}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DBREVICUE_BUILD_FUZZERS=ON -DBREVICUE_BUILD_TESTS=OFF -DBREVICUE_BUILD_BENCHMARKS=OFF \
    > "${fuzz_build}.configure.log" 2>&1 || { cat "${fuzz_build}.configure.log"; exit 1; }
cmake --build "${fuzz_build}" --target brevicue_fuzzers

findings="${fuzz_build}/findings"
scratch="$(mktemp -d)"
trap 'rm -rf "${scratch}"' EXIT
rm -rf "${findings}"
mkdir -p "${findings}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
# target, largest input in bytes
for entry in "timecode 256" "engine 512" "appstate 512" "timebase 256" "marker_text 4096" "marker_csv 4096" \
    "marker_protools 4096" "marker_edl 4096" "marker_brevicuecsv 4096" "marker_detected 4096"; do
    read -r target max_len <<< "${entry}"
    corpus="${scratch}/${target}"
    mkdir -p "${corpus}"
    cp "${ROOT}/fuzz/corpus/${target}/"* "${corpus}/"

    echo "--- ${target}_fuzzer: ${fuzz_seconds} s"
    if ! "${fuzz_build}/fuzz/${target}_fuzzer" "${corpus}" -max_total_time="${fuzz_seconds}" \
        -max_len="${max_len}" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
        -artifact_prefix="${findings}/${target}-" > "${scratch}/${target}.log" 2>&1; then
        grep -v -E '^#[0-9]+ +(NEW|REDUCE|pulse)' "${scratch}/${target}.log" | tail -60
        failed+=("${target}")
        continue
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)' \
        "${scratch}/${target}.log"
done

if [ "${#failed[@]}" -ne 0 ]; then
    echo "fuzzing found problems in: ${failed[*]} (inputs in ${findings})"
    exit 1
fi
