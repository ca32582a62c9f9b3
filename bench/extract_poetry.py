#!/usr/bin/env python3
"""Turns the chinese-poetry package's JSON files into plain UTF-8 text (title, author, lines),
the real Chinese text that benchmark books are made of. Usage: extract_poetry.py PACKAGE_DIR OUT [MAX_MB]"""
import json
import os
import sys


def poems(package_dir):
    for folder, _, names in sorted(os.walk(package_dir)):
        for name in sorted(names):
            if not name.endswith(".json"):
                continue
            try:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    data = json.load(f)
            except (ValueError, OSError):
                continue
            if not isinstance(data, list):
                continue
            for poem in data:
                if isinstance(poem, dict) and isinstance(poem.get("paragraphs"), list):
                    yield poem


def main():
    package_dir, out_path = sys.argv[1], sys.argv[2]
    limit = int(sys.argv[3] if len(sys.argv) > 3 else 32) * 1024 * 1024
    written = 0
    with open(out_path + ".partial", "w", encoding="utf-8") as out:
        for poem in poems(package_dir):
            lines = [str(poem.get("title") or poem.get("rhythmic") or ""), str(poem.get("author") or "")]
            lines += [str(p) for p in poem["paragraphs"]]
            text = "\n".join(line for line in lines if line) + "\n\n"
            out.write(text)
            written += len(text.encode("utf-8"))
            if written >= limit:
                break
    os.replace(out_path + ".partial", out_path)
    print(f"{out_path}: {written} bytes of UTF-8 text")


if __name__ == "__main__":
    main()
