#!/usr/bin/env python3
"""Writes two versions of a big random file for the benchmarks.

Usage: make_pack.py OLD NEW MIB SEED EDITS [random|sparse]

OLD is MIB MiB of random bytes (as packed and compressed game data look),
written in blocks so that any size fits in little memory. NEW is OLD with
EDITS scattered edits: one in each of EDITS equal slots, at a random place
inside it, so they spread over the whole file and never overlap; each of
0.1-0.5 MB (at most half its slot, for small sizes); in turn an overwrite,
an insertion, an overwrite, a deletion. The edits' lengths and kinds come
from their own generator, so every size gets the same edits. Prints "new-bytes
inserted deleted".

With "sparse", OLD is zeros on a hole, taking no room on the disk, and NEW
the same edits on zeros (holes between them): for files of many GiB on a
disk without the room for two of them.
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


def edits(size, seed, n):
    """(kind, position in the old file, length) of each edit, in file order."""
    er = random.Random(seed * 7919 + n)
    slot = size // n
    for i in range(n):
        length = min(er.randint(100_000, 500_000), slot // 2)
        pos = i * slot + int(er.random() * (slot - length))
        yield ("overwrite", "insert", "overwrite", "delete")[i % 4], pos, length, er


def write_sparse(old, new, size, seed, n):
    """OLD all zeros; NEW zeros with the edits' bytes where they land."""
    with open(old, "wb") as f:
        f.truncate(size)
    new_bytes = inserted = deleted = 0
    shift = 0
    with open(new, "wb") as dst:
        for kind, pos, length, er in edits(size, seed, n):
            if kind in ("overwrite", "insert"):
                dst.seek(pos + shift)
                dst.write(er.randbytes(length))
                new_bytes += length
            if kind == "insert":
                shift += length
                inserted += length
            if kind == "delete":
                shift -= length
                deleted += length
        dst.truncate(size + shift)
    print(new_bytes, inserted, deleted)


def main():
    old, new, mib, seed, n = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    size = mib * 1024 * 1024
    if len(sys.argv) > 6 and sys.argv[6] == "sparse":
        return write_sparse(old, new, size, seed, n)
    write_random(old, size, random.Random(seed))
    new_bytes = inserted = deleted = 0
    with open(old, "rb") as src, open(new, "wb") as dst:
        at = 0
        for kind, pos, length, er in edits(size, seed, n):
            copy_range(src, dst, pos - at)
            at = pos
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
