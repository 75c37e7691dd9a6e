#!/usr/bin/env python3
"""The DOS build checked in DOSBox (headless).

  run_tests.py --com build/dos --bin build/bin --work build/dos-test

--com holds the .COM files, --bin the host build's flipdemo and vgastate.
DOSBox sessions: the run-time (DOSTEST), the memory beyond the segment
(MEMTEST, with and without XMS), FLIPDEMO against the host's snapshot of
the same demo, FILLBNCH in mode 13h and in text mode,
WIREDEMO's frames against the host's, and its solid views against the host's;
then the fine clock (FINETEST) and WIREDEMO --profile at a fixed 25000 cycles.
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402
import snapshot  # noqa: E402
import timing  # noqa: E402

# Where DOSBox 0.74 reads back another value than the VGA documentation
# gives, and so than the host's adapter: after a mode set the Sequencer's
# Reset register reads 00 in DOSBox; on a VGA it is 03 while the sequencer
# runs (both reset bits clear would stop it).
DOSBOX_DIFFERS = {"SEQ 00"}

failures = []


def check(ok, what, detail=""):
    print("%s %s%s" % ("ok  " if ok else "FAIL", what, (": " + detail) if detail and not ok else ""))
    if not ok:
        failures.append(what)


def text(path):
    """A DOS text file's lines (line ends CR LF), or None if it is missing."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    return data


def session(folder, com, names, commands, files=None, cycles="max", xms=True):
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    dosbox.stage(com, names, folder)
    for name, data in (files or {}).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    try:
        dosbox.run(folder, commands, cycles=cycles, xms=xms)
    except subprocess.TimeoutExpired:
        check(False, "DOSBox session in %s ends" % folder, "time-out")


# ---- The run-time: printf, heap, clock quotients, math, keyboard ----------

def double(bits):
    return struct.unpack(">d", bytes.fromhex(bits))[0]


def bits(value):
    return struct.pack(">d", value).hex()


def runtime(com, work):
    folder = os.path.join(work, "runtime")
    session(folder, com, ["DOSTEST.COM", "KEYS.COM"],
            ["DOSTEST VEC > VEC0.TXT", "DOSTEST > OUT.TXT", "KEYS xy", "DOSTEST KEY > KEY.TXT",
             "KEYS #3B", "DOSTEST KEY > EXT.TXT", "DOSTEST KEY < IN.TXT > REDIR.TXT",
             "DOSTEST VEC > VEC1.TXT", "DOSTEST FILE > FILE.TXT"],
            {"IN.TXT": b"pq"})
    files = text(os.path.join(folder, "FILE.TXT")) or ""
    check(files.replace("\r\n", "\n") == "file 1 2 0 2 pq 0 1\nmissing -1\n",
          "the file calls open, seek, read and close; a missing file does not open", repr(files))
    out = text(os.path.join(folder, "OUT.TXT"))
    check(out is not None, "DOSTEST runs")
    if out is None:
        return
    check("\n" not in out.replace("\r\n", ""), "printf ends lines with CR LF")
    lines = out.replace("\r\n", "\n").splitlines()
    fixed = [l for l in lines if l.startswith("f ")]
    wrong = []
    for line in fixed:
        _, hexbits, printed = line.split(" ", 2)
        v = double(hexbits)
        want = "%f|%.0f|%.3f|%.10f|%12.2f|%-9.1f|" % ((v,) * 6)
        if printed != want:
            wrong.append("%s: %r, want %r" % (hexbits, printed[:80], want[:80]))
    check(len(fixed) >= 18 and not wrong, "%%f as the host's C library rounds it (%d values)" % len(fixed),
          "; ".join(wrong))
    ties = [l.split() for l in lines if l.startswith("t ")]
    wrong = ["%s: %s" % (t[1], t[3]) for t in ties if t[3] != "%.*f" % (int(t[2]), double(t[1]))]
    check(len(ties) == 6 and not wrong, "exact ties round to even", "; ".join(wrong))
    want = "d %d|%5d|%-5d|%05d|%u|%x|%X|%c|%s|%.2s|%%" % (-42, 42, 42, -42, 4000000000, 0xBEEF, 0xBEEF,
                                                       "Q", "text", "text")
    check(want in lines, "%d %u %x %c %s with flags and widths", repr([l for l in lines if l.startswith("d ")]))
    for ticks, printed in (("0", "0.000000"), ("1", "0.054945"), ("20", "1.098901"), ("182", "10.000000")):
        check("clock %s %s" % (ticks, printed) in lines, "%s ticks / 18.2 prints %s" % (ticks, printed))
    check("heap round 0: intact" in lines and "heap round 1: intact" in lines
          and "heap same yes, refill yes, too big null" in lines,
          "heap: blocks do not overlap, freed space merges, too large gives null",
          repr([l for l in lines if l.startswith("heap")]))
    # DOSBox computes sqrt, sin and cos with the host's double functions, so
    # this checks the calls and the stores, not the 387's last bit.
    wrong = []
    x = None
    for line in lines:
        name, _, value = line.partition(" ")
        if name == "x":
            x = double(value)
        elif name in ("sqrt", "sin", "cos"):
            want = bits(getattr(math, name)(abs(x) if name == "sqrt" else x))
            if value != want:
                wrong.append("%s(%r) = %s, want %s" % (name, x, value, want))
    check(x is not None and not wrong, "sqrt, sin, cos through the 387", "; ".join(wrong))
    check("far wrap ok" in lines, "far accesses and fills wrap at the end of the segment")
    check("far fill ok" in lines, "far fills of every alignment and length, across the segment's end")
    check("far move up ok, down ok" in lines, "overlapping far moves in both directions")
    check("clock forward" in lines, "the tick clock counts from the start, forward")
    vectors = [text(os.path.join(folder, n)) for n in ("VEC0.TXT", "VEC1.TXT")]
    check(vectors[0] is not None and vectors[0] == vectors[1],
          "the floating-point interrupt vector is put back at exit", repr(vectors))
    for name, want, what in (("KEY.TXT", "keys 120 121", "keys fed into the BIOS buffer"),
                             ("EXT.TXT", "keys 0 59", "an extended key is 0, then its scan code"),
                             ("REDIR.TXT", "keys 112 113", "redirected input")):
        got = text(os.path.join(folder, name))
        check(got is not None and got.strip() == want, "GetKey: " + what, repr(got))


# ---- FLIPDEMO against the host -------------------------------------------

def host_snapshot(bin_dir, work, keys):
    path = os.path.join(work, "host.snap")
    env = dict(os.environ, VGA_DISPLAY="none", VGA_STATE=path)
    subprocess.run([os.path.join(bin_dir, "flipdemo")], input=keys, env=env, check=True, timeout=60)
    return path


def compare(host, dos_path, what, vgastate):
    if not os.path.exists(dos_path):
        check(False, what, "no snapshot written")
        return
    try:
        a, b = snapshot.load(host), snapshot.load(dos_path)
    except ValueError as e:
        check(False, what, str(e))
        return
    ra, rb = snapshot.registers(a), snapshot.registers(b)
    regs = ["%s %02X -> %02X" % (n, ra[n], rb[n]) for n in ra if ra[n] != rb[n] and n not in DOSBOX_DIFFERS]
    known = ["%s %02X -> %02X" % (n, ra[n], rb[n]) for n in sorted(DOSBOX_DIFFERS) if ra[n] != rb[n]]
    mem = snapshot.memory_differences(a, b)
    detail = []
    if regs:
        detail.append("registers " + ", ".join(regs))
    if snapshot.dac(a) != snapshot.dac(b):
        detail.append("DAC differs")
    if mem:
        detail.append("memory " + ", ".join("plane %d %04X: %02X -> %02X" % m for m in mem))
    check(not detail, what, "; ".join(detail))
    if detail:
        subprocess.run([vgastate, "diff", host, dos_path])
    elif known:
        print("     (known DOSBox difference: %s)" % ", ".join(known))


def flipdemo(com, bin_dir, work):
    folder = os.path.join(work, "flipdemo")
    os.makedirs(work, exist_ok=True)
    host = host_snapshot(bin_dir, work, b"ab")
    session(folder, com, ["FLIPDEMO.COM", "KEYS.COM", "VGASNAP.COM"],
            ["KEYS ab", "FLIPDEMO", "VGASNAP TYPED.SNP",
             "KEYS #3B", "FLIPDEMO", "VGASNAP EXT.SNP",
             "FLIPDEMO ONE TWO < IN.TXT", "VGASNAP REDIR.SNP"],
            {"IN.TXT": b"ab"})
    vgastate = os.path.join(bin_dir, "vgastate")
    compare(host, os.path.join(folder, "TYPED.SNP"), "FLIPDEMO with two keys typed ahead = host", vgastate)
    compare(host, os.path.join(folder, "EXT.SNP"), "FLIPDEMO with one two-character key = host", vgastate)
    compare(host, os.path.join(folder, "REDIR.SNP"),
            "FLIPDEMO with arguments and redirected input = host", vgastate)


# ---- WIREDEMO against the host -------------------------------------------

# (object, erase, frames): each run's snapshot against the host's.
WIRE_RUNS = [("cube", "fill", 7), ("icosahedron", "redraw", 6), ("torus", "fill", 5)]
WIRE_LINE = re.compile(r"(\d+) frames in \d+\.\d\d s: (more than )?\d+\.\d frames a second"
                       r"(, faster than the display's \d+\.\d: the display did not pace the run)?\r\n")


def wiredemo(com, bin_dir, work):
    folder = os.path.join(work, "wiredemo")
    commands = []
    for obj, erase, frames in WIRE_RUNS:
        name = obj[:4].upper()
        commands += ["WIREDEMO --object %s --erase %s --frames %d --keep-mode > %s.TXT" % (obj, erase, frames, name),
                     "VGASNAP %s.SNP" % name]
    # Keys typed ahead: right and up arrows (two characters each), +, then q.
    commands += ["KEYS #4D#48+q", "WIREDEMO --keep-mode > KEYS.TXT", "VGASNAP KEYS.SNP"]
    commands += ["WIREDEMO --frames 0", "IF ERRORLEVEL 2 ECHO two > BAD.TXT",
                 "KEYS q", "WIREDEMO > KEYQ.TXT", "WIREDEMO --frames 3 > TEXT.TXT", "VGASNAP TEXT.SNP"]
    session(folder, com, ["WIREDEMO.COM", "KEYS.COM", "VGASNAP.COM"], commands)
    vgastate = os.path.join(bin_dir, "vgastate")
    for obj, erase, frames in WIRE_RUNS:
        name = obj[:4].upper()
        host = os.path.join(work, "wire-%s.snap" % obj)
        env = dict(os.environ, VGA_DISPLAY="none", VGA_STATE=host)
        subprocess.run([os.path.join(bin_dir, "wiredemo"), "--object", obj, "--erase", erase,
                        "--frames", str(frames), "--keep-mode"], env=env, check=True, timeout=60,
                       stdout=subprocess.DEVNULL)
        got = text(os.path.join(folder, name + ".TXT"))
        m = WIRE_LINE.fullmatch(got or "")
        check(m is not None and m.group(1) == str(frames),
              "WIREDEMO --object %s prints its one line of frames" % obj, repr(got))
        compare(host, os.path.join(folder, name + ".SNP"),
                "WIREDEMO --object %s --erase %s, %d frames = host" % (obj, erase, frames), vgastate)
    host = os.path.join(work, "wire-keys.snap")
    env = dict(os.environ, VGA_DISPLAY="none", VGA_STATE=host)
    subprocess.run([os.path.join(bin_dir, "wiredemo"), "--keep-mode"], input=b"\x00\x4d\x00\x48+q", env=env,
                   check=True, timeout=60, stdout=subprocess.DEVNULL)
    got = text(os.path.join(folder, "KEYS.TXT"))
    check(got is not None and got.startswith("3 frames in "), "WIREDEMO reads arrows, + and q typed ahead",
          repr(got))
    compare(host, os.path.join(folder, "KEYS.SNP"), "WIREDEMO after arrows, + and q = host with the same keys",
            vgastate)
    got = text(os.path.join(folder, "BAD.TXT"))
    check(got is not None and got.strip() == "two", "WIREDEMO --frames 0 ends with status 2", repr(got))
    got = text(os.path.join(folder, "KEYQ.TXT"))
    check(got is not None and got.startswith("0 frames in "), "WIREDEMO ends on q typed ahead", repr(got))
    got = text(os.path.join(folder, "TEXT.TXT"))
    check(got is not None and WIRE_LINE.fullmatch(got) is not None, "WIREDEMO --frames 3 prints its line",
          repr(got))
    try:
        end = snapshot.load(os.path.join(folder, "TEXT.SNP"))
        check(snapshot.registers(end)["GC 06"] & 1 == 0, "WIREDEMO goes back to text mode at the end")
    except (OSError, ValueError, KeyError) as e:
        check(False, "WIREDEMO goes back to text mode at the end", str(e))


# ---- WIREDEMO's solid views against the host ------------------------------

# The same frames, so the same pictures on both pages: no frames-a-second
# line (it shows each machine's own rate).
# The solid torus and the 256 x 256 texture need memory beyond the segment.
SOLID_RUNS = (("solid", "cube", 37), ("texture", "cube", 37), ("texture", "icosahedron", 23),
              ("solid", "icosahedron", 29), ("solid", "torus", 19), ("texture --texture 256", "cube", 31))


def solid_views(com, bin_dir, work):
    folder = os.path.join(work, "solid")
    os.makedirs(work, exist_ok=True)
    commands, hosts = [], []
    for i, (draw, thing, frames) in enumerate(SOLID_RUNS):
        args = ["--draw"] + draw.split() + ["--object", thing, "--frames", str(frames), "--no-fps", "--keep-mode"]
        path = os.path.join(work, "solid%d.snap" % i)
        env = dict(os.environ, VGA_DISPLAY="none", VGA_STATE=path)
        subprocess.run([os.path.join(bin_dir, "wiredemo")] + args, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, env=env, check=True, timeout=120)
        hosts.append(path)
        commands += ["WIREDEMO " + " ".join(args) + " > NUL", "VGASNAP SOLID%d.SNP" % i]
    session(folder, com, ["WIREDEMO.COM", "VGASNAP.COM"], commands)
    vgastate = os.path.join(bin_dir, "vgastate")
    for i, (draw, thing, frames) in enumerate(SOLID_RUNS):
        compare(hosts[i], os.path.join(folder, "SOLID%d.SNP" % i),
                "WIREDEMO --draw %s --object %s, %d frames = host" % (draw, thing, frames), vgastate)


# ---- Memory beyond the segment: MEMTEST --------------------------------------

MEM_TOTAL = re.compile(r"memtest: total (\d+) KiB(; (.*))?\r\n")


def memtest_lines(got, what, least, most=None):
    """Checks MEMTEST's report; returns its total in KiB (None if missing)."""
    check(got is not None, "%s: MEMTEST runs" % what)
    if got is None:
        return None
    lines = got.split("\r\n")
    check(any(l.startswith("memtest: ") and l.endswith(" ok after allocation") for l in lines)
          and any(l.endswith(" ok after release and reallocation") for l in lines),
          "%s: MEMTEST's blocks keep their patterns after allocation and after release and reallocation"
          % what, repr(got))
    check("memtest: ticks advance, int 10h ok" in lines,
          "%s: the tick count advances and int 10h answers after the switch" % what, repr(got))
    m = MEM_TOTAL.search(got)
    total = int(m.group(1)) if m else None
    check(total is not None and total >= least and (most is None or total < most),
          "%s: MEMTEST gets %s KiB (at least %d%s)" % (what, total, least, ", below %d" % most if most else ""),
          repr(got))
    return total


def memory(com, work):
    folder = os.path.join(work, "memory")
    # Every way out of a program gives its XMS block back: the driver's free
    # memory is the same after each.
    ways = [("MEMTEST NEED 4096 > NEED.TXT", None), ("MEMTEST OVER", 1), ("MEMTEST HOLD", 1),
            ("MEMTEST DIV", 3), ("MEMTEST EXIT", None)]
    commands = ["XMSFREE > FREE0.TXT", "MEMTEST > MEM.TXT", "XMSFREE > FREE1.TXT"]
    for i, (command, status) in enumerate(ways):
        commands.append(command)
        if status is not None:
            commands.append("IF ERRORLEVEL %d ECHO %d > STATUS%d.TXT" % (status, status, i))
        commands.append("XMSFREE > FREE%d.TXT" % (i + 2))
    session(folder, com, ["MEMTEST.COM", "XMSFREE.COM"], commands)
    total = memtest_lines(text(os.path.join(folder, "MEM.TXT")), "DOSBox memsize=16", 12 * 1024)
    if total is not None:
        print("     (DOSBox memsize=16: MEMTEST got %d KiB)" % total)
    got = text(os.path.join(folder, "NEED.TXT")) or ""
    check(re.fullmatch(r"memtest: a block of 4096 KiB at linear [0-9a-f]{8} ok\r\n", got) is not None,
          "DOSBox: one block of 4 MiB", repr(got))
    free = [text(os.path.join(folder, "FREE%d.TXT" % i)) for i in range(len(ways) + 2)]
    check(free[0] is not None and re.fullmatch(r"xms free [1-9]\d* KiB\r\n", free[0]) is not None
          and all(f == free[0] for f in free),
          "DOSBox: the XMS driver's free memory is the same before and after each way out "
          "(normal end, guard broken at release and at exit, divide overflow, int 21h AH=4Ch)", repr(free))
    for i, (command, status) in enumerate(ways):
        if status is not None:
            got = text(os.path.join(folder, "STATUS%d.TXT" % i))
            check(got is not None and got.strip() == str(status), "DOSBox: %s ends with status %d" % (command, status),
                  repr(got))

    # The path of virtual-8086 mode (a memory manager): the segment's own
    # heap, and what is missing named.
    folder = os.path.join(work, "memory-v86")
    session(folder, com, ["MEMV86.COM"], ["MEMV86 > MEM.TXT", "MEMV86 NEED 64 > NEED.TXT",
                                          "IF ERRORLEVEL 1 ECHO 1 > STATUS.TXT"])
    got = text(os.path.join(folder, "MEM.TXT"))
    memtest_lines(got, "DOSBox, as under a memory manager", 4, 64)
    check(got is not None and "; extended memory not available: a memory manager holds the CPU in "
          "virtual-8086 mode\r\n" in got, "DOSBox, as under a memory manager: MEMTEST names what is missing",
          repr(got))
    got = text(os.path.join(folder, "STATUS.TXT"))
    check(got is not None and got.strip() == "1", "DOSBox, as under a memory manager: a block of 64 KiB is "
          "refused, status 1", repr(got))

    folder = os.path.join(work, "memory-noxms")
    session(folder, com, ["MEMTEST.COM"], ["MEMTEST > MEM.TXT", "MEMTEST NEED 1024 > NEED.TXT",
                                           "IF ERRORLEVEL 1 ECHO 1 > STATUS.TXT"], xms=False)
    got = text(os.path.join(folder, "MEM.TXT"))
    memtest_lines(got, "DOSBox xms=false", 200, 640)
    check(got is not None and "; extended memory not available: no XMS driver\r\n" in got,
          "DOSBox xms=false: MEMTEST names what is missing", repr(got))
    got = text(os.path.join(folder, "STATUS.TXT"))
    check(got is not None and got.strip() == "1" and text(os.path.join(folder, "NEED.TXT")) == "",
          "DOSBox xms=false: a block of 1 MiB is refused, status 1", repr(got))


# ---- FILLBNCH -------------------------------------------------------------

LINE = re.compile(r"Time taken was : \d+\.\d{6}\.\r\n")


def fillbench(com, work):
    folder = os.path.join(work, "fillbench")
    session(folder, com, ["FILLBNCH.COM", "SETMODE.COM", "VGASNAP.COM"],
            ["SETMODE 13", "VGASNAP BEFORE.SNP", "FILLBNCH > TIME.TXT", "VGASNAP AFTER.SNP",
             "SETMODE 3", "VGASNAP TEXT0.SNP", "FILLBNCH > TIME3.TXT", "VGASNAP TEXT1.SNP",
             "echo usable > NEXT.TXT"])
    for name in ("TIME.TXT", "TIME3.TXT"):
        got = text(os.path.join(folder, name))
        check(got is not None and LINE.fullmatch(got) is not None,
              "FILLBNCH prints one line 'Time taken was : n.nnnnnn.' (%s)" % name, repr(got))
    try:
        before = snapshot.load(os.path.join(folder, "BEFORE.SNP"))
        after = snapshot.load(os.path.join(folder, "AFTER.SNP"))
    except (OSError, ValueError) as e:
        check(False, "FILLBNCH in mode 13h", str(e))
        return
    check(snapshot.registers(before) == snapshot.registers(after) and snapshot.dac(before) == snapshot.dac(after),
          "FILLBNCH leaves registers and DAC as they were")
    # Mode 13h is chained: window offset A is byte A & ~3 of plane A & 3.
    expected = bytearray(before)
    for a in range(320):
        expected[snapshot.MEMORY + (a & 3) * snapshot.PLANE + (a & ~3)] = 199
    wrong = snapshot.memory_differences(bytes(expected), after)
    check(not wrong, "FILLBNCH leaves 199 at window offsets 0-319 and changes nothing else",
          ", ".join("plane %d %04X: %02X -> %02X" % m for m in wrong))
    try:
        t0 = snapshot.load(os.path.join(folder, "TEXT0.SNP"))
        t1 = snapshot.load(os.path.join(folder, "TEXT1.SNP"))
        check(t0 == t1, "FILLBNCH in text mode changes nothing the adapter shows")
    except (OSError, ValueError) as e:
        check(False, "FILLBNCH in text mode", str(e))
    got = text(os.path.join(folder, "NEXT.TXT"))
    check(got is not None and got.strip() == "usable", "after FILLBNCH in text mode the next command runs")


# ---- WALK: the 3D stage's walk-through ------------------------------------

def walk(com, bin_dir, work):
    """WALK.COM through SMALL.SCN with keys typed ahead (two steps ahead, a
    turn right) against the host's snapshot of the same run; ROOM.SCN, which
    needs the heap beyond the .COM's segment (and its file read into a block
    there), against the host's; a missing scene ends with status 2."""
    folder = os.path.join(work, "walk")
    scenes = {}
    for name in ("SMALL.SCN", "ROOM.SCN"):
        with open(os.path.join(bin_dir, name), "rb") as f:
            scenes[name] = f.read()
    commands = ["KEYS #48#48#4D", "WALK --scene SMALL.SCN --frames 5 --no-rate --keep-mode > WALK.TXT",
                "VGASNAP WALK.SNP", "SETMODE 3",
                "WALK --scene ROOM.SCN --frames 2 --no-rate --keep-mode > BIG.TXT", "VGASNAP ROOM.SNP",
                "SETMODE 3", "WALK --scene NONE.SCN --frames 2", "IF ERRORLEVEL 2 ECHO two > NONE2.TXT"]
    session(folder, com, ["WALK.COM", "KEYS.COM", "VGASNAP.COM", "SETMODE.COM"], commands, scenes)
    host = os.path.join(work, "walk-keys.snap")
    env = dict(os.environ, VGA_DISPLAY="none", VGA_STATE=host)
    subprocess.run([os.path.join(bin_dir, "walk"), "--scene", os.path.join(bin_dir, "SMALL.SCN"),
                    "--frames", "5", "--no-rate", "--keep-mode"], input=b"\x00\x48\x00\x48\x00\x4d", env=env,
                   check=True, timeout=60, stdout=subprocess.DEVNULL)
    got = text(os.path.join(folder, "WALK.TXT"))
    check(got is not None and got.startswith("5 frames in "), "WALK runs 5 frames of SMALL.SCN", repr(got))
    compare(host, os.path.join(folder, "WALK.SNP"), "WALK after two steps and a turn = host with the same keys",
            os.path.join(bin_dir, "vgastate"))
    room = os.path.join(work, "walk-room.snap")
    env = dict(os.environ, VGA_DISPLAY="none", VGA_STATE=room)
    subprocess.run([os.path.join(bin_dir, "walk"), "--scene", os.path.join(bin_dir, "ROOM.SCN"),
                    "--frames", "2", "--no-rate", "--keep-mode"], stdin=subprocess.DEVNULL, env=env,
                   check=True, timeout=60, stdout=subprocess.DEVNULL)
    got = text(os.path.join(folder, "BIG.TXT"))
    check(got is not None and got.startswith("2 frames in "), "WALK runs ROOM.SCN, in the heap beyond its segment",
          repr(got))
    compare(room, os.path.join(folder, "ROOM.SNP"), "WALK through ROOM.SCN = host", os.path.join(bin_dir, "vgastate"))
    check((text(os.path.join(folder, "NONE2.TXT")) or "").strip() == "two",
          "WALK without its scene ends with status 2")


# ---- ENDWAIT: make dos-demo's end ------------------------------------------

def endwait(com, work):
    """After FLIPDEMO (which ends in its graphics mode), ENDWAIT puts the
    text mode back, says that the program has ended and waits for a key:
    the key typed ahead lets the session end."""
    folder = os.path.join(work, "endwait")
    session(folder, com, ["FLIPDEMO.COM", "KEYS.COM", "ENDWAIT.COM", "VGASNAP.COM"],
            ["KEYS ab", "FLIPDEMO", "KEYS x", "ENDWAIT > END.TXT", "VGASNAP END.SNP"])
    got = text(os.path.join(folder, "END.TXT"))
    check(got == "\r\nThe program has ended. Press a key to close DOSBox.\r\n",
          "ENDWAIT says that the program has ended", repr(got))
    try:
        end = snapshot.load(os.path.join(folder, "END.SNP"))
        check(snapshot.registers(end)["GC 06"] & 1 == 0, "ENDWAIT puts a graphics mode back to text mode")
    except (OSError, ValueError, KeyError) as e:
        check(False, "ENDWAIT puts a graphics mode back to text mode", str(e))

# ---- The textured rows' inner loop ---------------------------------------

def texrow(com, work):
    """TEXROW draws runs of every length 0 to 80 and random ones with the
    DOS build's loop, reads them back in mode 13h and compares them with
    the loop's formula, does the same for the perspective rows' runs into a
    row by plane (alone and a row's runs through RowRun) and their copy to
    video memory, compares the sides' texel coordinates in integers with
    the 387's arithmetic, then the shaded rows' runs of levels as the texel
    runs, then text's runs (pc::FarLookup, pc::FarBits), then the rows'
    whole numbers from doubles, then rows of four planes in one call in the
    unchained mode, each plane read back, then a row's set-up (the crossing,
    the planes' first coordinates) and the sides' steps, then a shaded
    row's four planes in one call, each plane read back, then rows laid out
    by plane sent to the page in one call, read back the same way, then
    runs of shaded rows in one call against the plain C++ of their formula,
    then textured polygons drawn with TexPolygonPlanes and RenderPolygon,
    read back plane by plane: nothing may differ."""
    folder = os.path.join(work, "texrow")
    session(folder, com, ["TEXROW.COM"], ["TEXROW > ROWS.TXT"])
    got = text(os.path.join(folder, "ROWS.TXT"))
    m = re.fullmatch(r"TEXROW (\d+) runs, (\d+) differ\r\nTEXROW (\d+) row runs, (\d+) differ\r\n"
                     r"TEXROW (\d+) rows of runs, (\d+) differ\r\n"
                     r"TEXROW (\d+) edges, (\d+) differ\r\nTEXROW (\d+) level runs, (\d+) differ\r\n"
                     r"TEXROW (\d+) text runs, (\d+) differ\r\n"
                     r"TEXROW (\d+) roundings, (\d+) differ\r\n"
                     r"TEXROW (\d+) plane rows, (\d+) differ\r\n"
                     r"TEXROW (\d+) row starts, (\d+) differ\r\n"
                     r"TEXROW (\d+) level plane rows, (\d+) differ\r\n"
                     r"TEXROW (\d+) row planes, (\d+) differ\r\n"
                     r"TEXROW (\d+) level row runs, (\d+) differ\r\n"
                     r"TEXROW (\d+) polygons, (\d+) differ\r\n",
                     got or "")
    check(m is not None and int(m.group(1)) >= 1000 and m.group(2) == "0",
          "TexRowPlane on DOS draws what its formula gives", repr(got))
    check(m is not None and int(m.group(3)) >= 1000 and m.group(4) == "0",
          "RowTexels and FarCopy on DOS store what their formulas give", repr(got))
    check(m is not None and int(m.group(5)) >= 1000 and m.group(6) == "0",
          "RowRun on DOS stores a row's runs as their formula gives", repr(got))
    check(m is not None and int(m.group(7)) >= 1000000 and m.group(8) == "0",
          "TexEdgeCoordinate on DOS gives what the 387's doubles give", repr(got))
    check(m is not None and int(m.group(9)) >= 1000 and m.group(10) == "0",
          "pc::FarLevels on DOS draws what its formula gives", repr(got))
    check(m is not None and int(m.group(11)) >= 1000 and m.group(12) == "0",
          "pc::FarLookup and pc::FarBits on DOS store what their formulas give", repr(got))
    check(m is not None and int(m.group(13)) >= 500000 and m.group(14) == "0",
          "pc::Truncate, Ceiling and Nearest on the 387 give the host's whole numbers", repr(got))
    check(m is not None and int(m.group(15)) >= 1000 and m.group(16) == "0",
          "pc::FarTexelPlanes on DOS draws each plane's run into its plane and stops where a texel "
          "lies off the map", repr(got))
    check(m is not None and int(m.group(17)) >= 20000 and m.group(18) == "0",
          "pc::Crossing, TexelStarts and LevelStarts on the 387 give the host's doubles' whole "
          "numbers, and the sides' coordinates stepped a row at a time TexEdgeCoordinate's", repr(got))
    check(m is not None and int(m.group(19)) >= 1000 and m.group(20) == "0",
          "pc::FarLevelPlanes on DOS draws each plane's run of levels into its plane and stops "
          "where a level lies outside the ramp", repr(got))
    check(m is not None and int(m.group(21)) >= 1000 and m.group(22) == "0",
          "pc::FarRowPlanes on DOS sends a row laid out by plane to its planes, selecting each "
          "plane once", repr(got))
    check(m is not None and int(m.group(23)) >= 2000 and m.group(24) == "0",
          "pc::FarLevelRows on DOS draws a run of shaded rows and steps their sides as the plain "
          "C++ of its formula does", repr(got))
    check(m is not None and int(m.group(25)) >= 300 and m.group(26) == "0",
          "TexPolygonPlanes on DOS (its rows in runs of pc::FarTexelRows) draws RenderPolygon's "
          "bytes", repr(got))


# ---- The fine clock and WIREDEMO --profile ------------------------------------

def fine_clock(com, work):
    """FINETEST and WIREDEMO --profile at a fixed 25000 cycles, the speed
    the figures are given at."""
    folder = os.path.join(work, "fine")
    session(folder, com, ["FINETEST.COM", "WIREDEMO.COM", "PITMODE.COM"],
            ["FINETEST > FINE.TXT", "PITMODE > MODE.TXT", "WIREDEMO --frames 140 --profile > PROFILE.TXT",
             "WIREDEMO --draw solid --frames 70 --profile > SOLID.TXT"], cycles="fixed 25000")
    got = text(os.path.join(folder, "FINE.TXT"))
    problems = timing.fine_problems(got)
    check(not problems, "FINETEST: the fine clock never goes back, 65536 counts a tick", "; ".join(problems))
    print("     (DOSBox, cycles fixed 25000: %s)" % (got or "").strip())
    got = text(os.path.join(folder, "MODE.TXT"))
    check(got is not None and " mode 3 access 3" in got,
          "FINETEST leaves the timer's channel 0 in mode 3, as the BIOS set it", repr(got))
    for name, what in (("PROFILE.TXT", "wire"), ("SOLID.TXT", "solid")):
        got = text(os.path.join(folder, name))
        problems = timing.profile_problems(got)
        check(not problems, "WIREDEMO --draw %s --profile: the stages add up to the frame within 5 %%" % what,
              "; ".join(problems))
        lines = (got or "").splitlines()
        check(bool(lines) and WIRE_LINE.fullmatch(lines[0] + "\r\n") is not None,
              "WIREDEMO --draw %s --profile prints its rate line first" % what, repr(got))


def main():
    args = dosbox.arguments()
    com, work = os.path.abspath(args.com), os.path.abspath(args.work)
    runtime(com, work)
    memory(com, work)
    flipdemo(com, os.path.abspath(args.bin), work)
    fillbench(com, work)
    wiredemo(com, os.path.abspath(args.bin), work)
    solid_views(com, os.path.abspath(args.bin), work)
    texrow(com, work)
    walk(com, os.path.abspath(args.bin), work)
    endwait(com, work)
    if os.path.exists(os.path.join(com, "FINETEST.COM")):
        fine_clock(com, work)
    if failures:
        print("%d DOSBox check(s) failed" % len(failures))
        return 1
    print("all DOSBox checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
