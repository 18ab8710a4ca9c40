#!/usr/bin/python3
# The intersections on a plane grid, solved exactly with sympy: one input
# line "method n1 e1 n2 e2 n3 e3 n4 e4 bearing1 bearing2 distance1
# distance2 offset1 offset2" per case, one output line "count n e n e"
# (the solutions, the second repeating the first when there is one; count
# 0 when there is none). Lines run through their points in their bearings
# (clockwise from grid north), moved their offsets to the right; methods 1
# and 2 take them as rays from their points, method 4 as whole lines
# through points 1-2 and 3-4. Method 2: the solution met first along the
# ray comes first; method 3: the one right of centre 1 -> centre 2.
import sys

import sympy as sp

t, s = sp.symbols("t s", real=True)


def exact(value):
    return sp.nsimplify(value, rational=True)


def line(point, bearing, offset):
    direction = sp.Matrix([sp.cos(bearing), sp.sin(bearing)])
    right = sp.Matrix([-sp.sin(bearing), sp.cos(bearing)])
    return point + offset * right, direction


def report(points):
    if not points:
        print("0 0 0 0 0")
        return
    if len(points) == 1:
        points = points * 2
    print(len(set(points)), " ".join(f"{float(v):.9f}" for p in points[:2] for v in p))


for row in open(sys.argv[1]):
    values = [float(v) for v in row.split()]
    method = int(values[0])
    p = [sp.Matrix([exact(values[1 + 2 * i]), exact(values[2 + 2 * i])]) for i in range(4)]
    b1, b2, d1, d2, o1, o2 = (exact(v) for v in values[9:15])
    if method in (1, 4):
        if method == 1:
            (a, u), (c, v) = line(p[0], b1, o1), line(p[1], b2, o2)
        else:
            bearing = lambda x, y: sp.atan2(y[1] - x[1], y[0] - x[0])
            (a, u), (c, v) = line(p[0], bearing(p[0], p[1]), o1), line(p[2], bearing(p[2], p[3]), o2)
        found = sp.solve(list(a + t * u - c - s * v), [t, s], dict=True)
        good = [f for f in found if method == 4 or (f[t] >= 0 and f[s] >= 0)]
        report([tuple(sp.N(a + f[t] * u, 30)) for f in good])
    elif method == 2:
        a, u = line(p[0], b1, o1)
        roots = sorted(r for r in sp.solve((a + t * u - p[1]).dot(a + t * u - p[1]) - d2 ** 2, t) if r.is_real and r >= 0)
        report([tuple(sp.N(a + r * u, 30)) for r in roots])
    else:
        x, y = sp.symbols("x y", real=True)
        found = sp.solve([(x - p[0][0]) ** 2 + (y - p[0][1]) ** 2 - d1 ** 2, (x - p[1][0]) ** 2 + (y - p[1][1]) ** 2 - d2 ** 2], [x, y], dict=True)
        points = [(sp.N(f[x], 30), sp.N(f[y], 30)) for f in found if f[x].is_real and f[y].is_real]
        # Right of c1 -> c2 (clockwise from north): a negative cross product in (n, e).
        cross = lambda q: (p[1][0] - p[0][0]) * (q[1] - p[0][1]) - (p[1][1] - p[0][1]) * (q[0] - p[0][0])
        report(sorted(points, key=lambda q: -cross(q)))
