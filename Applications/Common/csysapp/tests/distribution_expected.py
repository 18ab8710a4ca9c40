#!/usr/bin/python3
# The residual of a control point field spread to other points, computed
# with numpy: one input line "kind count", then `count` lines
# "x y z r1 r2 r3 status" (a control point in the frame the spreading
# works in, its residual computed minus given, status bit 1 plan, bit 2
# height), then one line "x y z" per point asked for. Each point gets the
# weighted mean of the plan residuals (r1, r2) over the plan points and of
# r3 over the height points, the weight of a control point at the 3D
# distance d (at least 1e-6 m) being 1/d (kind 1), 1/d^2 (kind 2) or
# 1/d^1.5 (kind 3). Output: one line "r1 r2 r3" per point asked for.
import sys

import numpy as np

with open(sys.argv[1]) as f:
    kind, count = (int(v) for v in f.readline().split())
    rows = f.read().splitlines()
control = np.loadtxt(rows[:count], ndmin=2)
asked = np.loadtxt(rows[count:], ndmin=2)
points, residuals, status = control[:, 0:3], control[:, 3:6], control[:, 6].astype(int)
power = {1: 1.0, 2: 2.0, 3: 1.5}[kind]
plan, height = (status & 1) != 0, (status & 2) != 0

for p in asked:
    d = np.maximum(np.linalg.norm(points - p, axis=1), 1e-6)
    w = d ** -power
    r12 = w[plan] @ residuals[plan, 0:2] / w[plan].sum()
    r3 = w[height] @ residuals[height, 2] / w[height].sum()
    print(f"{r12[0]:.17g} {r12[1]:.17g} {r3:.17g}")
