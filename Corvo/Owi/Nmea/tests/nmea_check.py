#!/usr/bin/python3
# The independent reader of the NMEA sentence tests: every line of the file
# named by the first argument is parsed by pynmea2 with its checksum checked.
# One output line per sentence, fields separated by tabs:
#   ok <type> key=value ...   (pynmea2's fields, and latitude/longitude in
#                              signed decimal degrees and the time as
#                              hh:mm:ss.ffffff where pynmea2 works them out;
#                              d0=... dN=... the data of a proprietary
#                              sentence without a class of its own)
#   raw <type> f1=... fN=...   (a talker sentence pynmea2 has no class for,
#                              GGQ, LLQ, LLK and GGK: its framing and checksum
#                              checked with pynmea2's checksum, the fields
#                              split as they stand)
#   error <message>
import sys

import pynmea2


def describe(message):
    out = {}
    for field, value in zip(message.fields, message.data):
        out[field[1]] = value
    if not message.fields:
        # A proprietary sentence pynmea2 has no class for: its data as pynmea2 splits it.
        for index, value in enumerate(message.data):
            out["d%d" % index] = value
    for name in ("latitude", "longitude"):
        if getattr(message, "lat", None) and getattr(message, "lon", None) and hasattr(message, name):
            out[name] = repr(getattr(message, name))
    timestamp = getattr(message, "timestamp", None)
    if timestamp is not None:
        out["time"] = timestamp.isoformat()
    return out


def main():
    with open(sys.argv[1], "rb") as f:
        lines = f.read().split(b"\r\n")
    for line in lines:
        if not line:
            continue
        text = line.decode("ascii")
        name = text[3:6]
        if text.startswith("$P") or name in pynmea2.TalkerSentence.sentence_types:
            try:
                message = pynmea2.parse(text, check=True)
                kind = getattr(message, "sentence_type", "")
                print("\t".join(["ok", kind] + ["%s=%s" % item for item in describe(message).items()]))
            except Exception as e:  # a parse failure is the finding
                print("error\t%s: %s" % (type(e).__name__, text))
            continue
        if not text.startswith("$") or len(text) < 10 or text[-3] != "*":
            print("error\tbad framing: " + text)
            continue
        body = text[1:-3]
        if "%02X" % pynmea2.NMEASentence.checksum(body) != text[-2:]:
            print("error\tbad checksum: " + text)
            continue
        parts = body.split(",")
        print("\t".join(["raw", name] + ["f%d=%s" % (i, v) for i, v in enumerate(parts[1:], 1)]))


main()
