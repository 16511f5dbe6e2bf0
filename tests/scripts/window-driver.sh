# Drives the real Brevicue window from outside, as a person would: xdotool for the mouse and the
# keyboard, xclip for the clipboard, ImageMagick's import for screenshots. Sourced by every
# window script and by the manual's screenshot script.
#
# Positions are the main screen's layout at a content width of 1280: everything above the result
# area keeps its place at any height, and the footer and the segment list's buttons follow the
# bottom edge.

# shellcheck source=tests/scripts/find-window.sh
source "$(dirname "${BASH_SOURCE[0]}")/find-window.sh"

driver_name="$(basename "$0" .sh)"
driver_app=""
driver_xtool=""
driver_pid=""
driver_holder=""
driver_window=""
X=0
Y=0
WIDTH=0
HEIGHT=0

session_out=""
session_scratch=""
DRIVER_LOG=""

# fail <message>: names the script, shows the application's output if it was kept, and exits.
fail() {
    echo "${driver_name}: $*" >&2
    if [ -n "${DRIVER_LOG}" ] && [ -f "${DRIVER_LOG}" ]; then
        echo "--- application output (${DRIVER_LOG}) ---" >&2
        grep -v 'BadAtom' "${DRIVER_LOG}" | head -100 >&2 || true
    fi
    exit 1
}

# require_display: the window scripts need an X server and say so instead of failing later.
require_display() {
    [ -n "${DISPLAY:-}" ] || {
        echo "${driver_name}: needs an X display (run the suite under xvfb-run)" >&2
        exit 1
    }
}

# begin_session <application> <brevicue_xtool> <output folder>: the arguments every window script
# takes, a display, the output folder (session_out), a scratch folder removed on exit
# (session_scratch) with a private home in it (the save dialog opens in its Documents folder, and
# nothing of the user's settings leaks in), and the application's output kept in
# <output folder>/<script>-app.log.
begin_session() {
    [ "$#" -eq 3 ] || {
        echo "usage: ${driver_name}.sh <application> <brevicue_xtool> <output folder>" >&2
        exit 2
    }
    driver_app="$1"
    driver_xtool="$2"
    session_out="$3"
    require_display
    mkdir -p "${session_out}"
    session_scratch="$(mktemp -d)"
    trap 'stop_app; rm -rf "${session_scratch}"' EXIT
    export HOME="${session_scratch}/home"
    mkdir -p "${HOME}/Documents"
    DRIVER_LOG="${session_out}/${driver_name}-app.log"
}

# start_app [<application> <brevicue_xtool>]: the session's programs unless others are named.
# The application starts only once the window-manager atoms exist: it decides at start-up whether
# to speak the close protocol, and a close request would otherwise go unheard.
start_app() {
    driver_app="${1:-${driver_app}}"
    driver_xtool="${2:-${driver_xtool}}"
    "${driver_xtool}" hold &
    driver_holder=$!
    for _ in $(seq 1 200); do
        xlsatoms -name TARGETS 2> /dev/null | grep -q TARGETS && break
        sleep 0.05
    done
    xlsatoms -name TARGETS 2> /dev/null | grep -q TARGETS \
        || { echo "driver: the window-manager atoms were not created" >&2; return 1; }
    "${driver_app}" > "${DRIVER_LOG:-/dev/null}" 2>&1 &
    driver_pid=$!
    driver_window="$(wait_for_shown_window "${driver_pid}" '^Brevicue$')" \
        || { echo "driver: the Brevicue window did not appear" >&2; return 1; }
    wait_for_idle
    local geometry
    geometry="$(xdotool getwindowgeometry --shell "${driver_window}")" \
        || { echo "driver: the Brevicue window's geometry cannot be read" >&2; return 1; }
    eval "${geometry}"
}

stop_app() {
    [ -n "${driver_pid}" ] && kill "${driver_pid}" 2> /dev/null
    [ -n "${driver_holder}" ] && kill "${driver_holder}" 2> /dev/null
    driver_pid=""
    driver_holder=""
}

# close_app: the close button's request; fails if the application does not quit by itself. The
# request is repeated now and then: a slow (sanitizer) build may take a while to act on it.
close_app() {
    for attempt in $(seq 1 150); do
        if [ $((attempt % 20)) -eq 1 ]; then
            "${driver_xtool}" close "${driver_window}" || true
        fi
        if ! kill -0 "${driver_pid}" 2> /dev/null; then
            wait "${driver_pid}"
            local status=$?
            driver_pid=""
            stop_app
            return "${status}"
        fi
        sleep 0.1
    done
    echo "driver: the application did not quit after the close request" >&2
    return 1
}

# wait_for_idle: returns once the application has handled everything sent to it so far: its
# message thread sleeps and has used (almost) no processor time for three samples in a row. The
# framework posts a text field's changes and its Return as messages that run after the input
# events already waiting, so a slow build would otherwise see the next click before the edit.
wait_for_idle() {
    local stat="/proc/${driver_pid}/task/${driver_pid}/stat"
    local previous=-1 quiet=0 fields state ticks
    for _ in $(seq 1 300); do
        fields="$(sed 's/^.*) //' "${stat}" 2> /dev/null)" || return 0
        state="$(echo "${fields}" | cut -d ' ' -f 1)"
        ticks="$(echo "${fields}" | awk '{ print $12 + $13 }')"
        if [ "${state}" = "S" ] && [ "${previous}" -ge 0 ] && [ $((ticks - previous)) -le 2 ]; then
            quiet=$((quiet + 1))
            [ "${quiet}" -ge 3 ] && return 0
        else
            quiet=0
        fi
        previous="${ticks}"
        sleep 0.1
    done
}

# click <x> <y>: a click at a position in the window's content.
click() {
    xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
    wait_for_idle
}

# replace_field <x> <y> <text>: click into an editor, replace its text and press Return.
replace_field() {
    click "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 25 "$3"
    xdotool key Return
    wait_for_idle
}

# Centres of the controls (content coordinates).
start_field() { echo "403 224"; }
end_field() { echo "644 224"; }
tempo_field() { echo "750 412"; }
tempo_up_button() { echo "894 403"; }
bars_field() { echo "1080 412"; }
bars_up_button() { echo "1222 403"; }
mode_button() { echo "$((294 + 113 + 238 * $1)) 321"; } # 0 Bars / Beats .. 3 Perfect Fit
add_hit_point_button() { echo "139 $((HEIGHT - 72))"; }
segment_row() { echo "120 $((108 + 48 + 30 + 60 * $1))"; } # row 0 is the first segment
chain_toggle() { echo "$((14 + 16 + 194)) $((108 + 48 + 30 + 60 * $1))"; }
copy_result_button() { echo "475 $((HEIGHT - 52))"; }
export_csv_button() { echo "609 $((HEIGHT - 52))"; }
help_button() { echo "743 $((HEIGHT - 52))"; } # the fourth footer button, 118 x 44
musical_mode_button() { echo "1176 $((HEIGHT - 52))"; }

# clipboard_text: what the application put on the clipboard (it serves the text itself, and a slow
# build may miss the first request).
clipboard_text() {
    for _ in 1 2 3 4 5; do
        timeout 10 xclip -o -selection clipboard && return 0
    done
    return 1
}

# screenshot_window <file.png>
screenshot_window() {
    import -window "${driver_window}" "$1"
}
