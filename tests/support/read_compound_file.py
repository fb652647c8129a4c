#!/usr/bin/env python3
"""Reads a compound file (the container of the older office files) the way a strict reader would and prints its
streams as JSON: a list of [path, size, SHA-256 of the content]. Fails with a message on any broken rule: the header,
sector chains that loop, run outside the file or are not marked, table sectors that are not marked as such, and a
directory tree that is not a red-black tree in name order."""
import hashlib
import json
import struct
import sys

FREE, END, FAT_SECT, DIFAT_SECT, NONE = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC, 0xFFFFFFFF


def fail(message):
    sys.exit("broken compound file: " + message)


data = open(sys.argv[1], "rb").read()
if len(data) < 512 or data[:8] != bytes.fromhex("D0CF11E0A1B11AE1"):
    fail("no signature")
(minor, major, order, shift, mini_shift) = struct.unpack_from("<HHHHH", data, 0x18)
if (major, order, shift, mini_shift) != (3, 0xFFFE, 9, 6):
    fail("not a version 3 file of 512-byte sectors")
(dir_sectors, fat_count, dir_start, _, cutoff, minifat_start, minifat_count, difat_start,
 difat_count) = struct.unpack_from("<IIIIIIIII", data, 0x28)
if dir_sectors != 0 or cutoff != 4096:
    fail("header fields")
if (len(data) - 512) % 512:
    fail("the file is not whole sectors")
sector_count = (len(data) - 512) // 512


def sector(n):
    if n >= sector_count:
        fail("sector %d outside the file" % n)
    return data[512 + n * 512: 512 + (n + 1) * 512]


fat_sectors = list(struct.unpack_from("<109I", data, 0x4C))
listed = []
n = difat_start
for _ in range(difat_count):
    listed.append(n)
    entries = struct.unpack("<128I", sector(n))
    fat_sectors += entries[:127]
    n = entries[127]
if n != END and difat_count:
    fail("the list of table sectors does not end")
if any(s != FREE for s in fat_sectors[fat_count:]):
    fail("table sector slots beyond the count")
fat_sectors = fat_sectors[:fat_count]
fat = []
for s in fat_sectors:
    fat += struct.unpack("<128I", sector(s))
for s in fat_sectors:
    if fat[s] != FAT_SECT:
        fail("table sector %d not marked" % s)
for s in listed:
    if fat[s] != DIFAT_SECT:
        fail("list sector %d not marked" % s)
if len(fat) < sector_count:
    fail("the table does not cover the file")

used = set()
used_mini = set()


def chain(start, table, limit, taken=used):
    sectors = []
    n = start
    while n != END:
        if n >= limit or n in taken or len(sectors) > limit:
            fail("a chain loops or leaves the file at %d" % n)
        taken.add(n)
        sectors.append(n)
        n = table[n]
    return sectors


def read(start, table, limit):
    return b"".join(sector(n) for n in chain(start, table, limit))


directory = read(dir_start, fat, sector_count)
entries = []
for at in range(0, len(directory), 128):
    raw = directory[at:at + 128]
    length = struct.unpack_from("<H", raw, 0x40)[0]
    name = raw[:max(length - 2, 0)].decode("utf-16-le")
    kind, color = raw[0x42], raw[0x43]
    left, right, child = struct.unpack_from("<III", raw, 0x44)
    start, size = struct.unpack_from("<IQ", raw, 0x74)
    entries.append(dict(name=name, kind=kind, color=color, left=left, right=right, child=child, start=start,
                        size=size))
root = entries[0]
if root["kind"] != 5 or root["name"] != "Root Entry":
    fail("no root entry")

minifat = []
if minifat_count:
    minifat_bytes = read(minifat_start, fat, sector_count)
    if len(minifat_bytes) != minifat_count * 512:
        fail("the mini table's sector count")
    minifat = list(struct.unpack("<%dI" % (len(minifat_bytes) // 4), minifat_bytes))
mini_stream = read(root["start"], fat, sector_count) if root["start"] != END else b""
if len(mini_stream) < root["size"]:
    fail("the mini stream is shorter than its size")


def key(name):
    return (len(name), name.upper())


streams = []
seen = set()


def walk(n, low, high, prefix=""):
    """Returns the black height below entry n, checking the order and the colours."""
    if n == NONE:
        return 1
    if n >= len(entries) or n in seen:
        fail("the tree points to entry %d twice or outside" % n)
    seen.add(n)
    e = entries[n]
    if (low is not None and key(e["name"]) <= low) or (high is not None and key(e["name"]) >= high):
        fail("entry %r out of order" % e["name"])
    for side in ("left", "right"):
        if e["color"] == 0 and e[side] != NONE and entries[e[side]]["color"] == 0:
            fail("two red entries in a row at %r" % e["name"])
    lh = walk(e["left"], low, key(e["name"]), prefix)
    rh = walk(e["right"], key(e["name"]), high, prefix)
    if lh != rh:
        fail("unequal black heights at %r" % e["name"])
    if e["kind"] == 1:
        if e["child"] != NONE and entries[e["child"]]["color"] != 1:
            fail("the tree's top is not black in %r" % e["name"])
        walk(e["child"], None, None, prefix + e["name"] + "/")
        return lh + (1 if e["color"] == 1 else 0)
    if e["kind"] != 2:
        fail("entry %r is not a stream or storage" % e["name"])
    if e["size"] < 4096:
        if e["size"] == 0:
            content = b""
        else:
            sectors = chain(e["start"], minifat, len(minifat), used_mini)
            content = b"".join(mini_stream[s * 64:(s + 1) * 64] for s in sectors)
    else:
        content = read(e["start"], fat, sector_count)
    if len(content) < e["size"]:
        fail("stream %r is shorter than its size" % e["name"])
    streams.append([prefix + e["name"], e["size"], hashlib.sha256(content[:e["size"]]).hexdigest()])
    return lh + (1 if e["color"] == 1 else 0)


if root["child"] != NONE and entries[root["child"]]["color"] != 1:
    fail("the tree's top is not black")
walk(root["child"], None, None)
for s in range(sector_count):
    if s not in used and fat[s] not in (FAT_SECT, DIFAT_SECT):
        fail("sector %d belongs to nothing" % s)
json.dump(sorted(streams), sys.stdout)
