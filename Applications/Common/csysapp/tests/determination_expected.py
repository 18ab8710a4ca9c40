#!/usr/bin/python3
# The classic 3D Helmert fit of control point pairs, computed with scipy:
# one input line "fixed-flags model-kind" then one line "sx sy sz dx dy dz"
# per pair (cartesian metres, source WGS84, destination local). The model
# is out = s * R3(rz) R2(ry) R1(rx) (in - o) + t + o, the rotation of the
# coordinate frame, o the centroid of the sources for model kind 2 and 0
# for model kind 1. Fixed parameters (flag bits 1 dX, 2 dY, 4 dZ, 8 rX,
# 16 rY, 32 rZ, 64 scale) keep 0 (1 for the scale) and have no column.
# Output: the seven parameters (dX dY dZ rX rY rZ scale), the seven
# standard deviations (sqrt of (J'J)^-1 v'v / (3n - u), 0 when fixed or
# without redundancy), then one line "vx vy vz" per pair, v = model - dest.
import sys

import numpy as np
from scipy.optimize import least_squares

with open(sys.argv[1]) as f:
    flags, kind = (int(v) for v in f.readline().split())
    data = np.loadtxt(f, ndmin=2)
src, dst = data[:, 0:3], data[:, 3:6]
origin = src.mean(axis=0) if kind == 2 else np.zeros(3)


def rotation(rx, ry, rz):
    cx, sx, cy, sy, cz, sz = np.cos(rx), np.sin(rx), np.cos(ry), np.sin(ry), np.cos(rz), np.sin(rz)
    return np.array([[cy * cz, cx * sz + sx * sy * cz, sx * sz - cx * sy * cz],
                     [-cy * sz, cx * cz - sx * sy * sz, sx * cz + cx * sy * sz],
                     [sy, -sx * cy, cx * cy]])


full = np.array([0, 0, 0, 0, 0, 0, 1.0])
free = [i for i in range(7) if not flags & (1 << i)]


def parameters(x):
    p = full.copy()
    p[free] = x
    return p


def model(p):
    return p[6] * (src - origin) @ rotation(p[3], p[4], p[5]).T + p[0:3] + origin


def residuals(x):
    return (model(parameters(x)) - dst).ravel()


fit = least_squares(residuals, full[free], x_scale="jac", xtol=1e-15, ftol=1e-15, gtol=1e-15)
p = parameters(fit.x)
v = residuals(fit.x)
u = len(free)
redundancy = v.size - u
deviations = np.zeros(7)
if redundancy > 0:
    q = np.linalg.inv(fit.jac.T @ fit.jac)
    deviations[free] = np.sqrt(np.diag(q) * (v @ v) / redundancy)
print(" ".join(f"{x:.15e}" for x in p))
print(" ".join(f"{x:.15e}" for x in deviations))
for row in v.reshape(-1, 3):
    print(" ".join(f"{x:.15e}" for x in row))
