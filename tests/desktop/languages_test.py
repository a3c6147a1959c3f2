#!/usr/bin/env python3
"""The menu entry and the AppStream file speak the game's 14 languages: every text a software
centre or a menu shows has a translation for each of the game's locales."""
import sys
import xml.etree.ElementTree as ET

LOCALES = ["es", "fr", "pt_BR", "ru", "zh_CN", "zh_TW", "ja", "de", "it", "ko", "vi", "ms", "th"]
LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def main(desktop, metainfo):
    problems = []
    entry = {}
    for line in open(desktop, encoding="utf-8"):
        if "=" in line and not line.startswith("["):
            key, value = line.rstrip("\n").split("=", 1)
            entry[key] = value
    for key in ["GenericName", "Comment", "Keywords"]:
        for locale in LOCALES:
            if not entry.get(f"{key}[{locale}]", "").strip():
                problems.append(f"{desktop}: no {key}[{locale}]")
    root = ET.parse(metainfo).getroot()
    # Each English text (no xml:lang) is followed by one translation per locale.
    for tag in ["summary", "description/p", "description/ul/li"]:
        texts = root.findall(tag)
        english = [t for t in texts if LANG not in t.attrib]
        if not english:
            problems.append(f"{metainfo}: no {tag}")
        for locale in LOCALES:
            got = [t for t in texts if t.attrib.get(LANG) == locale and (t.text or "").strip()]
            if len(got) != len(english):
                problems.append(f"{metainfo}: {len(got)} of {len(english)} {tag} in {locale}")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
