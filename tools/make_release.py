#!/usr/bin/env python3
"""Writes the release zip: quorvane.exe, the user guide 使用说明.txt and LICENSE.

The guide and the licence become Windows text (UTF-8 with a byte order mark, CR LF line ends), so
that Notepad on any Windows shows them right; @PROJECT_VERSION@ in the guide becomes the version.
Entry names are stored in code page 936 without the UTF-8 flag, as Explorer, WinRAR and 7-Zip read
them on a Chinese Windows, plus an Info-ZIP Unicode Path field holding the UTF-8 name for tools that
read it. The zip is written beside its final name and renamed into place when complete.

Usage: make_release.py --version 1.0.0 --exe quorvane.exe --guide 使用说明.txt --license LICENSE --out DIR
"""
import argparse
import os
import struct
import sys
import time
import zipfile
import zlib


class Cp936Entry(zipfile.ZipInfo):
    """A zip entry whose name is stored in code page 936, with the UTF-8 name in a 0x7075 field."""

    def __init__(self, name, date_time):
        super().__init__(name, date_time)
        encoded = name.encode("gbk")
        if encoded != name.encode("ascii", "replace"):
            utf8 = name.encode("utf-8")
            body = struct.pack("<BI", 1, zlib.crc32(encoded)) + utf8
            self.extra = struct.pack("<HH", 0x7075, len(body)) + body

    def _encodeFilenameFlags(self):
        return self.filename.encode("gbk"), self.flag_bits & ~0x800


def windows_text(path, version):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = text.lstrip("\ufeff").replace("@PROJECT_VERSION@", version)
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--version", "--exe", "--guide", "--license", "--out"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    with open(args.exe, "rb") as f:
        exe = f.read()
    entries = [
        ("quorvane.exe", exe),
        ("使用说明.txt", windows_text(args.guide, args.version)),
        ("LICENSE", windows_text(args.license, args.version)),
    ]
    stamp = time.localtime(int(os.environ.get("SOURCE_DATE_EPOCH", time.time())))[:6]
    stamp = (max(stamp[0], 1980),) + stamp[1:]

    os.makedirs(args.out, exist_ok=True)
    target = os.path.join(args.out, f"quorvane-{args.version}-win32.zip")
    partial = target + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, data in entries:
            entry = Cp936Entry(name, stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0  # MS-DOS: no Unix permission bits
            archive.writestr(entry, data)
    os.replace(partial, target)
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
