#!/usr/bin/env python3
"""Runs one command and watches what it reads (for the benchmarks).

Usage: watch_run.py SAMPLES -- COMMAND [ARGS...]   (in the current folder)

Every millisecond or so it reads /proc/<pid>/io of the command and appends
"wall-clock-seconds rchar read_bytes" to SAMPLES: rchar counts the bytes the
process took through read-like calls (its local files and its sockets, from
the page cache or not), read_bytes those the disk had to deliver. A last
line "end START END PEAK-KB STATUS" gives the wall clock at the start and
the end, the peak resident size (as /usr/bin/time -v reports it: wait4's
ru_maxrss) and the exit status. The command's own output goes where this
script's goes. Matching the samples against nginx's log of request times
tells what the process had read before a given request.
"""
import os
import subprocess
import sys
import time


def read_io(pid):
    try:
        with open(f"/proc/{pid}/io") as f:
            fields = dict(line.split(": ") for line in f.read().splitlines())
        return int(fields["rchar"]), int(fields["read_bytes"])
    except (OSError, KeyError, ValueError):
        return None


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit(__doc__)
    out, cmd = sys.argv[1], sys.argv[3:]
    start = time.time()
    child = subprocess.Popen(cmd, stdin=subprocess.DEVNULL)
    samples = []
    status = None
    while status is None:
        io = read_io(child.pid)
        if io is not None:
            samples.append((time.time(), *io))
        pid, raw, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            status = os.waitstatus_to_exitcode(raw)
            break
        time.sleep(0.001)
    end = time.time()
    with open(out, "w") as f:
        for s in samples:
            f.write("%.6f %d %d\n" % s)
        f.write("end %.6f %.6f %d %d\n" % (start, end, usage.ru_maxrss, status))
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
