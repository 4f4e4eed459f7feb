#!/usr/bin/python3
"""Reads a glyph of a TrueType file with fontTools, independently of the
program: prints one JSON object with unitsPerEm, the glyph's advance, its box
and its contours (points with their on-curve flags), in font units."""
import json
import sys

from fontTools.ttLib import TTFont


def main():
    path, character = sys.argv[1], sys.argv[2]
    font = TTFont(path, fontNumber=int(sys.argv[3]) if len(sys.argv) > 3 else 0)
    name = font.getBestCmap()[ord(character)]
    glyph = font["glyf"][name]
    glyph.recalcBounds(font["glyf"])
    coordinates, ends, flags = glyph.getCoordinates(font["glyf"])
    contours, start = [], 0
    for end in ends:
        contours.append([[coordinates[i][0], coordinates[i][1], flags[i] & 1]
                         for i in range(start, end + 1)])
        start = end + 1
    print(json.dumps({
        "unitsPerEm": font["head"].unitsPerEm,
        "advance": font["hmtx"][name][0],
        "box": [glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax],
        "contours": contours,
    }))


if __name__ == "__main__":
    main()
