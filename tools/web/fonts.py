#!/usr/bin/python3
"""Gathers the browser build's fonts from Debian's font packages into one folder.

The faces the font library's chain asks for are copied, the CJK ones cut down (with
fonttools) to the characters the game's texts use, and fonts.json lists them for the
bundled font finder. Each font package's copyright file goes along for the credits.

  fonts.py --assets STAGED_ASSETS --out FOLDER
"""
import argparse
import json
import os
import shutil
import sys

from fontTools import subset, ttLib

# family, bold, Debian file, face in a collection, Debian package (for its licence)
WHOLE = [
    ("Comfortaa", False, "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", "fonts-comfortaa"),
    ("Comfortaa", True, "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", "fonts-comfortaa"),
    ("Noto Sans", False, "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "fonts-noto-core"),
    ("Noto Sans", True, "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", "fonts-noto-core"),
    ("Noto Sans Thai", False, "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "fonts-noto-core"),
    ("Noto Sans Thai", True, "/usr/share/fonts/truetype/noto/NotoSansThai-Bold.ttf", "fonts-noto-core"),
    ("DejaVu Sans", False, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"),
    ("DejaVu Sans", True, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"),
]
CJK_COLLECTION = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
CJK_PACKAGE = "fonts-noto-cjk"
# family, the texts whose characters it gets. Bold is synthesised for these faces: a bold
# CJK file would double the download.
# The last item is the character the font library checks each face's script with.
# Traditional Chinese gets its own face: the Simplified one draws some of its characters in
# mainland forms.
CJK = [
    ("Noto Sans CJK JP", {"JPN"}, "\u3042"),
    ("Noto Sans CJK KR", {"KOR"}, "\uD55C"),
    ("Noto Sans CJK SC", {"CNSimplified"}, "\u6C49"),
    ("Noto Sans CJK TC", {"CNTaiwan"}, "\u6F22"),
]


# The keys the texts are written under, one per language the game speaks.
LANGUAGES = {"EN", "SP", "FR", "ptBR", "RU", "CNSimplified", "CNTaiwan", "JPN", "GER", "ITA", "KOR", "VIET", "MY",
             "THAI"}


def texts_by_language(folder):
    """Every string the assets hold, by the language key it sits under."""
    found = {}

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if isinstance(value, str):
                    found.setdefault(key, set()).update(value)
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".json"):
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    walk(json.load(f))
    return found


def is_cjk(ch):
    cp = ord(ch)
    return (0x2E80 <= cp <= 0x9FFF or 0xAC00 <= cp <= 0xD7AF or 0xF900 <= cp <= 0xFAFF or
            0xFF00 <= cp <= 0xFFEF or 0x1100 <= cp <= 0x11FF or 0x3130 <= cp <= 0x318F or
            0x20000 <= cp <= 0x2FA1F)


def face_index(collection, family):
    fonts = ttLib.TTCollection(collection).fonts
    for i, font in enumerate(fonts):
        if font["name"].getDebugName(1) == family:
            return i
    sys.exit(f"fonts.py: {collection} has no face {family}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    listed, packages = [], set()

    for family, bold, path, package in WHOLE:
        name = os.path.basename(path)
        shutil.copyfile(path, os.path.join(args.out, name))
        listed.append({"family": family, "bold": bold, "file": name})
        packages.add(package)

    texts = texts_by_language(args.assets)
    for family, languages, sample in CJK:
        chars = {sample}
        for language in languages:
            chars |= texts.get(language, set())
        if family.endswith("JP"):
            # Text shown in every language (not under a language's key) falls back to it.
            chars |= {ch for key, found in texts.items() if key not in LANGUAGES for ch in found if is_cjk(ch)}
        chars |= {chr(c) for c in range(0x20, 0x7F)}
        name = family.replace(" ", "") + "-Regular-subset.otf"
        options = subset.Options()
        options.font_number = face_index(CJK_COLLECTION, family)
        options.layout_features = ["*"]
        options.name_languages = ["*"]
        font = subset.load_font(CJK_COLLECTION, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(ord(c) for c in chars))
        subsetter.subset(font)
        subset.save_font(font, os.path.join(args.out, name), options)
        listed.append({"family": family, "bold": False, "file": name})
        packages.add(CJK_PACKAGE)

    licences = os.path.join(args.out, "licences")
    os.makedirs(licences, exist_ok=True)
    for package in sorted(packages):
        shutil.copyfile(f"/usr/share/doc/{package}/copyright", os.path.join(licences, package + ".txt"))
    with open(os.path.join(args.out, "fonts.json"), "w", encoding="utf-8") as f:
        json.dump({"fonts": listed, "licences": sorted(packages)}, f, indent=1)


if __name__ == "__main__":
    main()
