# Reference values of tests/geometry/resize_handles_test.cpp, worked with
# numpy independently of the program: run with `python3 tests/data/geometry/resize_handles_reference.py`
# and compare with the table in the test.
import numpy as np

def T(x, y, z=0.0):
    m = np.eye(4); m[:3, 3] = [x, y, z]; return m

def S(sx, sy, sz):
    return np.diag([sx, sy, sz, 1.0])

def Rz(a, cx, cy):
    c, s = np.cos(a), np.sin(a)
    r = np.eye(4); r[0, :2] = [c, -s]; r[1, :2] = [s, c]
    return T(cx, cy) @ r @ T(-cx, -cy)

def apply(m, p):
    return (m @ np.array([p[0], p[1], p[2], 1.0]))[:3]

# The frame 4 wide and 2 high: top-left (0, 2), bottom-right (4, 0).
F = np.array([4.0, 0.0])          # fixed corner of the top-left handle
D = np.array([0.0, 2.0]) - F      # (-4, 2)
N = np.array([-6.0, 2.0])         # the cursor from the fixed corner
sx, sy = N / D
print("10487 factors", sx, sy, "larger", max(sx, sy, key=abs), "smaller", min(sx, sy, key=abs))
probe = (1.0, 1.0, 1.0)
big = max(sx, sy, key=abs)
print("10487 drag probe", apply(T(4, 0) @ S(big, big, big) @ T(-4, 0), probe))
print("10495 probe", apply(T(4, 0) @ S(sx, sy, 1.0) @ T(-4, 0), probe))
# Both axes crossed: N = (2, -1).
nx, ny = np.array([2.0, -1.0]) / D
print("crossed factors", nx, ny, "probe", apply(T(4, 0) @ S(nx, ny, 1.0) @ T(-4, 0), probe))
# Top edge to twice the height: fixed (2, 0), dragged (2, 2), cursor (2, 4).
print("10491 probe", apply(T(2, 0) @ S(1, 2, 2) @ T(-2, 0), probe))
print("10499 probe", apply(T(2, 0) @ S(2, 2, 1) @ T(-2, 0), probe))
# Decrease size about (3, 5).
print("10791 probe", apply(T(3, 5) @ S(0.85, 0.85, 1) @ T(-3, 5 * -1), probe))
# A frame turned by 30 degrees about the reference (2, 1): the cursor goes
# into the unturned frame, the scale is turned back.
a = np.radians(30.0)
cur = apply(Rz(-a, 2, 1), (-2.0, 2.0, 0.0))
ux, uy = (cur[:2] - F) / D
print("turned cursor", cur, "factors", ux, uy)
m = Rz(a, 2, 1) @ T(4, 0) @ S(ux, uy, 1.0) @ T(-4, 0) @ Rz(-a, 2, 1)
print("turned 10495 probe", apply(m, probe))
# Slant of the top edge one width (4) right: x' = x + k (y - 0), k = 4 / 2.
k = 4.0 / 2.0
sh = np.eye(4); sh[0, 1] = k; sh[0, 3] = -k * 0.0
print("10503 top-left", apply(sh, (0.0, 2.0, 0.0)), "bottom-left", apply(sh, (0.0, 0.0, 0.0)))
# Slant of the right edge (10506) two up: the left middle (0, 1) stays.
ref = np.array([0.0, 1.0]); q = np.array([4.0, 1.0]); t = np.array([4.0, 3.0])
rq = apply(Rz(-np.pi / 2, *ref), (*q, 0.0)); rt = apply(Rz(-np.pi / 2, *ref), (*t, 0.0))
k2 = (rt[0] - rq[0]) / (rq[1] - ref[1])
sh2 = np.eye(4); sh2[0, 1] = k2; sh2[0, 3] = -k2 * ref[1]
m2 = Rz(np.pi / 2, *ref) @ sh2 @ Rz(-np.pi / 2, *ref)
print("10506 bottom-right", apply(m2, (4.0, 0.0, 0.0)), "top-left", apply(m2, (0.0, 2.0, 0.0)))
# Rotate handle 10508 (top-right) of the frame: centre (2, 1); the cursor
# at 22 and at 23 degrees past the handle's own direction, snapped to 15.
h = np.arctan2(1.0, 2.0)
for deg in (22.0, 23.0):
    c = np.array([2.0, 1.0]) + 3.0 * np.array([np.cos(h + np.radians(deg)), np.sin(h + np.radians(deg))])
    got = np.degrees(np.arctan2(*(apply(Rz(-h, 2, 1), (*c, 0.0))[1::-1] - np.array([1.0, 2.0]))))
    print("rotate", deg, "cursor", c, "angle", got, "snapped", np.floor(got / 15 + 0.5) * 15)
