# The whole test suite (GUI tests, the soak and the real-window scripts included) built with clang
# 14 under AddressSanitizer and UndefinedBehaviorSanitizer in build/asan. Undefined behaviour stops
# the program (-fno-sanitize-recover=undefined); LeakSanitizer checks every test process and the
# real application at exit. Sourced by scripts/test.sh with ROOT and test-lib.sh.
set -euo pipefail
asan_build="${ROOT}/build/asan"

configure_and_build "${asan_build}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DBREVICUE_SANITIZE=ON -DBREVICUE_BUILD_BENCHMARKS=OFF -DBREVICUE_TEST_FILTER=

# halt_on_error and exit codes make any report fail its test; the stricter checks cost little here.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:strict_string_checks=1:print_summary=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:report_error_type=1"
export LSAN_OPTIONS="print_suppressions=0"

with_display ctest --test-dir "${asan_build}" --output-on-failure --timeout 900
