#!/usr/bin/python3
# Independent geometry of the road design of the tests: a centreline of
# line, clothoid, arc, clothoid and line (directions counter-clockwise from
# east, offsets positive to the right), integrated with mpmath's quad;
# vertical profiles of grade, parabola and grade; stringlines given by their
# vertices. Input lines, answers one line each:
#   geom x0 y0 th0 L1 Ls R La L2       (no answer)
#   prof name h0 g0 a b g1            (no answer) profile: grade g0 up to x=a,
#                                      parabola to x=b, grade g1 after
#   string k name n e1 n1 ... en nn   (no answer) stringline k, its profile name
#   point d o       -> E N            the point at distance d, offset o
#   height name x   -> h              the profile at x
#   slope name x    -> g              the profile's grade (rise over run) at x
#   theta d         -> th             the centreline's direction at distance d
#   project E N     -> d o            brute-force closest point of the centreline
#   cut d k         -> o h            string k cut square to the centreline at d
import sys
import mpmath
import numpy as np

mpmath.mp.dps = 30
G = None
profiles = {}
strings = {}
dense = None

def theta(s):
    x0, y0, th0, L1, Ls, R, La, L2 = G
    if s <= L1:
        return th0
    s -= L1
    if s <= Ls:
        return th0 + s * s / (2 * R * Ls)
    th1 = th0 + Ls / (2 * R)
    s -= Ls
    if s <= La:
        return th1 + s / R
    th2 = th1 + La / R
    s -= La
    if s <= Ls:
        return th2 + s / R - s * s / (2 * R * Ls)
    return th2 + Ls / (2 * R)

def breaks():
    x0, y0, th0, L1, Ls, R, La, L2 = G
    return [0, L1, L1 + Ls, L1 + Ls + La, L1 + 2 * Ls + La, L1 + 2 * Ls + La + L2]

def position(s):
    x0, y0 = G[0], G[1]
    pts = [b for b in breaks() if b < s] + [s]
    ex = mpmath.quad(lambda t: mpmath.cos(theta(float(t))), pts) if s > 0 else 0
    ny = mpmath.quad(lambda t: mpmath.sin(theta(float(t))), pts) if s > 0 else 0
    return np.array([x0 + float(ex), y0 + float(ny)])

def point(s, o):
    th = theta(s)
    return position(s) + o * np.array([np.sin(th), -np.cos(th)])

def build_dense():
    # Positions every 1 cm by Simpson's rule on theta: far below 1e-6 m.
    total = breaks()[-1]
    h = 0.005
    s = np.arange(0, total + h / 2, h)
    th = np.array([theta(v) for v in s])
    c, sn = np.cos(th), np.sin(th)
    xs = np.zeros(len(s)); ys = np.zeros(len(s))
    # Simpson over pairs of steps, keep every second sample.
    xs[2::2] = np.cumsum((c[0:-2:2] + 4 * c[1:-1:2] + c[2::2]) * h / 3)
    ys[2::2] = np.cumsum((sn[0:-2:2] + 4 * sn[1:-1:2] + sn[2::2]) * h / 3)
    keep = slice(0, len(s), 2)
    return s[keep], G[0] + xs[keep], G[1] + ys[keep], th[keep]

def project(e, n):
    s, xs, ys, th = dense
    i = int(np.argmin((xs - e) ** 2 + (ys - n) ** 2))
    best = None
    for j in (i - 1, i):
        if j < 0 or j + 1 >= len(s):
            continue
        a = np.array([xs[j], ys[j]]); b = np.array([xs[j + 1], ys[j + 1]])
        t = np.clip(np.dot([e, n] - a, b - a) / np.dot(b - a, b - a), 0, 1)
        foot = a + t * (b - a)
        dist = np.hypot(*(np.array([e, n]) - foot))
        if best is None or dist < best[0]:
            tangent = (b - a) / np.linalg.norm(b - a)
            off = -np.cross(tangent, np.array([e, n]) - foot)
            best = (dist, s[j] + t * (s[j + 1] - s[j]), off)
    return best[1], best[2]

def profile(name, x):
    if name not in profiles:
        return float('nan')
    h0, g0, a, b, g1 = profiles[name]
    if x <= a:
        return h0 + g0 * x
    ha = h0 + g0 * a
    if x <= b:
        u = x - a
        return ha + g0 * u + (g1 - g0) * u * u / (2 * (b - a))
    hb = ha + g0 * (b - a) + (g1 - g0) * (b - a) / 2
    return hb + g1 * (x - b)

def slope(name, x):
    h0, g0, a, b, g1 = profiles[name]
    if x <= a:
        return g0
    if x <= b:
        return g0 + (g1 - g0) * (x - a) / (b - a)
    return g1

def cut(d, k):
    name, verts = strings[k]
    p = position(d)
    th = theta(d)
    right = np.array([np.sin(th), -np.cos(th)])
    along = 0.0
    for a, b in zip(verts[:-1], verts[1:]):
        seg = b - a
        # p + o * right = a + t * seg
        m = np.array([right, -seg]).T
        if abs(np.linalg.det(m)) > 1e-12:
            o, t = np.linalg.solve(m, a - p)
            if -1e-9 <= t <= 1 + 1e-9:
                x = along + t * np.linalg.norm(seg)
                return o, profile(name, x)
        along += np.linalg.norm(seg)
    return float('nan'), float('nan')

for raw in sys.stdin:
    f = raw.split()
    if not f:
        continue
    if f[0] == 'geom':
        G = list(map(float, f[1:]))
        dense = None
    elif f[0] == 'prof':
        profiles[f[1]] = list(map(float, f[2:]))
    elif f[0] == 'string':
        n = int(f[3])
        v = np.array(list(map(float, f[4:4 + 2 * n]))).reshape(n, 2)
        strings[int(f[1])] = (f[2], v)
    elif f[0] == 'point':
        e, n = point(float(f[1]), float(f[2]))
        print('%.10f %.10f' % (e, n))
    elif f[0] == 'height':
        print('%.10f' % profile(f[1], float(f[2])))
    elif f[0] == 'slope':
        print('%.12f' % slope(f[1], float(f[2])))
    elif f[0] == 'theta':
        print('%.12f' % theta(float(f[1])))
    elif f[0] == 'project':
        if dense is None:
            dense = build_dense()
        d, o = project(float(f[1]), float(f[2]))
        print('%.10f %.10f' % (d, o))
    elif f[0] == 'cut':
        o, h = cut(float(f[1]), int(f[2]))
        print('%.10f %.10f' % (o, h))
