#!/usr/bin/env python3
"""The stack's deepest use by WALK and WIREDEMO, in DOSBox and booted from
their images in QEMU and Bochs where those are installed (make dos-stack).

  stack.py --com build/dos-stack --bin build/bin --work build/dos-test/stack

--com holds the programs built with the run-time that measures its stack
(DOS_STACK_PROBE: the reserve painted at start, "stack: N of M bytes used"
on standard output at the end; with the boot loader's BOOTSECT.BIN and
LOADER.BIN), --bin the host build's scenes. Each run goes through the
program's deepest paths that a test can reach: every drawing and shading,
the keys, the profile and the rates printed (printf of %f), an error
message. DOSBox's BIOS is its own code and hardly touches the stack; the
boot images run on the emulators' BIOS (SeaBIOS and SeaVGABIOS in QEMU,
Bochs's own), whose interrupt handlers do run on it. The check: what was
used leaves at least MARGIN bytes of the reserve unused, for the BIOS, DOS
and resident programs of a real machine.
"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402
import run_tests  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "pc"))
import pc  # noqa: E402

MARGIN = 1280
USED = re.compile(r"stack: (\d+) of (\d+) bytes used, interrupts (\d+)")

# (what, typed ahead, command): KEYS types ahead, "" for none. WALK's runs
# first, then WIREDEMO's (the boot images are made a program each, in this
# order), and each program's failing run last: a boot image ends at the
# first status other than 0.
RUNS = (
    ("walk, SMALL.SCN, keys", "#48#48#4D#49#51m", "WALK --scene SMALL.SCN --frames 8 --profile"),
    ("walk, ROOM.SCN, gouraud", "", "WALK --scene ROOM.SCN --frames 3 --shading gouraud"),
    ("walk, ROOM.SCN, textured, sorted", "", "WALK --scene ROOM.SCN --frames 3 --shading textured --order sort"),
    ("walk, ROOM.SCN, affine tour", "", "WALK --scene ROOM.SCN --frames 3 --record --perspective 0"),
    ("walk, a missing scene", "", "WALK --scene NONE.SCN"),
    ("wiredemo, wire cube, keys", "#4D#48+-mm", "WIREDEMO --frames 12 --profile"),
    ("wiredemo, wire torus, erase redraw", "", "WIREDEMO --object torus --erase redraw --frames 6"),
    ("wiredemo, solid icosahedron", "", "WIREDEMO --object icosahedron --draw solid --frames 6 --profile"),
    ("wiredemo, solid torus", "", "WIREDEMO --object torus --draw solid --frames 6"),
    ("wiredemo, textured cube 256", "", "WIREDEMO --draw texture --texture 256 --frames 6 --profile"),
    ("wiredemo, a bad option", "", "WIREDEMO --object sphere"),
)


def measured(where, outputs):
    """Checks and lists each run's use from OUTPUTS (the text of each run, in
    the order of RUNS); returns {program: deepest use}."""
    deepest = {}
    for (what, keys, command), got in zip(RUNS, outputs):
        m = USED.search(got or "")
        if m is None:
            run_tests.check(False, "%s, %s: the stack's use reported" % (where, what), repr((got or "")[-200:]))
            continue
        used, reserve, irq = int(m.group(1)), int(m.group(2)), int(m.group(3))
        print("     %-8s %-36s %5d of %d bytes, interrupts %d" % (where, what, used, reserve, irq))
        program = command.split()[0]
        deepest[program] = max(deepest.get(program, 0), used)
        run_tests.check(used + MARGIN <= reserve,
                        "%s, %s: the stack leaves %d bytes of its reserve" % (where, what, MARGIN),
                        "%d of %d bytes used" % (used, reserve))
    return deepest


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
    folder = os.path.join(work, "dosbox")
    run_tests.session(folder, com, ["WALK.COM", "WIREDEMO.COM", "KEYS.COM", "SETMODE.COM"], commands, files)
    table = [("DOSBox", measured("DOSBox", [run_tests.text(os.path.join(folder, "RUN%d.TXT" % i))
                                             for i in range(len(RUNS))]))]
    # The boot images, one a program (an image holds a copy of the program
    # for each command): each run's output comes on COM1.
    for emulator, program in (("qemu", pc.QEMU), ("bochs", pc.BOCHS)):
        if not pc.available(program):
            print("     %s: not installed, not measured" % emulator)
            continue
        texts = []
        for name in ("WALK", "WIREDEMO"):
            commands = []
            for what, keys, command in RUNS:
                if command.split()[0] == name:
                    commands += (["KEYS " + keys] if keys else []) + [command, "SETMODE 3"]
            img = os.path.join(work, "%s-%s.IMG" % (name, emulator))
            status, error = pc.image(com, img, commands, files, data_files=sorted(files))
            run_tests.check(status == 0, "%s: the image of %s builds" % (emulator, name), error.strip())
            if status != 0:
                continue
            run = getattr(pc, emulator)(img, os.path.join(work, "%s-%s" % (name.lower(), emulator)), timeout=240)
            run_tests.check(not run.timed_out and run.status is not None, "%s: %s's machine ends" % (emulator, name),
                            run.com1[-500:])
            got = [text for ran, text, status in boot_outputs(run) if ran == name + ".COM"]
            texts += got + [None] * (sum(1 for r in RUNS if r[2].split()[0] == name) - len(got))
        table.append((emulator, measured(emulator, texts)))
    for where, deepest in table:
        print("     %-8s deepest: %s" % (where, ", ".join("%s %d bytes" % (p, u) for p, u in sorted(deepest.items()))))
    if run_tests.failures:
        print("%d stack check(s) failed" % len(run_tests.failures))
        return 1
    print("all stack checks passed")
    return 0


def boot_outputs(run):
    """[(program, what it wrote, status)] from a boot image's COM1, in order."""
    out = []
    for m in re.finditer(r"boot: run (\S+)\r\n", run.com1):
        end = re.compile(r"boot: %s ended, status (\d+)" % re.escape(m.group(1))).search(run.com1, m.end())
        out.append((m.group(1), run.com1[m.end():end.start() if end else None], int(end.group(1)) if end else None))
    return out


if __name__ == "__main__":
    sys.exit(main())
