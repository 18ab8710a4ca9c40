#!/usr/bin/python3
# Independent model of the road plot: the mapping of world values into a
# control (one scale, a horizontal and a vertical exaggeration, mirrored
# across when reversed), its scale, zoom and pan; and the chords a curve is
# drawn with, held against the curve itself with shapely (circular arcs,
# clothoids by scipy's Fresnel integrals, vertical parabolas).
# Input lines, answers one line each:
#   area L T R B ox oy head           (no answer) the drawing area
#   extent x0 y0 x1 y1 hex vex rev    -> scale
#   screen x y                        -> sx sy
#   world sx sy                       -> wx wy (a touch position, origin taken off)
#   zoom f                            -> scale
#   pan d                             (no answer) pans by twenty pixels across
#   arc cx cy r tol   x y x y ...     -> largest chord deviation, largest vertex deviation
#   clothoid x0 y0 dir A L tol x y ... -> the same, the clothoid placed at its start with the
#                                        direction and sense that match the drawn end best
#   parabola x0 y0 x1 gi go tol x y ...-> the same
import sys
import numpy as np
from scipy.special import fresnel
from shapely.geometry import LineString, Point

S16 = (-32768, 32767)
st = {}

def trunc16(v):
    if not v > S16[0]:
        return S16[0]
    if v >= S16[1]:
        return S16[1]
    return int(v)  # towards zero

def sx(x):
    a = (x - st['wx']) * st['hex'] * st['scale']
    return trunc16(st['cx'] - a if st['rev'] else st['cx'] + a)

def sy(y):
    return trunc16(st['cy'] - (y - st['wy']) * st['vex'] * st['scale'])

def wx(s):
    a = (s - st['cx']) / (st['hex'] * st['scale'])
    return st['wx'] - a if st['rev'] else st['wx'] + a

def wy(s):
    return st['wy'] - (s - st['cy']) / (st['vex'] * st['scale'])

def deviations(curve, pts):
    chords = LineString(pts)
    dense = LineString(curve)
    vertex = max(dense.distance(Point(p)) for p in pts)
    return chords.hausdorff_distance(dense), vertex

for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    k, v = f[0], [float(x) for x in f[1:]]
    if k == 'area':
        L, T, R, B, ox, oy, head = v
        pl, pt, pr, pb = L + 4, T + head + 4, R - 4, B - 4
        st.update(pl=pl, pt=pt, pr=pr, pb=pb, cx=int((pl + pr) / 2), cy=int((pt + pb) / 2), ox=ox, oy=oy)
    elif k == 'extent':
        x0, y0, x1, y1, hx, vx, rev = v
        st.update(hex=hx, vex=vx, rev=rev != 0, wx=(x0 + x1) / 2, wy=(y0 + y1) / 2)
        dx = 1e-4 if abs(x1 - x0) < 1e-4 else x1 - x0
        dy = 1e-4 if abs(y1 - y0) < 1e-4 else y1 - y0
        st['scale'] = min((st['pr'] - st['pl']) / (hx * dx), (st['pb'] - st['pt']) / (dy * vx))
        print(repr(st['scale']))
    elif k == 'screen':
        print(sx(v[0]), sy(v[1]))
    elif k == 'world':
        print(repr(wx(trunc16(v[0] - st['ox']))), repr(wy(trunc16(v[1] - st['oy']))))
    elif k == 'zoom':
        s = st['scale']
        if not ((s >= 1.2e3 and v[0] >= 1) or (s <= 1 / 1.2e3 and v[0] <= 1)):
            st['scale'] = s * v[0]
        print(repr(st['scale']))
    elif k == 'pan':
        step = wx(st['cx'] + 20) - st['wx']
        d = int(v[0])
        if d == 0: st['wy'] += step
        if d == 1: st['wy'] -= step
        if d == 2: st['wx'] -= step
        if d == 3: st['wx'] += step
    elif k == 'arc':
        cx, cy, r, tol = v[:4]
        pts = np.array(v[4:]).reshape(-1, 2)
        a = np.unwrap(np.arctan2(pts[:, 1] - cy, pts[:, 0] - cx))
        t = np.linspace(a[0], a[-1], 200001)
        curve = np.c_[cx + r * np.cos(t), cy + r * np.sin(t)]
        print(*deviations(curve, pts))
    elif k == 'clothoid':
        x0, y0, d0, A, L, tol = v[:6]
        pts = np.array(v[6:]).reshape(-1, 2)
        s = np.linspace(0, L, 200001)
        fs, fc = fresnel(s / (A * np.sqrt(np.pi)))
        lx, ly = A * np.sqrt(np.pi) * fc, A * np.sqrt(np.pi) * fs
        best = None
        for th in (d0, np.pi / 2 - d0):  # counter-clockwise from east, or a bearing from north
            for sense in (1, -1):
                c = np.c_[x0 + lx * np.cos(th) - sense * ly * np.sin(th), y0 + lx * np.sin(th) + sense * ly * np.cos(th)]
                miss = np.hypot(*(c[-1] - pts[-1]))
                if best is None or miss < best[0]:
                    best = (miss, c)
        print(*deviations(best[1], pts), best[0])
    elif k == 'parabola':
        x0, y0, x1, gi, go, tol = v[:6]
        pts = np.array(v[6:]).reshape(-1, 2)
        x = np.linspace(x0, x1, 200001)
        u = x - x0
        curve = np.c_[x, y0 + gi * u + (go - gi) / (2 * (x1 - x0)) * u * u]
        print(*deviations(curve, pts))
    sys.stdout.flush()
