#!/usr/bin/env bash
# Start-up time and memory of Brevicue next to a bare framework window built the same way.
#
#   scripts/startup.sh [build-dir] [runs]
#
# build-dir: a Release build holding Brevicue, brevicue_bare_window and brevicue_launch_timer
# (default build/bench, as made by scripts/bench.sh); runs: launches per program (default 9).
#
# Each launch gets a fresh virtual X server without window manager or compositor. The launch
# timer takes the time from fork() to the first drawing inside the program's (last) top-level
# window, then lets the program sit idle and reads its peak resident set (VmHWM) and its private
# memory (resident anonymous pages, smaps_rollup). The two programs take turns, after one untimed
# launch each to warm the file cache. Reported: medians, their ratios, and the budgets (first paint
# at most 1.25 x the bare window's; private memory at most the bare window's plus 8 MiB). The peak
# resident set is shown beside them, next to the bare window's and the embedded resources' size.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${root}/build/bench}"
runs="${2:-9}"
idle_ms="${BREVICUE_STARTUP_IDLE_MS:-3000}"

app="${build}/src/app/Brevicue_artefacts/Release/Brevicue"
bare="${build}/bench/brevicue_bare_window_artefacts/Release/BareWindow"
timer="${build}/bench/brevicue_launch_timer"

for program in "${app}" "${bare}" "${timer}"; do
    if [ ! -x "${program}" ]; then
        echo "startup.sh: ${program} is missing; build the Release targets first (scripts/bench.sh)" >&2
        exit 1
    fi
done

resources=("${build}/embedded/InterVariable.ttf" "${build}/embedded/InterBold.otf"
           "${build}/embedded/JetBrainsMono.ttf" "${build}/embedded/JetBrainsMonoBold.ttf"
           "${root}/resources/quorlend_logo.png")
resource_bytes=0
for resource in "${resources[@]}"; do
    resource_bytes=$((resource_bytes + $(stat -c %s "${resource}")))
done
resource_kib=$(((resource_bytes + 1023) / 1024))

results="$(mktemp)"
trap 'rm -f "${results}"' EXIT

measure() {
    local name="$1" program="$2"
    local line
    if ! line="$(xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp' \
                 "${timer}" --idle-ms "${idle_ms}" -- "${program}")"; then
        echo "startup.sh: measuring ${name} failed" >&2
        exit 1
    fi
    echo "${name} ${line}" >> "${results}"
    echo "  ${name}: ${line}"
}

echo "Warming up"
measure warmup-bare "${bare}" > /dev/null
measure warmup-app "${app}" > /dev/null
: > "${results}"

echo "Measuring ${runs} launches of each (idle ${idle_ms} ms before reading memory)"
for ((run = 1; run <= runs; run++)); do
    measure bare "${bare}"
    measure app "${app}"
done

awk -v resource_kib="${resource_kib}" '
    function field(name,    i, kv) {
        for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) return kv[2] + 0 }
        return -1
    }
    function median(values, count,    sorted, i, j, t) {
        for (i = 1; i <= count; i++) sorted[i] = values[i]
        for (i = 2; i <= count; i++)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    {
        n[$1]++
        map[$1, n[$1]] = field("map_ms")
        paint[$1, n[$1]] = field("first_paint_ms")
        peak[$1, n[$1]] = field("peak_rss_kib")
        anon[$1, n[$1]] = field("anonymous_kib")
    }
    END {
        for (who in n) {
            for (i = 1; i <= n[who]; i++) { m[i] = map[who, i]; p[i] = paint[who, i]; k[i] = peak[who, i]; a[i] = anon[who, i] }
            medMap[who] = median(m, n[who]); medPaint[who] = median(p, n[who]); medPeak[who] = median(k, n[who])
            medAnon[who] = median(a, n[who])
        }
        printf "\n%-24s %14s %18s %16s %18s\n", "median of " n["app"] " launches", "window map ms", "first paint ms", "peak RSS MiB", "private MiB"
        printf "%-24s %14.1f %18.1f %16.2f %18.2f\n", "bare framework window", medMap["bare"], medPaint["bare"], medPeak["bare"] / 1024, medAnon["bare"] / 1024
        printf "%-24s %14.1f %18.1f %16.2f %18.2f\n", "Brevicue", medMap["app"], medPaint["app"], medPeak["app"] / 1024, medAnon["app"] / 1024
        paintRatio = medPaint["app"] / medPaint["bare"]
        printf "%-24s %14.2f %18.2f %16.2f %18.2f\n", "ratio", medMap["app"] / medMap["bare"], paintRatio,
               medPeak["app"] / medPeak["bare"], medAnon["app"] / medAnon["bare"]
        privateBudget = medAnon["bare"] + 8 * 1024
        printf "\nfirst paint: %.2f x the bare window (budget 1.25 x): %s\n", paintRatio, paintRatio <= 1.25 ? "within budget" : "OVER BUDGET"
        printf "private memory: %.2f MiB; budget %.2f MiB + 8 MiB = %.2f MiB: %s\n",
               medAnon["app"] / 1024, medAnon["bare"] / 1024, privateBudget / 1024,
               medAnon["app"] <= privateBudget ? "within budget" : "OVER BUDGET"
        printf "peak resident set: %.2f MiB against the bare window'"'"'s %.2f MiB; %.2f MiB of it are the embedded resources\n",
               medPeak["app"] / 1024, medPeak["bare"] / 1024, resource_kib / 1024
    }' "${results}"
