#!/usr/bin/python3
# Base and offset points on a line of grid positions, computed with numpy:
# one input line "task sn se en ee pn pe along offset" per case (task 0:
# the foot of p on start->end; task 1: the point at `along` and `offset`),
# one output line "n e along offset length azimuth" (metres and radians;
# the azimuth clockwise from grid north in [0, 2 pi), offsets positive to
# the right of start->end).
import sys

import numpy as np

cases = np.loadtxt(sys.argv[1], ndmin=2)
for task, sn, se, en, ee, pn, pe, along, offset in cases:
    start = np.array([sn, se])
    chord = np.array([en, ee]) - start
    length = np.linalg.norm(chord)
    ahead = chord / length
    right = np.array([-ahead[1], ahead[0]])
    if task == 0:
        rel = np.array([pn, pe]) - start
        along, offset = rel @ ahead, rel @ right
        point = start + along * ahead
    else:
        point = start + along * ahead + offset * right
    azimuth = np.mod(np.arctan2(chord[1], chord[0]), 2 * np.pi)
    print(" ".join(f"{v:.12f}" for v in (point[0], point[1], along, offset, length, azimuth)))
