#!/usr/bin/env python3
"""Writes two versions of a big random file for the benchmarks.

Usage: make_pack.py OLD NEW MIB SEED EDITS

OLD is MIB MiB of random bytes (as packed and compressed game data look),
written in blocks so that any size fits in little memory. NEW is OLD with
EDITS scattered edits: one in each of EDITS equal slots, at a random place
inside it, so they spread over the whole file and never overlap; each of
0.1-0.5 MB (at most half its slot, for small sizes); in turn an overwrite,
an insertion, an overwrite, a deletion. The edits' lengths and kinds come
from their own generator, so every size gets the same edits. Prints "new-bytes
inserted deleted".
"""
import random
import sys

BLOCK = 16 * 1024 * 1024


def write_random(path, size, r):
    with open(path, "wb") as f:
        for at in range(0, size, BLOCK):
            f.write(r.randbytes(min(BLOCK, size - at)))


def copy_range(src, dst, length):
    while length > 0:
        piece = src.read(min(BLOCK, length))
        if not piece:
            raise SystemExit("the old file ended early")
        dst.write(piece)
        length -= len(piece)


def main():
    old, new, mib, seed, n = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    size = mib * 1024 * 1024
    write_random(old, size, random.Random(seed))
    er = random.Random(seed * 7919 + n)
    slot = size // n
    new_bytes = inserted = deleted = 0
    with open(old, "rb") as src, open(new, "wb") as dst:
        at = 0
        for i in range(n):
            length = min(er.randint(100_000, 500_000), slot // 2)
            pos = i * slot + int(er.random() * (slot - length))
            copy_range(src, dst, pos - at)
            at = pos
            kind = ("overwrite", "insert", "overwrite", "delete")[i % 4]
            if kind in ("overwrite", "insert"):
                dst.write(er.randbytes(length))
                new_bytes += length
            if kind == "insert":
                inserted += length
            if kind in ("overwrite", "delete"):
                src.seek(length, 1)
                at += length
            if kind == "delete":
                deleted += length
        copy_range(src, dst, size - at)
    print(new_bytes, inserted, deleted)


if __name__ == "__main__":
    main()
