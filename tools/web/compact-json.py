#!/usr/bin/python3
"""Writes the page's copy of the staged JSON content without the whitespace between tokens.

The page parses every scene, template and table on its main thread, and the largest scene is
mostly indentation; the desktop keeps the readable files. Only whitespace outside strings is
dropped, so every value, key order and duplicate reads exactly as in the checked file. A file
whose compact form is unchanged is left alone, so the package is not packed again.

  compact-json.py --assets STAGED_ASSETS --out FOLDER
"""
import argparse
import os
import sys

WHITESPACE = b" \t\r\n"


def compact(text):
    out = bytearray()
    in_string = False
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if in_string:
            # Copy the string up to its closing quote in one piece, escapes included.
            j = i
            while j < n and text[j] != 0x22:
                j += 2 if text[j] == 0x5C else 1
            out += text[i:j + 1]
            i = j + 1
            in_string = False
            continue
        if c == 0x22:
            in_string = True
            out.append(c)
        elif c not in WHITESPACE:
            out.append(c)
        i += 1
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    wanted = set()
    for folder, _, names in os.walk(args.assets):
        for name in names:
            if not name.endswith(".json"):
                continue
            source = os.path.join(folder, name)
            rel = os.path.relpath(source, args.assets)
            target = os.path.join(args.out, rel)
            wanted.add(rel)
            with open(source, "rb") as f:
                packed = compact(f.read())
            try:
                with open(target, "rb") as f:
                    if f.read() == packed:
                        continue
            except FileNotFoundError:
                pass
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(packed)
    # A file gone from the content goes from the copy too.
    for folder, _, names in os.walk(args.out):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.relpath(path, args.out) not in wanted:
                os.remove(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
