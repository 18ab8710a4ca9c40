#!/usr/bin/python3
# The one-step fit of control point pairs, computed with numpy's lstsq:
# one input line "x y n e hs hd" per pair: the source on the grid of the
# system's transverse Mercator projection (northing x, easting y) with its
# height, the destination's northing, easting and height. The position part
# is n = a (x - cx) - b (y - cy) + tx, e = b (x - cx) + a (y - cy) + ty
# about the centroid c of the sources; the height part is
# hd - hs = A (x - cx) + B (y - cy) + C. Output: the shifts tx - cx,
# ty - cy, the rotation atan2(b, a) and the scale hypot(a, b); their
# deviations (shifts and a, b from (A'A)^-1 v'v / (2n - 4), rotation and
# scale propagated from a and b); A, B, C; their deviations; one line
# "vn ve vh" per pair, v = model - destination.
import sys

import numpy as np

data = np.loadtxt(sys.argv[1], ndmin=2)
x, y, n, e, hs, hd = (data[:, i] for i in range(6))
cx, cy = x.mean(), y.mean()
u, v = x - cx, y - cy
count = len(x)
design = np.zeros((2 * count, 4))
design[0::2, 0] = 1
design[1::2, 1] = 1
design[0::2, 2], design[0::2, 3] = u, -v
design[1::2, 2], design[1::2, 3] = v, u
observed = np.empty(2 * count)
observed[0::2], observed[1::2] = n, e
solution, *_ = np.linalg.lstsq(design, observed, rcond=None)
residual = design @ solution - observed
sigma2 = residual @ residual / (2 * count - 4)
q = np.linalg.inv(design.T @ design)
sx, sy, a, b = solution
da, db = np.sqrt(q[2, 2] * sigma2), np.sqrt(q[3, 3] * sigma2)
scale = np.hypot(a, b)
position = [sx - cx, sy - cy, np.arctan2(b, a), scale]
position_dev = [np.sqrt(q[0, 0] * sigma2), np.sqrt(q[1, 1] * sigma2),
                np.sqrt((a * db) ** 2 + (b * da) ** 2) / (a * a + b * b),
                np.sqrt((a * da) ** 2 + (b * db) ** 2) / scale]
height_design = np.column_stack([u, v, np.ones(count)])
difference = hd - hs
height, *_ = np.linalg.lstsq(height_design, difference, rcond=None)
height_residual = height_design @ height - difference
height_sigma2 = height_residual @ height_residual / (count - 3)
height_dev = np.sqrt(np.diag(np.linalg.inv(height_design.T @ height_design)) * height_sigma2)
print(" ".join(f"{z:.15e}" for z in position))
print(" ".join(f"{z:.15e}" for z in position_dev))
print(" ".join(f"{z:.15e}" for z in height))
print(" ".join(f"{z:.15e}" for z in height_dev))
for k in range(count):
    print(f"{residual[2 * k]:.15e} {residual[2 * k + 1]:.15e} {height_residual[k]:.15e}")
