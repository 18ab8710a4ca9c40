#!/usr/bin/python3
# The independent ephemeris of the sun's azimuth tests: astropy's apparent
# sun (get_sun, seen from the place through AltAz, no refraction). The file
# named by the one argument has lines "<latitude> <longitude> <first> <last>":
# WGS84 degrees and two moments of UTC in seconds since 1970 (a call that
# reads the clock ran between them). One output line per input line:
# "<azimuth at first> <azimuth at last> <elevation at first>", degrees; the
# azimuth clockwise from true north.
import sys
import warnings

warnings.simplefilter("ignore")
from astropy.utils import iers  # noqa: E402

# Only the tables astropy brings along: nothing is fetched. Beyond them UT1
# is taken as UTC, less than 0.01 degree of azimuth.
iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = "ignore"
import astropy.units as u  # noqa: E402
from astropy.coordinates import AltAz, EarthLocation, get_sun  # noqa: E402
from astropy.time import Time  # noqa: E402

rows = [[float(field) for field in line.split()] for line in open(sys.argv[1]) if line.strip()]
if rows:
    lat = [r[0] for r in rows] * 2
    lon = [r[1] for r in rows] * 2
    moments = Time([r[2] for r in rows] + [r[3] for r in rows], format="unix", scale="utc")
    place = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, 0 * u.m)
    seen = get_sun(moments).transform_to(AltAz(obstime=moments, location=place, pressure=0 * u.hPa))
    azimuth, elevation = seen.az.deg, seen.alt.deg
    for k in range(len(rows)):
        print("%.9f %.9f %.9f" % (azimuth[k], azimuth[k + len(rows)], elevation[k]))
