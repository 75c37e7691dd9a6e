#!/usr/bin/env python3
"""The stack's deepest use by WALK and WIREDEMO, in DOSBox (make dos-stack).

  stack.py --com build/dos-stack --bin build/bin --work build/dos-test/stack

--com holds the programs built with the run-time that measures its stack
(DOS_STACK_PROBE: the reserve painted at start, "stack: N of M bytes used"
on standard output at the end), --bin the host build's scenes. Each run
goes through the program's deepest paths that a test can reach: every
drawing and shading, the keys, the profile and the rates printed (printf of
%f), an error message. The check: what was used leaves at least MARGIN
bytes of the reserve unused, for the BIOS, DOS and resident programs,
whose interrupt handlers run on this stack and which DOSBox, with its BIOS
in its own code, does not show.
"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402
import run_tests  # noqa: E402

MARGIN = 1536
USED = re.compile(r"stack: (\d+) of (\d+) bytes used")

# (what, typed ahead, command): KEYS types ahead, "" for none.
RUNS = (
    ("walk, SMALL.SCN, keys", "#48#48#4D#49#51m", "WALK --scene SMALL.SCN --frames 8 --profile"),
    ("walk, ROOM.SCN, gouraud", "", "WALK --scene ROOM.SCN --frames 3 --shading gouraud"),
    ("walk, ROOM.SCN, textured, sorted", "", "WALK --scene ROOM.SCN --frames 3 --shading textured --order sort"),
    ("walk, ROOM.SCN, affine tour", "", "WALK --scene ROOM.SCN --frames 3 --record --perspective 0"),
    ("walk, a missing scene", "", "WALK --scene NONE.SCN"),
    ("walk, a bad option", "", "WALK --frames x"),
    ("wiredemo, wire cube, keys", "#4D#48+-mm", "WIREDEMO --frames 12 --profile"),
    ("wiredemo, wire torus, erase redraw", "", "WIREDEMO --object torus --erase redraw --frames 6"),
    ("wiredemo, solid icosahedron", "", "WIREDEMO --object icosahedron --draw solid --frames 6 --profile"),
    ("wiredemo, solid torus", "", "WIREDEMO --object torus --draw solid --frames 6"),
    ("wiredemo, textured cube 256", "", "WIREDEMO --draw texture --texture 256 --frames 6 --profile"),
    ("wiredemo, a bad option", "", "WIREDEMO --object sphere"),
)


def main():
    args = dosbox.arguments()
    com, work = os.path.abspath(args.com), os.path.abspath(args.work)
    files = {}
    for name in ("SMALL.SCN", "ROOM.SCN"):
        with open(os.path.join(os.path.abspath(args.bin), name), "rb") as f:
            files[name] = f.read()
    commands = []
    for i, (what, keys, command) in enumerate(RUNS):
        if keys:
            commands.append("KEYS " + keys)
        commands += ["%s > RUN%d.TXT" % (command, i), "SETMODE 3"]
    run_tests.session(work, com, ["WALK.COM", "WIREDEMO.COM", "KEYS.COM", "SETMODE.COM"], commands, files)
    deepest = {}
    for i, (what, keys, command) in enumerate(RUNS):
        got = run_tests.text(os.path.join(work, "RUN%d.TXT" % i)) or ""
        m = USED.search(got)
        if m is None:
            run_tests.check(False, "%s: the stack's use reported" % what, repr(got[-200:]))
            continue
        used, reserve = int(m.group(1)), int(m.group(2))
        print("     %-40s %5d of %d bytes" % (what, used, reserve))
        program = command.split()[0]
        deepest[program] = max(deepest.get(program, 0), used)
        run_tests.check(used + MARGIN <= reserve, "%s: the stack leaves %d bytes of its reserve" % (what, MARGIN),
                        "%d of %d bytes used" % (used, reserve))
    for program, used in sorted(deepest.items()):
        print("     %s: deepest %d bytes" % (program, used))
    if run_tests.failures:
        print("%d stack check(s) failed" % len(run_tests.failures))
        return 1
    print("all stack checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
