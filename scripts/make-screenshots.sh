#!/usr/bin/env bash
# Takes the manual's screenshots from our own build, in a real window under a virtual display,
# then rebuilds the self-contained manual from them (resources/brevicue_manual.html in the build
# folder).
#   scripts/make-screenshots.sh [build folder, default build/debug]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${root}/build/debug}"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1920x1200x24' "$0" "$@"
fi

cmake --build "${build}" --target Brevicue brevicue_xtool
app="$(find "${build}/src/app/Brevicue_artefacts" -type f -name Brevicue -perm -u+x | head -1)"
shots="${root}/resources/manual"

# shellcheck source=tests/scripts/window-driver.sh
source "${root}/tests/scripts/window-driver.sh"
export HOME="$(mktemp -d)"
trap 'stop_app; rm -rf "${HOME}"' EXIT

start_app "${app}" "${build}/tests/brevicue_xtool"
screenshot_window "${shots}/screenshot-main.png"

replace_field $(end_field) "00:00:07:00"
click $(mode_button 3)
screenshot_window "${shots}/screenshot-perfect-fit.png"

# A chain: a forward hit point, a reverse one, and a standalone one measured on its own.
click $(mode_button 0)
click $(add_hit_point_button)
replace_field $(end_field) "00:00:15:12"
click $(add_hit_point_button)
replace_field $(end_field) "00:00:12:00"
click $(add_hit_point_button)
click $(chain_toggle 3)
replace_field $(end_field) "00:00:20:00"
click $(segment_row 1)
click $(musical_mode_button)
screenshot_window "${shots}/screenshot-chain.png"
close_app

# Find Tempo on the manual's four-hit example, in its own window.
start_app "${app}" "${build}/tests/brevicue_xtool"
replace_field $(start_field) "01:00:00:00"
replace_field $(end_field) "01:00:04:07"
for end in 01:00:09:15 01:00:15:13 01:00:19:20; do
    click $(add_hit_point_button)
    replace_field $(end_field) "${end}"
done
xdotool key ctrl+t
wait_for_idle
finder="$(wait_for_shown_window "${driver_pid}" '^Find Tempo$' 100)"
wait_for_idle
import -window "${finder}" "${shots}/screenshot-find-tempo.png"
close_app

cmake --build "${build}" --target brevicue_manual
