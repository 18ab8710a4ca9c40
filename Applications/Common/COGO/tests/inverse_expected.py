#!/usr/bin/python3
# The inverse between grid positions, computed with numpy: one input line
# "n1 e1 h1 n2 e2 h2" per pair, one output line "bearing horizontal
# height-difference slope grade easting-difference northing-difference"
# (radians and metres; the bearing clockwise from grid north in [0, 2 pi),
# the grade the zenith angle of the line).
import sys

import numpy as np

pairs = np.loadtxt(sys.argv[1], ndmin=2)
d_n = pairs[:, 3] - pairs[:, 0]
d_e = pairs[:, 4] - pairs[:, 1]
d_h = pairs[:, 5] - pairs[:, 2]
horizontal = np.hypot(d_n, d_e)
bearing = np.mod(np.arctan2(d_e, d_n), 2 * np.pi)
slope = np.hypot(horizontal, d_h)
grade = np.arctan2(horizontal, d_h)
for row in np.column_stack([bearing, horizontal, d_h, slope, grade, d_e, d_n]):
    print(" ".join(f"{v:.12f}" for v in row))
