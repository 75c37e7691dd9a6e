#!/usr/bin/env python3
"""fillbench's loop, the demo line and wiredemo's frames in DOSBox (headless),
beside the host.

  dosbox_bench.py --com build/dos --bin build/bin --work build/dos-bench

DOSBox runs FILLBNCH.COM in mode 13h (after SETMODE 13) several times and
LINEBNCH.COM, once with cycles=max (as fast as the host can emulate, after
a warm-up run while DOSBox raises its cycle rate) and once with
cycles=fixed 50000 (50,000 instructions a millisecond of emulated time:
the same figures on any machine, up to the phase of the timer tick). The
host's figures are vga_bench's for the same work, median of 5 runs. Both
DOS programs time themselves with the BIOS tick clock (54.9 ms a tick), so
the fill, one or two ticks long, is averaged over the runs.

WIREDEMO.COM runs each object for --wire-frames frames with cycles=fixed
25000 and fixed 50000 (25 and 50 million emulated instructions a second),
and its own closing line gives the frames a second (at most 70, one page
flip a frame). Beside them: the host's frame time (vga_bench's wire_*
workloads) and, from vga_bench --wire-counts, the pixel writes a frame,
each one Map Mask OUT and one store.

Then wiredemo's solid views: the flat-shaded and the textured cube, the
solid torus and the cube with the 256 x 256 texture, for 350 frames each at
both settings, their frames a second as the program prints them (target
70: one frame each retrace of the 70 Hz mode, which FlipPage waits for);
WALK.COM (the scene program) through SMALL.SCN for 70 frames at both; and
the table of every view against its target (a view the program cannot
show, for want of memory, "did not run").

Then WIREDEMO --profile for the wire torus and the textured cube at both
settings: each stage's time a frame.

Then the fine clock: FINETEST.COM at cycles=fixed 25000 and fixed 50000, the
mean emulated time of one pc::FineClock reading (with its loop's compare and
count) as the program measures it.

With --before DIR (another build's .COM files, e.g. of the main branch) it
runs only wiredemo's wireframe and solid views of both builds, side by
side in the same run.

With --only texture it runs only the textured cube (64 x 64 and 256 x 256
maps) at both settings: its frames a second and its --profile, of this
build and, with --before DIR, of that one beside it.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "dos"))
import dosbox  # noqa: E402
import timing  # noqa: E402

TICK_US = 65536 * 1e6 / 1193182
STORES = 640000
FILL = re.compile(r"Time taken was : (\d+\.\d{6})\.\r\n")
LINE = re.compile(r"(\d+) lines in (\d+) ticks: ")
SETTINGS = (("max", "cycles=max"), ("fixed 50000", "cycles=fixed 50000"))
WIRE_SETTINGS = ("fixed 25000", "fixed 50000")
WIRE_RUNS = (("cube", "fill"), ("icosahedron", "fill"), ("torus", "fill"), ("torus", "redraw"))
WIRE_LINE = re.compile(r"(\d+) frames in (\d+\.\d\d) s: (?:more than )?(\d+\.\d) frames a second")
SOLID_CYCLES = "fixed 25000"
SOLID_FRAMES = 350
SOLID_TARGET = 70.0


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def dos_session(com, work, cycles, fills, lines, line_runs):
    """Runs one DOSBox session; returns (fill ticks per run, line us per run)."""
    folder = os.path.join(work, cycles.replace(" ", "-"))
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    dosbox.stage(com, ["FILLBNCH.COM", "SETMODE.COM", "LINEBNCH.COM"], folder)
    # The warm-up: with cycles=max DOSBox starts slowly and raises its rate
    # over the first second or so.
    commands = ["LINEBNCH 500 > WARM.TXT", "SETMODE 13"]
    commands += ["FILLBNCH > F%02d.TXT" % i for i in range(fills)]
    commands += ["SETMODE 3"]
    commands += ["LINEBNCH %d > L%02d.TXT" % (lines, i) for i in range(line_runs)]
    dosbox.run(folder, commands, cycles=cycles, timeout=600)

    ticks, per_line = [], []
    for i in range(fills):
        got = read(os.path.join(folder, "F%02d.TXT" % i))
        m = FILL.fullmatch(got or "")
        if not m:
            sys.exit("dosbox_bench: FILLBNCH (cycles=%s) printed %r" % (cycles, got))
        ticks.append(round(float(m.group(1)) * 18.2))
    for i in range(line_runs):
        got = read(os.path.join(folder, "L%02d.TXT" % i))
        m = LINE.match(got or "")
        if not m:
            sys.exit("dosbox_bench: LINEBNCH (cycles=%s) printed %r" % (cycles, got))
        per_line.append(int(m.group(2)) * TICK_US / int(m.group(1)))
    return ticks, per_line


def wire_session(com, work, cycles, frames, tolerant=False):
    """WIREDEMO for each of WIRE_RUNS; returns [(frames a second, seconds)]
    (tolerant: (None, None) for a run that printed no rate)."""
    folder = os.path.join(work, "wire-" + cycles.replace(" ", "-"))
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    dosbox.stage(com, ["WIREDEMO.COM"], folder)
    commands = ["WIREDEMO --object %s --erase %s --frames %d > W%d.TXT" % (obj, erase, frames, i)
                for i, (obj, erase) in enumerate(WIRE_RUNS)]
    dosbox.run(folder, commands, cycles=cycles, timeout=900)
    rates = []
    for i, (obj, erase) in enumerate(WIRE_RUNS):
        got = read(os.path.join(folder, "W%d.TXT" % i))
        m = WIRE_LINE.match(got or "")
        if not m and tolerant:
            rates.append((None, None))
            continue
        if not m:
            sys.exit("dosbox_bench: WIREDEMO --object %s (cycles=%s) printed %r" % (obj, cycles, got))
        rates.append((float(m.group(3)), float(m.group(2))))
    return rates


# (drawing, object, further arguments): the flat-shaded and textured cube,
# the solid torus and the cube with the 256 x 256 texture (those two need
# memory beyond the program's segment).
SOLID_VIEWS = (("solid", "cube", ""), ("texture", "cube", ""), ("solid", "torus", ""),
               ("texture", "cube", "--texture 256"))


def solid_session(com, work, tag="", cycles=SOLID_CYCLES):
    """WIREDEMO's SOLID_VIEWS at cycles: their frames a second."""
    folder = os.path.join(work, "solid" + tag + ("" if cycles == SOLID_CYCLES else "-" + cycles.replace(" ", "-")))
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    dosbox.stage(com, ["WIREDEMO.COM"], folder)
    dosbox.run(folder, ["WIREDEMO --draw %s --object %s %s --frames %d > S%d.TXT" % (v, obj, more, SOLID_FRAMES, i)
                        for i, (v, obj, more) in enumerate(SOLID_VIEWS)], cycles=cycles, timeout=600)
    rates = []
    for i, (v, obj, more) in enumerate(SOLID_VIEWS):
        got = read(os.path.join(folder, "S%d.TXT" % i))
        m = WIRE_LINE.match(got or "")
        rates.append(float(m.group(3)) if m else None)
    return rates


def view_name(v, obj, more):
    return "--draw %s --object %s%s" % (v, obj, (" " + more) if more else "")


def solid(com, work):
    """WIREDEMO's solid views at both WIRE_SETTINGS, printed; returns
    {(drawing, object, further arguments, cycles): frames a second, or None
    when the program printed no rate (no memory for the view)}."""
    rates = {}
    for cycles in WIRE_SETTINGS:
        for view, fps in zip(SOLID_VIEWS, solid_session(com, work, cycles=cycles)):
            rates[view + (cycles,)] = fps
    print("wiredemo's solid views, %d frames (target %.0f frames a second):" % (SOLID_FRAMES, SOLID_TARGET))
    for view in SOLID_VIEWS:
        cells = []
        for cycles in WIRE_SETTINGS:
            fps = rates[view + (cycles,)]
            cells.append("%s: %s" % (cycles, "did not run" if fps is None else "%5.1f frames a second" % fps))
        print("  %-44s %s" % (view_name(*view), "  ".join(cells)))
    print()
    return rates


def before_after(a):
    """The wireframe and the solid views of the .COM files in --before beside
    those of --com, in the same run (views the older build cannot show: -)."""
    print("wiredemo before (%s) and now (%s), frames a second:" % (a.before, a.com))
    rows = [("view", "before", "now", "change")]
    for cycles in WIRE_SETTINGS:
        old = wire_session(a.before, os.path.join(a.work, "before"), cycles, a.wire_frames, tolerant=True)
        new = wire_session(a.com, a.work, cycles, a.wire_frames, tolerant=True)
        for (obj, erase), (o, _), (n, _) in zip(WIRE_RUNS, old, new):
            rows.append(("wire %s, erase %s, cycles=%s" % (obj, erase, cycles), "-" if o is None else "%.1f" % o,
                         "-" if n is None else "%.1f" % n, "%+.1f %%" % ((n - o) / o * 100) if o and n else "-"))
    old = solid_session(a.before, a.work, "-before")
    new = solid_session(a.com, a.work)
    for view, o, n in zip(SOLID_VIEWS, old, new):
        rows.append((view_name(*view) + ", cycles=" + SOLID_CYCLES, "-" if o is None else "%.1f" % o,
                     "-" if n is None else "%.1f" % n,
                     "%+.1f %%" % ((n - o) / o * 100) if o and n else "-"))
    width = [max(len(r[k]) for r in rows) for k in range(4)]
    for i, r in enumerate(rows):
        print(" | ".join(t.ljust(w) for t, w in zip(r, width)))
        if i == 0:
            print("-+-".join("-" * w for w in width))
    print()


SCENE_FRAMES = 70


def scene(com, bin_dir, work):
    """WALK.COM through SMALL.SCN (ROOM.SCN does not fit the heap of a .COM)
    at both WIRE_SETTINGS: {cycles: frames a second, or None}."""
    rates = {}
    for cycles in WIRE_SETTINGS:
        folder = os.path.join(work, "walk-" + cycles.replace(" ", "-"))
        if os.path.exists(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)
        dosbox.stage(com, ["WALK.COM"], folder)
        shutil.copy(os.path.join(bin_dir, "SMALL.SCN"), folder)
        dosbox.run(folder, ["WALK --scene SMALL.SCN --frames %d > WALK.TXT" % SCENE_FRAMES],
                   cycles=cycles, timeout=600)
        m = WIRE_LINE.match(read(os.path.join(folder, "WALK.TXT")) or "")
        rates[cycles] = float(m.group(3)) if m else None
    return rates


# The targets of every view, frames a second at fixed 25000 and fixed
# 50000: (view, object, drawing, target at 25000, target at 50000). 70 is
# a frame every retrace of the 70 Hz mode (FlipPage waits for it), so a
# rate within 1 % of it meets it. None: no target.
TARGETS = (("cube, wire", "cube", "wire", "", None, None),
           ("icosahedron, wire", "icosahedron", "wire", "", 70, 70),
           ("torus, wire", "torus", "wire", "", 35, 70),
           ("cube, solid", "cube", "solid", "", None, None),
           ("cube, textured (64 x 64 map)", "cube", "texture", "", 70, 70),
           ("cube, textured 256 x 256", "cube", "texture", "--texture 256", 70, 70),
           ("torus, solid", "torus", "solid", "", 35, 70))


def targets(wire_rates, solid_rates, scene_rates):
    """The views against their targets, from the runs above."""
    head = ["view"] + ["DOSBox %s (target)" % c for c in WIRE_SETTINGS] + ["met"]
    rows = []
    for name, obj, drawing, more, *want in TARGETS:
        cells, met = [name], []
        for cycles, target in zip(WIRE_SETTINGS, want):
            fps = (wire_rates.get((obj, cycles)) if drawing == "wire"
                   else solid_rates.get((drawing, obj, more, cycles)))
            got = "did not run" if fps is None else "%.1f" % fps
            cells.append("%s (%s)" % (got, "-" if target is None else ">= %d" % target))
            if target is not None:
                met.append(fps is not None and fps >= target * 0.99)
        cells.append("-" if not met else "yes" if all(met) else "NO")
        rows.append(cells)
    cells, met = ["the scene program (walk, SMALL.SCN)"], []
    for cycles, target in zip(WIRE_SETTINGS, (20, 35)):
        fps = scene_rates.get(cycles)
        cells.append("%s (>= %d)" % ("did not run" if fps is None else "%.1f" % fps, target))
        met.append(fps is not None and fps >= target * 0.99)
    rows.append(cells + ["yes" if all(met) else "NO"])
    width = [max(len(r[k]) for r in rows + [head]) for k in range(len(head))]
    print("The targets (frames a second, DOSBox, this run):")
    print(" | ".join(t.ljust(w) for t, w in zip(head, width)))
    print("-+-".join("-" * w for w in width))
    for r in rows:
        print(" | ".join(t.ljust(w) for t, w in zip(r, width)))
    print()


def wire_counts(bin_dir):
    """{object: (lines, pixel writes, erase stores)} a frame, from vga_bench."""
    run = subprocess.run([os.path.join(bin_dir, "vga_bench"), "--wire-counts"], stdout=subprocess.PIPE,
                         check=True)
    counts = {}
    for line in run.stdout.decode().splitlines()[1:]:
        name, lines, pixels, stores = line.split()
        counts[name] = (float(lines), float(pixels), float(stores))
    return counts


def host(bin_dir, work):
    """vga_bench's median times (ns) of fill_13h, wuline and the wire_* frames."""
    out = os.path.join(work, "host.json")
    run = subprocess.run([os.path.join(bin_dir, "vga_bench"),
                          "--benchmark_filter=^(fill_13h|wuline|wire_(cube|icosahedron|torus|torus_redraw))$",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                          "--benchmark_out=" + out, "--benchmark_out_format=json"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if run.returncode != 0:
        sys.stdout.write(run.stdout.decode("latin-1"))
        sys.exit("dosbox_bench: vga_bench failed (status %d)" % run.returncode)
    with open(out) as f:
        data = json.load(f)
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    ns = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ns[b["run_name"]] = b["cpu_time"] * scale[b["time_unit"]]
    return ns


def time(us):
    """us microseconds to three significant digits, in ms, us or ns."""
    for unit, scale in (("ms", 1e3), ("us", 1), ("ns", 1e-3)):
        if us >= scale or unit == "ns":
            v = us / scale
            return "%.*f %s" % (0 if v >= 100 else 1 if v >= 10 else 2, v, unit)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--com", required=True, help="folder of the .COM files (make dos)")
    p.add_argument("--bin", required=True, help="folder of the host's vga_bench")
    p.add_argument("--work", required=True, help="folder for the DOSBox sessions")
    p.add_argument("--fills", type=int, default=10, help="FILLBNCH runs a session (10)")
    p.add_argument("--lines", type=int, default=2000, help="lines a LINEBNCH run (2000)")
    p.add_argument("--line-runs", type=int, default=3, help="LINEBNCH runs a session (3)")
    p.add_argument("--wire-frames", type=int, default=280, help="frames a WIREDEMO run (280)")
    p.add_argument("--wire-only", action="store_true", help="only the WIREDEMO part")
    p.add_argument("--before", help="another build's .COM files: its wiredemo beside this one's, then stop")
    p.add_argument("--only", choices=["texture"], help="only the textured cube: rates and profile")
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    if a.only == "texture":
        textured(a)
        return
    if a.before:
        before_after(a)
        return

    ns = host(a.bin, a.work)
    wire_rates = wire(a, ns)
    targets(wire_rates, solid(a.com, a.work), scene(a.com, a.bin, a.work))
    profile(a.com, a.work)
    fine(a.com, a.work)
    if a.wire_only:
        return
    host_fill, host_line = ns["fill_13h"] / 1e3, ns["wuline"] / 1e3
    cols = [("host (vga_bench)", host_fill, host_line, "median of 5")]
    notes = []
    for cycles, title in SETTINGS:
        ticks, per_line = dos_session(a.com, a.work, cycles, a.fills, a.lines, a.line_runs)
        fill = statistics.mean(ticks) * TICK_US
        line = statistics.median(per_line)
        cols.append(("DOSBox " + title, fill, line, ""))
        notes.append("%s: fill ticks %s (mean %.2f, one tick %s); line %s a run (%d lines, "
                     "one tick %s a line)" % (title, " ".join(map(str, ticks)), statistics.mean(ticks),
                                              time(TICK_US), ", ".join(time(u) for u in per_line),
                                              a.lines, time(TICK_US / a.lines)))

    rows = [("fillbench's loop, mode 13h (640,000 stores)",
             ["%s (%s a store)" % (time(c[1]), time(c[1] / STORES)) for c in cols]),
            ("WuLine(10, 10, 300, 200) (580 pixels)", ["%s" % time(c[2]) for c in cols]),
            ("  DOSBox / host: fill, line", [""] + ["%.0fx, %.0fx" % (c[1] / host_fill, c[2] / host_line)
                                                    for c in cols[1:]])]
    width = [max(len(r[0]) for r in rows)] + [max(len(c[0]), *(len(r[1][i]) for r in rows))
                                              for i, c in enumerate(cols)]
    print(" | ".join(t.ljust(w) for t, w in zip(["work"] + [c[0] for c in cols], width)))
    print("-+-".join("-" * w for w in width))
    for name, cells in rows:
        print(" | ".join(t.ljust(w) for t, w in zip([name] + cells, width)))
    print()
    for n in notes:
        print(n)


# The views whose frame is split into stages (WIREDEMO --profile), and the
# frames each runs.
PROFILE_VIEWS = (("torus", "wire"), ("cube", "texture"))
PROFILE_FRAMES = 140


def profile(com, work):
    """WIREDEMO --profile of PROFILE_VIEWS at both WIRE_SETTINGS: each
    stage's time a frame, side by side."""
    tables = {}
    for cycles in WIRE_SETTINGS:
        folder = os.path.join(work, "profile-" + cycles.replace(" ", "-"))
        if os.path.exists(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)
        dosbox.stage(com, ["WIREDEMO.COM"], folder)
        dosbox.run(folder, ["WIREDEMO --object %s --draw %s --frames %d --profile > P%d.TXT"
                            % (obj, v, PROFILE_FRAMES, i) for i, (obj, v) in enumerate(PROFILE_VIEWS)],
                   cycles=cycles, timeout=600)
        for i, view in enumerate(PROFILE_VIEWS):
            tables[(view, cycles)] = timing.profile(read(os.path.join(folder, "P%d.TXT" % i)))
    columns = [(view, c) for view in PROFILE_VIEWS for c in WIRE_SETTINGS]
    stages = [row for row in tables[columns[0]]] or list(timing.STAGES) + ["frame"]
    head = ["stage (ms a frame)"] + ["%s %s, %s" % (v[0], v[1], c) for v, c in columns]
    rows = [[stage] + ["%.2f" % (tables[col][stage] / 1000) if stage in tables[col] else "-"
                       for col in columns] for stage in stages]
    width = [max(len(r[k]) for r in rows + [head]) for k in range(len(head))]
    print("Where a frame's time goes (WIREDEMO --profile, %d frames):" % PROFILE_FRAMES)
    print(" | ".join(t.ljust(w) for t, w in zip(head, width)))
    print("-+-".join("-" * w for w in width))
    for r in rows:
        print(" | ".join(t.ljust(w) for t, w in zip(r, width)))
    print()


# The textured cube's views for --only texture.
TEXTURE_VIEWS = (("texture", "cube", ""), ("texture", "cube", "--texture 256"))


def textured(a):
    """The textured cube alone, of --com and (with --before) of that build:
    frames a second (SOLID_FRAMES frames) and the profile, at both
    WIRE_SETTINGS, in one run."""
    builds = ([("before", a.before)] if a.before else []) + [("now", a.com)]
    rates, tables = {}, {}
    for tag, com in builds:
        for cycles in WIRE_SETTINGS:
            folder = os.path.join(a.work, "texture-%s-%s" % (tag, cycles.replace(" ", "-")))
            if os.path.exists(folder):
                shutil.rmtree(folder)
            os.makedirs(folder)
            dosbox.stage(com, ["WIREDEMO.COM"], folder)
            commands = ["WIREDEMO --draw %s --object %s %s --frames %d > S%d.TXT" % (v, obj, more, SOLID_FRAMES, i)
                        for i, (v, obj, more) in enumerate(TEXTURE_VIEWS)]
            commands.append("WIREDEMO --object cube --draw texture --frames %d --profile > P.TXT" % PROFILE_FRAMES)
            dosbox.run(folder, commands, cycles=cycles, timeout=600)
            for i, view in enumerate(TEXTURE_VIEWS):
                m = WIRE_LINE.match(read(os.path.join(folder, "S%d.TXT" % i)) or "")
                rates[(tag, view, cycles)] = float(m.group(3)) if m else None
            tables[(tag, cycles)] = timing.profile(read(os.path.join(folder, "P.TXT")))
    columns = [(tag, c) for tag, _ in builds for c in WIRE_SETTINGS]
    head = ["textured cube"] + ["%s, %s" % col for col in columns]
    rows = [[view_name(*view) + " (frames a second)"] +
            ["-" if rates[(tag, view, c)] is None else "%.1f" % rates[(tag, view, c)] for tag, c in columns]
            for view in TEXTURE_VIEWS]
    stages = list(timing.STAGES) + ["frame"]
    rows += [[stage + " (ms a frame)"] + ["%.2f" % (tables[col][stage] / 1000) if stage in tables[col] else "-"
                                          for col in columns] for stage in stages]
    width = [max(len(r[k]) for r in rows + [head]) for k in range(len(head))]
    print("The textured cube (%d frames; profile of the 64 x 64 map, %d frames):" % (SOLID_FRAMES, PROFILE_FRAMES))
    print(" | ".join(t.ljust(w) for t, w in zip(head, width)))
    print("-+-".join("-" * w for w in width))
    for r in rows:
        print(" | ".join(t.ljust(w) for t, w in zip(r, width)))
    print()


def fine(com, work):
    """FINETEST's line at two fixed cycle rates, printed."""
    print("the fine clock (FINETEST.COM, pc::FineClock read at least 100,000 times):")
    for cycles in ("fixed 25000", "fixed 50000"):
        folder = os.path.join(work, "fine-" + cycles.replace(" ", "-"))
        if os.path.exists(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)
        dosbox.stage(com, ["FINETEST.COM"], folder)
        dosbox.run(folder, ["FINETEST > FINE.TXT"], cycles=cycles, timeout=120)
        got = read(os.path.join(folder, "FINE.TXT"))
        m = re.search(r"per-reading (\d+\.\d\d) us", got or "")
        if m is None:
            sys.exit("dosbox_bench: FINETEST (cycles=%s) printed %r" % (cycles, got))
        print("  cycles=%-12s %s us a reading  (%s)" % (cycles, m.group(1), got.strip()))
    print()


def wire(a, ns):
    counts = wire_counts(a.bin)
    columns = {cycles: wire_session(a.com, a.work, cycles, a.wire_frames, tolerant=True)
               for cycles in WIRE_SETTINGS}
    head = ["wiredemo (%d frames)" % a.wire_frames, "lines", "pixel writes", "erase stores", "host frame"]
    head += ["DOSBox %s" % c for c in WIRE_SETTINGS]
    rows = []
    for i, (obj, erase) in enumerate(WIRE_RUNS):
        lines, pixels, stores = counts[obj]
        name = "wire_%s%s" % (obj, "_redraw" if erase == "redraw" else "")
        cells = ["%s, erase %s" % (obj, erase), "%.0f" % lines, "%.0f" % pixels,
                 "%.0f" % (stores if erase == "fill" else 0), time(ns[name] / 1e3) if name in ns else "-"]
        cells += ["did not run" if columns[c][i][0] is None else "%.1f frames/s" % columns[c][i][0]
                  for c in WIRE_SETTINGS]
        rows.append(cells)
    width = [max(len(r[k]) for r in rows + [head]) for k in range(len(head))]
    print(" | ".join(t.ljust(w) for t, w in zip(head, width)))
    print("-+-".join("-" * w for w in width))
    for r in rows:
        print(" | ".join(t.ljust(w) for t, w in zip(r, width)))
    print("(pixel writes: WuLine's, one Map Mask OUT and one store each, at about 0.75 us of emulated time")
    print(" an OUT; wiredemo draws them with WuLines: four OUTs a frame's list.")
    print(" line by line, the OUTs alone would take %s a frame for the cube, %s for the torus; a frame"
          % (time(counts["cube"][1] * 0.75), time(counts["torus"][1] * 0.75)))
    print(" at 70 Hz is 14.3 ms)")
    print()
    return {(obj, c): columns[c][i][0] for c in WIRE_SETTINGS
            for i, (obj, erase) in enumerate(WIRE_RUNS) if erase == "fill"}


if __name__ == "__main__":
    main()
