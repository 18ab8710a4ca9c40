#!/usr/bin/python3
# The traverse on a plane grid, computed with numpy: one input line
# "n e direction distance offset use-offsets" per leg, one output line
# "n e" (radians and metres; the direction clockwise from grid north, the
# offset to the right of it). A zero distance with an offset goes the
# offset across the direction whether offsets are in use or not.
import sys

import numpy as np

legs = np.loadtxt(sys.argv[1], ndmin=2)
start = legs[:, 0:2]
direction, distance, offset, use = legs[:, 2], legs[:, 3], legs[:, 4], legs[:, 5] != 0


def along(angle):
    return np.column_stack([np.cos(angle), np.sin(angle)])


across = direction + np.pi / 2
zero = distance == 0
point = start + distance[:, None] * along(direction)
point += np.where((use & ~zero)[:, None], offset[:, None] * along(across), 0.0)
point += np.where(zero[:, None], offset[:, None] * along(across), 0.0)
for row in point:
    print(" ".join(f"{v:.12f}" for v in row))
