#!/usr/bin/env bash
# Starts the application twice in a real window, once with every system font hidden from the
# framework (JUCE_FONT_PATH names an empty folder) and once as usual, and expects the two screens
# to be the same pixel for pixel: the program draws only faces that it carries.
#   fonts-hidden.sh <application> <output folder>
# The two screenshots stay in <output folder> (fonts-hidden.png, fonts-visible.png).
set -euo pipefail
# shellcheck source=tests/scripts/find-window.sh
source "$(dirname "${BASH_SOURCE[0]}")/find-window.sh"
app="$1"
out="$2"

if [ -z "${DISPLAY:-}" ]; then
    echo "fonts-hidden: needs an X display (run the suite under xvfb-run)" >&2
    exit 1
fi

mkdir -p "${out}"
empty="$(mktemp -d)"
pid=""
cleanup() {
    [ -n "${pid}" ] && kill "${pid}" 2> /dev/null || true
    rm -rf "${empty}"
}
trap cleanup EXIT

# screenshot <png> [environment assignments...]
screenshot() {
    local png="$1"
    shift
    env "$@" "${app}" > /dev/null 2>&1 &
    pid=$!
    local window
    window="$(wait_for_shown_window "${pid}" '^Brevicue$')" \
        || { echo "fonts-hidden: no window titled Brevicue appeared" >&2; exit 1; }
    sleep 1
    import -window "${window}" "${png}"
    kill "${pid}" 2> /dev/null || true
    wait "${pid}" 2> /dev/null || true
    pid=""
}

screenshot "${out}/fonts-hidden.png" JUCE_FONT_PATH="${empty}"
screenshot "${out}/fonts-visible.png"

different="$(compare -metric AE "${out}/fonts-hidden.png" "${out}/fonts-visible.png" null: 2>&1 || true)"
if [ "${different}" != "0" ]; then
    echo "fonts-hidden: ${different} pixels differ with the system's fonts hidden (see ${out})" >&2
    exit 1
fi
echo "fonts-hidden: the screen is the same with and without the system's fonts"
