#!/usr/bin/env bash
# A session in the real application window, driven from outside like a person would: type a start
# and an end, switch to Tempo mode, add a hit point, copy the result and compare the clipboard,
# take a screenshot, export a CSV through the save dialog (a .txt name, which the export turns
# into .csv) and compare the file byte for byte, and close the window.
#   end-to-end.sh <application> <brevicue_xtool> <output folder>
set -euo pipefail
# shellcheck source=tests/scripts/window-driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/window-driver.sh"
begin_session "$@"

start_app

replace_field $(start_field) "00:00:01:00"
replace_field $(end_field) "00:00:09:00"
click $(mode_button 1)
click $(add_hit_point_button)
click $(copy_result_button)

printf -- '--- Segment 1 ---\nResult: 240.000 BPM\nExact BPM: 240.0000\nRounded: 240 BPM\n\n--- Segment 2 ---\nResult: 0 BPM\nDuration is zero' > "${session_scratch}/expected-clipboard.txt"
# The clipboard is served by the application; a slow build may miss the first request.
for _ in 1 2 3 4 5; do
    timeout 10 xclip -o -selection clipboard > "${session_scratch}/clipboard.txt" && break
done
cmp "${session_scratch}/expected-clipboard.txt" "${session_scratch}/clipboard.txt" \
    || {
        diff "${session_scratch}/expected-clipboard.txt" "${session_scratch}/clipboard.txt" || true
        screenshot_window "${session_out}/end-to-end-failed.png" || true
        fail "clipboard text differs (the window: ${session_out}/end-to-end-failed.png)"
    }
echo "end-to-end: clipboard summary as expected"

screenshot_window "${session_out}/end-to-end.png"
echo "end-to-end: screenshot ${session_out}/end-to-end.png"

if command -v zenity > /dev/null || command -v kdialog > /dev/null; then
    echo "end-to-end: a native save dialog is installed; the CSV part drives the framework's own dialog only, skipped"
else
    click $(export_csv_button)
    dialog="$(wait_for_shown_window "${driver_pid}" '^Export CSV$' 100)" \
        || fail "the save dialog did not appear"
    wait_for_idle
    # The dialog's file name box, then Return to save.
    eval "$(xdotool getwindowgeometry --shell "${dialog}" | sed 's/^/DIALOG_/')"
    xdotool mousemove "$((DIALOG_X + 307))" "$((DIALOG_Y + DIALOG_HEIGHT - 62))" click 1
    wait_for_idle
    xdotool key ctrl+a
    xdotool type --delay 20 "cue_list.txt"
    xdotool key Return
    wait_for_idle
    for _ in $(seq 1 150); do
        [ -f "${HOME}/Documents/cue_list.csv" ] && break
        sleep 0.1
    done
    [ -f "${HOME}/Documents/cue_list.csv" ] || fail "no cue_list.csv was written"
    [ ! -e "${HOME}/Documents/cue_list.txt" ] || fail "the .txt name was written as well"

    {
        printf 'segment_name,timeline_included,mode,start_timecode,end_timecode,duration_seconds,fps,time_signature,tempo_bpm,bars,result_type,marker_note,timeline_total_timecode,timeline_total_seconds\r\n'
        printf 'Segment 1,TRUE,Timecode,00:00:01:00,00:00:09:00,8.000,24,4/4,120.000,8,Tempo,240.000 BPM,,\r\n'
        printf 'Segment 2,TRUE,Timecode,00:00:09:00,00:00:09:00,0.000,24,4/4,120.000,8,Tempo,0 BPM,,\r\n'
        printf 'TIMELINE TOTAL,,,,,,,,,,Summary,,00:00:08:00,8.000'
    } > "${session_scratch}/expected.csv"
    cmp "${session_scratch}/expected.csv" "${HOME}/Documents/cue_list.csv" \
        || { diff "${session_scratch}/expected.csv" "${HOME}/Documents/cue_list.csv" | cat -A || true; fail "CSV differs"; }
    echo "end-to-end: CSV file as expected"
fi


close_app || fail "closing the window did not end the application cleanly"
echo "end-to-end: passed"
