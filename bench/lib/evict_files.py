#!/usr/bin/env python3
"""Evicts every file under the given folders from the page cache.

Usage: evict_files.py FOLDER...

Asks the kernel to drop the cached pages of each file (posix_fadvise
DONTNEED, after an fdatasync so that none are dirty), so that a benchmark
run that reads them finds them on the disk, as a player does after a
reboot, without dropping the whole machine's cache. Prints the bytes of the
files it went through.
"""
import os
import sys

total = 0
for top in sys.argv[1:]:
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            fd = os.open(path, os.O_RDONLY)
            try:
                os.fdatasync(fd)
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
                total += os.fstat(fd).st_size
            finally:
                os.close(fd)
print(total)
