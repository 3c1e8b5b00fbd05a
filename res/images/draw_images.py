#!/usr/bin/env python3
"""Draws the tool bar bitmap and the two icons as 16-colour PNG files.

The PNG files next to this script are its output and are kept in the repository; run it again
after changing a picture: python3 res/images/draw_images.py
Light grey, the classic button face, is the transparent colour.
"""
import math
import os
import struct
import zlib

# The 16 colours of the classic palette; key letter -> RGB. '.' is light grey, drawn transparent.
PALETTE = [
    ('.', (192, 192, 192)), ('k', (0, 0, 0)), ('r', (128, 0, 0)), ('g', (0, 128, 0)),
    ('y', (128, 128, 0)), ('b', (0, 0, 128)), ('m', (128, 0, 128)), ('c', (0, 128, 128)),
    ('G', (128, 128, 128)), ('R', (255, 0, 0)), ('L', (0, 255, 0)), ('Y', (255, 255, 0)),
    ('B', (0, 0, 255)), ('M', (255, 0, 255)), ('C', (0, 255, 255)), ('w', (255, 255, 255)),
]
INDEX = {key: i for i, (key, _) in enumerate(PALETTE)}

# Tool bar images, 16 x 15 each, in button order: New, Open, Save, Cut, Copy, Paste, Print, About.
TOOLBAR = [
    [  # New: a blank page with a folded corner
        "................",
        "...kkkkkkk......",
        "...kwwwwwkk.....",
        "...kwwwwwkwk....",
        "...kwwwwwkkkk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
        "................",
    ],
    [  # Open: an open folder
        "................",
        "..........kkk...",
        ".........k...k.k",
        "..............kk",
        ".kkk.........kkk",
        "kYwYkkkkkkk.....",
        "kwYwYwYwYwk.....",
        "kYwYwYwkkkkkkkkk",
        "kwYwYwkyyyyyyyyk",
        "kYwYwkyyyyyyyyk.",
        "kwYwkyyyyyyyyk..",
        "kYwkyyyyyyyyk...",
        "kwkyyyyyyyyk....",
        "kkkkkkkkkkk.....",
        "................",
    ],
    [  # Save: a floppy disk
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbbkkkkkkkkbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbkkkkkkkkbbk.",
        ".kbbkGGGGkwkbbk.",
        ".kbbkGGGGkwkbbk.",
        ".kbbkGGGGkwkbbk.",
        "..kkkkkkkkkkkkk.",
        "................",
        "................",
    ],
    [  # Cut: scissors
        "................",
        "...k.......k....",
        "...k.......k....",
        "...kk.....kk....",
        "....k.....k.....",
        "....kk...kk.....",
        ".....k...k......",
        ".....kk.kk......",
        "......kkk.......",
        "......bkb.......",
        "....bbb.bbb.....",
        "...b..b.b..b....",
        "...b..b.b..b....",
        "...b..b.b..b....",
        "....bb...bb.....",
    ],
    [  # Copy: two pages
        "kkkkkk..........",
        "kwwwwkk.........",
        "kwkkwkwk........",
        "kwwwwkkkk.......",
        "kwkkkwkkkkkk....",
        "kwwwwwkwwwwkk...",
        "kwkkkkkwkkwkwk..",
        "kwwwwwkwwwwkkkk.",
        "kkkkkkkwkkkkkwk.",
        ".......kwwwwwwk.",
        ".......kwkkkkwk.",
        ".......kwwwwwwk.",
        ".......kwkkkkwk.",
        ".......kwwwwwwk.",
        ".......kkkkkkkk.",
    ],
    [  # Paste: a clipboard with a page
        "....kkkkk.......",
        ".kkkkYYYkkkk....",
        ".kyykkkkkyyk....",
        ".kyyyyyyyyyk....",
        ".kyyykkkkkkkk...",
        ".kyyykwwwwwkwk..",
        ".kyyykwkkkwkkkk.",
        ".kyyykwwwwwwwwk.",
        ".kyyykwkkkkkkwk.",
        ".kyyykwwwwwwwwk.",
        ".kyyykwkkkkkkwk.",
        "..kkkkwwwwwwwwk.",
        ".....kwwwwwwwwk.",
        ".....kkkkkkkkkk.",
        "................",
    ],
    [  # Print: a printer with a sheet
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwkkkkwk....",
        "....kwwwwwwk....",
        "..kkkkkkkkkkkk..",
        ".kGGGGGGGGGGGGk.",
        ".kGGGGGGGGGLLGk.",
        ".kGGGGGGGGGGGGk.",
        ".kkkkkkkkkkkkkk.",
        ".kGkwwwwwwwwkGk.",
        "..kkwkkkkkkwkk..",
        "....kwwwwwwk....",
        "....kkkkkkkk....",
        "................",
    ],
    [  # About: a question mark in a balloon
        "................",
        ".....kkkkkk.....",
        "....kBBBBBBk....",
        "...kBBwwwwBBk...",
        "...kBwwBBwwBk...",
        "...kBBBBBwwBk...",
        "...kBBBBwwBBk...",
        "....kBBwwBBk....",
        ".....kBBBBk.....",
        ".....kBwwBk.....",
        ".....kBwwBk.....",
        "......kBBk......",
        ".......kk.......",
        "................",
        "................",
    ],
]


def toolbar_rows():
    for image in TOOLBAR:
        assert len(image) == 15, image
        for row in image:
            assert len(row) == 16, row
    return ["".join(image[y] for image in TOOLBAR) for y in range(15)]


# --- icons, drawn as shapes at 8x8 samples per pixel and reduced by majority ---

def inside_polygon(x, y, pts):
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def rasterise(size, shapes):
    """shapes: (key, test(x, y)) in drawing order, coordinates in a 0..1 unit square."""
    n = 8
    rows = []
    for py in range(size):
        row = ""
        for px in range(size):
            votes = {}
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    key = "."
                    for k, test in shapes:
                        if test(x, y):
                            key = k
                    votes[key] = votes.get(key, 0) + 1
            row += max(votes, key=lambda k: (votes[k], k != "."))
        rows.append(row)
    return rows


def rotated_square(cx, cy, half, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + c * x - s * y, cy + s * x + c * y)
            for x, y in ((-half, -half), (half, -half), (half, half), (-half, half))]


def thick_line(a, b, width):
    return lambda x, y: segment_distance(x, y, a, b) <= width / 2


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def polygon(pts):
    return lambda x, y: inside_polygon(x, y, pts)


def application_shapes(size):
    # Two jointed fingers from the bottom corners, red fingertips, turning a yellow square.
    small = size <= 16
    w = 0.16 if small else 0.12
    outline = 0.06 if small else 0.04
    left = [(0.12, 0.90), (0.08, 0.58), (0.22, 0.40)]
    right = [(0.88, 0.90), (0.92, 0.58), (0.78, 0.40)]
    shapes = [("c", polygon([(0.0, 0.84), (1.0, 0.84), (1.0, 1.0), (0.0, 1.0)]))]
    for x0 in (0.0, 0.25, 0.5, 0.75):
        shapes.append(("w", polygon([(x0, 0.84), (x0 + 0.125, 0.84), (x0 + 0.125, 1.0),
                                     (x0, 1.0)])))
    square = rotated_square(0.5, 0.40, 0.13, 25)
    shapes.append(("k", polygon(rotated_square(0.5, 0.40, 0.13 + outline, 25))))
    shapes.append(("Y", polygon(square)))
    for chain in (left, right):
        for a, b in zip(chain, chain[1:]):
            shapes.append(("k", thick_line(a, b, w + 2 * outline)))
        for a, b in zip(chain, chain[1:]):
            shapes.append(("G", thick_line(a, b, w)))
        tip = chain[-1]
        shapes.append(("k", disc(tip[0], tip[1], 0.08 + outline)))
        shapes.append(("R", disc(tip[0], tip[1], 0.08)))
    return shapes


def document_shapes(size):
    # A page with a folded corner showing the square between two fingertips.
    small = size <= 16
    edge = 0.07 if small else 0.05
    page = [(0.14, 0.04), (0.66, 0.04), (0.88, 0.26), (0.88, 0.97), (0.14, 0.97)]
    inner = [(0.14 + edge, 0.04 + edge), (0.66 - edge / 2, 0.04 + edge),
             (0.88 - edge, 0.26 + edge / 2), (0.88 - edge, 0.97 - edge),
             (0.14 + edge, 0.97 - edge)]
    fold = [(0.66, 0.04), (0.66, 0.26), (0.88, 0.26)]
    shapes = [("k", polygon(page)), ("w", polygon(inner)), ("k", polygon(fold))]
    shapes.append(("Y", polygon(rotated_square(0.51, 0.62, 0.11, 25))))
    shapes.append(("R", disc(0.28, 0.62, 0.06)))
    shapes.append(("R", disc(0.74, 0.62, 0.06)))
    return shapes


# --- PNG writing: 4-bit palette with light grey transparent ---

def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b""
    for row in rows:
        assert len(row) == width
        data = bytearray([0])
        for x in range(0, width, 2):
            hi = INDEX[row[x]]
            lo = INDEX[row[x + 1]] if x + 1 < width else 0
            data.append(hi << 4 | lo)
        raw += bytes(data)

    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff))

    plte = b"".join(bytes(rgb) for _, rgb in PALETTE)
    trns = bytes([0] + [255] * (len(PALETTE) - 1))
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0)) +
           chunk(b"PLTE", plte) + chunk(b"tRNS", trns) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "toolbar.png"), toolbar_rows())
    for size in (32, 16):
        write_png(os.path.join(here, f"tactilo-{size}.png"),
                  rasterise(size, application_shapes(size)))
        write_png(os.path.join(here, f"pinzet-document-{size}.png"),
                  rasterise(size, document_shapes(size)))


if __name__ == "__main__":
    main()
