#!/usr/bin/python3
# Arcs of grid positions, computed with mpmath at 50 digits: one input line
# "task method sn se mn me en ee radius along offset pn pe" per case (method
# 0: through start, m and end; method 1: from start to end with the signed
# radius, positive clockwise, the shorter arc; task 0 the centre, task 1 the
# point `along` the arc from start moved `offset` right of the tangent, task
# 2 the foot of p on the circle with its station and offset), one output
# line "n e radius arclength along offset cn cen" (the station of a point off
# the sweep counted from the nearer end, before start negative; the offset
# |r| - d on a clockwise arc, d - |r| on a counter-clockwise one).
import sys

import mpmath as mp

mp.mp.dps = 50


def sweep(centre, a, b, clockwise):
    """The angle from a to b around centre in the arc's sense, in [0, 2 pi)."""
    ta = mp.atan2(a[1] - centre[1], a[0] - centre[0])  # angle from north towards east
    tb = mp.atan2(b[1] - centre[1], b[0] - centre[0])
    d = tb - ta if clockwise else ta - tb
    return d % (2 * mp.pi)


def point_at(centre, r, start, angle, clockwise, offset):
    t0 = mp.atan2(start[1] - centre[1], start[0] - centre[0])
    t = t0 + angle if clockwise else t0 - angle
    d = r - offset if clockwise else r + offset
    return (centre[0] + d * mp.cos(t), centre[1] + d * mp.sin(t))


for line in open(sys.argv[1]):
    if not line.strip():
        continue
    v = [mp.mpf(x) for x in line.split()]
    task, method = int(v[0]), int(v[1])
    s, m, e = (v[2], v[3]), (v[4], v[5]), (v[6], v[7])
    radius, along, offset, p = v[8], v[9], v[10], (v[11], v[12])
    if method == 0:
        # circumcentre
        ax, ay, bx, by, cx, cy = s[0], s[1], m[0], m[1], e[0], e[1]
        d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by))
        ux = ((ax**2 + ay**2) * (by - cy) + (bx**2 + by**2) * (cy - ay) + (cx**2 + cy**2) * (ay - by)) / d
        uy = ((ax**2 + ay**2) * (cx - bx) + (bx**2 + by**2) * (ax - cx) + (cx**2 + cy**2) * (bx - ax)) / d
        centre = (ux, uy)
        r = mp.sqrt((ax - ux) ** 2 + (ay - uy) ** 2)
        # clockwise (north towards east) when s, m, e turn that way
        cross = (e[1] - s[1]) * (m[0] - s[0]) - (e[0] - s[0]) * (m[1] - s[1])
        clockwise = cross > 0
        signed = r if clockwise else -r
    else:
        clockwise = radius > 0
        r = abs(radius)
        chord = (e[0] - s[0], e[1] - s[1])
        c = mp.sqrt(chord[0] ** 2 + chord[1] ** 2)
        h = mp.sqrt(r**2 - (c / 2) ** 2)
        ahead = (chord[0] / c, chord[1] / c)
        right = (-ahead[1], ahead[0])
        side = 1 if clockwise else -1
        centre = (s[0] + chord[0] / 2 + side * h * right[0], s[1] + chord[1] / 2 + side * h * right[1])
        signed = radius
    total = sweep(centre, s, e, clockwise)
    length = r * total
    if task == 0:
        out = centre
    elif task == 1:
        out = point_at(centre, r, s, along / r, clockwise, offset)
    else:
        d = mp.sqrt((p[0] - centre[0]) ** 2 + (p[1] - centre[1]) ** 2)
        out = (centre[0] + r * (p[0] - centre[0]) / d, centre[1] + r * (p[1] - centre[1]) / d)
        a = sweep(centre, s, out, clockwise)
        if a > total:
            gap = 2 * mp.pi - total
            a = a if a - total <= gap / 2 else a - 2 * mp.pi
        along = r * a
        offset = r - d if clockwise else d - r
    print(" ".join(mp.nstr(x, 20) for x in (out[0], out[1], signed, length, along, offset, centre[0], centre[1])))
