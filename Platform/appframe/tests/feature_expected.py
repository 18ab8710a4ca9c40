#!/usr/bin/env python3
"""Length of a line and area and perimeter of a ring, by shapely.

Reads lines "line x y x y ..." and "area x y x y ..." (the vertices in
order; an area's ring closes back to its first vertex) and prints, for each,
"line LENGTH" or "area AREA PERIMETER".
"""
import sys

from shapely.geometry import LineString, Polygon

for row in open(sys.argv[1]):
    words = row.split()
    if not words:
        continue
    values = [float(w) for w in words[1:]]
    vertices = list(zip(values[0::2], values[1::2]))
    if words[0] == "line":
        print("line %.9f" % LineString(vertices).length)
    else:
        polygon = Polygon(vertices)
        print("area %.9f %.9f" % (polygon.area, polygon.exterior.length))
