#!/usr/bin/python3
# Independent geometry of the set-out tests on a straight road: a
# centreline from (x0, y0) in the direction th0 (radians counter-clockwise
# from east) with heights h0 + g d, and stringlines parallel to it at an
# offset (positive to the right) whose heights are the centreline's plus a
# constant. Input lines, answers one line each:
#   road x0 y0 th0 h0 g            (no answer)
#   string k offset dh             (no answer) stringline k
#   project E N      -> d o h      distance along, offset, centreline height
#   point d o        -> E N        the plan point at distance d, offset o
#   walk d o h vd vo vh n dt gap k -> n lines: c d o hc so sh
#                                  a walk of n positions dt apart, from
#                                  distance d, offset o, height h moving by
#                                  vd, vo, vh a second; a position is
#                                  computed (c = 1) when gap seconds have
#                                  passed since the last computed one (the
#                                  first is); each line holds the last
#                                  computed position's distance, offset
#                                  and height above the centreline point
#                                  and stringline k's offset and height
#   cut d k          -> o h        stringline k at distance d
#   bearing E1 N1 E2 N2 -> b s     survey bearing (clockwise from north,
#                                  [0, 2 pi)) and distance from 1 to 2
#   guide ob E N Ed Nd -> a f r    guide angle from the orientation bearing
#                                  ob to the design point, forward and right
#   xslope d kA kB pO pH -> l v o w s
#                                  the cross slope through stringlines kA
#                                  and kB at distance d: its height at pO,
#                                  pH minus that, pO minus the offset where
#                                  it reaches pH, its width, and the
#                                  distance of (pO, pH) from it
#   ratio d kA kB pO mode -> r     the ratio angle (from the vertical,
#                                  in (0, pi)) of the cross slope through
#                                  kA and kB at distance d, signed for
#                                  display by the sign convention mode
#                                  relative to the offset pO: 0 as it is,
#                                  1 kept left of the centreline, 2 kept
#                                  right of it, otherwise pi minus it
#   slope hO hH R q pO pH -> sO sH v h dist
#                                  the slope from the hinge (hO, hH) at R
#                                  horizontal per vertical into quadrant q
#                                  (0 up right, 1 up left, 2 down right,
#                                  3 down left): its point at the height pH,
#                                  the line's height at pO minus pH, the
#                                  offset where it reaches pH minus pO, and
#                                  the slope distance from the hinge to pO
#   plane x1 y1 z1 x2 y2 z2 x3 y3 z3 E N -> h dir ratio
#                                  the plane through three points: its height
#                                  at (E, N), the bearing its upward normal
#                                  leans to (the flow) and pi/2 minus the
#                                  normal's angle from the zenith
import sys
import numpy as np

road = None
strings = {}


def bearing(e1, n1, e2, n2):
    b = np.arctan2(e2 - e1, n2 - n1) % (2 * np.pi)
    return b, float(np.hypot(e2 - e1, n2 - n1))


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == 'road':
        road = [float(v) for v in f[1:]]
        continue
    if f[0] == 'plane':
        v = [float(x) for x in f[1:]]
        p1, p2, p3 = (np.array(v[i:i + 3]) for i in (0, 3, 6))
        n = np.cross(p2 - p1, p3 - p1)
        if n[2] < 0:
            n = -n
        h = p1[2] - (n[0] * (v[9] - p1[0]) + n[1] * (v[10] - p1[1])) / n[2]
        flow = np.arctan2(n[0], n[1]) % (2 * np.pi)
        zenith = np.arccos(n[2] / np.linalg.norm(n))
        print(h, flow, np.pi / 2 - zenith)
        sys.stdout.flush()
        continue
    if f[0] == 'string':
        strings[int(f[1])] = (float(f[2]), float(f[3]))
        continue
    x0, y0, th0, h0, g = road
    t = np.array([np.cos(th0), np.sin(th0)])
    right = np.array([np.sin(th0), -np.cos(th0)])
    v = [float(x) for x in f[1:]]
    if f[0] == 'project':
        p = np.array(v[:2]) - np.array([x0, y0])
        d = float(p @ t)
        print(d, float(p @ right), h0 + g * d)
    elif f[0] == 'point':
        p = np.array([x0, y0]) + v[0] * t + v[1] * right
        print(p[0], p[1])
    elif f[0] == 'walk':
        d, o, h, vd, vo, vh, n, dt, gap, k = v
        times = np.arange(int(n)) * dt
        last = None
        for i, at in enumerate(times):
            computed = last is None or at - times[last] >= gap - 1e-9
            if computed:
                last = i
            so, dh = strings[int(k)]
            dl = d + vd * times[last]
            print(int(computed), dl, o + vo * times[last], h + vh * times[last] - (h0 + g * dl), so,
                  h0 + g * dl + dh)
    elif f[0] == 'cut':
        o, dh = strings[int(v[1])]
        print(o, h0 + g * v[0] + dh)
    elif f[0] == 'xslope':
        d, ka, kb, po, ph = v[0], int(v[1]), int(v[2]), v[3], v[4]
        oa, ha = strings[ka][0], h0 + g * d + strings[ka][1]
        ob, hb = strings[kb][0], h0 + g * d + strings[kb][1]
        grad = (hb - ha) / (ob - oa)
        line = ha + grad * (po - oa)
        reach = oa + (ph - ha) / grad
        u = np.array([ob - oa, hb - ha]) / np.hypot(ob - oa, hb - ha)
        w = np.array([po - oa, ph - ha])
        print(line, ph - line, po - reach, abs(ob - oa), abs(u[0] * w[1] - u[1] * w[0]))
    elif f[0] == 'ratio':
        d, ka, kb, po, mode = v[0], int(v[1]), int(v[2]), v[3], int(v[4])
        oa, ha = strings[ka][0], h0 + g * d + strings[ka][1]
        ob, hb = strings[kb][0], h0 + g * d + strings[kb][1]
        r = float(np.arctan2(1.0, (hb - ha) / (ob - oa)))
        keep = mode == 0 or (mode == 1 and po < 0) or (mode == 2 and po > 0)
        print(r if keep else np.pi - r)
    elif f[0] == 'slope':
        ho, hh, r, q, po, ph = v
        t = ph - hh
        so = ho + t * r if int(q) in (0, 3) else ho - t * r
        grad = (ph - hh) / (so - ho)
        line = hh + grad * (po - ho)
        print(so, ph, line - ph, so - po, float(np.hypot(po - ho, line - hh)))
    elif f[0] == 'bearing':
        print(*bearing(*v))
    elif f[0] == 'guide':
        b, s = bearing(v[1], v[2], v[3], v[4])
        a = (b - v[0]) % (2 * np.pi)
        print(a, np.cos(a) * s, np.sin(a) * s)
    sys.stdout.flush()
