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
# shellcheck source=tests/scripts/window-driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/window-driver.sh"
begin_session "$@"

start_app || fail "the window did not appear"

replace_field $(start_field) "00:00:02:00"
click $(mode_button 3)
click $(add_hit_point_button)
click $(musical_mode_button)
click $(copy_result_button)

# The exit-time leak check of a sanitizer build adds its time to the close.
status=0
close_app || status=$?
[ -z "${driver_pid}" ] || fail "the application did not quit after the close request"

for marker in "LeakSanitizer" "Leaked objects detected" "JUCE Assertion failure" "AddressSanitizer" \
    "runtime error"; do
    if grep -q "${marker}" "${DRIVER_LOG}"; then
        fail "the application reported: ${marker}"
    fi
done
[ "${status}" -eq 0 ] || fail "the application exited with status ${status}"
echo "window-leaks: closed cleanly, nothing leaked (log: ${DRIVER_LOG})"
