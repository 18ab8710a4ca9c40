#!/usr/bin/python3
# The independent clock of the time zone page's test: astropy turns GPS time
# into UTC (its own leap-second table) and the zone's shift is added. Every
# input line is "<shift minutes> <first GPS s> <last GPS s> <time> <date>":
# the page read the receiver's clock at some moment between the first and
# the last GPS second and showed <time> (HH:MM:SS, rounded to the second)
# and <date> (DD.MM.YYYY). One output line per input line: "ok", or "bad"
# with the pairs that would have been right.
import datetime
import math
import sys
import warnings

warnings.simplefilter("ignore")
from astropy.utils import iers  # noqa: E402

iers.conf.auto_download = False
from astropy.time import Time  # noqa: E402


def shown(gps_seconds, shift):
    utc = Time(gps_seconds, format="gps").utc.datetime + datetime.timedelta(minutes=shift)
    rounded = (utc + datetime.timedelta(microseconds=500000)).replace(microsecond=0)
    return rounded.strftime("%H:%M:%S"), utc.strftime("%d.%m.%Y")


for line in sys.stdin:
    shift, first, last, time, date = line.split()
    shift, first, last = int(shift), float(first), float(last)
    moments = [first + s for s in range(int(math.ceil(last - first)) + 1)] + [last]
    right = {shown(moment, shift) for moment in moments}
    print("ok" if (time, date) in right else "bad " + " ".join("%s/%s" % pair for pair in sorted(right)))
