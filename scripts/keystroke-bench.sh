#!/usr/bin/env bash
# Typing in the real window: Brevicue's main window with 1, 1,000 and 10,000 chained hit points
# and a bare framework window holding one text editor, side by side in one run, at display scale
# 1 and 2, typing into END and into TEMPO. Prints the comparison with the budgets and keeps the
# raw results in build/bench/results/.
#
#   scripts/keystroke-bench.sh            200 timed keys per run, 15 rounds of add/remove clicks
#   scripts/keystroke-bench.sh --quick    60 keys, 3 rounds, without 10,000 hit points (a smoke run)
#
# Every run gets a fresh virtual X server of its own, without window manager or compositor; the
# bare editor and Brevicue take turns for every combination, the order alternating, so that both
# see the same machine. A scale-2 run gets a screen of twice the width and height (3840x2400):
# at 1920x1200 the scaled desktop would be smaller than the main window's smallest size.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${root}/build/bench"
results="${build}/results"

keys=200
warmup=20
clicks=15
counts=(1 1000 10000)
case "${1:-}" in
    --quick)
        keys=60
        warmup=10
        clicks=3
        counts=(1 1000)
        ;;
    "") ;;
    --help)
        sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "keystroke-bench.sh: unknown argument '$1' (try --help)" >&2
        exit 2
        ;;
esac

if [ ! -f "${build}/build.ninja" ]; then
    bash "${root}/scripts/install-deps.sh"
    cmake -S "${root}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBREVICUE_BUILD_TESTS=OFF -DBREVICUE_BUILD_BENCHMARKS=ON > /dev/null
fi
cmake --build "${build}" --target brevicue_keystroke_host brevicue_bare_editor brevicue_keystroke_bench

host="${build}/bench/brevicue_keystroke_host_artefacts/Release/BrevicueKeystrokeHost"
bare="${build}/bench/brevicue_bare_editor_artefacts/Release/BareEditor"
bench="${build}/bench/brevicue_keystroke_bench"
for program in "${host}" "${bare}" "${bench}"; do
    if [ ! -x "${program}" ]; then
        echo "keystroke-bench.sh: ${program} is missing after the build" >&2
        exit 1
    fi
done

mkdir -p "${results}"
raw="${results}/keystrokes.jsonl"
: > "${raw}"

# measure WHO SCALE SEGMENTS FIELD: one run, appended to the raw results as one JSON line.
measure() {
    local who="$1" scale="$2" segments="$3" field="$4"
    local screen="1920x1200"
    if [ "${scale}" = 2 ]; then
        screen="3840x2400"
    fi

    local options=(--json --keys "${keys}" --warmup "${warmup}" --label "${who}")
    local program=("${bare}" --field "${field}" --scale "${scale}")
    if [ "${who}" = brevicue ]; then
        program=("${host}" --segments "${segments}" --field "${field}" --scale "${scale}")
        # The buttons are clicked once per size and scale, in the END runs.
        if [ "${field}" = end ]; then
            options+=(--clicks "${clicks}")
        fi
    fi

    # A failed run is repeated once, and said so: on the shared machine a click has been seen to
    # go unanswered now and then. A second failure ends the whole run.
    local line attempt
    for attempt in 1 2; do
        if line="$(xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp" \
                   "${bench}" "${options[@]}" -- "${program[@]}")"; then
            break
        fi
        echo "keystroke-bench.sh: the ${who} run at scale ${scale}, ${segments} hit points, ${field} failed (attempt ${attempt} of 2)" >&2
        if [ "${attempt}" = 2 ]; then
            exit 1
        fi
    done
    printf '{"who": "%s", "run_scale": %s, "run_segments": %s, "run_field": "%s", "result": %s}\n' \
        "${who}" "${scale}" "${segments}" "${field}" "${line}" >> "${raw}"
}

turn=0
for scale in 1 2; do
    for segments in "${counts[@]}"; do
        for field in end tempo; do
            echo "scale ${scale}, ${segments} hit points, ${field}"
            if ((turn % 2 == 0)); then
                measure bare "${scale}" "${segments}" "${field}"
                measure brevicue "${scale}" "${segments}" "${field}"
            else
                measure brevicue "${scale}" "${segments}" "${field}"
                measure bare "${scale}" "${segments}" "${field}"
            fi
            turn=$((turn + 1))
        done
    done
done

python3 "${root}/bench/keystroke_budgets.py" "${raw}" | tee "${results}/keystroke-budgets.md"
echo "Raw results: ${raw}"
