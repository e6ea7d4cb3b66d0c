#!/usr/bin/env python3
"""The frame figures in wasm under node beside the same program native
(pelmora_frames, built both ways by scripts/bench --web), and their ratios.

usage: frames.py --native BIN --wasm JS --assets DIR [--rounds N] [--json OUT]

The machine is shared, so the two sides run in turns, one fresh process at a
time, in the order native, wasm, wasm, native, ... (each pair of rounds
mirrors the one before, so a load that rises or falls over the run weighs
on both sides alike). Each process times every figure over 7 batches and
gives their median; each side's figure is the median over its processes.
"""
import argparse
import json
import statistics
import subprocess
import sys

FIGURES = [
    ("step_level2_start", "frame step, headless, level 2 start"),
    ("step_level2_densest", "frame step, headless, level 2 densest stretch"),
    ("drawn_level2_densest", "frame drawn by the engine's painter, 720 x 1280, level 2 densest"),
]
GOAL = 1.5  # wasm at most this many times native


def run(cmd):
    out = subprocess.run(cmd, capture_output=True, text=True)
    lines = [l for l in out.stdout.splitlines() if l.startswith("{")]
    if out.returncode != 0 or not lines:
        raise SystemExit("bench: %s failed (%d): %s" % (" ".join(cmd), out.returncode, out.stderr.strip()[-600:]))
    return json.loads(lines[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", required=True)
    ap.add_argument("--wasm", required=True)
    ap.add_argument("--node", default="node")
    ap.add_argument("--assets", required=True)
    ap.add_argument("--rounds", type=int, default=6)
    ap.add_argument("--json")
    a = ap.parse_args()

    sides = {
        "native": [a.native, "--assets", a.assets],
        # Debian's emscripten fetches the wasm with node's fetch unless told not to.
        "wasm": [a.node, "--no-experimental-fetch", a.wasm, "--assets", a.assets],
    }
    runs = {"native": [], "wasm": []}
    for r in range(a.rounds):
        order = ("native", "wasm") if r % 2 == 0 else ("wasm", "native")
        for side in order:
            sys.stderr.write("bench: frames, round %d of %d, %s\n" % (r + 1, a.rounds, side))
            runs[side].append(run(sides[side]))

    native, wasm = runs["native"][0], runs["wasm"][0]
    for key in ("start", "densest"):
        if native[key] != wasm[key]:
            raise SystemExit("bench: the two builds held different stretches (%s: %s against %s)"
                             % (key, native[key], wasm[key]))

    def figure(side, name):
        return statistics.median(p["figures"][name]["median_us"] for p in runs[side])

    print()
    print("Frames in wasm (node %s) against native, the same program from the same sources: %d rounds "
          "of fresh processes each, in turns, each the median of 7 batches of a whole held stretch "
          "(%d frames); medians over the rounds."
          % (subprocess.run([a.node, "--version"], capture_output=True, text=True).stdout.strip(),
             a.rounds, native["densest"]["frames"] - 2))
    print("Both sides: the game and engine as the page has them (no window, no sound device), at 720 x 1280 "
          "with the medium set, level 2 held on a stretch with the hero out of the physics, seed 2024. "
          "Native: the Release build; Box2D's clock: %s. Wasm: the page's optimisation level; Box2D's clock: %s."
          % (native["box2d_clock"], wasm["box2d_clock"]))
    print()
    print("| figure | native | wasm | wasm / native | goal |")
    print("|---|---|---|---|---|")
    results = []
    for name, label in FIGURES:
        n, w = figure("native", name), figure("wasm", name)
        unit, scale = ("ms", 1e-3) if n > 1000 else ("us", 1.0)
        ratio = w / n
        results.append({"figure": name, "native_us": n, "wasm_us": w, "ratio": ratio})
        print("| %s | %.2f %s | %.2f %s | %.2fx | <= %.1fx %s |"
              % (label, n * scale, unit, w * scale, unit, ratio, GOAL, "ok" if ratio <= GOAL else "MISSED"))
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"results": results, "runs": runs}, f, indent=1)


if __name__ == "__main__":
    main()
