#!/usr/bin/env python3
"""Draw Kavoru's four toolbar images and write them as BMP files.

    python3 tools/make-toolbar-images.py [--out DIR] [--preview DIR]

The images are new.bmp (a blank page with a folded corner), open.bmp (an open
folder), save.bmp (a floppy disk) and draw.bmp (a pencil). Each one is 24 x 24
pixels, stored as an uncompressed 24-bit BMP, on a uniform light grey that sits
well on a GTK toolbar (the program loads them without a transparency mask).
By default they are written into the data/ folder next to this tools/ folder.

With --preview, each image is also written 8 times enlarged as a PNG file, plus
"toolbar.png" with the four side by side, so that the drawings can be checked
by eye.

Only the Python 3 standard library is used. Every picture is described as a
list of polygons painted one over the other; each pixel is sampled 4 x 4 times
so that slanted edges come out smoothly.
"""

import argparse
import math
import os
import struct
import zlib

SIZE = 24
SUBSAMPLES = 4
BACKGROUND = (240, 240, 240)

# Colours (red, green, blue).
INK = (45, 45, 45)
WHITE = (255, 255, 255)
PAPER_SHADE = (214, 214, 214)
SHEET_LINE = (128, 128, 128)
FOLDER_LINE = (120, 78, 8)
FOLDER_BACK = (222, 160, 36)
FOLDER_FRONT = (252, 206, 84)
DISK_LINE = (18, 34, 82)
DISK_BODY = (44, 84, 168)
DISK_METAL = (196, 200, 210)
DISK_LABEL_LINE = (150, 176, 220)
PENCIL_LIGHT = (255, 226, 96)
PENCIL_MID = (246, 192, 30)
PENCIL_DARK = (214, 150, 16)
WOOD = (238, 200, 146)
GRAPHITE = (40, 40, 40)
FERRULE = (184, 186, 196)
FERRULE_DARK = (128, 130, 142)
ERASER = (236, 128, 140)


# ---------------------------------------------------------------------------
# Rendering
# ---------------------------------------------------------------------------

def rect(x0, y0, x1, y1):
    """Rectangle from (x0, y0) to (x1, y1), in pixel-edge coordinates."""
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def inside(polygon, x, y):
    """Even-odd rule point-in-polygon test."""
    result = False
    n = len(polygon)
    for i in range(n):
        xa, ya = polygon[i]
        xb, yb = polygon[(i + 1) % n]
        if (ya > y) != (yb > y):
            xc = xa + (y - ya) * (xb - xa) / (yb - ya)
            if x < xc:
                result = not result
    return result


def render(shapes):
    """Paint (polygon, colour) pairs in order; return rows of RGB tuples."""
    rows = []
    step = 1.0 / SUBSAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = [0, 0, 0]
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    colour = BACKGROUND
                    for polygon, fill in shapes:
                        if inside(polygon, x, y):
                            colour = fill
                    for k in range(3):
                        total[k] += colour[k]
            count = SUBSAMPLES * SUBSAMPLES
            row.append(tuple((t + count // 2) // count for t in total))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------
# The four pictures (y grows downwards, one unit per pixel)
# ---------------------------------------------------------------------------

def picture_new():
    """A blank sheet of paper with its top right corner folded down."""
    fold = 6
    left, top, right, bottom = 4, 1, 20, 23
    outline = [(left, top), (right - fold, top), (right, top + fold),
               (right, bottom), (left, bottom)]
    sheet = [(left + 1, top + 1), (right - fold - 0.42, top + 1),
             (right - 1, top + fold + 0.42), (right - 1, bottom - 1),
             (left + 1, bottom - 1)]
    flap_outline = [(right - fold - 1, top), (right - fold, top),
                    (right, top + fold), (right, top + fold + 1),
                    (right - fold - 1, top + fold + 1)]
    flap = [(right - fold, top + 1.42), (right - 1.42, top + fold),
            (right - fold, top + fold)]
    return [(outline, INK), (sheet, WHITE), (flap_outline, INK),
            (flap, PAPER_SHADE)]


def picture_open():
    """An open folder: the back with its tab, a sheet, and the front flap."""
    back_outline = [(1, 4), (9, 4), (11, 6), (21, 6), (21, 20), (1, 20)]
    back = [(2, 5), (8.6, 5), (10.6, 7), (20, 7), (20, 19), (2, 19)]
    sheet_outline = rect(5, 8, 18, 15)
    sheet = rect(6, 9, 17, 15)
    front_outline = [(5.6, 12), (23.4, 12), (19.6, 21), (0.6, 21)]
    front = [(6.3, 13), (22.0, 13), (18.9, 20), (2.0, 20)]
    return [(back_outline, FOLDER_LINE), (back, FOLDER_BACK),
            (sheet_outline, SHEET_LINE), (sheet, WHITE),
            (rect(8, 11, 15, 12), PAPER_SHADE),
            (front_outline, FOLDER_LINE), (front, FOLDER_FRONT)]


def picture_save():
    """A floppy disk: body with a cut corner, metal shutter, paper label."""
    cut = 3
    body_outline = [(2, 2), (22 - cut, 2), (22, 2 + cut), (22, 22), (2, 22)]
    body = [(3, 3), (22 - cut - 0.42, 3), (21, 3 + cut + 0.42), (21, 21),
            (3, 21)]
    shutter_outline = rect(6, 2, 17, 10)
    shutter = rect(7, 3, 16, 9)
    slot = rect(12, 4, 14, 8)
    label_outline = rect(5, 12, 19, 22)
    label = rect(6, 13, 18, 21)
    shapes = [(body_outline, DISK_LINE), (body, DISK_BODY),
              (shutter_outline, DISK_LINE), (shutter, DISK_METAL),
              (slot, DISK_LINE), (label_outline, DISK_LINE), (label, WHITE)]
    for y in (15, 18):
        shapes.append((rect(8, y, 16, y + 1), DISK_LABEL_LINE))
    return shapes


def picture_draw():
    """A pencil lying diagonally, its point towards the bottom left."""
    # Built along its own axis: u runs from the point (0) to the eraser end
    # (length), v across it; then turned to run from the bottom left corner
    # to the top right one.
    length = 25.0
    half = 3.0
    cone = 6.5        # where the sharpened wood ends
    lead = 2.4        # length of the graphite point
    ferrule = 18.5    # where the metal band starts
    eraser = 21.0     # where the eraser starts
    origin = (2.5, 21.5)
    axis = (1 / math.sqrt(2), -1 / math.sqrt(2))
    across = (1 / math.sqrt(2), 1 / math.sqrt(2))

    def place(points):
        return [(origin[0] + u * axis[0] + v * across[0],
                 origin[1] + u * axis[1] + v * across[1]) for u, v in points]

    grow = 1.0
    slope = half / cone
    point_back = grow * math.sqrt(1 + slope * slope) / slope
    outline = [(-point_back, 0), (cone, -half - grow),
               (length + grow, -half - grow), (length + grow, half + grow),
               (cone, half + grow)]
    wood = [(0, 0), (cone, -half), (cone, half)]
    graphite = [(0, 0), (lead, -lead * slope), (lead, lead * slope)]
    third = 2 * half / 3
    body_light = [(cone, -half), (ferrule, -half), (ferrule, -half + third),
                  (cone, -half + third)]
    body_mid = [(cone, -half + third), (ferrule, -half + third),
                (ferrule, half - third), (cone, half - third)]
    body_dark = [(cone, half - third), (ferrule, half - third),
                 (ferrule, half), (cone, half)]
    band = [(ferrule, -half), (eraser, -half), (eraser, half), (ferrule, half)]
    band_line = [(ferrule + 1.0, -half), (ferrule + 1.6, -half),
                 (ferrule + 1.6, half), (ferrule + 1.0, half)]
    rubber = [(eraser, -half), (length, -half), (length, half), (eraser, half)]
    return [(place(outline), INK), (place(wood), WOOD),
            (place(graphite), GRAPHITE), (place(body_light), PENCIL_LIGHT),
            (place(body_mid), PENCIL_MID), (place(body_dark), PENCIL_DARK),
            (place(band), FERRULE), (place(band_line), FERRULE_DARK),
            (place(rubber), ERASER)]


PICTURES = [
    ("new", picture_new),
    ("open", picture_open),
    ("save", picture_save),
    ("draw", picture_draw),
]


# ---------------------------------------------------------------------------
# File writers
# ---------------------------------------------------------------------------

def bmp_bytes(rows):
    """Uncompressed 24-bit BMP (BITMAPINFOHEADER), rows stored bottom up."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for red, green, blue in row:
            line += bytes((blue, green, red))
        line += bytes(stride - len(line))
        pixels += line
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels),
                              0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0,
                              len(pixels), 2835, 2835, 0, 0)
    return file_header + info_header + bytes(pixels)


def png_bytes(rows):
    """Truecolour PNG without alpha."""
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def enlarge(rows, factor):
    big = []
    for row in rows:
        line = [pixel for pixel in row for _ in range(factor)]
        big.extend(list(line) for _ in range(factor))
    return big


def side_by_side(images, gap, colour):
    height = len(images[0])
    rows = []
    for y in range(height):
        line = [colour] * gap
        for image in images:
            line += image[y] + [colour] * gap
        rows.append(line)
    blank = [colour] * len(rows[0])
    return [list(blank) for _ in range(gap)] + rows + [list(blank) for _ in range(gap)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, os.pardir, "data"),
                        help="folder for the BMP files (default: data/)")
    parser.add_argument("--preview", metavar="DIR",
                        help="also write enlarged PNG previews into DIR")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    pictures = []
    for name, draw in PICTURES:
        rows = render(draw())
        pictures.append(rows)
        path = os.path.join(args.out, name + ".bmp")
        with open(path, "wb") as out:
            out.write(bmp_bytes(rows))
        print("wrote", os.path.normpath(path))

    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        factor = 8
        for (name, _), rows in zip(PICTURES, pictures):
            path = os.path.join(args.preview, name + ".png")
            with open(path, "wb") as out:
                out.write(png_bytes(enlarge(rows, factor)))
            print("wrote", path)
        # The four at their real size and enlarged, as on a toolbar.
        strip = side_by_side(pictures, 4, BACKGROUND)
        path = os.path.join(args.preview, "toolbar.png")
        with open(path, "wb") as out:
            out.write(png_bytes(enlarge(strip, 4)))
        print("wrote", path)


if __name__ == "__main__":
    main()
