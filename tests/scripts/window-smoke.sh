#!/usr/bin/env bash
# Starts the application in a real window, checks its title, presses the close button (a
# WM_DELETE_WINDOW request) and expects the process to end by itself.
#   window-smoke.sh <application> <brevicue_xtool>
set -euo pipefail
app="$1"
xtool="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/scripts/window-driver.sh
source "${here}/window-driver.sh"

require_display
trap 'stop_app' EXIT

start_app "${app}" "${xtool}" || fail "no window titled Brevicue appeared"

title="$(xdotool getwindowname "${driver_window}")"
[ "${title}" = "Brevicue" ] || fail "title is '${title}'"
echo "window ${driver_window}: $(xdotool getwindowgeometry "${driver_window}" | tr '\n' ' ')"

status=0
close_app || status=$?
[ -z "${driver_pid}" ] || fail "the application did not quit after the close request"
echo "window-smoke: closed, exit status ${status}"
