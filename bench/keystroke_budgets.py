#!/usr/bin/env python3
"""Compares typing in Brevicue's real window with the bare editor window of the same run.

    bench/keystroke_budgets.py build/bench/results/keystrokes.jsonl

Each line of the input is one run of brevicue_keystroke_bench wrapped by scripts/keystroke-bench.sh:
{"who": "bare" | "brevicue", "run_scale": 1, "run_segments": 1000, "run_field": "end", "result": {...}}.
Every Brevicue run is compared with the bare editor's run of the same scale, size and field (its
neighbour in the run). Prints Markdown tables and how many budgets were met; a missed budget is a
result, not an error (exit 0); runs missing or unreadable exit 2.
"""
import json
import sys

FRAME_MS = 1000.0 / 60.0
MEMORY_ALLOWANCE_KIB = 8 * 1024


def give_up(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def cpu_budget_ratio(segments):
    return 3.0 if segments >= 10000 else 2.0


def load_runs(path):
    runs = {}
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            if not line.strip():
                continue
            try:
                run = json.loads(line)
                key = (run["run_scale"], run["run_segments"], run["run_field"])
                runs.setdefault(key, {})[run["who"]] = run["result"]
            except (ValueError, KeyError) as error:
                give_up(f"{path}:{number}: not a keystroke run: {error}")
    return runs


def status(ok):
    return "met" if ok else "**missed**"


def number(value):
    return f"{value:,}"


def cpu_table(pairs, verdicts):
    lines = ["| scale | hit points | field | bare CPU/key ms | Brevicue CPU/key ms | ratio | budget | |",
             "|---|---|---|---|---|---|---|---|"]
    for (scale, segments, field), bare, app in pairs:
        bare_cpu = bare["keys"]["cpu_ms_per_key"]
        app_cpu = app["keys"]["cpu_ms_per_key"]
        ratio = app_cpu / bare_cpu if bare_cpu > 0 else float("inf")
        limit = cpu_budget_ratio(segments)
        ok = ratio <= limit
        verdicts.append(ok)
        lines.append(f"| {scale} | {number(segments)} | {field.upper()} | {bare_cpu:.2f} | {app_cpu:.2f} | "
                     f"×{ratio:.1f} | ≤ ×{limit:.0f} | {status(ok)} |")
    return lines


def latency_table(pairs, verdicts):
    lines = ["| scale | hit points | field | p50 bare / Brevicue ms | p50 ratio | p95 bare / Brevicue ms | "
             "p95 excess ms | max bare / Brevicue ms | budget (10,000 only) |",
             "|---|---|---|---|---|---|---|---|---|"]
    for (scale, segments, field), bare, app in pairs:
        b, a = bare["keys"]["first_ms"], app["keys"]["first_ms"]
        ratio = a["p50"] / b["p50"] if b["p50"] > 0 else float("inf")
        excess = a["p95"] - b["p95"]
        judged = ""
        if segments >= 10000:
            ok_p50 = ratio <= 1.1
            ok_p95 = excess <= FRAME_MS
            verdicts.extend([ok_p50, ok_p95])
            judged = f"p50 ≤ ×1.1: {status(ok_p50)}; p95 ≤ +16.7: {status(ok_p95)}"
        lines.append(f"| {scale} | {number(segments)} | {field.upper()} | {b['p50']:.1f} / {a['p50']:.1f} | "
                     f"×{ratio:.2f} | {b['p95']:.1f} / {a['p95']:.1f} | {excess:+.1f} | "
                     f"{b['max']:.1f} / {a['max']:.1f} | {judged} |")
    return lines


def click_table(pairs, verdicts):
    lines = ["| scale | hit points | click | to first drawing p50 / max ms | to last drawing p50 / max ms | "
             "CPU p50 ms | budget (10,000 only) |",
             "|---|---|---|---|---|---|---|"]
    for (scale, segments, field), _, app in pairs:
        for click in ("add", "remove"):
            if f"{click}_click" not in app:
                continue
            timed = app[f"{click}_click"]
            first, settled, cpu = timed["first_ms"], timed["settled_ms"], timed["cpu_ms"]
            judged = ""
            if segments >= 10000:
                ok = settled["max"] < FRAME_MS
                verdicts.append(ok)
                judged = f"every click < 16.7 ms to its last drawing: {status(ok)}"
            lines.append(f"| {scale} | {number(segments)} | {click} | {first['p50']:.1f} / {first['max']:.1f} | "
                         f"{settled['p50']:.1f} / {settled['max']:.1f} | {cpu['p50']:.1f} | {judged} |")
    return lines


def memory_table(pairs, verdicts):
    lines = ["| scale | hit points | field | anonymous bare / Brevicue MiB | excess MiB | "
             "peak resident bare / Brevicue MiB | budget ≤ bare + 8 MiB |",
             "|---|---|---|---|---|---|---|"]
    for (scale, segments, field), bare, app in pairs:
        b, a = bare["memory_kib"], app["memory_kib"]
        excess = a["anonymous"] - b["anonymous"]
        ok = excess <= MEMORY_ALLOWANCE_KIB
        verdicts.append(ok)
        lines.append(f"| {scale} | {number(segments)} | {field.upper()} | {b['anonymous'] / 1024:.1f} / "
                     f"{a['anonymous'] / 1024:.1f} | {excess / 1024:+.1f} | {b['peak_resident'] / 1024:.1f} / "
                     f"{a['peak_resident'] / 1024:.1f} | {status(ok)} |")
    return lines


def main():
    if len(sys.argv) != 2:
        give_up(__doc__.strip())

    runs = load_runs(sys.argv[1])
    pairs = []
    for key in sorted(runs):
        both = runs[key]
        if "bare" not in both or "brevicue" not in both:
            give_up(f"keystroke_budgets.py: scale {key[0]}, {key[1]} hit points, {key[2]}: "
                    f"the run holds only {', '.join(both)}")
        pairs.append((key, both["bare"], both["brevicue"]))

    if not pairs:
        give_up(f"keystroke_budgets.py: {sys.argv[1]} holds no runs")

    keys = pairs[0][2]["keys"]["first_ms"]["count"]
    verdicts = []
    sections = [
        (f"CPU time per key (process user + system, all threads, over {keys} keys)", cpu_table),
        ("Key to pixels (XTEST press to the window's first X DAMAGE)", latency_table),
        ("Add Hit Point and Remove in the real window (release to drawing)", click_table),
        ("Private memory after 3 s idle (smaps_rollup Anonymous) and peak resident set (VmHWM)",
         memory_table),
    ]
    for title, table in sections:
        print(f"### {title}\n")
        print("\n".join(table(pairs, verdicts)))
        print()

    missed = verdicts.count(False)
    print(f"{len(verdicts) - missed} of {len(verdicts)} budgets met" + (f", {missed} missed" if missed else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
