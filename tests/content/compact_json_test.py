#!/usr/bin/env python3
"""The page's JSON without whitespace: every value, key order and duplicate reads as in the
checked file, and the game started on the compacted content plays and looks the same.

    compact_json_test.py PROGRAM STAGED_ASSETS WORK_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COMPACT = os.path.join(ROOT, "tools", "web", "compact-json.py")
PROGRAM, STAGED, WORK = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


def compact_tree(assets, out):
    done = subprocess.run([sys.executable, COMPACT, "--assets", assets, "--out", out],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stdout + done.stderr)


def read(path):
    # Pairs, not dicts: a reordered or merged key is a difference.
    with open(path, encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=list)


class CompactJson(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(WORK, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    def test_tricky_texts_keep_their_values(self):
        cases = {
            "spaces_in_strings": '{ "text" : "  two  spaces\\tand a tab " }',
            "escaped_quote": '{"say": "she said \\" hi \\" ", "next": 1}',
            "backslash_last": '[ "ends in a backslash \\\\" , "x" ]',
            "escaped_newline": '{\n  "lines": "a\\nb",\r\n  "n": [ 1 ,\t2 ]\n}',
            "unicode": '{ "jp": "島 の 家", "th": "เกาะ เล็ก", "esc": "\\u00e9 \\ud83c\\udf34" }',
            "numbers": '[ 1.50 , -0.0, 1e5, 12345678901234567890 ]',
            "duplicate_keys": '{ "a": 1, "a": 2, "b" : { } , "c": [ ] }',
            "empty_strings": '{ "": "", "k": " " }',
        }
        src = os.path.join(self.work, "in")
        out = os.path.join(self.work, "out")
        os.makedirs(os.path.join(src, "scenes"))
        for name, text in cases.items():
            with open(os.path.join(src, "scenes", name + ".json"), "w", encoding="utf-8") as f:
                f.write(text)
        compact_tree(src, out)
        for name, text in cases.items():
            with self.subTest(name):
                packed = os.path.join(out, "scenes", name + ".json")
                self.assertEqual(read(packed), json.loads(text, object_pairs_hook=list))
                # Numbers are not rewritten: 1.50 stays 1.50, the long integer stays whole.
                with open(packed, encoding="utf-8") as f:
                    if name == "numbers":
                        self.assertEqual(f.read(), "[1.50,-0.0,1e5,12345678901234567890]")

    def test_a_file_gone_from_the_content_goes_from_the_copy(self):
        src = os.path.join(self.work, "in")
        out = os.path.join(self.work, "out")
        os.makedirs(src)
        for name in ("kept", "gone"):
            with open(os.path.join(src, name + ".json"), "w") as f:
                f.write('{ "name": "%s" }' % name)
        compact_tree(src, out)
        os.remove(os.path.join(src, "gone.json"))
        with open(os.path.join(src, "kept.json"), "w") as f:
            f.write('{ "name": "changed" }')
        compact_tree(src, out)
        self.assertEqual(sorted(os.listdir(out)), ["kept.json"])
        self.assertEqual(read(os.path.join(out, "kept.json")), [("name", "changed")])

    def test_the_game_on_compacted_content_plays_the_same(self):
        # As the page's package holds them: the staged files, the compacted JSON in their place.
        compacted = os.path.join(self.work, "assets")
        shutil.copytree(STAGED, compacted)
        compact_tree(STAGED, os.path.join(self.work, "json"))
        shutil.copytree(os.path.join(self.work, "json"), compacted, dirs_exist_ok=True)
        for folder, _, names in os.walk(STAGED):
            for name in names:
                if name.endswith(".json"):
                    rel = os.path.relpath(os.path.join(folder, name), STAGED)
                    self.assertEqual(read(os.path.join(compacted, rel)), read(os.path.join(STAGED, rel)), rel)
        scene = os.path.join(compacted, "scenes", "GameManager.scene.json")
        self.assertLess(os.path.getsize(scene), os.path.getsize(os.path.join(STAGED, "scenes", "GameManager.scene.json")))

        checked = subprocess.run([PROGRAM, "--strict", "--assets", compacted], capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        shots = {}
        for name, assets in (("readable", STAGED), ("compacted", compacted)):
            data = os.path.join(self.work, "data-" + name)
            shot = os.path.join(self.work, name + ".png")
            run = subprocess.run([PROGRAM, "--headless", "--data-dir", data, "--assets", assets,
                                  "--clock", "2026-12-23T10:00:00", "--seed", "1", "--frames", "150",
                                  "--screenshot", shot], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            with open(shot, "rb") as f:
                shots[name] = f.read()
        self.assertEqual(shots["readable"], shots["compacted"])


if __name__ == "__main__":
    if PROGRAM is None:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1])
