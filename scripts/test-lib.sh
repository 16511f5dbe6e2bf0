# Shared by scripts/test.sh and the stages in scripts/test-stages/: ROOT is the project folder.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        # -noreset: the server otherwise resets whenever its last client leaves, and a test that
        # connects at that moment is refused.
        xvfb-run -a -s '-screen 0 1920x1200x24 -noreset' "$@"
    fi
}

configure_and_build() {
    local dir="$1"
    shift
    mkdir -p "$(dirname "${dir}")"
    cmake -S "${ROOT}" -B "${dir}" -G Ninja "$@" > "${dir}.configure.log" 2>&1 \
        || { cat "${dir}.configure.log"; return 1; }
    cmake --build "${dir}"
}

