#!/usr/bin/env python3
"""Draws Brenmoor's icons: the window's as Windows .ico files into src/app/icons/, and the
desktop's as PNG files into data/icons/.

    mainicon.ico  16x16 and 32x32, 16 colours: a computer tower with a green arrow in a white disc
    image1.ico    32x32, 16 colours: the tower with a green globe
    shellext.ico  16x16 and 32x32, 24-bit: a database drum
    <N>x<N>/brenmoor.png  the picture of mainicon.ico at each size the desktop's icon theme
                  uses, N = 16, 32, 48, 64, 128, 256 (at 16 and 32 the same pixels as the .ico)

The pictures are made of simple shapes in a 32-unit square, sampled 4x4 times per pixel.
16-colour images take the colour most samples agree on, so edges stay crisp; 24-bit images
average the samples. Both get a transparency mask where most samples hit nothing.
Only the standard library is used; run it again after changing a shape.
"""

import math
import os
import struct
import sys
import zlib

# The standard 16-colour palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREEN, SILVER, GREY, LIME, NAVY, BLUE, TEAL, WHITE = 0, 2, 7, 8, 10, 4, 12, 6, 15

SUB = 4  # samples per pixel along each axis


# --- shapes: each answers whether a point (in 32-unit coordinates) lies inside ---------------

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                hit = not hit
        return hit
    return inside


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def either(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# --- pictures: lists of (shape, colour) layers, later layers on top ---------------------------

def tower(unit):
    """A grey tower standing at the back left. `unit` is the outline width in 32-units."""
    u = unit
    return [
        # the silhouette in black; the faces are drawn inside it, leaving the outline
        (polygon([(4, 31), (4, 3), (10, 0), (27, 0), (27, 26), (21, 31)]), BLACK),
        (polygon([(4 + u, 3), (10 + u * 0.5, u), (26 - u, u), (20, 3)]), WHITE),
        (polygon([(21 + u * 0.2, 3 + u * 0.5), (27 - u, u * 1.5), (27 - u, 26 - u * 0.5), (21 + u * 0.2, 31 - u * 1.8)]), GREY),
        (rect(4 + u, 3 + u, 21 - u * 0.2, 31 - u), SILVER),
        # drive bays
        (rect(7, 6, 18, 9), GREY),
        (rect(7, 6, 18, 6 + u), BLACK),
        (rect(7, 11, 18, 14), GREY),
        (rect(7, 11, 18, 11 + u), BLACK),
        # the floppy slot
        (rect(10, 17, 18, 17 + u), BLACK),
        # the power light
        (rect(7, 24, 7 + 2 * u, 24 + 2 * u), LIME),
    ]


def disc_badge(cx, cy, r, unit, fill):
    return [(disc(cx, cy, r), BLACK), (disc(cx, cy, r - unit), fill)]


def arrow(cx, cy, r, unit):
    """A green arrow pointing right, filling the middle of a disc of radius r."""
    shaft_h = r * 0.3
    head_h = r * 0.66
    left, mid, tip = cx - r * 0.66, cx + r * 0.0, cx + r * 0.72
    outline = polygon([
        (left, cy - shaft_h), (mid, cy - shaft_h), (mid, cy - head_h - unit * 0.6), (tip + unit, cy),
        (mid, cy + head_h + unit * 0.6), (mid, cy + shaft_h), (left, cy + shaft_h),
    ])
    s, h = shaft_h - unit, head_h
    fill = polygon([
        (left + unit, cy - s), (mid + unit, cy - s), (mid + unit, cy - h + unit * 0.9), (tip - unit * 0.6, cy),
        (mid + unit, cy + h - unit * 0.9), (mid + unit, cy + s), (left + unit, cy + s),
    ])
    return [(outline, GREEN), (fill, LIME)]


def globe(cx, cy, r, unit):
    """A green globe with its meridians and parallels."""
    inner = disc(cx, cy, r - unit)
    lines = []
    for k in (-0.5, 0.0, 0.5):  # parallels
        lines.append(both(inner, rect(cx - r, cy + k * r - unit / 2, cx + r, cy + k * r + unit / 2)))
    for rx in (0.001, 0.5 * r):  # meridians: the centre line and an ellipse
        if rx < 0.01:
            lines.append(both(inner, rect(cx - unit / 2, cy - r, cx + unit / 2, cy + r)))
        else:
            ring = ellipse(cx, cy, rx + unit / 2, r)
            hole = ellipse(cx, cy, max(rx - unit / 2, 0.01), r)
            lines.append(both(inner, lambda x, y, ring=ring, hole=hole: ring(x, y) and not hole(x, y)))
    highlight = both(inner, disc(cx - r * 0.45, cy - r * 0.45, r * 0.28))
    return [
        (disc(cx, cy, r), BLACK),
        (inner, LIME),
        (either(*lines), GREEN),
        (highlight, WHITE),
    ]


def main_icon(unit):
    cx, cy, r = 21.5, 21.5, 10.5
    return tower(unit) + disc_badge(cx, cy, r, unit, WHITE) + arrow(cx, cy, r - unit, unit)


def image1(unit):
    return tower(unit) + globe(21.5, 21.5, 10.5, unit)


def drum(x, y):
    """A database drum in true colour: the colour at (x, y), or None outside it."""
    cx, rx, ry = 16.0, 11.0, 4.0
    top, bottom = 7.0, 25.0
    in_body = abs(x - cx) <= rx and top <= y <= bottom
    in_bottom = ((x - cx) / rx) ** 2 + ((y - bottom) / ry) ** 2 <= 1.0
    in_top = ((x - cx) / rx) ** 2 + ((y - top) / ry) ** 2 <= 1.0
    if not (in_body or in_bottom or in_top):
        return tile(x, y)
    edge = 0.9
    outline = (30, 50, 90)
    if in_top:
        d = ((x - cx) / rx) ** 2 + ((y - top) / ry) ** 2
        if d > ((rx - edge) / rx) ** 2:
            return outline
        # the lid, lit from the upper left
        t = max(0.0, min(1.0, 0.5 + (x - cx) / (2 * rx) * 0.6 + (y - top) / (2 * ry) * 0.6))
        return mix((200, 225, 255), (120, 165, 230), t)
    if abs(x - cx) > rx - edge:
        return outline
    if in_bottom and not in_body or (y > bottom and ((x - cx) / rx) ** 2 + ((y - bottom) / (ry - edge)) ** 2 > 1.0):
        return outline
    # the side: a cylinder lit from the left, with two seams that follow its curve
    a = (x - cx) / rx
    light = math.cos(math.asin(max(-1.0, min(1.0, a))) - 0.6)
    base = mix((20, 45, 110), (90, 150, 235), max(0.0, light))
    sag = ry * math.sqrt(max(0.0, 1.0 - a * a))
    for seam in (top + 6.0, top + 12.0):
        if abs(y - (seam + sag)) < 0.7:
            return mix(base, outline, 0.7)
        if 0.7 <= y - (seam + sag) < 1.6:
            return mix(base, (255, 255, 255), 0.35)
    return base


def tile(x, y):
    """The square behind the drum. Qt ignores the transparency mask of true-colour icons, so
    the picture fills its square instead of relying on it."""
    if x < 0.5 or y < 0.5 or x > 31.5 or y > 31.5:
        return (110, 125, 150)
    shade = mix((238, 242, 248), (188, 200, 220), y / 32.0)
    # a soft shadow under the drum
    d = ((x - 17.0) / 12.5) ** 2 + ((y - 27.5) / 3.5) ** 2
    return mix(shade, (120, 130, 150), 0.6 * max(0.0, 1.0 - d)) if d < 1.0 else shade


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


# --- sampling -----------------------------------------------------------------------------------

def sample_points(px, py, size):
    scale = 32.0 / size
    for sy in range(SUB):
        for sx in range(SUB):
            yield (px + (sx + 0.5) / SUB) * scale, (py + (sy + 0.5) / SUB) * scale


def render_indexed(layers, size):
    """Rows of palette indices, None for transparent."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            votes = {}
            for x, y in sample_points(px, py, size):
                colour = None
                for shape, index in layers:
                    if shape(x, y):
                        colour = index
                votes[colour] = votes.get(colour, 0) + 1
            row.append(max(votes, key=lambda c: (votes[c], c is not None)))
        rows.append(row)
    return rows


def render_true(paint, size):
    """Rows of (r, g, b), None for transparent."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = [c for c in (paint(x, y) for x, y in sample_points(px, py, size)) if c is not None]
            if len(hits) * 2 < SUB * SUB:
                row.append(None)
            else:
                row.append(tuple(round(sum(c[i] for c in hits) / len(hits)) for i in range(3)))
        rows.append(row)
    return rows


# --- the .ico format: a directory, then one bottom-up DIB (colours, then the mask) per image -----

def padded(data):
    return data + b"\0" * (-len(data) % 4)


def mask_rows(rows):
    out = b""
    for row in reversed(rows):
        bits = bytearray((len(row) + 7) // 8)
        for i, c in enumerate(row):
            if c is None:
                bits[i // 8] |= 0x80 >> (i % 8)
        out += padded(bytes(bits))
    return out


def dib_4bit(rows):
    size = len(rows)
    pixels = b""
    for row in reversed(rows):
        line = bytearray()
        for i in range(0, size, 2):
            hi = rows_index(row[i])
            lo = rows_index(row[i + 1])
            line.append(hi << 4 | lo)
        pixels += padded(bytes(line))
    mask = mask_rows(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(pixels) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + pixels + mask


def rows_index(c):
    return 0 if c is None else c


def dib_24bit(rows):
    size = len(rows)
    pixels = b""
    for row in reversed(rows):
        line = b"".join(struct.pack("<BBB", *(reversed(c) if c else (0, 0, 0))) for c in row)
        pixels += padded(line)
    mask = mask_rows(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def write_ico(path, images):
    """images: list of (size, bits per pixel, dib bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bpp, dib in images:
        colours = 16 if bpp == 4 else 0
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bpp, len(dib), offset)
        offset += len(dib)
    for _, _, dib in images:
        out += dib
    with open(path, "wb") as f:
        f.write(out)


# --- PNG: 8-bit RGBA, unfiltered rows, compressed at the highest level ---------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(path, rows):
    """rows of palette indices, None for transparent."""
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(PALETTE[c]) + b"\xff" if c is not None else b"\0\0\0\0" for c in row)
                   for row in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def main_icon_rows(size):
    """The main icon at size pixels. Lines are a whole number of pixels, about 1/32 of the side,
    and never less than one: 2 units at 16 pixels, 1 unit at 32."""
    line = max(1, round(size / 32))
    return render_indexed(main_icon(line * 32 / size), size)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..")
    target = os.path.join(root, "src", "app", "icons")
    os.makedirs(target, exist_ok=True)
    write_ico(os.path.join(target, "mainicon.ico"), [
        (16, 4, dib_4bit(main_icon_rows(16))),
        (32, 4, dib_4bit(main_icon_rows(32))),
    ])
    write_ico(os.path.join(target, "image1.ico"), [
        (32, 4, dib_4bit(render_indexed(image1(1.0), 32))),
    ])
    write_ico(os.path.join(target, "shellext.ico"), [
        (16, 24, dib_24bit(render_true(drum, 16))),
        (32, 24, dib_24bit(render_true(drum, 32))),
    ])
    for size in (16, 32, 48, 64, 128, 256):
        folder = os.path.join(root, "data", "icons", f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "brenmoor.png"), main_icon_rows(size))


if __name__ == "__main__":
    main()
