"""VGA adapter snapshot files (VGASNAP1, 262981 bytes): the fields by name."""

SIZE = 262981
MAGIC = b"VGASNAP1"
PLANE = 65536

# (group, first offset, count)
GROUPS = [("MISC", 8, 1), ("SEQ", 9, 5), ("GC", 14, 9), ("CRTC", 23, 25), ("ATTR", 48, 21)]
DAC = 69
MEMORY = 837


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != SIZE:
        raise ValueError("%s: %d bytes, not %d" % (path, len(data), SIZE))
    if data[:8] != MAGIC:
        raise ValueError("%s: does not start with VGASNAP1" % path)
    return data


def registers(data):
    """{'SEQ 02': value, ...} for every register in the file."""
    out = {}
    for group, first, count in GROUPS:
        for i in range(count):
            name = group if group == "MISC" else "%s %02X" % (group, i)
            out[name] = data[first + i]
    return out


def dac(data):
    return data[DAC:DAC + 768]


def plane(data, p):
    return data[MEMORY + p * PLANE:MEMORY + (p + 1) * PLANE]


def memory_differences(a, b, limit=8):
    """[(plane, offset, a, b)] of the first differing bytes of video memory."""
    out = []
    for p in range(4):
        pa, pb = plane(a, p), plane(b, p)
        if pa == pb:
            continue
        for o in range(PLANE):
            if pa[o] != pb[o]:
                out.append((p, o, pa[o], pb[o]))
                if len(out) >= limit:
                    return out
    return out
