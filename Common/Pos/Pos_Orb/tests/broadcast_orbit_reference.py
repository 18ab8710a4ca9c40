#!/usr/bin/env python3
"""Reference satellite positions and clocks from a RINEX 2 navigation file,
evaluated with the broadcast orbit and clock formulas of the GPS interface control
document (IS-GPS-200, table 20-IV), independently of the engine.

Usage: broadcast_orbit_reference.py NAVFILE PRN:TOE[:FITOFFSET] ...
Prints one C++ table row per evaluation time: prn, toe, fit time (seconds of
week), evaluation time, X, Y, Z (m), clock offset (s, relativistic term
included, group delay excluded)."""
import math
import sys

GM = 3.986005e14
OMEGA_E = 7.2921151467e-5
F = -4.442807633e-10


def parse(path):
    with open(path) as f:
        lines = f.read().splitlines()
    i = next(k for k, l in enumerate(lines) if 'END OF HEADER' in l) + 1
    eph = []
    while i + 8 <= len(lines):
        block = lines[i:i + 8]
        i += 8
        prn = int(block[0][0:2])
        vals = [float(block[0][22 + 19 * k:41 + 19 * k].replace('D', 'E')) for k in range(3)]
        for l in block[1:]:
            for k in range(4):
                field = l[3 + 19 * k:22 + 19 * k].replace('D', 'E').strip()
                vals.append(float(field) if field else 0.0)
        names = ['af0', 'af1', 'af2', 'iode', 'crs', 'dn', 'm0', 'cuc', 'e', 'cus', 'sqrta', 'toe', 'cic', 'omg0',
                 'cis', 'i0', 'crc', 'omg', 'omgd', 'idot', 'codes', 'week', 'l2p', 'acc', 'health', 'tgd', 'iodc',
                 'tot', 'fit', 'spare']
        d = dict(zip(names, vals))
        d['prn'] = prn
        eph.append(d)
    return eph


def position(d, t):
    a = d['sqrta'] ** 2
    n = math.sqrt(GM / a ** 3) + d['dn']
    tk = t - d['toe']
    if tk > 302400:
        tk -= 604800
    if tk < -302400:
        tk += 604800
    m = d['m0'] + n * tk
    e = m
    for _ in range(50):
        e_next = m + d['e'] * math.sin(e)
        if abs(e_next - e) < 1e-15:
            e = e_next
            break
        e = e_next
    nu = math.atan2(math.sqrt(1 - d['e'] ** 2) * math.sin(e), math.cos(e) - d['e'])
    phi = nu + d['omg']
    u = phi + d['cus'] * math.sin(2 * phi) + d['cuc'] * math.cos(2 * phi)
    r = a * (1 - d['e'] * math.cos(e)) + d['crs'] * math.sin(2 * phi) + d['crc'] * math.cos(2 * phi)
    i = d['i0'] + d['idot'] * tk + d['cis'] * math.sin(2 * phi) + d['cic'] * math.cos(2 * phi)
    om = d['omg0'] + (d['omgd'] - OMEGA_E) * tk - OMEGA_E * d['toe']
    x, y = r * math.cos(u), r * math.sin(u)
    pos = (x * math.cos(om) - y * math.cos(i) * math.sin(om), x * math.sin(om) + y * math.cos(i) * math.cos(om),
           y * math.sin(i))
    dt = t - d['toe']  # toc equals toe in this file
    clock = d['af0'] + d['af1'] * dt + d['af2'] * dt * dt + F * d['e'] * d['sqrta'] * math.sin(e)
    return pos, clock


def main():
    eph = parse(sys.argv[1])
    for request in sys.argv[2:]:
        parts = [int(v) for v in request.split(':')]
        prn, toe = parts[0], parts[1]
        fit_offset = parts[2] if len(parts) > 2 else 0
        d = next(x for x in eph if x['prn'] == prn and int(x['toe']) == toe)
        fit_time = toe + fit_offset
        centre = fit_time + 890
        for off in (-900, -450, 0, 333, 900):
            t = centre + off
            (x, y, z), clk = position(d, t)
            print('    {%2d, %6d, %6d, %9.3f, %.4f, %.4f, %.4f, %.15e},' % (prn, toe, fit_time, t, x, y, z, clk))


main()
