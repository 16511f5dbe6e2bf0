#!/usr/bin/env python3
"""Compares the medians in Google Benchmark JSON files with Brevicue's performance budgets.

    bench/budgets.py core.json screen.json

Judged on CPU time: the measured work is single-threaded, and on the shared two-core machines the
wall-clock time also counts whatever else runs at the moment. Both are printed; on an idle machine
they agree.
"""
import json
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load_medians(paths):
    medians = {}
    for path in paths:
        with open(path, encoding="utf-8") as handle:
            for entry in json.load(handle)["benchmarks"]:
                if entry.get("aggregate_name", "median") != "median":
                    continue
                name = entry.get("run_name", entry["name"])
                scale = UNIT_TO_MS[entry["time_unit"]]
                medians[name] = {
                    "cpu_ms": entry["cpu_time"] * scale,
                    "real_ms": entry["real_time"] * scale,
                    "per_segment_us": entry["per_segment"] * 1e6 if "per_segment" in entry else None,
                }
    return medians


def verdict(ok):
    return "within budget" if ok else "OVER BUDGET"


def check(medians):
    lines = []
    missing = []

    def get(name):
        if name not in medians:
            missing.append(name)
        return medians.get(name)

    for count, limit in ((1000, 4.0), (10000, 16.0)):
        run = get(f"BM_ScreenEditRefreshPaint/{count}")
        if run:
            lines.append(f"edit + refresh + full repaint, {count:>6} segments: {run['cpu_ms']:8.3f} ms CPU "
                         f"({run['real_ms']:.3f} ms wall), budget {limit:g} ms: {verdict(run['cpu_ms'] < limit)}")

    small, large = get("BM_ScreenEditRefreshPaint/1000"), get("BM_ScreenEditRefreshPaint/10000")
    if small and large:
        growth = large["cpu_ms"] / small["cpu_ms"]
        lines.append(f"growth of the screen road from 1,000 to 10,000 segments: x{growth:.2f} "
                     f"(linear or better means at most x10): {verdict(growth <= 10.0)}")

    for count in (1, 100, 1000, 10000):
        run = get(f"BM_AppStateRebuild/{count}")
        if run and run["per_segment_us"] is not None:
            lines.append(f"timeline rebuild, {count:>6} segments: {run['per_segment_us']:.3f} us per segment, "
                         f"budget 1 us: {verdict(run['per_segment_us'] < 1.0)}")

    run = get("BM_BuildCsvExport/10000")
    if run:
        lines.append(f"CSV export of 10,000 segments: {run['cpu_ms']:.2f} ms CPU ({run['real_ms']:.2f} ms wall), "
                     f"budget 50 ms: {verdict(run['cpu_ms'] < 50.0)}")

    for name, what in (("BM_ReadMarkerCsv/process_time/real_time", "reading a 100,000-marker CSV"),
                       ("BM_WriteMidiFile/process_time/real_time", "writing its MIDI file")):
        run = get(name)
        if run:
            lines.append(f"{what}: {run['cpu_ms']:.1f} ms CPU ({run['real_ms']:.1f} ms wall), "
                         f"budget 1000 ms: {verdict(run['cpu_ms'] < 1000.0)}")

    for name in missing:
        lines.append(f"{name}: not measured")
    return lines


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for line in check(load_medians(sys.argv[1:])):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
