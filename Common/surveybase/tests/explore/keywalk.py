"""Runs the key walk explorer once, for walk.py and shrink.py (not a program of its own)."""
import contextlib
import glob
import os
import shutil
import subprocess
import tempfile


def run(explorer, settings, log, timeout):
    """Runs the explorer with the FS_KEY_WALK_* variables of settings, its output written to the file
    log, in a temporary directory of its own. What a killed run leaves (that directory and the named
    objects of its scope) is removed. Returns the exit status, or None when it ran past timeout seconds."""
    tmp = tempfile.mkdtemp(prefix="keywalk-")
    try:
        with open(log, "w") as out:
            process = subprocess.Popen([explorer], stdout=out, stderr=subprocess.STDOUT,
                                       env=dict(os.environ, TMPDIR=tmp, **settings))
            try:
                status = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                status = None
        for name in glob.glob(f"/dev/shm/fs-run{process.pid}t*-*"):
            with contextlib.suppress(FileNotFoundError):
                os.unlink(name)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return status
