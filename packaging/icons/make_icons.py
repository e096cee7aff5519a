#!/usr/bin/env python3
"""Draws Marvok's application icon: icon.svg and icon-<size>.png for the hicolor theme, and
icon.ico (the same pictures, for the Windows programs' resources).

Both come from the same shapes (in a 256 x 256 square), so the pictures agree at every size.
Run once after changing a shape; the files are kept in the repository.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 24, 32, 48, 64, 128, 256)
# The sizes that Windows shows (lists, the task bar, the desktop, large tiles).
ICO_SIZES = (16, 24, 32, 48, 64, 256)
SAMPLES = 4  # per pixel and axis

# (kind, parameters, colour): drawn in order, later shapes on top.
SHAPES = [
    ("rounded", (8, 8, 248, 248, 44), (0x2B, 0x6C, 0xB0)),  # the tile
    ("polygon", ((64, 36), (164, 36), (196, 68), (196, 204), (64, 204)), (0xFF, 0xFF, 0xFF)),
    ("polygon", ((164, 36), (196, 68), (164, 68)), (0xCB, 0xD5, 0xE0)),  # the folded corner
    ("rounded", (84, 88, 176, 100, 6), (0x4A, 0x55, 0x68)),  # lines of text
    ("rounded", (84, 116, 176, 128, 6), (0x4A, 0x55, 0x68)),
    ("rounded", (84, 144, 150, 156, 6), (0x4A, 0x55, 0x68)),
    ("circle", (188, 188, 48), (0xED, 0x89, 0x36)),  # the hand-off to the handheld
    ("polygon", ((164, 176), (212, 176), (188, 212)), (0xFF, 0xFF, 0xFF)),
]


def inside(kind, p, x, y):
    if kind == "rounded":
        x0, y0, x1, y1, r = p
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "circle":
        cx, cy, r = p
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    # polygon: even-odd rule
    hit = False
    n = len(p)
    for i in range(n):
        (ax, ay), (bx, by) = p[i], p[(i + 1) % n]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            hit = not hit
    return hit


def render(size):
    rows = []
    step = 256.0 / size
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * step
                    y = (py + (sy + 0.5) / SAMPLES) * step
                    colour = None
                    for kind, params, c in SHAPES:
                        if inside(kind, params, x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            if acc[3]:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]),
                              round(acc[2] / acc[3]), round(255 * acc[3] / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for kind, p, c in SHAPES:
        fill = "#%02x%02x%02x" % c
        if kind == "rounded":
            x0, y0, x1, y1, r = p
            out.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{r}" '
                       f'fill="{fill}"/>')
        elif kind == "circle":
            out.append(f'  <circle cx="{p[0]}" cy="{p[1]}" r="{p[2]}" fill="{fill}"/>')
        else:
            points = " ".join(f"{x},{y}" for x, y in p)
            out.append(f'  <polygon points="{points}" fill="{fill}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def ico(pictures):
    """A Windows icon file whose images are PNG pictures (read so since Windows Vista)."""
    header = struct.pack("<HHH", 0, 1, len(pictures))
    directory = b""
    offset = len(header) + 16 * len(pictures)
    for size, data in pictures:
        side = size if size < 256 else 0  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + directory + b"".join(data for _, data in pictures)


def main():
    with open(os.path.join(HERE, "icon.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    pictures = []
    for size in SIZES:
        data = png(render(size), size)
        pictures.append((size, data))
        with open(os.path.join(HERE, f"icon-{size}.png"), "wb") as f:
            f.write(data)
    with open(os.path.join(HERE, "icon.ico"), "wb") as f:
        f.write(ico([(size, data) for size, data in pictures if size in ICO_SIZES]))


if __name__ == "__main__":
    main()
