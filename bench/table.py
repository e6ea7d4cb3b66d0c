#!/usr/bin/env python3
"""The native benchmark table that scripts/bench prints.

  table.py BUILD [--quick]
      every figure of one optimised build beside its target
  table.py BUILD --against OTHER_BUILD --name NAME [--rounds N] [--quick]
      two builds measured in turns: each round takes one sample of every
      figure from each build, step by step (one benchmark, one kind of fresh
      process), both builds taking a step one after the other and the first
      of the two swapping every round, so that a machine getting busier or
      quieter weighs on both alike; then each figure's median on both sides
      and their ratio (this build / the other)

BUILD is a build folder with bench/pelmora_bench, bench/pelmora_bench_probe and
(where the tree has it) pelmora-sim. A build of an older tree may lack a
benchmark: its figures are left out on that side.
BENCH_JSON=FILE also writes the rows there: for one build with Google
Benchmark's report, side by side with every round's ratio.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

BUDGET_MS = 1000.0 / 60.0


# --- samples ------------------------------------------------------------------------
# A sample set maps a figure's key to the values measured for it (one per run,
# repetition or round) and keeps what the frames were measured on.

class Samples:
    def __init__(self):
        self.values = {}
        self.info = {}

    def add(self, key, value):
        self.values.setdefault(key, []).append(float(value))

    def merge(self, other):
        for key, values in other.values.items():
            self.values.setdefault(key, []).extend(values)
        for key, value in other.info.items():
            self.info.setdefault(key, value)


def run_json(cmd):
    """The last JSON line a program prints."""
    out = subprocess.run(cmd, capture_output=True, text=True)
    lines = [l for l in out.stdout.splitlines() if l.startswith("{")]
    if out.returncode != 0 or not lines:
        raise SystemExit("bench: %s failed (%d): %s" % (" ".join(cmd), out.returncode, out.stderr.strip()[-400:]))
    return json.loads(lines[-1])


class Build:
    def __init__(self, folder):
        self.folder = folder
        self.bench = os.path.join(folder, "bench", "pelmora_bench")
        self.probe = os.path.join(folder, "bench", "pelmora_bench_probe")
        # Beside the game (older layouts kept it with its sources).
        self.sim = next((p for p in (os.path.join(folder, "pelmora-sim"),
                                     os.path.join(folder, "tools", "sim", "pelmora-sim")) if os.path.exists(p)), "")
        for program in (self.bench, self.probe):
            if not os.path.exists(program):
                raise SystemExit("bench: %s is not built" % program)


def benchmark_names(build):
    out = subprocess.run([build.bench, "--benchmark_list_tests"], capture_output=True, text=True)
    return [l.strip() for l in out.stdout.splitlines() if l.strip()] if out.returncode == 0 else []


def google_benchmark(build, reps, min_time, work, name=None):
    """One run of the Google Benchmark program (only benchmark `name` if given): every repetition a sample."""
    s = Samples()
    out = os.path.join(work, "bench.json")
    err = os.path.join(work, "bench.err")
    args = [build.bench, "--benchmark_repetitions=%d" % reps, "--benchmark_min_time=%g" % min_time,
            "--benchmark_out=" + out, "--benchmark_out_format=json"]
    if name:
        args.append("--benchmark_filter=^%s$" % re.escape(name))
    with open(os.path.join(work, "bench.txt"), "w") as o, open(err, "w") as e:
        code = subprocess.run(args, stdout=o, stderr=e).returncode
    if code != 0:
        with open(err) as e:
            raise SystemExit("bench: %s failed (%d): %s" % (build.bench, code, e.read()[-400:]))
    with open(out) as f:
        report = json.load(f)
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    for b in report["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"]).replace("/real_time", "")
        s.add(("gb", name), b["real_time"] * scale[b.get("time_unit", "ns")])
        for counter in ("allocs_per_frame", "c_allocs", "frames", "peak_heap_kb"):
            if counter in b:
                s.add((counter, name), b[counter])
        if name == "BM_FrameStep/level2_densest":
            s.info["densest"] = {"animated": int(b.get("animated", 0)), "first_frame": int(b.get("first_frame", 0))}
    s.info["google_benchmark"] = report
    return s


def first_builds(build, n):
    s = Samples()
    for _ in range(n):
        for level in (2, 1):
            cold = run_json([build.probe, "build", str(level)])
            started = run_json([build.probe, "build", str(level), "--fonts-started"])
            s.add(("cold", level), cold["cold_ms"])
            s.add(("started", level), started["cold_ms"])
    return s


def launches(build, n):
    s = Samples()
    for _ in range(n):
        for level in (0, 2):
            r = run_json([build.probe, "launch"] + (["--level", str(level)] if level else []))
            s.add(("launch", level), r["launch_ms"])
    return s


FRAMES = (("384x682", "small", None), ("720x1280", "medium", 60), ("1440x2560", "large", 160))


def peak_memory(build, n):
    s = Samples()
    for _ in range(n):
        for frame, _, _ in FRAMES:
            r = run_json([build.probe, "launch", "--level", "2", "--frame", frame])
            s.add(("peak", frame), r["vmhwm_kb"])
    return s


def autopilot(build, n, work):
    s = Samples()
    if not build.sim:
        return s
    taps = os.path.join(work, "taps.txt")
    for _ in range(n):
        start = time.perf_counter()
        result = run_json([build.sim, "play", "--level", "2", "--autopilot", "--save-taps", taps])
        s.add(("autopilot",), time.perf_counter() - start)
        s.add(("simulated",), result["seconds"])
        s.info["autopilot_state"] = result["state"]
    # The same run replayed from its taps: the game alone, without the planning.
    for _ in range(n):
        start = time.perf_counter()
        replay = run_json([build.sim, "play", "--level", "2", "--taps", taps])
        s.add(("replay",), time.perf_counter() - start)
        s.add(("replayed",), replay["seconds"])
        s.info["replay_state"] = replay["state"]
    return s


def cpu_of_children():
    import resource
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


TRIAL_TIMES = re.compile(r"guides first, ([0-9.]+) s \(([0-9.]+) s of CPU\), then the runs, ([0-9.]+) s of CPU")


def trial(build, n):
    """The player trial of level 2: 40 runs on 8 processes, the trial's own
    model of a person. Beside the wall time, the CPU seconds of every process,
    which hardly depend on how busy the machine is: the guides learnt by heart
    (built first, a thread per table) and the runs (8 at a time). A tree whose
    trial does not say what its time went on is left out."""
    s = Samples()
    if not build.sim:
        return s
    for _ in range(n):
        s.info.setdefault("trial_load", load_average())
        before = cpu_of_children()
        start = time.perf_counter()
        out = subprocess.run([build.sim, "trial", "--level", "2", "--runs", "40", "--jobs", "8"],
                             capture_output=True, text=True)
        wall = time.perf_counter() - start
        total = cpu_of_children() - before
        summary = [l for l in out.stdout.splitlines() if l.startswith("{")]
        times = TRIAL_TIMES.search(out.stderr)
        if out.returncode != 0 or not summary:
            raise SystemExit("bench: the trial failed (%d): %s" % (out.returncode, out.stderr.strip()[-400:]))
        if not times:
            return Samples()
        s.add(("trial",), wall)
        s.add(("trial_cpu",), total)
        s.add(("trial_guides_cpu",), float(times.group(2)))
        s.add(("trial_runs_cpu",), float(times.group(3)))
        s.info["trial_wins"] = json.loads(summary[-1])["wins"]
    return s


def measure(build, work, quick):
    """Every figure of `build`, with as many samples as its table wants."""
    s = Samples()
    print("bench: frames, level builds, allocations (Google Benchmark)", file=sys.stderr)
    s.merge(google_benchmark(build, 1 if quick else 3, 0.2 if quick else 0.5, work))
    print("bench: launches, first builds, peak memory, autopilot (fresh processes)", file=sys.stderr)
    s.merge(first_builds(build, 3 if quick else 5))
    s.merge(launches(build, 5 if quick else 9))
    s.merge(peak_memory(build, 3))
    s.merge(autopilot(build, 1 if quick else 3, work))
    print("bench: the player trial of level 2 (40 runs on 8 processes)", file=sys.stderr)
    s.merge(trial(build, 1 if quick else 3))
    return s


def sample_steps(builds, quick):
    """One sample of every figure, in steps small enough that the two builds take each step within seconds
    of each other: a benchmark at a time, then the fresh processes. Each step: build -> Samples."""
    min_time = 0.2 if quick else 0.5
    names = {id(b): benchmark_names(b) for b in builds}
    order = []
    for b in builds:
        order += [n for n in names[id(b)] if n not in order]
    steps = [lambda b, w, n=n: google_benchmark(b, 1, min_time, w, n) if n in names[id(b)] else Samples()
             for n in order]
    steps += [lambda b, w: first_builds(b, 1), lambda b, w: launches(b, 1), lambda b, w: peak_memory(b, 1),
              lambda b, w: autopilot(b, 1, w)]
    return steps


# --- rows -----------------------------------------------------------------------------
# A row: its key, the figure, the measured text, the target, the verdict
# ("ok", "MISSED" or "info") and the value a ratio compares (None: no ratio).

def rows_of(s):
    rows = []
    v = s.values

    def have(*keys):
        return all(k in v for k in keys)

    def median(key):
        return statistics.median(v[key])

    def row(key, figure, measured, target, ok, value=None):
        rows.append({"key": key, "figure": figure, "measured": measured, "target": target,
                     "verdict": "info" if ok is None else ("ok" if ok else "MISSED"), "value": value})

    places = [("level1_start", "level 1, start"), ("level2_start", "level 2, start")]
    densest = s.info.get("densest")
    if have(("gb", "BM_FrameStep/level2_densest")):
        places.append(("level2_densest", "level 2, densest stretch (%d animated obstacles awake, frame %d)"
                       % (densest["animated"], densest["first_frame"]) if densest else "level 2, densest stretch"))
    headless = places + [("level2_start_hero_floating", "level 2, start, the hero floating in the physics")]
    for key, label in headless:
        if not have(("gb", "BM_FrameStep/" + key)):
            continue
        us = median(("gb", "BM_FrameStep/" + key))
        row("step/" + key, "frame step, headless: " + label,
            "%.1f us (%.2f%% of 16.7 ms)" % (us, 100 * us / 1000 / BUDGET_MS), "<= 50 us (0.3%)", us <= 50, us)
    for key, label in places:
        if not have(("gb", "BM_FrameDrawn/" + key)):
            continue
        ms = median(("gb", "BM_FrameDrawn/" + key)) / 1000
        row("drawn/" + key, "frame with drawing, 720x1280 offscreen, medium set: " + label.split(" (")[0],
            "%.2f ms (%.1f%% of 16.7 ms)" % (ms, 100 * ms / BUDGET_MS), "<= 4 ms", ms <= 4, ms)

    # Level builds.
    for level in (2, 1):
        if have(("gb", "BM_BuildLevel/%d" % level)):
            ms = median(("gb", "BM_BuildLevel/%d" % level)) / 1000
            row("build/%d" % level, "LevelScene_%d::create(), sheets loaded" % level, "%.2f ms" % ms, "<= 5 ms",
                ms <= 5, ms)
    for level in (2, 1):
        if have(("cold", level)):
            ms = median(("cold", level))
            row("cold/%d" % level, "LevelScene_%d::create(), first of the process (fontconfig starts in it)" % level,
                "%.2f ms" % ms, "-", None, ms)
        if have(("started", level)):
            ms = median(("started", level))
            row("started/%d" % level, "LevelScene_%d::create(), first of the process, fonts started" % level,
                "%.2f ms" % ms, "<= 5 ms", ms <= 5, ms)

    # Line breaking of one long paragraph (the engine's label takes any text).
    shapes = [("cjk_wide", "CJK, 100 a line"), ("cjk_three_lines", "CJK, three lines"),
              ("cjk_one_a_line", "CJK, one a line"), ("words", "words, 60 letters a line")]
    for key, label in shapes:
        name = "BM_TextLayout/" + key
        if have(("gb", name), ("peak_heap_kb", name)):
            ms = median(("gb", name)) / 1000
            row("text/" + key, "text layout, 10,000 characters, %s: time, most heap held" % label,
                "%.1f ms, %.0f KB" % (ms, median(("peak_heap_kb", name))), "<= 50 ms", ms <= 50, ms)
    for key, label in (("cjk_wide", "CJK, 100 a line"), ("words", "words")):
        name = "BM_TextLayoutFont/" + key
        if have(("gb", name), ("peak_heap_kb", name)):
            ms = median(("gb", name)) / 1000
            row("text_font/" + key, "  the same with the game's fonts (SDL_ttf), " + label,
                "%.1f ms, %.0f KB" % (ms, median(("peak_heap_kb", name))), "-", None, ms)
    lengths = sorted((int(k[1].split("/")[1]), k[1]) for k in v if k[0] == "gb" and k[1].startswith("BM_TextLayoutLength/"))
    if lengths:
        row("text/growth", "  growth with the length, CJK 100 a line (characters: ms)",
            ", ".join("%d: %.1f" % (n, median(("gb", k)) / 1000) for n, k in lengths), "-", None)

    # Allocations in ordinary frames (no slide woken or retired).
    for kind, prefix in (("headless", "BM_FrameStep/"), ("with drawing", "BM_FrameDrawn/")):
        names = [k[1] for k in v if k[0] == "allocs_per_frame" and k[1].startswith(prefix)]
        if not names:
            continue
        worst = max(max(v[("allocs_per_frame", n)]) for n in names)
        frames = sum(median(("frames", n)) for n in names)
        c_allocs = sum(median(("c_allocs", n)) for n in names)
        row("allocs/" + kind, "heap allocations (operator new) per ordinary frame, " + kind,
            "%g (%d frames)" % (worst, frames), "0", worst == 0, worst)
        row("c_allocs/" + kind,
            "  C heap (malloc) in those frames, " + kind + ": Box2D's buffers growing (fresh world, rewinds)",
            "%d in %d frames" % (c_allocs, frames), "-", None)

    # Launch to the first drawn frame.
    for level, label in ((0, "level 1 (fresh settings)"), (2, "level 2")):
        if have(("launch", level)):
            ms = v[("launch", level)]
            row("launch/%d" % level, "launch to first drawn frame, 720x1280 offscreen, " + label,
                "%.0f ms (median of %d, max %.0f)" % (statistics.median(ms), len(ms), max(ms)), "<= 250 ms",
                statistics.median(ms) <= 250, statistics.median(ms))

    # Peak memory after level 2 is built and drawn once, per picture set.
    for frame, set_name, limit in FRAMES:
        if have(("peak", frame)):
            mb = max(v[("peak", frame)]) * 1024 / 1e6
            row("peak/" + frame, "peak memory (VmHWM), level 2, %s set, %s" % (set_name, frame), "%.1f MB" % mb,
                "<= %d MB" % limit if limit else "-", mb <= limit if limit else None, mb)

    # A whole level 2 on autopilot.
    if have(("autopilot",), ("simulated",)):
        wall, simulated = median(("autopilot",)), median(("simulated",))
        row("autopilot", "autopilot, whole level 2 (pelmora-sim play --level 2 --autopilot): wall time",
            "%.2f s for %.1f s of game (%s)" % (wall, simulated, s.info.get("autopilot_state", "?")), "< 1 s",
            wall < 1, wall)
        row("autopilot/rate", "  simulated seconds per wall-clock second", "%.0f" % (simulated / wall), "-", None)
    if have(("replay",), ("replayed",)):
        wall, replayed = median(("replay",)), median(("replayed",))
        row("replay", "  the same run replayed from its taps (the game without the planner)",
            "%.2f s, %.0f simulated s per s (%s)" % (wall, replayed / wall, s.info.get("replay_state", "?")), "-",
            None, wall)
    elif not have(("autopilot",)):
        row("autopilot", "autopilot, whole level 2", "not measured: pelmora-sim is not built yet", "< 1 s", None)

    # The player trial. On a busy machine the wall time says little: the CPU
    # seconds over 8 free cores are about its wall time on a quiet one (which
    # takes a little longer: the practice courses are recorded one after
    # another, and the last run may finish alone).
    if have(("trial",), ("trial_cpu",)):
        wall, cpu = median(("trial",)), median(("trial_cpu",))
        row("trial", "player trial, level 2, 40 runs on 8 processes (pelmora-sim trial --level 2 --runs 40 "
            "--jobs 8): wall time", "%.1f s (median of %d; load %.0f on %d cores; %d of 40 won)"
            % (wall, len(v[("trial",)]), s.info.get("trial_load", 0), os.cpu_count() or 0,
               s.info.get("trial_wins", 0)), "<= 30 s on a quiet machine", wall <= 30, wall)
        row("trial/cpu", "  the same, CPU time of all its processes: the guides learnt by heart / the runs",
            "%.0f s: %.1f / %.0f s (%.2f s a run)" % (cpu, median(("trial_guides_cpu",)),
                                                       median(("trial_runs_cpu",)),
                                                       median(("trial_runs_cpu",)) / 40), "-", None, cpu)
        row("trial/quiet", "  that CPU time over 8 free cores", "%.1f s" % (cpu / 8), "<= 30 s", cpu / 8 <= 30,
            cpu / 8)
    return rows


# --- output ---------------------------------------------------------------------------

def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


def load_average():
    try:
        return os.getloadavg()[0]
    except OSError:
        return float("nan")


def print_table(header, lines):
    widths = [max(len(r[i]) for r in [header] + lines) for i in range(len(header))]
    for i, r in enumerate([header] + lines):
        print("  ".join(r[j].ljust(widths[j]) for j in range(len(header))).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))


def ratio(a, b):
    if a is None or b is None or not (b > 0) or not (a > 0):
        return None
    return a / b


def brief(row):
    """A row's measured text without what it adds in brackets (the share of a frame, a count)."""
    return row["measured"].split(" (")[0] if row else "-"


def against(this, other, name, rounds, quick, work):
    """Both builds in turns; per figure both medians, the ratio of the medians and its range over the rounds."""
    sides = {"this": Samples(), "other": Samples()}
    per_round = []
    load_before = load_average()
    steps = sample_steps([this, other], quick)
    for i in range(rounds):
        order = [("this", this), ("other", other)]
        if i % 2:
            order.reverse()
        print("bench: round %d of %d, each step %s" % (i + 1, rounds, ", then ".join(
            "this tree" if side == "this" else name for side, _ in order)), file=sys.stderr)
        got = {"this": Samples(), "other": Samples()}
        for step in steps:
            for side, build in order:
                folder = os.path.join(work, side)
                os.makedirs(folder, exist_ok=True)
                got[side].merge(step(build, folder))
        for side in got:
            sides[side].merge(got[side])
        per_round.append({side: {r["key"]: r for r in rows_of(got[side])} for side in got})
    load_after = load_average()

    mine = rows_of(sides["this"])
    theirs = {r["key"]: r for r in rows_of(sides["other"])}
    keys = [r["key"] for r in mine] + [k for k in theirs if k not in {r["key"] for r in mine}]
    by_key = {r["key"]: r for r in mine}
    lines = []
    result = []
    for key in keys:
        a, b = by_key.get(key), theirs.get(key)
        q = ratio(a and a["value"], b and b["value"])
        each = [ratio(r["this"].get(key, {}).get("value"), r["other"].get(key, {}).get("value")) for r in per_round]
        each = [x for x in each if x is not None]
        lines.append(((a or b)["figure"], brief(a), brief(b),
                      "%.2f" % q if q is not None else "-",
                      "%.2f to %.2f" % (min(each), max(each)) if len(each) > 1 else "-"))
        result.append({"key": key, "this": a, "other": b, "ratio": q, "round_ratios": each})

    print("Pelmora benchmarks, this tree against %s: Release builds, %d round%s in turns, %s, nproc %d, "
          "load average %.1f before and %.1f after" % (name, rounds, "" if rounds == 1 else "s", cpu_model(),
                                                       os.cpu_count() or 0, load_before, load_after))
    print("ratio: this tree / %s, of the medians (below 1: this tree is faster or smaller); "
          "rounds: the lowest and highest ratio of one round's pair" % name)
    print_table(("figure", "this tree", name, "ratio", "rounds"), lines)
    return {"against": name, "rounds": rounds, "rows": result}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--against")
    parser.add_argument("--name", default="the other build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--commit", default="?")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds wants at least 1")
    this = Build(args.build)
    with tempfile.TemporaryDirectory(prefix="pelmora-bench-") as work:
        if args.against:
            out = against(this, Build(args.against), args.name, args.rounds, args.quick, work)
        else:
            load_before = load_average()
            s = measure(this, work, args.quick)
            rows = rows_of(s)
            print("Pelmora benchmarks: Release build, commit %s, %s, nproc %d, load average %.1f"
                  % (args.commit, cpu_model(), os.cpu_count() or 0, load_before))
            print_table(("figure", "measured", "target", ""),
                        [(r["figure"], r["measured"], r["target"], r["verdict"]) for r in rows])
            print("%d of %d targets met" % (sum(1 for r in rows if r["verdict"] == "ok"),
                                            sum(1 for r in rows if r["verdict"] != "info")))
            out = {"rows": [(r["figure"], r["measured"], r["target"], r["verdict"]) for r in rows],
                   "google_benchmark": s.info.get("google_benchmark")}
    json_out = os.environ.get("BENCH_JSON")
    if json_out:
        with open(json_out, "w") as f:
            json.dump(out, f, indent=1)


if __name__ == "__main__":
    main()
