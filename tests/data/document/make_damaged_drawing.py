#!/usr/bin/env python3
"""Writes damaged_contents.tsy: saved_drawing.tsy (a drawing the program
saved) with one byte of its "Contents" stream changed, as a damaged disk or
an interrupted copy leaves a drawing. The file is still a sound compound file
with all three streams; only the drawing data inside "Contents" is broken:
the class name of its first entity object reads "CDrawEntitz", a class no
drawing holds, so reading the drawing stops there.

The compound file is walked here by hand (header, FAT, directory) to find
where "Contents" lies. Run it from anywhere; it rewrites the file next to
itself."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER_SIZE = 512
END_OF_CHAIN = 0xFFFFFFFA


def stream_offsets(data, wanted):
    """The file offsets of the bytes of the stream named `wanted`, which
    must lie in ordinary sectors (not in the mini stream)."""
    sector_size = 1 << struct.unpack_from('<H', data, 0x1E)[0]
    fat_sectors = struct.unpack_from('<I', data, 0x2C)[0]
    directory_start = struct.unpack_from('<I', data, 0x30)[0]
    mini_cutoff = struct.unpack_from('<I', data, 0x38)[0]
    difat = struct.unpack_from('<109I', data, 0x4C)

    def offset(sector):
        return HEADER_SIZE + sector * sector_size

    fat = []
    for sector in difat[:fat_sectors]:
        fat += struct.unpack_from('<%dI' % (sector_size // 4), data, offset(sector))

    def chain(sector):
        while sector < END_OF_CHAIN:
            yield sector
            sector = fat[sector]

    directory = b''.join(data[offset(s):offset(s) + sector_size] for s in chain(directory_start))
    for i in range(len(directory) // 128):
        entry = directory[i * 128:(i + 1) * 128]
        name_size = struct.unpack_from('<H', entry, 64)[0]
        name = entry[:name_size].decode('utf-16le').rstrip('\0')
        if name != wanted:
            continue
        start, size = struct.unpack_from('<II', entry, 116)
        assert size >= mini_cutoff, 'the stream lies in the mini stream'
        offsets = []
        for sector in chain(start):
            offsets += range(offset(sector), offset(sector) + sector_size)
        return offsets[:size]
    raise KeyError(wanted)


def main():
    data = bytearray(open(os.path.join(HERE, 'saved_drawing.tsy'), 'rb').read())
    contents = stream_offsets(data, 'Contents')
    stream = bytes(data[i] for i in contents)
    name_at = stream.index(b'CDrawEntity')
    data[contents[name_at + len('CDrawEntit')]] = ord('z')
    with open(os.path.join(HERE, 'damaged_contents.tsy'), 'wb') as out:
        out.write(data)


if __name__ == '__main__':
    main()
