#!/usr/bin/env bash
# Builds Brevicue and runs every test: the normal (Debug) build's whole suite, then the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a bounded time and
# the end-to-end test of the real window. Exits non-zero on any failure.
#
#   scripts/test.sh            everything
#   scripts/test.sh --quick    the normal build's suite only
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash "${root}/scripts/install-deps.sh" || exit 1

failures=()

ROOT="${root}"
# shellcheck source=scripts/test-lib.sh
source "${root}/scripts/test-lib.sh"

run_suite() {
    local name="$1" dir="$2"
    echo "=== ${name}: tests"
    if ! with_display ctest --test-dir "${dir}" --output-on-failure --timeout 900; then
        failures+=("${name}")
    fi
}

mkdir -p "${root}/build"

echo "=== Debug build"
if configure_and_build "${root}/build/debug" -DCMAKE_BUILD_TYPE=Debug; then
    run_suite "debug" "${root}/build/debug"
else
    failures+=("debug build")
fi

if [ "${quick}" -eq 0 ]; then
    for extra in "${root}"/scripts/test-stages/*.sh; do
        [ -e "${extra}" ] || continue
        stage="$(basename "${extra}" .sh)"
        echo "=== ${stage}"
        if ! ROOT="${root}" bash -c "source '${root}/scripts/test-lib.sh'; source '${extra}'"; then
            failures+=("${stage}")
        fi
    done
fi

echo
if [ "${#failures[@]}" -ne 0 ]; then
    echo "FAILED: ${failures[*]}"
    exit 1
fi
echo "All tests passed."
