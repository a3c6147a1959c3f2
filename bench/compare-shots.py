#!/usr/bin/env python3
"""Compares screenshots of two builds pixel by pixel.

    bench/compare-shots.py BEFORE_DIR AFTER_DIR

Every PNG in BEFORE_DIR is compared with the one of the same name in AFTER_DIR: the mean
difference per channel (0..255), the share of pixels whose largest channel difference is
above 24 and above 64, and the largest difference. Plain Python (zlib), no image library.
"""
import os
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, [], 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA, not interlaced")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def compare(a, b):
    wa, ha, ca, ra = a
    wb, hb, cb, rb = b
    if (wa, ha) != (wb, hb):
        return None
    total = over24 = over64 = worst = 0
    for la, lb in zip(ra, rb):
        for x in range(wa):
            d = max(abs(la[x * ca + k] - lb[x * cb + k]) for k in range(3))
            total += sum(abs(la[x * ca + k] - lb[x * cb + k]) for k in range(3))
            over24 += d > 24
            over64 += d > 64
            worst = max(worst, d)
    n = wa * ha
    return total / (3 * n), over24 / n, over64 / n, worst


def main():
    before, after = sys.argv[1], sys.argv[2]
    print(f"{'picture':32} {'mean':>6} {'>24':>7} {'>64':>7} {'max':>4}")
    for name in sorted(os.listdir(before)):
        if not name.endswith(".png") or not os.path.exists(os.path.join(after, name)):
            continue
        r = compare(read_png(os.path.join(before, name)), read_png(os.path.join(after, name)))
        if r is None:
            print(f"{name:32} sizes differ")
            continue
        mean, o24, o64, worst = r
        print(f"{name:32} {mean:6.2f} {o24:7.2%} {o64:7.2%} {worst:4d}")


if __name__ == "__main__":
    main()
