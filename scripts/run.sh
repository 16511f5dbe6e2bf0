#!/usr/bin/env bash
# Builds Brevicue (Release) and launches it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${root}/build/release"

bash "${root}/scripts/install-deps.sh"
cmake -S "${root}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBREVICUE_BUILD_TESTS=OFF -DBREVICUE_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "${build}" --target Brevicue

app="${build}/src/app/Brevicue_artefacts/Release/Brevicue"

if [ -z "${DISPLAY:-}" ]; then
    cat >&2 <<MSG
Brevicue was built, but there is no X display to show its window (DISPLAY is not set).
Start it from a desktop session, or under a virtual display:

    xvfb-run -a -s '-screen 0 1920x1200x24' "${app}"

The built program is ${app}
MSG
    exit 1
fi

exec "${app}" "$@"
