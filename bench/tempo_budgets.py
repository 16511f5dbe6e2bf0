#!/usr/bin/env python3
"""Checks the tempo search against its budgets in a Google Benchmark JSON file of brevicue_bench_tempo.

    bench/tempo_budgets.py tempo.json

Budgets: the heavy case (50 hits, 1/16 grid, step 0.001) under 100 ms; every case at least 20 times
faster than brute force over the lattice, unless the lattice is the smaller set, in which case it
must be no slower (within a tenth, the scatter of single runs). A stepped search then evaluates
the whole lattice (it falls back to it where the candidates would be more); an exact search, which
has no lattice to fall back to, evaluates at least as many candidates as the 0.001 lattice has
tempos. Prints a Markdown table for docs/performance.md. Judged on CPU time.
"""
import json
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
HEAVY = "50 hits, 1/16, step 0.001"
# Where both sides evaluate the same tempos, "no slower" allows the scatter of single runs on the
# shared machine (up to a tenth between series of the same code).
EQUAL_WITHIN_NOISE = 0.9


def load(path):
    cases = {}
    with open(path, encoding="utf-8") as handle:
        for entry in json.load(handle)["benchmarks"]:
            if entry.get("aggregate_name", "median") != "median":
                continue
            kind = "finder" if entry["name"].startswith("BM_TempoFinder") else "brute"
            cases.setdefault(entry["label"], {})[kind] = {
                "ms": entry["cpu_time"] * UNIT_TO_MS[entry["time_unit"]],
                "tempos": int(entry["tempos"]),
            }
    return cases


def main(path):
    cases = load(path)
    ok = True
    print("| case | search ms | tempos evaluated | brute force ms | lattice tempos | speed-up | verdict |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for label, case in cases.items():
        finder, brute = case.get("finder"), case.get("brute")
        if not finder or not brute:
            continue
        speedup = brute["ms"] / finder["ms"] if finder["ms"] > 0 else float("inf")
        lattice_smaller = finder["tempos"] >= brute["tempos"]
        good = speedup >= 20 or (lattice_smaller and speedup >= EQUAL_WITHIN_NOISE)
        if label == HEAVY and finder["ms"] >= 100:
            good = False
        verdict = "ok" if good else "OVER BUDGET"
        if good and lattice_smaller and speedup < 20:
            verdict = "ok (lattice smaller)" if label.endswith("exact") else "ok (whole lattice)"
        ok = ok and good
        print(f"| {label} | {finder['ms']:.2f} | {finder['tempos']:,} | {brute['ms']:.1f} | {brute['tempos']:,} "
              f"| {speedup:.0f}x | {verdict} |")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
