#!/usr/bin/env python3
"""Writes src/text/unicode_table.cpp, the width and word class of every character, from the
Unicode data files (Debian's unicode-data package puts them in /usr/share/unicode).

Usage: scripts/make_unicode_table.py [data-dir] > src/text/unicode_table.cpp

Width: 0 for marks (Mn, Mc, Me: they join the character before them), format characters (Cf,
but for the soft hyphen and the prepended concatenation marks, which show) and the conjoining
Hangul vowels and final consonants; 2 for East Asian wide and full-width characters (W, F,
unassigned ones of the wide blocks included); else 1. Everything below U+0300 is 1: control
characters are the callers' to handle. A word character is a letter, mark or number (L, M, N).
"""

import sys

LIMIT = 0xE1000  # past the table every character is 1 wide and no word character
SHIFT = 7        # code points per block: 128


def ranges(path):
    for line in open(path, encoding="utf-8"):
        line = line.split("#")[0].strip()
        if not line:
            continue
        code, value = (field.strip() for field in line.split(";")[:2])
        first, _, last = code.partition("..")
        yield int(first, 16), int(last or first, 16), value


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    category = ["Cn"] * LIMIT
    first = None
    for line in open(f"{data}/UnicodeData.txt", encoding="utf-8"):
        fields = line.split(";")
        code, name, cat = int(fields[0], 16), fields[1], fields[2]
        if code >= LIMIT:
            continue
        if name.endswith(", First>"):
            first = code
            continue
        for point in range(first if name.endswith(", Last>") else code, code + 1):
            category[point] = cat

    east_asian = ["N"] * LIMIT
    for first, last in ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                        (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)):
        east_asian[first:last + 1] = ["W"] * (last + 1 - first)
    for first, last, value in ranges(f"{data}/EastAsianWidth.txt"):
        if first < LIMIT:
            last = min(last, LIMIT - 1)
            east_asian[first:last + 1] = [value] * (last + 1 - first)

    shown_format = {0x00AD}
    for first, last, value in ranges(f"{data}/PropList.txt"):
        if value == "Prepended_Concatenation_Mark":
            shown_format.update(range(first, last + 1))

    def char_class(point):
        cat = category[point]
        if point < 0x300:
            width = 1
        elif (cat in ("Mn", "Mc", "Me") or (cat == "Cf" and point not in shown_format)
              or 0x1160 <= point <= 0x11FF or 0xD7B0 <= point <= 0xD7FF):
            width = 0
        elif east_asian[point] in ("W", "F"):
            width = 2
        else:
            width = 1
        return width | (4 if cat[0] in "LMN" else 0)

    size = 1 << SHIFT
    blocks = {}
    index = []
    for start in range(0, LIMIT, size):
        block = tuple(char_class(point) for point in range(start, start + size))
        index.append(blocks.setdefault(block, len(blocks)))
    assert len(blocks) <= 256, "block numbers no longer fit a byte: widen char_blocks"

    out = sys.stdout
    out.write("// Made by scripts/make_unicode_table.py from the Unicode data files; do not edit.\n")
    out.write('#include "text/unicode_table.h"\n\n')
    out.write("namespace lorvane::print::unicode {\n\n")
    out.write("// clang-format off\n")
    out.write(f"static_assert(table_limit == 0x{LIMIT:X} && block_shift == {SHIFT});\n\n")
    out.write(f"const std::uint8_t char_blocks[{len(index)}] = {{\n")
    for row in range(0, len(index), 24):
        out.write("  " + ",".join(str(n) for n in index[row:row + 24]) + ",\n")
    out.write("};\n\n")
    out.write(f"const std::uint8_t char_classes[{len(blocks) * size}] = {{\n")
    for block in blocks:
        for row in range(0, size, 64):
            out.write("  " + ",".join(str(n) for n in block[row:row + 64]) + ",\n")
    out.write("};\n")
    out.write("// clang-format on\n\n")
    out.write("}  // namespace lorvane::print::unicode\n")


if __name__ == "__main__":
    main()
