#!/usr/bin/env bash
# Find Tempo in the real window, driven from outside: build the manual's four-hit chain, open the
# window with Ctrl+T, check its best tempo through Apply to Chain and the clipboard summary, export
# the tempo map through the save dialog and read the file back with midicsv, an independent
# decoder. Screenshots of both windows go to the output folder.
#   find-tempo-window.sh <application> <brevicue_xtool> <output folder>
set -euo pipefail
app="$1"
xtool="$2"
out="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/scripts/window-driver.sh
source "${here}/window-driver.sh"

if [ -z "${DISPLAY:-}" ]; then
    echo "find-tempo-window: needs an X display (run the suite under xvfb-run)" >&2
    exit 1
fi
command -v midicsv > /dev/null || {
    echo "find-tempo-window: midicsv is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
}

mkdir -p "${out}"
scratch="$(mktemp -d)"
trap 'stop_app; rm -rf "${scratch}"' EXIT
export HOME="${scratch}/home"
mkdir -p "${HOME}/Documents"
DRIVER_LOG="${out}/find-tempo-app.log"

fail() {
    screenshot_window "${out}/find-tempo-failed.png" 2> /dev/null || true
    echo "find-tempo-window: $*" >&2
    exit 1
}

start_app "${app}" "${xtool}"

# The manual's example: four hits chained from 01:00:00:00 at 24 fps.
replace_field $(start_field) "01:00:00:00"
replace_field $(end_field) "01:00:04:07"
for end in 01:00:09:15 01:00:15:13 01:00:19:20; do
    click $(add_hit_point_button)
    replace_field $(end_field) "${end}"
done
# The first hit point in Perfect Fit: its summary names the tempo it is set to.
click $(segment_row 0)
click $(mode_button 3)

xdotool key ctrl+t
wait_for_idle
finder="$(wait_for_shown_window "${driver_pid}" '^Find Tempo$' 100)" \
    || fail "Ctrl+T did not open the Find Tempo window"
wait_for_idle
eval "$(xdotool getwindowgeometry --shell "${finder}" | sed 's/^/FINDER_/')"
import -window "${finder}" "${out}/find-tempo-window.png"
echo "find-tempo-window: screenshot ${out}/find-tempo-window.png"

# The footer of the Find Tempo window: Export MIDI at the right, Apply to Chain beside it.
finder_click() {
    xdotool mousemove "$((FINDER_X + $1))" "$((FINDER_Y + $2))" click 1
    wait_for_idle
}
apply_x=$((FINDER_WIDTH - 16 - 150 - 12 - 75))
export_x=$((FINDER_WIDTH - 16 - 75))
footer_y=$((FINDER_HEIGHT - 12 - 20))

finder_click "${apply_x}" "${footer_y}"

xdotool mousemove "$((X + 10))" "$((Y + 10))"
click $(copy_result_button)
for _ in 1 2 3 4 5; do
    timeout 10 xclip -o -selection clipboard > "${scratch}/clipboard.txt" && break
done
grep -q "Current Tempo 111.957 BPM" "${scratch}/clipboard.txt" \
    || {
        cat "${scratch}/clipboard.txt" >&2
        fail "the clipboard does not show the applied tempo 111.957"
    }
echo "find-tempo-window: Apply to Chain set 111.957 BPM"
screenshot_window "${out}/find-tempo-main-after-apply.png"

if command -v zenity > /dev/null || command -v kdialog > /dev/null; then
    echo "find-tempo-window: a native save dialog is installed; the MIDI part drives the framework's own dialog only, skipped"
    exit 0
fi

finder_click "${export_x}" "${footer_y}"
dialog="$(wait_for_shown_window "${driver_pid}" '^Export MIDI$' 100)" \
    || fail "the save dialog did not appear"
wait_for_idle
eval "$(xdotool getwindowgeometry --shell "${dialog}" | sed 's/^/DIALOG_/')"
xdotool mousemove "$((DIALOG_X + 307))" "$((DIALOG_Y + DIALOG_HEIGHT - 62))" click 1
wait_for_idle
xdotool key ctrl+a
xdotool type --delay 20 "cue_tempo"
xdotool key Return
wait_for_idle
midi="${HOME}/Documents/cue_tempo.mid"
for _ in $(seq 1 150); do
    [ -f "${midi}" ] && break
    sleep 0.1
done
[ -f "${midi}" ] || fail "no cue_tempo.mid was written"

midicsv "${midi}" > "${scratch}/decoded.csv" || fail "midicsv cannot read the file"
cp "${scratch}/decoded.csv" "${out}/find-tempo-midicsv.csv"
grep -q '^1, 0, Tempo, 535920$' "${scratch}/decoded.csv" || fail "the tempo is not 535920 us per quarter"
grep -q '^1, 0, SMPTE_offset, 1, 0, 0, 0, 0$' "${scratch}/decoded.csv" || fail "the SMPTE offset is not 01:00:00:00"
markers="$(grep -c ', Marker_t, ' "${scratch}/decoded.csv")"
[ "${markers}" -eq 5 ] || fail "expected the start and four hit markers, found ${markers}"
for tick in 7688 17241 27840 35528; do
    grep -q "^1, ${tick}, Marker_t, " "${scratch}/decoded.csv" || fail "no marker at tick ${tick}"
done
echo "find-tempo-window: cue_tempo.mid decodes with the tempo and a marker on every hit"
