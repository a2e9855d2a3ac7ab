#!/usr/bin/env python3
"""Draws the built-in background cats as PNG files and writes resources/backgrounds.qrc.

Run by hand after changing a drawing; the output is committed:

    python3 resources/backgrounds/generate.py

Each pack is one cat drawn from ellipses and polygons on a 100 by 100 grid, in four dresses:
plain, "-xmas" (a red hat), "-spooky" (a pumpkin and a dusky moon) and "-bday" (a party hat and
confetti). Shapes are painted in order, each over the ones before it, on a canvas sampled twice
per pixel in each direction and averaged down, so edges come out smooth. Standard library only.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
SIZE = 192    # pixels of the written image
SAMPLES = 2   # samples per pixel in each direction


def ellipse(cx, cy, rx, ry):
    return ("e", cx, cy, rx, ry)


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def polygon(*points):
    return ("p", points)


def rgb(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def bounds(shape):
    if shape[0] == "e":
        _, cx, cy, rx, ry = shape
        return cx - rx, cy - ry, cx + rx, cy + ry
    xs = [p[0] for p in shape[1]]
    ys = [p[1] for p in shape[1]]
    return min(xs), min(ys), max(xs), max(ys)


def contains(shape, x, y):
    if shape[0] == "e":
        _, cx, cy, rx, ry = shape
        dx = (x - cx) / rx
        dy = (y - cy) / ry
        return dx * dx + dy * dy <= 1.0
    inside = False
    points = shape[1]
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def render(layers):
    """layers: (shape, colour) pairs, bottom first. Returns SIZE*SIZE RGBA tuples."""
    n = SIZE * SAMPLES
    scale = n / 100.0
    canvas = [None] * (n * n)
    for shape, colour in layers:
        x0, y0, x1, y1 = bounds(shape)
        for py in range(max(0, int(y0 * scale)), min(n, int(y1 * scale) + 2)):
            y = (py + 0.5) / scale
            row = py * n
            for px in range(max(0, int(x0 * scale)), min(n, int(x1 * scale) + 2)):
                if contains(shape, (px + 0.5) / scale, y):
                    canvas[row + px] = colour
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = canvas[(y * SAMPLES + sy) * n + x * SAMPLES + sx]
                    if c is None:
                        continue
                    r += c[0] * c[3]
                    g += c[1] * c[3]
                    b += c[2] * c[3]
                    a += c[3]
            if a == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append((round(r / a), round(g / a), round(b / a), round(a / SAMPLES ** 2)))
    return pixels


def write_png(path, pixels):
    raw = bytearray()
    for y in range(SIZE):
        raw.append(0)
        for x in range(SIZE):
            raw.extend(pixels[y * SIZE + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                  + chunk(b"IEND", b""))


# --- The cats ------------------------------------------------------------------------------------

def tail(points, radius, colour):
    return [(circle(x, y, radius), colour) for x, y in points]


def arc(cx, cy, r, start, end, steps):
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def sitting_cat(fur, belly, ear, eye, nose, stripes=None, shade=None):
    layers = tail(arc(70, 80, 16, 90, -60, 24), 4.2, fur)
    if shade:
        layers.append((ellipse(51, 74, 26, 22), shade))
    layers += [
        (ellipse(50, 72, 25, 21), fur),
        (ellipse(50, 76, 13, 15), belly),
        (ellipse(38, 92, 8, 5), fur),
        (ellipse(62, 92, 8, 5), fur),
        (polygon((34, 34), (31, 12), (47, 26)), fur),
        (polygon((66, 34), (69, 12), (53, 26)), fur),
        (polygon((36, 30), (34, 17), (44, 26)), ear),
        (polygon((64, 30), (66, 17), (56, 26)), ear),
        (circle(50, 40, 18), fur),
    ]
    if stripes:
        layers += [
            (ellipse(50, 25, 2, 5), stripes),
            (ellipse(44, 26, 1.5, 4), stripes),
            (ellipse(56, 26, 1.5, 4), stripes),
            (ellipse(28, 68, 5, 1.8), stripes),
            (ellipse(27, 75, 5, 1.8), stripes),
            (ellipse(72, 68, 5, 1.8), stripes),
            (ellipse(73, 75, 5, 1.8), stripes),
        ]
    layers += [
        (ellipse(43, 39, 3, 4.5), eye),
        (ellipse(57, 39, 3, 4.5), eye),
        (ellipse(43.8, 37.8, 1, 1.4), rgb("ffffff")),
        (ellipse(57.8, 37.8, 1, 1.4), rgb("ffffff")),
        (polygon((47.5, 46), (52.5, 46), (50, 49)), nose),
        (ellipse(47.5, 51, 2.6, 1.2), nose),
        (ellipse(52.5, 51, 2.6, 1.2), nose),
        (ellipse(47.5, 50.3, 2.4, 1.0), fur),
        (ellipse(52.5, 50.3, 2.4, 1.0), fur),
    ]
    return layers


def round_creature(fur, belly, eye, pupil):
    return [
        (polygon((30, 50), (28, 26), (44, 38)), fur),
        (polygon((70, 50), (72, 26), (56, 38)), fur),
        (circle(50, 64, 30), fur),
        (ellipse(50, 76, 17, 13), belly),
        (ellipse(39, 56, 8, 9), eye),
        (ellipse(61, 56, 8, 9), eye),
        (ellipse(40, 57, 3, 6), pupil),
        (ellipse(60, 57, 3, 6), pupil),
        (ellipse(36, 93, 7, 4), fur),
        (ellipse(64, 93, 7, 4), fur),
        (polygon((47, 66), (53, 66), (50, 69)), rgb("f28db2")),
    ]


PACKS = {
    "tamble": lambda: sitting_cat(rgb("f0913a"), rgb("fbe3c2"), rgb("f6b7a8"), rgb("3b2a1a"), rgb("d9607a"),
                                  stripes=rgb("c96b1e"), shade=rgb("b8642a")),
    "vusk": lambda: sitting_cat(rgb("7d8796"), rgb("d6dbe2"), rgb("e8a4b4"), rgb("2f6f3e"), rgb("c65b78"),
                                stripes=rgb("4e5663"), shade=rgb("555d69")),
    "vusk-flat": lambda: sitting_cat(rgb("8a95a5"), rgb("8a95a5"), rgb("e8a4b4"), rgb("1f2b36"), rgb("c65b78")),
    "glonko": lambda: round_creature(rgb("2b2d36"), rgb("3c3f4c"), rgb("f5d33c"), rgb("141519")),
}


def xmas(layers, top):
    hat = rgb("d3242c")
    return layers + [
        (polygon((33, top + 4), (67, top + 4), (72, top - 18), (58, top - 22)), hat),
        (circle(74, top - 19, 4.2), rgb("ffffff")),
        (ellipse(50, top + 4, 19, 4.5), rgb("f4f4f4")),
    ]


def spooky(layers, top):
    # The moon's bite is painted fully transparent: a crescent against whatever is behind.
    moon = [(circle(18, 18, 12), rgb("f2e6b5", 200)), (circle(23, 14, 10), rgb("000000", 0))]
    pumpkin = [
        (ellipse(80, 88, 11, 9), rgb("e0701f")),
        (ellipse(80, 88, 5, 9), rgb("f28a2e")),
        (polygon((79, 79), (81, 79), (83, 74), (81, 74)), rgb("3f7a2a")),
        (polygon((74, 85), (78, 85), (76, 82)), rgb("3a1a08")),
        (polygon((82, 85), (86, 85), (84, 82)), rgb("3a1a08")),
        (polygon((74, 90), (86, 90), (83, 93), (77, 93)), rgb("3a1a08")),
    ]
    return moon + layers + pumpkin


def bday(layers, top):
    stripes = [rgb("3c9ee8"), rgb("f5d33c")]
    hat = [(polygon((40, top + 4), (60, top + 4), (50, top - 20)), rgb("e0407a"))]
    for i, y in enumerate((top - 8, top - 1)):
        half = 4 + (y - (top - 20)) * 10 / 24
        hat.append((polygon((50 - half, y), (50 + half, y), (50 + half - 0.8, y + 2.5),
                            (50 - half + 0.8, y + 2.5)), stripes[i]))
    hat.append((circle(50, top - 21, 2.8), rgb("f5d33c")))
    confetti = []
    palette = [rgb("e0407a"), rgb("3c9ee8"), rgb("f5d33c"), rgb("5cc26b"), rgb("a15ce0")]
    for i in range(14):
        x = 8 + (i * 37) % 86
        y = 6 + (i * 23) % 40
        confetti.append((ellipse(x, y, 1.6, 1.1 + (i % 3) * 0.4), palette[i % len(palette)]))
    return confetti + layers + hat


TOPS = {"tamble": 24, "vusk": 24, "vusk-flat": 24, "glonko": 38}
DRESSES = {"": lambda layers, top: layers, "-xmas": xmas, "-spooky": spooky, "-bday": bday}


def main():
    names = []
    for pack, draw in PACKS.items():
        for suffix, dress in DRESSES.items():
            name = pack + suffix
            write_png(os.path.join(HERE, name + ".png"), render(dress(draw(), TOPS[pack])))
            names.append(name)
    with open(os.path.join(RESOURCES, "backgrounds.qrc"), "w") as qrc:
        qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/backgrounds">\n')
        for name in names:
            qrc.write('    <file alias="%s">backgrounds/%s.png</file>\n' % (name, name))
        qrc.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
