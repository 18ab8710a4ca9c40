#!/usr/bin/env python3
"""Shrinks a failing walk of the key walk explorer to fewer keys (delta debugging, JOBS candidates at once).

usage: shrink.py EXPLORER SEED KEYS SIGNATURE [JOBS]
  e.g. taskset -c 2-14 nice -n 10 python3 shrink.py build/test/bin/keywalk_explorer 7846 "13,27,4 |27,13" \
       "invalid enum load" 12
SEED and KEYS: a line of walk.py's failures.txt (KEYS a comma list; its " |" marks the walk's end and
is read as a comma). SIGNATURE: a text of the failing log. A candidate fails alike when its log holds
SIGNATURE. Prints each shorter list found, and the shortest last ("RESULT k,k,...").
"""
import os
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import keywalk

RUN_TIMEOUT = 600  # seconds for one walk


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    explorer, seed, signature = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[4]
    jobs = int(sys.argv[5]) if len(sys.argv) == 6 else 12
    keys = [k.strip() for k in sys.argv[3].replace("|", ",").split(",") if k.strip()]
    results = {}

    def fails(candidate):
        listed = ",".join(candidate)
        if listed not in results:
            with tempfile.NamedTemporaryFile(prefix="keywalk-shrink-", suffix=".log") as log:
                keywalk.run(explorer, {"FS_KEY_WALK_SEEDS": seed, "FS_KEY_WALK_KEYS": listed}, log.name, RUN_TIMEOUT)
                results[listed] = signature in open(log.name, errors="replace").read()
        return results[listed]

    def first_failing(candidates, pool):
        for candidate, failed in zip(candidates, pool.map(fails, candidates)):
            if failed:
                return candidate
        return None

    with ThreadPoolExecutor(jobs) as pool:
        if not fails(keys):
            sys.exit("the walk does not fail alike")
        parts = 2
        while len(keys) >= 2:
            size = (len(keys) + parts - 1) // parts
            chunks = [keys[i:i + size] for i in range(0, len(keys), size)]
            complements = [sum(chunks[:i] + chunks[i + 1:], []) for i in range(len(chunks))]
            found = first_failing(chunks + complements, pool)
            if found is not None:
                parts = 2 if found in chunks else max(parts - 1, 2)
                keys = found
                print(f"{len(keys)} keys: {','.join(keys)}", flush=True)
            elif parts >= len(keys):
                break
            else:
                parts = min(len(keys), parts * 2)
        # One key at a time, so that none is left over.
        while (found := first_failing([keys[:i] + keys[i + 1:] for i in range(len(keys))], pool)) is not None:
            keys = found
    print("RESULT " + ",".join(keys), flush=True)


main()
