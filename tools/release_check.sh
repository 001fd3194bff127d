#!/usr/bin/env bash
# Checks the release zip as a user meets it: its three entries under their names (code page 936, and
# the UTF-8 name field), the guide and licence as Windows text with the version filled in; then
# unpacks it into a fresh folder and runs the Windows check (release_e2e.exe) against the program
# there. Usage: tools/release_check.sh ZIP VERSION release_e2e.exe
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zip=$1 version=$2 driver=$3
if [ ! -f "$zip" ]; then
  echo "release_check: $zip is missing; \`make release\` writes it" >&2
  exit 1
fi
folder=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-release.XXXXXX")
trap 'rm -rf "$folder"' EXIT

python3 - "$zip" "$version" "$folder" <<'PY'
import struct, sys, zipfile, zlib
path, version, folder = sys.argv[1:]
errors = []
with zipfile.ZipFile(path, metadata_encoding="gbk") as z:
    names = [i.filename for i in z.infolist()]
    if names != ["quorvane.exe", "使用说明.txt", "LICENSE"]:
        errors.append(f"entries {names}")
    for info in z.infolist():
        if info.flag_bits & 0x800:
            errors.append(f"{info.filename}: UTF-8 flag set")
        if not info.filename.isascii():
            tag, size, v, crc = struct.unpack_from("<HHBI", info.extra)
            if (tag, v, crc) != (0x7075, 1, zlib.crc32(info.filename.encode("gbk"))) or \
                    info.extra[9:4 + size].decode("utf-8") != info.filename:
                errors.append(f"{info.filename}: no Unicode Path field")
    if z.testzip() is not None:
        errors.append("damaged entry")
    for name in ("使用说明.txt", "LICENSE"):
        data = z.read(name)
        text = data[3:].decode("utf-8")
        if not data.startswith(b"\xef\xbb\xbf") or "\n" in text.replace("\r\n", ""):
            errors.append(f"{name}: not UTF-8 with a byte order mark and CR LF")
        if "@PROJECT_VERSION@" in text:
            errors.append(f"{name}: version not filled in")
    if f"Quorvane {version} 使用说明" not in z.read("使用说明.txt").decode("utf-8-sig"):
        errors.append("guide: no version in its title")
    if not z.read("LICENSE").decode("utf-8-sig").startswith("MIT License"):
        errors.append("LICENSE: not the MIT licence")
    if not z.read("quorvane.exe").startswith(b"MZ"):
        errors.append("quorvane.exe: not a program")
    z.extractall(folder)
for e in errors:
    print("release_check:", e, file=sys.stderr)
sys.exit(1 if errors else 0)
PY

# Wine sees the Linux file system as drive Z:.
QV_RELEASE_FOLDER="Z:${folder//\//\\}" "$here/winrun" "$driver"
