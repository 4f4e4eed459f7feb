#!/usr/bin/env python3
"""Writes the entity-archive fixtures of this folder: one valid drawing and
files damaged in one field each. The bytes are put together here by hand,
independently of the program's archive code:

  int32 object count, then objects. The first object of a class starts with
  0xFFFF, the schema (uint16), the class name (uint16 length, bytes); later
  ones with 0x8000 | class index. Then the entity part and the group part.

Run it from anywhere; it rewrites the .bin files next to itself."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def string(text):
    data = text.encode()
    assert len(data) < 255
    return struct.pack('<B', len(data)) + data


def entity_part(type_code, points=(), point_count=None, fill_name=b'\x00', name=''):
    count = len(points) if point_count is None else point_count
    out = struct.pack('<iIffhBhBBbB', 0, 0, 0.0, 0.0, 0, type_code, count, 0, 0, 0, 0)
    out += fill_name
    out += struct.pack('<IIiiIIiii', 0, 0, 0, 1, 0xFFFFFF, 0xFF0000, 0, -1, 0)
    out += struct.pack('<ffi', 0.5, 0.5, 0)
    out += struct.pack('<6d', 1e10, 1e10, 1e10, -1e10, -1e10, -1e10)
    for p in points:
        out += struct.pack('<3d', *p)
    return out + string(name) + struct.pack('<i', 0) + string('')


def group_part(member_ids, count_field=None):
    if count_field is None:
        count_field = struct.pack('<H', len(member_ids))
    out = count_field + b''.join(struct.pack('<i', i) for i in member_ids)
    out += struct.pack('<iiii', 1, 0, 0, 1)
    out += struct.pack('<3dd', 0.0, 0.0, 0.0, 0.1)
    out += struct.pack('<i', 2)
    return out + struct.pack('<3dd', 0.0, 0.0, 0.0, 0.0)


def first_group_tag():
    return struct.pack('<HHH', 0xFFFF, 5, 6) + b'CGroup'


NEXT_GROUP_TAG = struct.pack('<H', 0x8001)


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


# A plain group (92) holding two leaf groups (type 31), then a third leaf.
valid = struct.pack('<i', 4)
valid += first_group_tag() + entity_part(92, name='outer') + group_part([7, 8])
valid += NEXT_GROUP_TAG + entity_part(31, [(0, 0, 0), (2, 1, 0)], name='a') + group_part([])
valid += NEXT_GROUP_TAG + entity_part(31, [(5, 5, 1)], name='b') + group_part([])
valid += NEXT_GROUP_TAG + entity_part(31, [(-1, -2, -3)], name='c') + group_part([])
write('group_two_members.bin', valid)

# A point count of -1.
write('point_count_negative.bin', struct.pack('<i', 1) + first_group_tag()
      + entity_part(31, point_count=-1) + group_part([]))

# 30000 points announced, three stored, then the file ends.
short = entity_part(31, [(1, 2, 3)] * 3, point_count=30000)
write('point_count_short.bin', struct.pack('<i', 1) + first_group_tag() + short)

# A member list of 1,000,000 ids (the long count form) in a short file.
beyond = group_part([1, 2, 3], count_field=struct.pack('<HI', 0xFFFF, 1000000))
write('member_count_beyond_data.bin', struct.pack('<i', 1) + first_group_tag()
      + entity_part(92) + beyond[:6 + 12])

# A fill name of 200 characters of which ten are there.
write('string_past_end.bin', struct.pack('<i', 1) + first_group_tag()
      + entity_part(31, fill_name=struct.pack('<B', 200) + b'0123456789')[:25 + 11])
