#!/usr/bin/env bash
# Starts the application in a real window, uses it a little (a typed field, a mode, a new hit
# point, musical mode, Copy Result), closes it with the close button and fails unless it ends by
# itself, cleanly and without a word about leaks:
#  - in a sanitizer build, LeakSanitizer checks the heap at exit (it prints "LeakSanitizer" and
#    makes the exit status non-zero), and AddressSanitizer / UndefinedBehaviorSanitizer stop the
#    program at the first error;
#  - in a debug build, the framework's own leak detector prints "*** Leaked objects detected" for
#    every class with live instances at shutdown, and asserts.
# Any framework assertion on the way fails the test as well.
#   window-leaks.sh <application> <brevicue_xtool> <output folder>
set -euo pipefail
app="$1"
xtool="$2"
out="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/scripts/window-driver.sh
source "${here}/window-driver.sh"

if [ -z "${DISPLAY:-}" ]; then
    echo "window-leaks: needs an X display (run the suite under xvfb-run)" >&2
    exit 1
fi

mkdir -p "${out}"
scratch="$(mktemp -d)"
trap 'stop_app; rm -rf "${scratch}"' EXIT
export HOME="${scratch}/home"
mkdir -p "${HOME}/Documents"
DRIVER_LOG="${out}/window-leaks-app.log"

fail() {
    echo "window-leaks: $*" >&2
    echo "--- application output (${DRIVER_LOG}) ---" >&2
    grep -v 'BadAtom' "${DRIVER_LOG}" | head -100 >&2 || true
    exit 1
}

# Like start_app, but the application starts only once the window-manager atoms exist: it decides
# at start-up whether to speak the close protocol, and a close request would go unheard.
start_app_when_ready() {
    driver_app="$1"
    driver_xtool="$2"
    "${driver_xtool}" hold &
    driver_holder=$!
    for _ in $(seq 1 100); do
        xlsatoms -name TARGETS 2> /dev/null | grep -q TARGETS && break
        sleep 0.05
    done
    xlsatoms -name TARGETS 2> /dev/null | grep -q TARGETS || return 1
    "${driver_app}" > "${DRIVER_LOG}" 2>&1 &
    driver_pid=$!
    for _ in $(seq 1 100); do
        driver_window="$(xdotool search --pid "${driver_pid}" --name '^Brevicue$' 2> /dev/null | tail -1 || true)"
        [ -n "${driver_window}" ] && break
        sleep 0.1
    done
    [ -n "${driver_window}" ] || return 1
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "${driver_window}")"
}

start_app_when_ready "${app}" "${xtool}" || fail "the window did not appear"

replace_field $(start_field) "00:00:02:00"
click $(mode_button 3)
click $(add_hit_point_button)
click $(musical_mode_button)
click $(copy_result_button)

# The close request, repeated until the application acts on it: a slow (sanitizer) build may not
# yet listen for it right after its window appears. The exit-time leak check takes a while too.
status=""
for attempt in $(seq 1 60); do
    if [ $((attempt % 10)) -eq 1 ]; then
        "${driver_xtool}" close "${driver_window}" || true
    fi
    if ! kill -0 "${driver_pid}" 2> /dev/null; then
        set +e
        wait "${driver_pid}"
        status=$?
        set -e
        driver_pid=""
        break
    fi
    sleep 0.5
done
[ -n "${status}" ] || fail "the application did not quit after the close request"

for marker in "LeakSanitizer" "Leaked objects detected" "JUCE Assertion failure" "AddressSanitizer" \
    "runtime error"; do
    if grep -q "${marker}" "${DRIVER_LOG}"; then
        fail "the application reported: ${marker}"
    fi
done
[ "${status}" -eq 0 ] || fail "the application exited with status ${status}"
echo "window-leaks: closed cleanly, nothing leaked (log: ${DRIVER_LOG})"
