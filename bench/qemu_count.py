#!/usr/bin/env python3
"""Instructions a frame by function, for a DOS program booted from its image
in QEMU, one instruction at a time (make dos-count).

  qemu_count.py --com build/dos --maps build/dos-obj --work build/dos-count
                [--file SMALL.SCN ...] [--frames N] [--annotate NAME]
                "WIREDEMO --draw texture --frames 60"

DOSBox with fixed cycles gives each instruction one cycle (a REP string
instruction one an element), so these counts are what its frame times are
made of, less the fixed time of each port access (docs/performance-dos.md).
QEMU logs every instruction it executes (-singlestep -d exec,nochain); a
small counter (pccount.c, built here with the machine's C compiler) keeps
the count of each address in the program's segment (the boot loader runs
programs at 8000:0100), and the program's link map names the functions.
--frames divides the counts by the frames the command draws; --annotate
lists the disassembly of the functions whose name holds NAME with each
instruction's count; --mark NAME (a function called once a frame, such as
GRAPHICSMODE::FlipPage) gives each frame's own count and their spread:
where a frame must fit a retrace, the largest frames decide. Information
only: not a step of make test.
"""
import argparse
import bisect
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "pc"))
import pc  # noqa: E402

SEGMENT_BASE = 0x80000  # PROGRAM_SEGMENT * 16 (platform/dos/boot/loader.S)


def sections(map_path):
    """[(start, size, mangled name)] of the .text sections the link kept."""
    found = []
    lines = open(map_path).read().splitlines()
    kept = False
    for i, line in enumerate(lines):
        if line.startswith("Linker script and memory map"):
            kept = True
        if not kept:
            continue
        m = re.match(r"^ \.text\.?(\S*)\s*(0x[0-9a-f]+)?\s*(0x[0-9a-f]+)?", line)
        if not m:
            continue
        name, start, size = m.group(1) or ".text", m.group(2), m.group(3)
        if start is None and i + 1 < len(lines):
            m2 = re.match(r"^\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)", lines[i + 1])
            if not m2:
                continue
            start, size = m2.group(1), m2.group(2)
        if size is None or int(size, 16) == 0:
            continue
        found.append((int(start, 16), int(size, 16), name))
    found.sort()
    names = subprocess.run(["c++filt"], input="\n".join(s[2] for s in found), capture_output=True,
                           text=True).stdout.split("\n")
    return [(s[0], s[1], names[i] if i < len(names) and names[i] else s[2]) for i, s in enumerate(found)]


def count(com, work, command, files, timeout, mark=None):
    """Boots COMMAND; returns ({offset: count}, others, COM1's text, [the
    instructions between runs of offset MARK])."""
    os.makedirs(work, exist_ok=True)
    counter = os.path.join(work, "pccount")
    subprocess.run(["cc", "-O2", "-o", counter, os.path.join(HERE, "pccount.c")], check=True)
    data = {}
    for path in files:
        with open(path, "rb") as f:
            data[os.path.basename(path).upper()] = f.read()
    img = os.path.join(work, "COUNT.IMG")
    status, error = pc.image(com, img, [command], data, data_files=list(data))
    if status != 0:
        sys.exit("qemu_count: the image: " + error)
    fifo = os.path.join(work, "trace.fifo")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    counts_path, com1 = os.path.join(work, "counts.txt"), os.path.join(work, "com1.txt")
    reader = subprocess.Popen("exec %s %s %s %s < %s" % (counter, hex(SEGMENT_BASE), counts_path,
                                                         "" if mark is None else hex(mark), fifo), shell=True)
    args = [pc.QEMU] + pc.QEMU_ARGS + ["-drive", "file=%s,format=raw,if=floppy" % img,
                                       "-serial", "file:" + com1, "-serial", "null",
                                       "-singlestep", "-d", "exec,nochain", "-D", fifo]
    try:
        subprocess.run(args, timeout=timeout, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        print("qemu_count: stopped after %d s" % timeout, file=sys.stderr)
    reader.wait()
    counts, others, marks = {}, 0, []
    for line in open(counts_path):
        key, value = line.split()
        if key == "other":
            others = int(value)
        elif key == "mark":
            marks.append(int(value))
        else:
            counts[int(key, 16)] = int(value)
    text = open(com1, errors="replace").read() if os.path.exists(com1) else ""
    return counts, others, text, marks


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--com", default="build/dos", help="the .COM files and the boot loader")
    p.add_argument("--maps", default="build/dos-obj", help="the DOS build's tree (its link maps)")
    p.add_argument("--work", default="build/dos-count")
    p.add_argument("--file", action="append", default=[], help="a data file for the image")
    p.add_argument("--frames", type=float, default=1, help="divide the counts by this")
    p.add_argument("--annotate", action="append", default=[], help="list these functions' instructions")
    p.add_argument("--mark", help="a function called once a frame: each frame's count")
    p.add_argument("--top", type=int, default=30)
    p.add_argument("--timeout", type=int, default=1200)
    p.add_argument("command")
    a = p.parse_args()
    if shutil.which(pc.QEMU) is None:
        sys.exit("qemu_count: %s is not installed (make pc-test installs it)" % pc.QEMU)
    program = a.command.split()[0].upper()
    map_path = None
    for where, _, names in os.walk(a.maps):
        if program + ".map" in names:
            map_path = os.path.join(where, program + ".map")
    if map_path is None:
        sys.exit("qemu_count: no %s.map under %s" % (program, a.maps))
    secs = sections(map_path)
    starts = [s[0] for s in secs]
    mark = None
    if a.mark:
        found = [s for s in secs if a.mark in s[2]]
        if len(found) != 1:
            sys.exit("qemu_count: --mark %s names %d functions" % (a.mark, len(found)))
        mark = found[0][0]
    counts, others, text, marks = count(os.path.abspath(a.com), os.path.abspath(a.work), a.command, a.file,
                                        a.timeout, mark)
    sys.stdout.write(text)
    by = collections.Counter()
    total = sum(counts.values())
    for at, n in counts.items():
        i = bisect.bisect_right(starts, at) - 1
        by[secs[i][2] if i >= 0 and at < secs[i][0] + secs[i][1] else "(outside the map)"] += n
    print("instructions in the program: %d, %.0f a frame over %g; elsewhere (BIOS, loader): %d"
          % (total, total / a.frames, a.frames, others))
    for name, n in by.most_common(a.top):
        print("%10.0f %5.1f%%  %s" % (n / a.frames, 100.0 * n / max(total, 1), name[:100]))
    if a.mark:
        # The first count runs from the start to the first frame's mark.
        frames = sorted(marks[1:])
        if frames:
            def at(q):
                return frames[min(len(frames) - 1, int(q * len(frames)))]
            print("instructions from one %s to the next, %d frames: least %d, median %d, 90%% %d, most %d"
                  % (a.mark, len(frames), frames[0], at(0.5), at(0.9), frames[-1]))
    com_file = os.path.join(a.com, program + ".COM")
    for want in a.annotate:
        for start, size, name in secs:
            if want not in name:
                continue
            print("\n%s (%#x, %d bytes):" % (name, start, size))
            listing = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100",
                                      "--start-address=%#x" % start, "--stop-address=%#x" % (start + size),
                                      com_file], capture_output=True, text=True).stdout
            for line in listing.splitlines():
                m = re.match(r"\s*([0-9a-f]+):\s+(.*)", line)
                if m:
                    print("%9.0f  %s" % (counts.get(int(m.group(1), 16), 0) / a.frames, line.strip()))


if __name__ == "__main__":
    main()
