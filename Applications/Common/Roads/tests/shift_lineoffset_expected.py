#!/usr/bin/python3
# Independent arithmetic of the task shifts and of a point against a
# straight line in the cross section, with numpy.
# Input lines:  shift kind c0 c1 s0 s1 x   |  line aO aH bO bH pO pH
# Output: one line of numbers per input line.
import sys
import numpy as np

def shift(kind, c0, c1, s0, s1, x):
    L = c1 - c0
    if kind == 0:
        return 0.0
    if kind == 1:
        return s0
    if kind == 2:
        return float(np.interp(x, [c0, c1], [s0, s1]))
    if kind == 3:
        t = (x - c0) / L  # Hermite with level ends
        return s0 + (s1 - s0) * (3 * t**2 - 2 * t**3)
    if kind == 4:
        # Two tangent arcs of one radius, level at both ends, meeting at the
        # middle point (c0 + L/2, (s0 + s1)/2): the centre of the first arc
        # lies above the begin point, at distance R, and passes the middle.
        if s1 == s0:
            return s0
        m = np.array([L / 2, (s1 - s0) / 2])
        g = np.sign(s1 - s0)
        R = (m @ m) / (2 * abs(m[1]))
        d = x - c0
        if d <= L / 2:
            return s0 + g * (R - np.sqrt(R * R - d * d))
        e = c1 - x
        return s1 - g * (R - np.sqrt(R * R - e * e))
    raise ValueError(kind)

def line(aO, aH, bO, bH, pO, pH):
    A = np.array([aO, aH]); B = np.array([bO, bH]); P = np.array([pO, pH])
    d = B - A
    m = d[1] / d[0]
    hL = aH + m * (pO - aO)
    vd = hL - pH
    hd = (pH - aH) / m + aO - pO
    u = d / np.linalg.norm(d)
    if u[0] < 0:
        u = -u  # the line's direction towards increasing offset
    sq = np.cross(u, P - A)
    slope = np.hypot(pO - aO, m * (pO - aO)) * (-1 if pO > aO else 1)
    return [m, hL, vd, hd, sq, slope, 100 * m, np.degrees(np.arctan(m))]

for raw in sys.stdin:
    f = raw.split()
    if not f:
        continue
    values = list(map(float, f[1:]))
    if f[0] == 'shift':
        out = [shift(int(values[0]), *values[1:])]
    else:
        out = line(*values)
    print(' '.join('%.15g' % v for v in out))
