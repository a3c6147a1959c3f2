#!/usr/bin/env python3
"""Broken content files, each put into a copy of the shipped assets in turn. The strict check
names the file and the JSON path and fails; the game stops with status 3 and the same names
before it saves anything, so the player's record (made by a run on the sound content) is what
it was.

    content_faults_test.py PROGRAM STAGED_ASSETS WORK_DIR
"""

import json
import os
import shutil
import sqlite3
import subprocess
import sys
import unittest

PROGRAM, ASSETS, WORK = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


def edit_json(path, change):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    change(data)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False)


def replace_text(old, new):
    def apply(path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if old not in text:
            raise AssertionError(f"{path} holds no {old!r}")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))
    return apply


def truncate(path):
    with open(path, "rb") as f:
        text = f.read()
    with open(path, "wb") as f:
        f.write(text[: len(text) // 2])


def into_folder(path):
    os.remove(path)
    os.makedirs(path)


def structure(index, **members):
    def change(d):
        d["structureData"][index].update(members)
    return lambda path: edit_json(path, change)


def entry(index, **members):
    """Changes members of entry index of a catalogue's data list (events, diary)."""
    def change(d):
        d["data"][index].update(members)
    return lambda path: edit_json(path, change)


def set_member(key, value):
    return lambda path: edit_json(path, lambda d: d.__setitem__(key, value))


def level_table(table):
    def change(d):
        for obj in d["objects"]:
            for c in obj.get("components", []):
                if "islandRating" in c:
                    c["islandRating"]["RatingRequirement"] = table
                    return
        raise AssertionError("the main scene has no level table")
    return lambda path: edit_json(path, change)


def add_component(type_name):
    return lambda path: edit_json(path, lambda d: d["objects"][0]["components"].append({"type": type_name}))


def spawn_at(name, x, y):
    """Moves an island's event spawn point (world units, in the island's own space)."""
    def change(d):
        for obj in d["objects"]:
            for group in obj.get("children", []):
                for spawn in group.get("children", []) if group.get("name") == "Spawns" else []:
                    if spawn["name"] == name:
                        spawn["position"] = [x, y]
                        return
        raise AssertionError(f"the island has no {name}")
    return lambda path: edit_json(path, change)


def wrong_entry(path):
    edit_json(path, lambda d: d["structureData"].__setitem__(1, "a house"))


# name, file, how it is broken, texts the messages must hold
CASES = [
    ("truncated catalogue", "data/structures.json", truncate, ["data/structures.json", "not valid JSON"]),
    ("empty catalogue", "data/structures.json", set_member("structureData", []), ["/structureData"]),
    ("truncated diary", "data/diary.json", truncate, ["data/diary.json"]),
    ("main scene not JSON", "scenes/GameManager.scene.json", truncate, ["scenes/GameManager.scene.json"]),
    ("island scene not JSON", "scenes/Greenland.scene.json", truncate, ["scenes/Greenland.scene.json"]),
    ("misspelt field", "scenes/GameManager.scene.json", replace_text('"orthographicSize"', '"orthographicSise"'),
     ["scenes/GameManager.scene.json", "orthographicSise"]),
    ("overflowing price", "data/structures.json", replace_text('"price": 450', '"price": 1e400'),
     ["data/structures.json: /structureData/0/price", "number overflow"]),
    ("overflowing number in a scene", "scenes/Greenland.scene.json", replace_text('"ScrollX": 0.02', '"ScrollX": -4e999'),
     ["scenes/Greenland.scene.json: /objects/0/components/1/ScrollX", "number overflow"]),
    ("overflowing number in a template", "templates/Heart.json", replace_text('"sizeDelta": [96, 96]', '"sizeDelta": [96e999, 96]'),
     ["templates/Heart.json: /components/0/sizeDelta/0", "number overflow"]),
    ("overflowing event amount", "data/events.json", replace_text('"max": 8', '"max": 8e308'),
     ["data/events.json: /data/0/max", "number overflow"]),
    ("missing catalogue", "data/fish.json", os.remove, ["data/fish.json", "could not be read"]),
    ("missing template", "templates/Star.json", os.remove, ["templates/Star.json", "could not be read"]),
    ("catalogue replaced by a folder", "data/structures.json", into_folder, ["data/structures.json"]),
    ("scene replaced by a folder", "scenes/Greenland.scene.json", into_folder, ["scenes/Greenland.scene.json"]),
    ("price written as text", "data/structures.json", structure(0, price="450"), ["/structureData/0/price", "text"]),
    ("entry of the wrong type", "data/structures.json", wrong_entry, ["data/structures.json: /structureData/1"]),
    ("missing prefab", "data/structures.json", structure(2, structurePrefab="structures/no_such_prefab"),
     ["/structureData/2/structurePrefab", "no_such_prefab"]),
    ("unknown member", "data/structures.json", structure(0, prise=450), ["/structureData/0/prise"]),
    ("unknown component type", "scenes/Greenland.scene.json", add_component("NoSuchBehaviour"),
     ["scenes/Greenland.scene.json", "NoSuchBehaviour"]),
    ("negative price", "data/structures.json", structure(3, price=-200), ["/structureData/3/price", "-200"]),
    ("negative food", "data/structures.json", structure(4, food=-1), ["/structureData/4/food"]),
    ("negative event amount", "data/events.json", entry(1, min=-2), ["data/events.json: /data/1/min"]),
    ("event min above max", "data/events.json", entry(2, min=5, max=2), ["data/events.json: /data/2", "above max"]),
    ("diary naming no structure", "data/diary.json", entry(1, structureNum=999),
     ["data/diary.json: /data/1/structureNum", "structure 999 is not in the structure catalogue"]),
    ("diary naming no island", "data/diary.json", entry(3, islandName="Atlantis"),
     ["data/diary.json: /data/3/islandName", "Atlantis"]),
    ("diary page without a picture", "data/diary.json", entry(0, diaryImage=None), ["data/diary.json: /data/0/diaryImage"]),
    ("empty diary", "data/diary.json", set_member("data", []), ["data/diary.json: /data", "no entries"]),
    ("empty level table", "scenes/GameManager.scene.json", level_table([]), ["RatingRequirement", "empty"]),
    ("level of no points", "scenes/GameManager.scene.json", level_table([3, 0, 8]),
     ["RatingRequirement", "entry 1"]),
    ("truncated asset index", "index.json", truncate, ["index.json", "not a JSON object"]),
    ("asset index leading outside", "index.json", lambda path: edit_json(path, lambda d: d["data"].__setitem__(
        "structures", "../../structures.json")), ["index.json: /data/structures", "outside the asset folder"]),
    ("falling level table", "scenes/GameManager.scene.json", level_table([3, 5, 4, 8]),
     ["RatingRequirement", "entry 2", "fall"]),
    ("event bubble over a structure", "scenes/BeachIsle.scene.json", spawn_at("Spawn 0", 0, 1.2),
     ["scenes/BeachIsle.scene.json: Spawn 0 (0, 230)", "bubble covers the structure at Slot 0 (0, 310)"]),
    ("event bubble over a fluffy", "scenes/BeachIsle.scene.json", spawn_at("Spawn 1", 0, -0.39),
     ["scenes/BeachIsle.scene.json: Spawn 1 (0, -75)", "bubble covers the fluffy at Fluffy 0 (0, 25)"]),
    ("event over a bought upgrade", "scenes/BeachIsle.scene.json", spawn_at("Spawn 1", -2.135, -1.4),
     ["scenes/BeachIsle.scene.json: Spawn 1 (-410, -269)", "object covers the upgrade at Upgrade 0 (-410, -340)"]),
    ("event bubble over another event", "scenes/HeartIsle.scene.json", spawn_at("Spawn 1", -1.0, 2.2),
     ["scenes/HeartIsle.scene.json: Spawn 1", "covers the event at Spawn 0"]),
]


def stored_rows(data_dir):
    db = sqlite3.connect(os.path.join(data_dir, "settings.sqlite"))
    try:
        return dict(db.execute("SELECT key, value FROM prefs").fetchall())
    finally:
        db.close()


class BrokenContent(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        cls.assets = os.path.join(WORK, "assets")
        cls.data = os.path.join(WORK, "data")
        shutil.copytree(ASSETS, cls.assets)
        # A player with progress: a first run makes the record, a second loads and saves it.
        for clock in ("2026-12-23T10:00:00", "2026-12-23T11:00:00"):
            done = subprocess.run([PROGRAM, "--headless", "--size", "108x192", "--frames", "30", "--data-dir", cls.data,
                                   "--assets", cls.assets, "--clock", clock], capture_output=True, text=True)
            assert done.returncode == 0, f"the game does not run on the shipped content:\n{done.stderr}"
        cls.before = stored_rows(cls.data)
        assert cls.before.get("save"), "the first runs saved no record"

    def test_every_broken_file_is_named_and_stops_the_game(self):
        for name, target, breaks, named in CASES:
            with self.subTest(name):
                path = os.path.join(self.assets, target)
                kept = path + ".kept"
                shutil.copyfile(path, kept)
                try:
                    breaks(path)
                    strict = subprocess.run([PROGRAM, "--strict", "--assets", self.assets], capture_output=True, text=True)
                    said = strict.stdout + strict.stderr
                    self.assertEqual(strict.returncode, 1, said)
                    for text in named:
                        self.assertIn(text, said)
                    self.assertNotIn(" 0 problems", said)

                    game = subprocess.run([PROGRAM, "--headless", "--size", "108x192", "--frames", "60", "--data-dir",
                                           self.data, "--assets", self.assets, "--clock", "2026-12-24T10:00:00"],
                                          capture_output=True, text=True)
                    self.assertEqual(game.returncode, 3, game.stderr)
                    message = [line for line in game.stderr.splitlines() if "content is broken and it cannot run: " in line]
                    self.assertTrue(message, game.stderr)
                    for text in named:
                        self.assertIn(text, game.stderr)
                    self.assertEqual(stored_rows(self.data), self.before)
                finally:
                    if os.path.isdir(path):
                        shutil.rmtree(path)
                    elif os.path.exists(path):
                        os.remove(path)
                    os.replace(kept, path)

    def test_the_mended_content_runs_and_keeps_the_record(self):
        done = subprocess.run([PROGRAM, "--strict", "--assets", self.assets], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn(" 0 problems", done.stdout)


if __name__ == "__main__":
    if not PROGRAM:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1])
