#!/usr/bin/env bash
# Starts an installed Brevicue under the current (bare, window-manager-free) X display, clicks its
# Help button and checks what the program did, through a stand-in xdg-open first on PATH that
# records the document it was asked to open:
#
#   help-opens-manual.sh <expected manual file> <program> [args...]
#       Help must open exactly that file, and the window must carry the 128 px application icon.
#   help-opens-manual.sh --missing <program> [args...]
#       Help must open nothing and show the "Help" message box instead.
#   help-opens-manual.sh --opener-fails <program> [args...]
#       The stand-in xdg-open exits with failure: Help must show the "Help" message box.
#   help-opens-manual.sh --no-opener <program> [args...]
#       There is no xdg-open at all: Help must show the "Help" message box.
#
# <program> is looked up on PATH like a desktop launcher does, so a bare name tests the start
# through PATH.
set -euo pipefail
# shellcheck source=tests/scripts/window-driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/window-driver.sh"

expected="$1"
shift

require_display

work="$(mktemp -d)"
pid=""
cleanup() {
    [ -n "${pid}" ] && kill "${pid}" 2> /dev/null
    rm -rf "${work}"
}
trap cleanup EXIT

mkdir -p "${work}/fakebin"
case "${expected}" in
    --no-opener) ;;
    --opener-fails)
        printf '#!/bin/sh\nexit 4\n' > "${work}/fakebin/xdg-open"
        chmod +x "${work}/fakebin/xdg-open"
        ;;
    *)
        cat > "${work}/fakebin/xdg-open" << 'FAKE'
#!/bin/sh
printf '%s\n' "$@" >> "${BREVICUE_OPENED_LOG}"
FAKE
        chmod +x "${work}/fakebin/xdg-open"
        ;;
esac
opened="${work}/opened.txt"

DRIVER_LOG="${work}/program.log"

# Children of the program that are defunct now and still two seconds later (a child that has
# just ended is defunct until the program's next look at it).
lingering_defunct_children() {
    local before
    before="$(ps -o pid=,stat= --ppid "${pid}" | awk '$2 ~ /Z/ { print $1 }' | sort)"
    sleep 2
    comm -12 <(echo "${before}") <(ps -o pid=,stat= --ppid "${pid}" | awk '$2 ~ /Z/ { print $1 }' | sort) \
        | grep . || true
}

# The program runs from a neutral folder, so nothing is found relative to the caller's one. Without
# an opener, PATH holds only the program's own folder, so no system xdg-open is found either.
search_path="${work}/fakebin:${PATH}"
if [ "${expected}" = "--no-opener" ]; then
    search_path="${work}/fakebin:$(dirname "$(command -v "$1")")"
fi
(cd "${work}" && PATH="${search_path}" BREVICUE_OPENED_LOG="${opened}" \
    exec "$@" > "${DRIVER_LOG}" 2>&1) &
pid=$!

window="$(wait_for_shown_window "${pid}" '^Brevicue$')" \
    || fail "no window titled Brevicue appeared"
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "${window}")"
read -r help_x help_y <<< "$(help_button)"
xdotool mousemove $((X + help_x)) $((Y + help_y)) click 1

if [ "${expected}" = "--missing" ] || [ "${expected}" = "--opener-fails" ] \
    || [ "${expected}" = "--no-opener" ]; then
    box=""
    for _ in $(seq 1 100); do
        box="$(xdotool search --pid "${pid}" --name '^Help$' 2> /dev/null | tail -1 || true)"
        [ -n "${box}" ] && break
        sleep 0.1
    done
    [ -n "${box}" ] || fail "no \"Help\" message box appeared (${expected})"
    [ ! -e "${opened}" ] || fail "something was opened: $(cat "${opened}")"
    lingering="$(lingering_defunct_children)"
    [ -z "${lingering}" ] || fail "a defunct child is left behind: $(ps -o pid=,stat=,comm=,args= -p "${lingering}")"
    echo "help-opens-manual: ${expected#--}: the \"Help\" message box is shown"
    exit 0
fi

for _ in $(seq 1 100); do
    [ -s "${opened}" ] && break
    sleep 0.1
done
[ -s "${opened}" ] || fail "Help opened nothing (expected ${expected})"
actual="$(cat "${opened}")"
[ "${actual}" = "${expected}" ] || fail "Help opened '${actual}', expected '${expected}'"
echo "help-opens-manual: Help opened ${actual}"

# The finished opener is collected: no defunct child stays behind.
lingering="$(lingering_defunct_children)"
[ -z "${lingering}" ] || fail "a defunct child is left behind: $(ps -o pid=,stat=,comm=,args= -p "${lingering}")"

icon_size="$(xprop -id "${window}" -f _NET_WM_ICON 32c _NET_WM_ICON | sed -n 's/^_NET_WM_ICON(CARDINAL) = \([0-9]*\), \([0-9]*\),.*/\1x\2/p')"
[ "${icon_size}" = "128x128" ] || fail "the window's icon is '${icon_size}', expected 128x128"
echo "help-opens-manual: the window carries the ${icon_size} application icon"
