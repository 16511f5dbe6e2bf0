# wait_for_shown_window <pid> <title pattern> [tenths of a second]
# Prints the id of the process's mapped window whose title matches, once its geometry reads the
# same twice half a second apart. The framework builds a top-level window more than once while it
# is set up (title bar, resizing), so an unmapped early copy can be found and then vanish; only the
# window that is shown stays.
wait_for_shown_window() {
    local pid="$1" pattern="$2" tenths="${3:-200}"
    local window="" first="" second=""
    for _ in $(seq 1 "${tenths}"); do
        kill -0 "${pid}" 2> /dev/null || return 1
        window="$(xdotool search --onlyvisible --pid "${pid}" --name "${pattern}" 2> /dev/null | tail -1 || true)"
        if [ -n "${window}" ] && first="$(xdotool getwindowgeometry --shell "${window}" 2> /dev/null)"; then
            sleep 0.5
            if second="$(xdotool getwindowgeometry --shell "${window}" 2> /dev/null)" \
                && [ "${first}" = "${second}" ]; then
                echo "${window}"
                return 0
            fi
        fi
        sleep 0.1
    done
    return 1
}
