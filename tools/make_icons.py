#!/usr/bin/env python3
"""Draws the four 31 x 31 tool-bar pictures and their hover variants as PNG files, each also at
twice the size ("@2x", 62 x 62) for screens scaled by 2, drawn at that resolution, not enlarged.

Run once after changing a picture; the PNG files are kept in the repository.
"""
import math
import os
import struct
import zlib

SIZE = 31
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "resources", "toolbar")


class Canvas:
    """A SIZE x SIZE picture drawn in its own coordinates, `scale` device pixels to each."""

    def __init__(self, scale=1):
        self.scale = scale
        self.size = SIZE * scale
        self.px = [[(0, 0, 0, 0)] * self.size for _ in range(self.size)]

    def device_dot(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def dot(self, x, y, c):
        s = self.scale
        for dy in range(s):
            for dx in range(s):
                self.device_dot(x * s + dx, y * s + dy, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def pen(self, x, y, c, width):
        # A square pen of `width` picture pixels, placed at device resolution.
        s = self.scale
        w = width * s
        left = int(round(x * s)) - w // 2
        top = int(round(y * s)) - w // 2
        for dy in range(w):
            for dx in range(w):
                self.device_dot(left + dx, top + dy, c)

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = (max(abs(x1 - x0), abs(y1 - y0)) * 2 + 1) * self.scale
        for i in range(steps + 1):
            t = i / steps
            self.pen(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c, width)

    def arc(self, cx, cy, r, a0, a1, c, width=2):
        a = a0
        step = 2 / self.scale
        while a <= a1:
            x = cx + r * math.cos(math.radians(a))
            y = cy - r * math.sin(math.radians(a))
            self.pen(x, y, c, width)
            a += step

    def disc(self, cx, cy, r, fill, rim):
        # Each device pixel by its centre, in picture coordinates.
        s = self.scale
        for y in range(self.size):
            for x in range(self.size):
                d = math.hypot((x + 0.5) / s - 0.5 - cx, (y + 0.5) / s - 0.5 - cy)
                if d <= r:
                    self.device_dot(x, y, fill)
                elif d <= r + 1:
                    self.device_dot(x, y, rim)

    def png(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


INK = (40, 48, 64, 255)
PAPER = (250, 250, 246, 255)
FOLD = (200, 204, 210, 255)
TEXT = (150, 160, 175, 255)


def page(c, x0, y0, w=16, h=21):
    x1, y1 = x0 + w, y0 + h
    c.rect(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, INK)
    for i in range(4):
        c.rect(x0 + 3, y0 + 5 + i * 4, x1 - 3, y0 + 5 + i * 4, TEXT)
    c.rect(x1 - 4, y0, x1, y0 + 4, FOLD)
    c.frame(x1 - 4, y0, x1, y0 + 4, INK)


def badge(c, cx, cy, r, fill):
    c.disc(cx, cy, r, fill, INK)


def add_document(hover, scale=1):
    c = Canvas(scale)
    page(c, 4, 3)
    badge(c, 22, 22, 7, (60, 170, 80, 255) if hover else (40, 140, 60, 255))
    white = (255, 255, 255, 255)
    c.rect(18, 21, 26, 23, white)
    c.rect(21, 18, 23, 26, white)
    return c


def delete_document(hover, scale=1):
    c = Canvas(scale)
    page(c, 4, 3)
    badge(c, 22, 22, 7, (230, 70, 60, 255) if hover else (190, 40, 40, 255))
    white = (255, 255, 255, 255)
    c.line(19, 19, 25, 25, white)
    c.line(25, 19, 19, 25, white)
    return c


def doc_set(hover, scale=1):
    c = Canvas(scale)
    page(c, 10, 2, 15, 18)
    page(c, 7, 5, 15, 18)
    page(c, 4, 8, 15, 18)
    ribbon = (240, 170, 30, 255) if hover else (210, 130, 20, 255)
    c.rect(2, 17, 22, 20, ribbon)
    c.frame(2, 17, 22, 20, INK)
    return c


def prepare_autosync(hover, scale=1):
    c = Canvas(scale)
    blue = (60, 130, 230, 255) if hover else (30, 90, 190, 255)
    c.arc(15, 15, 10, 20, 160, blue, 3)
    c.arc(15, 15, 10, 200, 340, blue, 3)
    c.line(24, 10, 26, 4, blue, 3)
    c.line(24, 10, 19, 8, blue, 3)
    c.line(6, 20, 4, 26, blue, 3)
    c.line(6, 20, 11, 22, blue, 3)
    c.rect(12, 11, 18, 19, PAPER)
    c.frame(12, 11, 18, 19, INK)
    return c


# File names; ui/resources/resources.qrc names each after its tool-bar key.
PICTURES = {
    "add_document": add_document,
    "delete_document": delete_document,
    "document_set": doc_set,
    "prepare_autosync": prepare_autosync,
}

if __name__ == "__main__":
    for name, draw in PICTURES.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            draw(False, scale).png(os.path.join(OUT, name + suffix + ".png"))
            draw(True, scale).png(os.path.join(OUT, name + "_hover" + suffix + ".png"))
