#!/usr/bin/env python3
"""Checks a screenshot (PNG) of a tolvane-sweep plot: enough is drawn, and
each of the plot's colours shows up (KIND family: a plot of several amino
acids, its curves in a sequential palette). Standard library only.
Usage: png_colours.py SHOT.png [single|family]"""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit('FAIL not a PNG file')
    pos, idat, head = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            head = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit('FAIL unexpected PNG format %s' % (head,))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    out = []
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.extend(tuple(line[x:x + 3]) for x in range(0, stride, bpp))
        prev = line
    return width, height, out


def main():
    width, height, px = pixels(sys.argv[1])
    counts = {}
    for p in px:
        counts[p] = counts.get(p, 0) + 1
    total = len(px)
    white = counts.get((255, 255, 255), 0)
    problems = []
    if total - white < total * 0.03:
        problems.append('almost blank: %d of %d pixels drawn' % (total - white, total))

    def near(rgb, tol=24):
        return sum(n for p, n in counts.items() if max(abs(p[i] - rgb[i]) for i in range(3)) <= tol)

    wanted = {'Wilson band': ((0xc6, 0xdb, 0xef), 500), 'points': ((0x08, 0x30, 0x6b), 150),
              'curve': ((0x42, 0x92, 0xc6), 80), 'switch line': ((0xd9, 0x48, 0x01), 40),
              'text and axes': ((0x22, 0x22, 0x22), 400)}
    if len(sys.argv) > 2 and sys.argv[2] == 'family':
        wanted = {'lightest curve': ((0x7f, 0xcd, 0xbb), 60), 'darkest curve': ((0x08, 0x1d, 0x58), 60),
                  'switch marks': ((0xd9, 0x48, 0x01), 10), 'text and axes': ((0x22, 0x22, 0x22), 400)}
    for what, (rgb, least) in wanted.items():
        n = near(rgb)
        if n < least:
            problems.append('%s: %d pixels of #%02x%02x%02x' % ((what, n) + rgb))
    if problems:
        print('FAIL ' + '; '.join(problems))
        return 1
    print('PASS %dx%d, %d colours, %.1f%% drawn' % (width, height, len(counts),
                                                   100.0 * (total - white) / total))
    return 0


if __name__ == '__main__':
    sys.exit(main())
