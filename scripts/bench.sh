#!/usr/bin/env bash
# Builds the Release benchmarks and runs all of them: the core (timecode, calculation, timeline
# rebuild, exports), the main screen (edit, refresh, full repaint), the start-up comparison
# with a bare framework window and typing in the real window next to a bare editor window
# (scripts/keystroke-bench.sh). Prints the medians against the performance budgets and keeps the
# raw results in build/bench/results/.
#
#   scripts/bench.sh            5 repetitions of each benchmark, 9 launches of each program,
#                               200 keys per keystroke run
#   scripts/bench.sh --quick    1 repetition, 3 launches, 60 keys (a smoke run, not for the figures)
#
# Growing the 10,000-segment fixtures goes through the state's public operations and takes about
# half a minute per benchmark program; the whole run takes 20 to 25 minutes, about half of it
# typing in the real window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${root}/build/bench"
results="${build}/results"

repetitions=5
launches=9
keystroke_options=()
if [ "${1:-}" = "--quick" ]; then
    repetitions=1
    launches=3
    keystroke_options=(--quick)
fi

bash "${root}/scripts/install-deps.sh"
cmake -S "${root}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBREVICUE_BUILD_TESTS=OFF -DBREVICUE_BUILD_BENCHMARKS=ON > /dev/null
cmake --build "${build}" --target brevicue_bench_core brevicue_bench_tempo brevicue_bench_screen brevicue_bare_window \
    brevicue_launch_timer Brevicue brevicue_bench_markers

mkdir -p "${results}"
options=(--benchmark_repetitions="${repetitions}" --benchmark_report_aggregates_only=true
         --benchmark_out_format=json)

echo "=== Core: timecode, calculation, timeline rebuild, exports"
"${build}/bench/brevicue_bench_core" "${options[@]}" --benchmark_out="${results}/core.json"

# Once each: the brute-force entries take seconds per run.
echo "=== Tempo search beside brute force over the lattice"
"${build}/bench/brevicue_bench_tempo" --benchmark_out_format=json --benchmark_out="${results}/tempo.json"
python3 "${root}/bench/tempo_budgets.py" "${results}/tempo.json" | tee "${results}/tempo-budgets.txt"

echo "=== Markers: a 100,000-marker CSV read from disk, its MIDI file built and written"
"${build}/bench/brevicue_bench_markers" "${options[@]}" --benchmark_out="${results}/markers.json"

# The screen needs the framework's desktop; a virtual display of its own keeps the measurement
# away from whatever else a desktop session is doing.
echo "=== Screen: one edit through the state, change delivery, refresh and full repaint"
xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp' \
    "${build}/bench/brevicue_bench_screen" "${options[@]}" --benchmark_out="${results}/screen.json"

echo "=== Start-up: first painted frame and peak memory next to a bare framework window"
bash "${root}/scripts/startup.sh" "${build}" "${launches}" | tee "${results}/startup.txt"

echo "=== Keystrokes in the real window, next to a bare editor window"
bash "${root}/scripts/keystroke-bench.sh" "${keystroke_options[@]}"

echo "=== Budgets (medians)"
python3 "${root}/bench/budgets.py" "${results}/core.json" "${results}/screen.json" "${results}/markers.json" | tee "${results}/budgets.txt"
grep -E "^(first paint|peak memory):" "${results}/startup.txt" || true
tail -n 1 "${results}/keystroke-budgets.md"
echo "Raw results: ${results}"
