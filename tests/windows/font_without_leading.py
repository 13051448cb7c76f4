#!/usr/bin/env python3
# tests/windows/font_without_leading.py -- copies a TrueType font with its Windows cell made
# equal to its em (usWinDescent = unitsPerEm - usWinAscent), as the MS Japanese faces are built.
#
# Windows sizes a font asked for by cell height from usWinAscent + usWinDescent. The MS faces
# have no internal leading, so there the em is the whole cell; IPA's faces have 10% of leading
# and would come out 10% smaller under Wine than on Windows. Nothing but that field (and the
# checksums it touches) changes. Used only inside a test's private Wine prefix.
# usage: font_without_leading.py IN.ttf OUT.ttf
import struct
import sys


def table_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def main(source, target):
    font = bytearray(open(source, "rb").read())
    count = struct.unpack_from(">H", font, 4)[0]
    tables = {}
    for i in range(count):
        record = 12 + 16 * i
        tag, _, offset, length = struct.unpack_from(">4sIII", font, record)
        tables[tag] = (record, offset, length)
    if b"OS/2" not in tables or b"head" not in tables:
        sys.exit("font_without_leading: %s has no OS/2 or head table" % source)

    head_offset = tables[b"head"][1]
    units_per_em = struct.unpack_from(">H", font, head_offset + 18)[0]
    record, offset, length = tables[b"OS/2"]
    win_ascent = struct.unpack_from(">H", font, offset + 74)[0]
    if not 0 < win_ascent <= units_per_em:
        sys.exit("font_without_leading: %s has an unusable usWinAscent %d" % (source, win_ascent))
    struct.pack_into(">H", font, offset + 76, units_per_em - win_ascent)
    struct.pack_into(">I", font, record + 4, table_checksum(bytes(font[offset:offset + length])))

    # The whole-file checksum lives in head, computed with that field at zero.
    struct.pack_into(">I", font, head_offset + 8, 0)
    struct.pack_into(">I", font, head_offset + 8, (0xB1B0AFBA - table_checksum(bytes(font))) & 0xFFFFFFFF)
    open(target, "wb").write(font)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: font_without_leading.py IN.ttf OUT.ttf")
    main(sys.argv[1], sys.argv[2])
