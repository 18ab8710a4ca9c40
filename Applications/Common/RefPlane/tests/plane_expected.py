#!/usr/bin/python3
# Planes fitted with numpy. Input, per case: a line
#   "case n m sx sy sz ox oy oz lx lz"
# (n definition points, m probes, the side point, the origin point and the
# origin's local X and Z), then n lines "x y z enabled", then m lines
# "x y z". Output, per case: "fail" when the points span no plane, else
#   "plane nx ny nz rms max"
# with the unit normal turned away from the side point, the root mean
# square and the signed largest perpendicular distance of the enabled
# points, then per probe
#   "d0 d2 lx ly lz mx my mz"
# the signed vertical distance (nan for a vertical plane), the signed
# perpendicular distance, the local plane coordinates (lx, lz nan for a
# horizontal plane) and the map coordinates' z (signed distance) and the
# distance of the map point from the origin's map point in x and y.
import sys

import numpy as np


def spans(p):
    # Two points: not above each other; more: a consecutive triple that is
    # not collinear.
    if len(p) < 2:
        return False
    if len(p) == 2:
        return np.linalg.norm(np.cross(p[1] - p[0], [0, 0, 1])) > 1e-9
    for i in range(2, len(p)):
        if np.linalg.norm(np.cross(p[i - 1] - p[i - 2], p[i] - p[i - 1])) > 1e-9:
            return True
    return False


def fit(p):
    if len(p) == 2:
        d = p[1] - p[0]
        n = np.array([d[1], -d[0], 0.0])
        return p[0], n / np.linalg.norm(n)
    c = p.mean(axis=0)
    _, _, vt = np.linalg.svd(p - c)
    return c, vt[-1]


def main():
    tokens = open(sys.argv[1]).read().split()
    pos = 0

    def take(k):
        nonlocal pos
        out = [float(t) for t in tokens[pos:pos + k]]
        pos += k
        return out

    out = []
    while pos < len(tokens):
        assert tokens[pos] == "case"
        pos += 1
        n, m = int(tokens[pos]), int(tokens[pos + 1])
        pos += 2
        side = np.array(take(3))
        origin = np.array(take(3))
        lx, lz = take(2)
        rows = np.array([take(4) for _ in range(n)]).reshape(n, 4)
        probes = np.array([take(3) for _ in range(m)]).reshape(m, 3)
        used = rows[rows[:, 3] != 0][:, :3]
        if not spans(used):
            out.append("fail")
            continue
        c, normal = fit(used)
        if np.dot(side - c, normal) > 0:
            normal = -normal
        d = (used - c) @ normal
        rms = np.sqrt(np.mean(d ** 2))
        largest = d[np.argmax(np.abs(d))]
        out.append("plane %.15g %.15g %.15g %.15g %.15g" % (*normal, rms, largest))
        foot = origin - np.dot(origin - c, normal) * normal
        horizontal = np.degrees(np.arccos(min(1.0, abs(normal[2])))) < 1.0
        xaxis = np.array([normal[1], -normal[0], 0.0])
        zaxis = np.full(3, np.nan)
        if not horizontal:
            xaxis /= np.linalg.norm(xaxis)
            zaxis = np.cross(xaxis, normal)
        for q in probes:
            d2 = np.dot(q - c, normal)
            d0 = np.nan if normal[2] == 0 else d2 / abs(normal[2])
            # Vertical: positive above the plane.
            d0 = abs(d0) * (1 if d2 * normal[2] >= 0 else -1) if not np.isnan(d0) else d0
            local = (np.dot(q - foot, xaxis) + lx if not horizontal else np.nan, d2,
                     np.dot(q - foot, zaxis) + lz if not horizontal else np.nan)
            plan = np.linalg.norm((q - foot) - np.dot(q - foot, normal) * normal)
            out.append("%.15g %.15g %.15g %.15g %.15g %.15g %.15g" % (d0, d2, *local, d2, plan))
    print("\n".join(out))


main()
