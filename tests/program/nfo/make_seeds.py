#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the NFO reader fuzz target's large seeds into nfo_reader_corpus/: files that reach long
lines, the end of text memory and the end of the line table, up to 70,000 bytes. Run it again
after a change here; the files it makes are committed beside the small hand-made ones."""
import pathlib
import random

CORPUS = pathlib.Path(__file__).resolve().parent / "nfo_reader_corpus"
CR, LF, CTRL_Z = b"\r", b"\n", b"\x1a"


def line(length, fill=b"x"):
    return (fill * length)[:length]


def seeds():
    # Lines around the 255 kept characters, each with another line end.
    yield "long_lines", b"".join([
        line(254) + CR + LF, line(255, b"a") + CR + LF, line(256, b"b") + CR,
        line(300, b"c") + CR + LF, line(1000, b"d") + LF + CR + LF, line(255) + CR + CR + LF])
    # The table's 210 lines and more; the lines after the 210th are never read.
    yield "table_end", b"".join(b"%d" % n + CR + LF for n in range(1, 241))
    # Full lines from row 1 to row 210: the last rows run past the end of text memory.
    yield "end_of_memory", b"".join(
        line(255, bytes([0x41 + n % 26])) + CR + LF for n in range(210))
    # One line feed-only run of 70,000 bytes: a single line of its first 255.
    yield "line_feeds_only", b"".join(line(79, b"y") + LF for _ in range(875))
    # 70,000 bytes of lines of every length and line end, control codes inside them, and a
    # Ctrl-Z just before the end.
    generator = random.Random(18)
    body = bytearray()
    ends = [CR + LF, CR, LF, LF + CR, CR + CR + LF]
    while len(body) < 69_990:
        length = generator.choice([0, 1, 79, 80, 254, 255, 256, generator.randrange(600)])
        characters = bytes(generator.choice(b"\t\x00\x01\xdb abcXYZ0123") for _ in range(length))
        body += characters + generator.choice(ends)
    yield "mixed_70000", bytes(body[:69_990]) + CTRL_Z + b"after the end"[:9]


def main():
    for name, data in seeds():
        assert len(data) <= 70_000, name
        (CORPUS / name).write_bytes(data)


if __name__ == "__main__":
    main()
