#!/usr/bin/python3
"""cmake/pack_uuid.py -- gives the pack's loader an id made from the pack's bytes.

usage: pack_uuid.py PACK LOADER

The packager writes a fresh random "package_uuid" into the loader (LOADER) each time, so two
builds of the same pack differ. The id only tells a cached pack from a newer one; one derived
from the bytes of PACK does that too, and is the same for every build of the same pack.
"""
import hashlib
import re
import sys
import uuid


def main():
    pack, loader = sys.argv[1:3]
    with open(pack, "rb") as f:
        digest = hashlib.sha256(f.read()).digest()
    pack_id = str(uuid.UUID(bytes=digest[:16], version=4))
    with open(loader, encoding="utf-8") as f:
        text = f.read()
    text, count = re.subn(r'"package_uuid": "[0-9a-f-]{36}"', f'"package_uuid": "{pack_id}"', text)
    if count != 1:
        sys.exit(f"pack_uuid: expected one package_uuid in {loader}, found {count}")
    with open(loader, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
