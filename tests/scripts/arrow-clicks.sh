#!/usr/bin/env bash
# The stepper arrows in the real window: every click counts. Three clicks on a field that still
# holds typed text, then Tab, must keep all three; ten quick clicks on a field without the focus
# must add ten, however the clicks and the screen's refreshes interleave. For tempo and for bars;
# the values are read back from the clipboard summary.
#   arrow-clicks.sh <application> <brevicue_xtool> <output folder>
set -euo pipefail
app="$1"
xtool="$2"
out="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/scripts/window-driver.sh
source "${here}/window-driver.sh"

if [ -z "${DISPLAY:-}" ]; then
    echo "arrow-clicks: needs an X display (run the suite under xvfb-run)" >&2
    exit 1
fi

mkdir -p "${out}"
trap 'stop_app' EXIT
DRIVER_LOG="${out}/arrow-clicks-app.log"

fail() {
    screenshot_window "${out}/arrow-clicks-failed.png" || true
    echo "arrow-clicks: $* (the window: ${out}/arrow-clicks-failed.png)" >&2
    exit 1
}

# expect_in_clipboard <text>: Copy Result, then the summary must hold the text.
expect_in_clipboard() {
    click $(copy_result_button)
    local summary
    summary="$(clipboard_text)" || fail "the clipboard could not be read"
    grep -qF -- "$1" <<< "${summary}" || fail "expected \"$1\" in the summary, got: ${summary}"
    echo "arrow-clicks: ${1}"
}

# type_without_return <x> <y> <text>: click into a field and replace its text, leaving it focused.
type_without_return() {
    click "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 25 "$3"
    wait_for_idle
}

# quick_clicks <x> <y> <count>: clicks 40 ms apart, without waiting for the application between them.
quick_clicks() {
    xdotool mousemove "$((X + $1))" "$((Y + $2))"
    xdotool click --repeat "$3" --delay 40 1
    wait_for_idle
}

start_app "${app}" "${xtool}"

# Tempo, shown in the Perfect Fit subtitle.
click $(mode_button 3)
type_without_return $(tempo_field) "97.5"
for _ in 1 2 3; do
    click $(tempo_up_button)
done
xdotool key Tab
wait_for_idle
expect_in_clipboard "Current Tempo 100.500 BPM"

quick_clicks $(tempo_up_button) 10
expect_in_clipboard "Current Tempo 110.500 BPM"

# Bars, shown by the Tempo result: ten seconds of 4/4 at 24 BPM a bar.
click $(mode_button 1)
type_without_return $(bars_field) "5"
for _ in 1 2 3; do
    click $(bars_up_button)
done
xdotool key Tab
wait_for_idle
expect_in_clipboard "Result: 192.000 BPM"

quick_clicks $(bars_up_button) 10
expect_in_clipboard "Result: 432.000 BPM"

close_app || fail "closing the window did not end the application cleanly"
echo "arrow-clicks: passed"
