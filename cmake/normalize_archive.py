#!/usr/bin/env python3
"""Rewrites a .tar.gz or a .zip that CPack made so that it keeps nothing of
who made it, when or where: every entry owned by root (uid and gid 0), dated
SOURCE_DATE_EPOCH (in UTC, a zip's DOS times too), in the order of its
names, and gzip's header without a name or a time. What each entry holds,
and its mode, stay as they are.

  normalize_archive.py FILE

Run by CPack after it packs (cmake/normalize-archive.cmake).
"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def tar_gz(path, epoch):
    with tarfile.open(path, "r:gz") as source:
        entries = [(m, source.extractfile(m).read() if m.isfile() else None)
                   for m in source.getmembers()]
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as target:
        for member, data in sorted(entries, key=lambda entry: entry[0].name):
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            member.mtime = epoch
            member.pax_headers = {}
            target.addfile(member, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as z:
            z.write(packed.getvalue())


def zip_file(path, epoch):
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    date_time = time.gmtime(max(epoch, 315532800))[:6]  # a DOS time starts in 1980
    with zipfile.ZipFile(path, "w") as target:
        for info, data in sorted(entries, key=lambda entry: entry[0].filename):
            entry = zipfile.ZipInfo(info.filename, date_time)
            entry.create_system = info.create_system
            entry.external_attr = info.external_attr
            entry.compress_type = zipfile.ZIP_STORED if info.is_dir() else zipfile.ZIP_DEFLATED
            target.writestr(entry, data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    if path.endswith(".tar.gz"):
        tar_gz(path, epoch)
    elif path.endswith(".zip"):
        zip_file(path, epoch)
    else:
        sys.exit(f"normalize_archive.py: neither a .tar.gz nor a .zip: {path}")


if __name__ == "__main__":
    main()
