#!/usr/bin/env bash
# Starts the application in a real window, checks its title, presses the close button (a
# WM_DELETE_WINDOW request) and expects the process to end by itself.
#   window-smoke.sh <application> <brevicue_xtool>
set -euo pipefail
# shellcheck source=tests/scripts/find-window.sh
source "$(dirname "${BASH_SOURCE[0]}")/find-window.sh"
app="$1"
xtool="$2"

if [ -z "${DISPLAY:-}" ]; then
    echo "window-smoke: needs an X display (run the suite under xvfb-run)" >&2
    exit 1
fi

"${xtool}" hold &
holder=$!
# The application decides at start-up whether to speak the close protocol: start it once the
# window-manager atoms exist.
for _ in $(seq 1 100); do
    xlsatoms -name TARGETS 2> /dev/null | grep -q TARGETS && break
    sleep 0.05
done
"${app}" &
pid=$!
cleanup() {
    kill "${pid}" 2> /dev/null || true
    kill "${holder}" 2> /dev/null || true
}
trap cleanup EXIT

window="$(wait_for_shown_window "${pid}" '^Brevicue$')" \
    || { echo "window-smoke: no window titled Brevicue appeared" >&2; exit 1; }

title="$(xdotool getwindowname "${window}")"
[ "${title}" = "Brevicue" ] || { echo "window-smoke: title is '${title}'" >&2; exit 1; }
echo "window ${window}: $(xdotool getwindowgeometry "${window}" | tr '\n' ' ')"

sleep 0.5
# Repeated once a second: a slow (sanitizer) build may not yet listen right after mapping.
for attempt in $(seq 1 100); do
    # A repeat may find the window already gone while the process is still ending.
    if [ $((attempt % 10)) -eq 1 ]; then "${xtool}" close "${window}" || true; fi
    if ! kill -0 "${pid}" 2> /dev/null; then
        wait "${pid}"
        echo "window-smoke: closed, exit status $?"
        exit 0
    fi
    sleep 0.1
done
echo "window-smoke: the application did not quit after the close request" >&2
exit 1
