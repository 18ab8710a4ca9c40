#!/usr/bin/env python3
"""Walks the seeds FIRST..LAST with the key walk explorer, WORKERS processes at once.

usage: walk.py EXPLORER FIRST LAST WORKERS OUT
  e.g. taskset -c 2-14 nice -n 10 python3 walk.py build/test/bin/keywalk_explorer 1000 1199 8 /tmp/walks
Each process walks a batch of seeds. When one dies (a sanitiser report, a key not handled in time),
its trail names the seed and the keys it pressed, and the batch goes on after that seed. Every
failing walk is a line of OUT/failures.txt: seed, kind (stuck, hang, asan, ubsan, exit status), log
file, keys; its keys and a text of its log are what shrink.py takes. Logs of runs that passed go.
"""
import os
import sys
import threading

import keywalk

BATCH = 10  # seeds per process at most: a start of the firmware and the plug-ins serves several walks
BATCH_TIMEOUT = 1800  # seconds; the explorer's own watchdog reports a key not handled far sooner


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    explorer = os.path.abspath(sys.argv[1])
    first, last, workers, out = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    os.makedirs(out, exist_ok=True)
    batch_size = max(1, min(BATCH, -(-(last - first + 1) // workers)))  # every worker busy on a short range
    lock = threading.Lock()
    next_seed = first
    walked = 0
    failures = open(os.path.join(out, "failures.txt"), "a")

    def take():
        nonlocal next_seed
        with lock:
            if next_seed > last:
                return None
            batch = next_seed, min(last, next_seed + batch_size - 1)
            next_seed = batch[1] + 1
            return batch

    def record(seed, kind, log, keys):
        with lock:
            failures.write(f"{seed}\t{kind}\t{log}\t{keys}\n")
            failures.flush()
            print(f"FAIL seed {seed}: {kind} ({log})", flush=True)

    def work(worker):
        nonlocal walked
        runs = 0
        while (batch := take()) is not None:
            seed, end = batch
            while seed <= end:
                runs += 1
                trail = os.path.join(out, f"trail-{worker}-{runs}")
                log = os.path.join(out, f"log-{worker}-{runs}")
                status = keywalk.run(explorer, {"FS_KEY_WALK_SEEDS": f"{seed}-{end}", "FS_KEY_WALK_TRAIL": trail},
                                     log, BATCH_TIMEOUT)
                text = open(log, errors="replace").read()
                # One line a walk, "seed N: keys"; a walk the process did not finish has no newline.
                lines = open(trail).read().split("\n") if os.path.exists(trail) else [""]
                finished, unfinished = lines[:-1], lines[-1]
                for line in finished:
                    walk_seed, keys = line.split(": ", 1)
                    walk_seed = int(walk_seed.split()[1])
                    if f"[  FAILED  ] Walks/KeyWalkTest.TheDesktopIsReachedAgainAfterTheKeys/seed{walk_seed}," in text:
                        record(walk_seed, "stuck", log, keys)
                with lock:
                    walked += len(finished)
                if unfinished.strip():
                    walk_seed, _, keys = unfinished.partition(": ")
                    walk_seed = int(walk_seed.split()[1])
                    kind = ("hang" if "not handled within" in text else "asan" if "AddressSanitizer" in text
                            else "ubsan" if "runtime error" in text else f"exit {status}")
                    record(walk_seed, kind, log, keys)
                    with lock:
                        walked += 1
                    seed = walk_seed + 1
                else:
                    if status not in (0, 1):
                        record(seed, f"exit {status} before a walk", log, "")
                    seed = end + 1
                if status == 0:
                    os.unlink(log)
                    os.unlink(trail)

    threads = [threading.Thread(target=work, args=(w,)) for w in range(workers)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(f"walked {walked} seeds", flush=True)


main()
