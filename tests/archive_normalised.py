#!/usr/bin/env python3
"""Checks that a package is packed as cmake/normalize_archive.py packs it.
Every entry of a .tar.gz must be owned by root (0/0) and dated EPOCH, and its
gzip header must hold no time. Every entry of a .zip must be dated EPOCH in
UTC, or 1980 where EPOCH is earlier, since a zip cannot show an earlier
date. Prints the first problems, and fails where there is any.

  archive_normalised.py PACKAGE EPOCH
"""
import sys
import tarfile
import time
import zipfile
path, epoch = sys.argv[1], int(sys.argv[2])
problems = []
if path.endswith(".tar.gz"):
    with open(path, "rb") as f:
        if f.read(8)[4:8] != bytes(4):
            problems.append("its gzip header holds a time")
    with tarfile.open(path) as archive:
        for m in archive.getmembers():
            if (m.uid, m.gid, m.uname, m.gname) != (0, 0, "root", "root"):
                problems.append(f"{m.name} is owned by {m.uid}/{m.gid} ({m.uname}/{m.gname}), not root's 0/0")
            if m.mtime != epoch:
                problems.append(f"{m.name} is dated {m.mtime}, not {epoch}")
else:
    want = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if info.date_time != want:
                problems.append(f"{info.filename} is dated {info.date_time}, not {want} (UTC)")
print("; ".join(problems[:5]))
sys.exit(1 if problems else 0)
