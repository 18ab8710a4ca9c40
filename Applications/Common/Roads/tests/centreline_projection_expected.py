#!/usr/bin/python3
# Independent projection onto a centreline of line, clothoid and arc
# (directions counter-clockwise from east, the clothoid and the arc turning
# left, offsets positive to the right): the clothoid's coordinates by
# scipy's Fresnel integrals, its closest point by scipy's bounded scalar
# minimisation; the line and the arc in closed form. One station equation
# turns distances past `back` into chainages from `ahead`.
# Input lines, answers one line each:
#   geom e0 n0 th0 L1 Ls R La back ahead   (no answer)
#   project E N   -> chainage offset
#   point d o     -> E N     the point at distance d along, offset o
import sys

import numpy as np
from scipy.optimize import minimize_scalar
from scipy.special import fresnel

G = None


def clothoid(s):
    """The clothoid's point at s from its start, in its own frame."""
    e0, n0, th0, L1, Ls, R, La, back, ahead = G
    a = np.sqrt(R * Ls * np.pi)  # A * sqrt(pi), A^2 = R Ls
    S, C = fresnel(s / a)
    return np.array([a * C, a * S])


def rotate(v, th):
    c, s = np.cos(th), np.sin(th)
    return np.array([c * v[0] - s * v[1], s * v[0] + c * v[1]])


def elements():
    e0, n0, th0, L1, Ls, R, La, back, ahead = G
    p0 = np.array([e0, n0])
    p1 = p0 + L1 * np.array([np.cos(th0), np.sin(th0)])
    th2 = th0 + Ls / (2 * R)
    p2 = p1 + rotate(clothoid(Ls), th0)
    centre = p2 + R * np.array([-np.sin(th2), np.cos(th2)])
    return p0, p1, p2, th2, centre


def project(e, n):
    e0, n0, th0, L1, Ls, R, La, back, ahead = G
    q = np.array([e, n])
    p0, p1, p2, th2, centre = elements()
    candidates = []  # (distance to q, distance along, signed offset)
    # The line.
    t = np.array([np.cos(th0), np.sin(th0)])
    along = float(np.clip(np.dot(q - p0, t), 0, L1))
    foot = p0 + along * t
    candidates.append((np.linalg.norm(q - foot), along))
    # The clothoid.
    local = rotate(q - p1, -th0)
    found = minimize_scalar(lambda s: float(np.sum((clothoid(s) - local) ** 2)), bounds=(0, Ls), method="bounded",
                            options={"xatol": 1e-10})
    candidates.append((np.sqrt(found.fun), L1 + found.x))
    # The arc: the foot lies on the ray from the centre.
    angle0 = np.arctan2(p2[1] - centre[1], p2[0] - centre[0])
    angle = np.arctan2(q[1] - centre[1], q[0] - centre[0])
    swept = float(np.clip((angle - angle0) % (2 * np.pi), 0, La / R))
    foot = centre + R * np.array([np.cos(angle0 + swept), np.sin(angle0 + swept)])
    candidates.append((np.linalg.norm(q - foot), L1 + Ls + R * swept))
    distance, along = min(candidates)
    # The offset's sign: right of the direction at the foot is positive.
    offset = float(np.dot(q - point_at(along), right_at(along)))
    chainage = along if along <= back else ahead + (along - back)
    return chainage, offset


def right_at(along):
    """The unit vector to the right of the centreline's direction there."""
    e0, n0, th0, L1, Ls, R, La, back, ahead = G
    if along <= L1:
        direction = th0
    elif along <= L1 + Ls:
        s = along - L1
        direction = th0 + s * s / (2 * R * Ls)
    else:
        direction = th0 + Ls / (2 * R) + (along - L1 - Ls) / R
    return np.array([np.sin(direction), -np.cos(direction)])


def point_at(along):
    e0, n0, th0, L1, Ls, R, La, back, ahead = G
    p0, p1, p2, th2, centre = elements()
    if along <= L1:
        return p0 + along * np.array([np.cos(th0), np.sin(th0)])
    if along <= L1 + Ls:
        return p1 + rotate(clothoid(along - L1), th0)
    angle0 = np.arctan2(p2[1] - centre[1], p2[0] - centre[0])
    angle = angle0 + (along - L1 - Ls) / R
    return centre + R * np.array([np.cos(angle), np.sin(angle)])


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "geom":
        G = [float(w) for w in words[1:10]]
    elif words[0] == "point":
        along, offset = float(words[1]), float(words[2])
        p = point_at(along) + offset * right_at(along)
        print("%.9f %.9f" % (p[0], p[1]))
    elif words[0] == "project":
        chainage, offset = project(float(words[1]), float(words[2]))
        print("%.9f %.9f" % (chainage, offset))
    else:
        sys.exit("unknown query " + words[0])
