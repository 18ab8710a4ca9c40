#!/usr/bin/python3
# The height scale R / (R + h), computed with mpmath at 40 digits: one
# input line "a f latitude h" per case (metres, radians); R = sqrt(M N),
# the Gaussian mean radius of curvature of the ellipsoid (a, f) at the
# latitude, M = a (1 - e2) / W^3, N = a / W, W = sqrt(1 - e2 sin^2),
# e2 = f (2 - f). Output: one line with the scale per case.
import sys

import mpmath

mpmath.mp.dps = 40
for line in open(sys.argv[1]):
    if not line.strip():
        continue
    a, f, phi, h = (mpmath.mpf(v) for v in line.split())
    e2 = f * (2 - f)
    w = mpmath.sqrt(1 - e2 * mpmath.sin(phi) ** 2)
    m = a * (1 - e2) / w ** 3
    n = a / w
    r = mpmath.sqrt(m * n)
    print(mpmath.nstr(r / (r + h), 25))
