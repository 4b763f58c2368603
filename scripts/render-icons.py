#!/usr/bin/env python3
# Renders the graph library's interface icons (16x16 RGBA PNGs) and their resource list from the
# icon table guiresources/icons/icontable.def. Not a general drawing tool: a few shapes per icon.
# Usage: scripts/render-icons.py   (rewrites guiresources/icons/images/)
import math, os, re, struct, zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ICONS = os.path.join(ROOT, "guiresources", "icons")
OUT = os.path.join(ICONS, "images")
SIZE = 16
SAMPLES = 4  # supersampling per axis, for smooth edges
# Images the system ships without a picture: their ids give null icons.
WITHOUT_PICTURE = {"filewarning", "fileerror", "debug_page", "source_page", "help_page"}
# Images reached by their resource path, without an icon id: the project browser's file kinds.
RESOURCE_ONLY = {"project/fileopen", "project/file-flat", "project/file-orvex", "project/file-import",
                 "project/file-plot"}

def png(pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))

def inside(poly, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit

# Shapes: each a test of a point in 0..16 coordinates.
def line(a, b, w=1.6): return lambda x, y: seg_dist(x, y, *a, *b) <= w / 2
def ring(c, r, w=1.6): return lambda x, y: abs(math.hypot(x - c[0], y - c[1]) - r) <= w / 2
def disc(c, r): return lambda x, y: math.hypot(x - c[0], y - c[1]) <= r
def poly(*pts): return lambda x, y: inside(list(pts), x, y)
def box(x0, y0, x1, y1): return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1
def frame(x0, y0, x1, y1, w=1.4):
    return lambda x, y: box(x0, y0, x1, y1)(x, y) and not box(x0 + w, y0 + w, x1 - w, y1 - w)(x, y)

def glyph(name):
    """The shapes of an icon, chosen by words of its name."""
    n = name.split("/")[-1]
    page = [frame(3, 1, 13, 15, 1.2)]
    table = [
        ("fileopen", [poly((1, 3), (6, 3), (7, 5), (15, 5), (15, 14), (1, 14))]),
        ("file-flat", page + [line((5, 5), (11, 5), 1.0), line((5, 8), (11, 8), 1.0), line((5, 11), (11, 11), 1.0)]),
        ("file-orvex", page + [box(5, 4, 11, 7), box(5, 9, 11, 12)]),
        ("file-import", page + [frame(5, 4, 11, 12, 1.0), line((8, 4), (8, 12), 1.0), line((5, 8), (11, 8), 1.0)]),
        ("file-plot", page + [line((5, 12), (7, 7)), line((7, 7), (11, 9))]),
        ("plus", [line((3, 8), (13, 8), 2.4), line((8, 3), (8, 13), 2.4)]),
        ("minus", [line((3, 8), (13, 8), 2.4)]),
        ("arrow_up", [poly((8, 3), (13, 10), (3, 10)), line((8, 9), (8, 14), 2)]),
        ("collapse_up", [poly((8, 4), (13, 10), (3, 10))]),
        ("arrow_down", [poly((3, 6), (13, 6), (8, 13)), line((8, 2), (8, 7), 2)]),
        ("expand_down", [poly((3, 6), (13, 6), (8, 12))]),
        ("prev", [poly((11, 3), (11, 13), (4, 8))]),
        ("next", [poly((5, 3), (5, 13), (12, 8))]),
        ("stop", [box(4, 4, 12, 12)]),
        ("delete", [line((4, 4), (12, 12), 2.2), line((12, 4), (4, 12), 2.2)]),
        ("close", [line((4, 4), (12, 12), 2.0), line((12, 4), (4, 12), 2.0)]),
        ("clear", [line((4, 4), (12, 12), 2.0), line((12, 4), (4, 12), 2.0)]),
        ("addcircle", [ring((8, 8), 5)]),
        ("addsquare", [frame(3, 3, 13, 13)]),
        ("addline", [line((3, 13), (13, 3))]),
        ("addarrow", [line((3, 13), (11, 5)), poly((13, 3), (13, 9), (7, 3))]),
        ("addtextbox", [frame(2, 3, 14, 13, 1.0), line((5, 6), (11, 6), 1.6), line((8, 6), (8, 11), 1.6)]),
        ("find", [ring((7, 7), 4), line((10, 10), (14, 14), 2.2)]),
        ("loading", [disc((8 + 5 * math.cos(a), 8 + 5 * math.sin(a)), 1.3) for a in
                     [k * math.pi / 4 for k in range(8)]]),
        ("statuserror", [disc((8, 8), 6)]),
        ("warning", [poly((8, 2), (14, 14), (2, 14))]),
        ("run", [poly((4, 2), (4, 14), (13, 8))]),
        ("debug", [disc((8, 9), 4.5), line((8, 2), (8, 5), 1.4)]),
        ("breakpoint", [disc((8, 8), 5)]),
        ("bookmark", [poly((4, 2), (12, 2), (12, 14), (8, 10), (4, 14))]),
        ("folder", [poly((2, 4), (7, 4), (8, 6), (14, 6), (14, 13), (2, 13))]),
        ("save", [frame(2, 2, 14, 14), box(5, 2, 11, 6)]),
        ("undo", [ring((9, 9), 4), poly((2, 6), (7, 6), (4.5, 10))]),
        ("redo", [ring((7, 9), 4), poly((14, 6), (9, 6), (11.5, 10))]),
        ("refresh", [ring((8, 8), 5), poly((11, 1), (15, 5), (10, 6))]),
        ("update", [ring((8, 8), 5), poly((11, 1), (15, 5), (10, 6))]),
        ("copy", [frame(2, 2, 10, 10, 1.2), frame(6, 6, 14, 14, 1.2)]),
        ("paste", [frame(3, 3, 13, 14, 1.2), box(6, 1, 10, 4)]),
        ("cut", [ring((5, 12), 2.2, 1.2), ring((11, 12), 2.2, 1.2), line((6, 10), (11, 2), 1.2), line((10, 10), (5, 2), 1.2)]),
        ("print", [frame(2, 6, 14, 12), box(5, 2, 11, 6), box(5, 10, 11, 14)]),
        ("split", [frame(2, 2, 14, 14, 1.2), line((8, 2), (8, 14), 1.2)]),
        ("layout", [frame(2, 2, 14, 14, 1.2), line((2, 8), (14, 8), 1.2)]),
        ("dock", [frame(2, 2, 14, 14, 1.2), box(2, 10, 14, 14)]),
        ("group", [frame(2, 2, 14, 14, 1.0), box(4, 4, 8, 8), box(8, 8, 12, 12)]),
        ("settings", [ring((8, 8), 4, 2.6), disc((8, 8), 1.2)]),
        ("filter", [poly((2, 3), (14, 3), (9, 9), (9, 14), (7, 14), (7, 9))]),
        ("link", [ring((6, 10), 3, 1.4), ring((10, 6), 3, 1.4)]),
        ("home", [poly((8, 2), (14, 8), (12, 8), (12, 14), (4, 14), (4, 8), (2, 8))]),
        ("help", [ring((8, 6), 3.5, 1.8), line((8, 9.5), (8, 11), 1.8), disc((8, 13.5), 1.1)]),
        ("graph", [line((2, 14), (14, 14), 1.2), line((2, 2), (2, 14), 1.2), line((3, 12), (7, 6)), line((7, 6), (13, 9))]),
        ("visible", [ring((8, 8), 5, 1.2), disc((8, 8), 2.2)]),
        ("pen", [line((3, 13), (12, 4), 2.6), poly((2, 14), (3, 11), (5, 13))]),
        ("menu", [line((2, 4), (14, 4), 1.8), line((2, 8), (14, 8), 1.8), line((2, 12), (14, 12), 1.8)]),
        ("sort", [line((3, 4), (13, 4), 1.6), line((3, 8), (10, 8), 1.6), line((3, 12), (7, 12), 1.6)]),
        ("check", [frame(2, 2, 14, 14, 1.2), line((4, 8), (7, 11), 1.8), line((7, 11), (12, 4), 1.8)]),
        ("command", [line((3, 4), (8, 8), 1.8), line((8, 8), (3, 12), 1.8), line((9, 13), (14, 13), 1.8)]),
        ("prompt", [line((3, 4), (8, 8), 1.8), line((8, 8), (3, 12), 1.8)]),
    ]
    for word, shapes in table:
        if word in n:
            return shapes
    return [frame(2, 2, 14, 14, 1.6), disc((8, 8), 2.5)]

def colour(name):
    """A colour of its own for each image name, with the warning and error colours fixed."""
    if "error" in name or name in ("stop", "delete", "breakpoint"): return (200, 40, 40)
    if "warning" in name: return (230, 170, 20)
    if name.startswith("run"): return (40, 150, 60)
    h = zlib.crc32(name.encode()) % 360
    c = [0.5 + 0.35 * math.cos(math.radians(h + k)) for k in (0, 120, 240)]
    return tuple(int(40 + 150 * v) for v in c)

def render(name):
    shapes, rgb = glyph(name), colour(name)
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = sum(any(s(px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES) for s in shapes)
                       for i in range(SAMPLES) for j in range(SAMPLES))
            row.append(rgb + (round(255 * hits / SAMPLES ** 2),))
        rows.append(row)
    return png(rows)

def main():
    table = open(os.path.join(ICONS, "icontable.def")).read()
    names = sorted(set(re.findall(r'^ICON\(\w+, \d+, "([^"]+)"\)', table, re.M)) - WITHOUT_PICTURE | RESOURCE_ONLY)
    for name in names:
        path = os.path.join(OUT, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(render(name))
    with open(os.path.join(OUT, "images.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<!-- Written by scripts/render-icons.py: the images of guiresources/icons/icontable.def. -->\n')
        f.write('<RCC version="1.0">\n<qresource prefix="/images">\n')
        for name in names:
            f.write(f"  <file>{name}.png</file>\n")
        f.write("</qresource>\n</RCC>\n")
    print(f"render-icons: {len(names)} images")

if __name__ == "__main__":
    main()
