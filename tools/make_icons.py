#!/usr/bin/env python3
"""Draws the four 31 x 31 tool-bar pictures and their hover variants as PNG files.

Run once after changing a picture; the PNG files are kept in the repository.
"""
import math
import os
import struct
import zlib

SIZE = 31
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "resources", "toolbar")


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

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

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = max(abs(x1 - x0), abs(y1 - y0)) * 2 + 1
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            for dx in range(width):
                for dy in range(width):
                    self.dot(int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2, c)

    def arc(self, cx, cy, r, a0, a1, c, width=2):
        a = a0
        while a <= a1:
            x = cx + r * math.cos(math.radians(a))
            y = cy - r * math.sin(math.radians(a))
            for dx in range(width):
                for dy in range(width):
                    self.dot(int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2, c)
            a += 2

    def png(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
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
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                c.dot(x, y, fill)
            elif d <= r + 1:
                c.dot(x, y, INK)


def add_document(hover):
    c = Canvas()
    page(c, 4, 3)
    badge(c, 22, 22, 7, (60, 170, 80, 255) if hover else (40, 140, 60, 255))
    white = (255, 255, 255, 255)
    c.rect(18, 21, 26, 23, white)
    c.rect(21, 18, 23, 26, white)
    return c


def delete_document(hover):
    c = Canvas()
    page(c, 4, 3)
    badge(c, 22, 22, 7, (230, 70, 60, 255) if hover else (190, 40, 40, 255))
    white = (255, 255, 255, 255)
    c.line(19, 19, 25, 25, white)
    c.line(25, 19, 19, 25, white)
    return c


def doc_set(hover):
    c = Canvas()
    page(c, 10, 2, 15, 18)
    page(c, 7, 5, 15, 18)
    page(c, 4, 8, 15, 18)
    ribbon = (240, 170, 30, 255) if hover else (210, 130, 20, 255)
    c.rect(2, 17, 22, 20, ribbon)
    c.frame(2, 17, 22, 20, INK)
    return c


def prepare_autosync(hover):
    c = Canvas()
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
        draw(False).png(os.path.join(OUT, name + ".png"))
        draw(True).png(os.path.join(OUT, name + "_hover.png"))
