#!/usr/bin/env python3
"""Writes the seed corpus of the archive-reader harness into corpus/backup_reader/.

Names starting with "ok-" are sound one-volume archives; every other seed must be refused by
`tovik-cli archive`. The harness splits an input at "=VOL=" into the archive and its volumes
(.002, .003 ...), so the "vol-" seeds reach the volume change.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "backup_reader")
OUT_VALID = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "backup_reader_valid")
TIME = (44 << 25) | (3 << 21) | (5 << 16) | (10 << 11) | (30 << 5) | 7
INT_MIN = -(2**31)
VOLUME_MARK = b"=VOL="


def i32(value):
    return struct.pack("<i", value)


def text(data):
    return i32(len(data)) + data


def header(title=b"T", total=0, count=0):
    return text(title) + i32(total) + i32(count)


def entry(name):
    return text(name) + i32(TIME)


def zblock(data):
    return text(zlib.compress(data))


def stored(data):
    return i32(-len(data)) + data


def section(*blocks):
    return b"EC2\0" + b"".join(blocks) + i32(0)


def old_section(*blocks):
    body = b"".join(text(block) for block in blocks)
    return b"ECS\0" + i32(len(body)) + body


def prose(size):
    lines = b"".join(b"Line %d of the sample text.\n" % n for n in range(size // 20 + 1))
    return lines[:size]


SAMPLE = prose(3000)
VALID = header(b"T", len(SAMPLE) + 5, 2) + entry(b"c:\\datos\\bdppal.dat") + \
    section(zblock(SAMPLE)) + entry(b"/home/ana/datos/bdgrupos.dat") + \
    section(stored(b"12345")) + i32(0)
IN_BLOCKS = header() + entry(b"/d/a.dat") + b"EC2\0"
CODED = bytes([0x40, 0x18, 0x00]) + b"abc" + bytes([0x00, 0x35, 0x00, 0x00, 0x01]) + b"!z"
RUNS = bytes([0x40, 0xFF, 0xFF]) + (bytes([0x00, 0x0F, 0xFF]) + b"r") * 16
FIRST_VOLUME = header() + entry(b"/d/split.dat") + section(zblock(SAMPLE)) + \
    text(b"NEXT:DISK002")

SEEDS = {
    "ok-empty.bck": header(b"Empty") + i32(0),
    "ok-one-file.bck": VALID,
    "ok-empty-file.bck": header(b"T", 0, 1) + entry(b"/d/empty.dat") + section() + i32(0),
    "ok-file-list.bck": header(b"T", 20, 1) + entry(b"FILE:LIST") +
        section(zblock(b"/d/a.dat\t1234=5\r\n")) + entry(b"/d/a.dat") +
        section(stored(b"abcde")) + i32(0),
    "ok-old-section.bck": header() + entry(b"c:\\datos\\old.dat") +
        old_section(b"\x80stored ", CODED) + i32(0),
    "bad-name-dotdot-backslash.bck": header() + entry(b"..\\..\\x") + section(stored(b"x")) +
        i32(0),
    "bad-name-mixed.bck": header() + entry(b"a\\../../x") + section(stored(b"x")) + i32(0),
    "ok-name-absolute.bck": header() + entry(b"/etc/x") + section(stored(b"x")) + i32(0),
    "bad-name-dotdot.bck": header() + entry(b"..") + section(stored(b"x")) + i32(0),
    "bad-name-control.bck": header() + entry(b"/d/a\x01b") + section(stored(b"x")) + i32(0),
    "bad-empty-file.bck": b"",
    "bad-truncated-header.bck": VALID[:6],
    "bad-truncated-entry.bck": VALID[:len(VALID) // 2],
    "bad-truncated-end.bck": VALID[:-4],
    "bad-signature.bck": header() + entry(b"/d/a.dat") + b"XYZ\0" + i32(0) + i32(0),
    "bad-negative-title.bck": i32(-1),
    "bad-int-min-title.bck": i32(INT_MIN),
    "bad-negative-name-length.bck": header() + i32(-5),
    "bad-int-min-name-length.bck": header() + i32(INT_MIN),
    "bad-huge-name-length.bck": header() + i32(0x7FFFFFFF),
    "bad-int-min-block.bck": IN_BLOCKS + i32(INT_MIN),
    "bad-huge-block.bck": IN_BLOCKS + i32(0x7FFFFFFF) + b"x" * 16,
    "bad-negative-huge-block.bck": IN_BLOCKS + i32(-0x7FFFFFFF) + b"x" * 16,
    "bad-zlib-broken.bck": IN_BLOCKS + text(b"not a zlib stream") + i32(0) + i32(0),
    "bad-zlib-too-far.bck": IN_BLOCKS + zblock(b"a" * 16385) + i32(0) + i32(0),
    "bad-zlib-trailing.bck": IN_BLOCKS + text(zlib.compress(SAMPLE) + b"zz") + i32(0) + i32(0),
    "bad-old-negative-size.bck": header() + entry(b"a") + b"ECS\0" + i32(-1),
    "bad-old-copy-before-start.bck": header() + entry(b"a") +
        old_section(bytes([0x40, 0x80, 0x00, 0x00, 0x13])) + i32(0),
    "bad-old-expands-too-far.bck": header() + entry(b"a") + old_section(RUNS) + i32(0),
    "bad-change-before-entry.bck": header() + text(b"NEXT:DISK002"),
    "bad-missing-volume.bck": FIRST_VOLUME,
    "bad-self-naming-volume.bck": header() + entry(b"/d/a.dat") + section(stored(b"x")) +
        text(b"NEXT:DISK001"),
    "vol-two-volumes.bck": FIRST_VOLUME + VOLUME_MARK + section(stored(b"rest")) +
        entry(b"/d/b.dat") + section(zblock(b"b")) + i32(0),
    "vol-self-naming-second.bck": FIRST_VOLUME + VOLUME_MARK + section(stored(b"rest")) +
        text(b"NEXT:DISK002"),
    "vol-skipping-a-volume.bck": FIRST_VOLUME + VOLUME_MARK + section(stored(b"rest")) +
        text(b"NEXT:DISK004") + VOLUME_MARK + section() + i32(0),
    "vol-second-without-section.bck": FIRST_VOLUME + VOLUME_MARK + i32(0),
}


def main():
    # Sound archives ("ok-") start the fuzzer from valid input; every hostile seed lies in a
    # folder of its own, where each one must be refused.
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(OUT_VALID, exist_ok=True)
    for name, data in SEEDS.items():
        folder = OUT_VALID if name.startswith("ok-") else OUT
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)
    print("%d seeds in %s and %s" % (len(SEEDS), OUT, OUT_VALID))


if __name__ == "__main__":
    main()
