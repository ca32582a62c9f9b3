#!/usr/bin/env python3
"""What a user might write instead of pagewisp-cli: convert every book below SOURCE into TARGET
(flattened, each as NAME.txt), with Python's zlib. The benchmark times it against pagewisp-cli."""
import os
import struct
import sys
import zlib


def convert(source, target):
    with open(source, "rb") as f:
        book = f.read()
    index_size, = struct.unpack_from("<I", book, 80)
    chapters, blocks = struct.unpack_from("<hh", book, 88)
    index = zlib.decompress(book[104:104 + index_size])
    area = 104 + index_size
    with open(target, "wb") as out:
        out.write(b"\xff\xfe")
        for i in range(blocks):
            offset, size = struct.unpack_from("<II", index, 72 * chapters + 8 * i)
            out.write(zlib.decompress(book[area + offset:area + offset + size]))


def main():
    source_folder, target_folder = sys.argv[1], sys.argv[2]
    os.makedirs(target_folder, exist_ok=True)
    for folder, _, names in os.walk(source_folder):
        for name in names:
            stem = name.rsplit(".", 1)[0] if "." in name else name
            convert(os.path.join(folder, name), os.path.join(target_folder, stem + ".txt"))


if __name__ == "__main__":
    main()
