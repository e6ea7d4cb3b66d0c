#!/usr/bin/python3
"""Seals a built site: smaller on the wire, and ready for offline play.

    seal.py SITE TEMPLATE

1. Beside each program and data file that gzip makes at least a tenth
   smaller, writes FILE.gz, and lists it in files.json under "gz" with its
   size: the loader fetches that one where the browser can unpack it
   (DecompressionStream), so even a plain static server that compresses
   nothing sends the small one. The wasm shrinks to about 40%; the pictures,
   PNGs already, stay as they are.
2. Names the build by a hash of the names and bytes of every file of the site
   (but files.json, which only describes the others, and sw.js), and writes
   that version into files.json.
3. Writes SITE/sw.js from the service worker's TEMPLATE with the version and
   the list of the site's files. Two builds with the same files get the same
   version; any changed byte gives a new one, and with it a new service worker
   that replaces the old build's cache whole.

Prints the version.
"""
import gzip
import hashlib
import json
import os
import sys

DESCRIBED = "files.json"
WORKER = "sw.js"
PACKED = (".wasm", ".js", ".data")
UNPACKED = ("texts.js", "loader.js", "offline.js")  # read by the page before it can unpack anything


def pack(site, files):
    packed = {}
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not name.endswith(PACKED) or name in UNPACKED or name == WORKER or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            raw = f.read()
        # mtime 0 and no name: the same input gives the same bytes.
        small = gzip.compress(raw, compresslevel=9, mtime=0)
        if len(small) > 0.9 * len(raw):
            continue
        with open(path + ".gz", "wb") as f:
            f.write(small)
        packed[name] = {"file": name + ".gz", "bytes": len(small)}
    files["gz"] = packed


def site_files(site):
    names = []
    for folder, dirs, files in os.walk(site):
        dirs.sort()
        for f in files:
            rel = os.path.relpath(os.path.join(folder, f), site).replace(os.sep, "/")
            if rel != WORKER:
                names.append(rel)
    return sorted(names)


def version_of(site, names):
    h = hashlib.sha256()
    for name in names:
        if name == DESCRIBED:
            continue
        h.update(name.encode("utf-8") + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()[:16]


def main(argv):
    if len(argv) != 3:
        print("usage: seal.py SITE TEMPLATE", file=sys.stderr)
        return 2
    site, template = argv[1], argv[2]
    described = os.path.join(site, DESCRIBED)
    try:
        with open(template, encoding="utf-8") as f:
            worker = f.read()
        with open(described, encoding="utf-8") as f:
            files = json.load(f)
    except (OSError, ValueError) as e:
        print(f"seal.py: {e}", file=sys.stderr)
        return 1
    for placeholder in ("'__PELMORA_VERSION__'", "__PELMORA_FILES__"):
        if placeholder not in worker:
            print(f"seal.py: {template} has no {placeholder} to fill in", file=sys.stderr)
            return 1
    pack(site, files)
    names = site_files(site)
    version = version_of(site, names)
    files["version"] = version
    with open(described, "w", encoding="utf-8") as f:
        json.dump(files, f, indent=2)
        f.write("\n")
    worker = worker.replace("'__PELMORA_VERSION__'", json.dumps(version))
    worker = worker.replace("__PELMORA_FILES__", json.dumps(names))
    with open(os.path.join(site, WORKER), "w", encoding="utf-8") as f:
        f.write(worker)
    print(version)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
