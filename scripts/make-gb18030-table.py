#!/usr/bin/env python3
"""Writes shell/common/text_view/gb18030_table.cpp: the GB18030 characters of
two bytes, and of four bytes up to U+FFFF, as this system's iconv (glibc) maps
them. Four-byte codes above U+FFFF follow a formula and are not tabled. Run once, from anywhere; the output is committed.
  scripts/make-gb18030-table.py [OUTPUT]"""
import ctypes
import ctypes.util
import os
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
converter = libc.iconv_open(b"UTF-32LE", b"GB18030")
if converter in (None, ctypes.c_void_p(-1).value):
    sys.exit("iconv has no GB18030 converter")


def code_point(sequence):
    """The one code point `sequence` decodes to, or 0."""
    libc.iconv(converter, None, None, None, None)
    source = ctypes.create_string_buffer(sequence, len(sequence))
    target = ctypes.create_string_buffer(16)
    source_at = ctypes.c_char_p(ctypes.addressof(source))
    target_at = ctypes.c_char_p(ctypes.addressof(target))
    source_left = ctypes.c_size_t(len(sequence))
    target_left = ctypes.c_size_t(16)
    done = libc.iconv(converter, ctypes.byref(source_at), ctypes.byref(source_left),
                      ctypes.byref(target_at), ctypes.byref(target_left))
    if done == ctypes.c_size_t(-1).value or source_left.value or 16 - target_left.value != 4:
        return 0
    return int.from_bytes(target.raw[:4], "little")


TRAILS = [t for t in range(0x40, 0xFF) if t != 0x7F]
two_byte = [code_point(bytes([lead, trail])) for lead in range(0x81, 0xFF) for trail in TRAILS]

# Four-byte codes in order of their linear index; runs of consecutive code
# points become one range, unassigned codes a range of code point 0.
BMP_FOUR_BYTE = 39420
ranges = []
for index in range(BMP_FOUR_BYTE):
    b4 = 0x30 + index % 10
    b3 = 0x81 + index // 10 % 126
    b2 = 0x30 + index // 1260 % 10
    b1 = 0x81 + index // 12600
    point = code_point(bytes([b1, b2, b3, b4]))
    if ranges:
        first_index, first_point = ranges[-1]
        if (point == 0 and first_point == 0) or (
                point and first_point and point == first_point + index - first_index):
            continue
    ranges.append((index, point))


def rows(values, per_line):
    for start in range(0, len(values), per_line):
        yield "    " + " ".join(values[start:start + per_line])


out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "shell", "common", "text_view",
    "gb18030_table.cpp")
with open(out, "w", encoding="utf-8") as f:
    f.write("// Written by scripts/make-gb18030-table.py from glibc's iconv; do not edit.\n")
    f.write('#include "shell/common/text_view/gb18030_table.h"\n\n')
    f.write("namespace quillet {\n\n// clang-format off\n")
    f.write("const char32_t kGb18030TwoByte[kGb18030Leads * kGb18030Trails] = {\n")
    f.write("\n".join(rows(["0x%04X," % c for c in two_byte], 11)) + "\n};\n\n")
    f.write("const Gb18030Range kGb18030FourByte[] = {\n")
    f.write("\n".join(rows(["{%d, 0x%04X}," % r for r in ranges], 5)) + "\n};\n")
    f.write("const size_t kGb18030FourByteRanges = %d;\n" % len(ranges))
    f.write("// clang-format on\n\n}  // namespace quillet\n")
print("%d two-byte codes mapped, %d four-byte ranges" % (sum(1 for c in two_byte if c),
                                                         len(ranges)))
