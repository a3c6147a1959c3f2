#!/usr/bin/env python3
"""The balance tables (assets/data/balance): a wrong or missing field stops the generator with
the file and field named, and a designer's change to one number changes only what it should."""

import difflib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATE = os.path.join(ROOT, "tools", "scene-gen", "generate.py")
ASSETS = os.path.join(ROOT, "assets")
TABLES = os.path.join(ASSETS, "data", "balance")


def run(*args):
    done = subprocess.run([sys.executable, GENERATE, *args], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def pirate(d):
    return d["islands"][1]


def drop(d, key):
    del d[key]


# name, table, edit, what the message must say
BROKEN = [
    ("price written as text", "islands.json", lambda d: pirate(d).update(price="1000"),
     "data/balance/islands.json: /islands/1/price: expected an integer"),
    ("level left out", "islands.json", lambda d: drop(pirate(d), "level"),
     "data/balance/islands.json: /islands/1/level: missing"),
    ("misspelt field", "islands.json", lambda d: pirate(d).update(prise=pirate(d).pop("price")),
     "data/balance/islands.json: /islands/1/prise: not a field of an island"),
    ("island never listed", "islands.json", lambda d: d["islands"].pop(1),
     "data/balance/islands.json: /islands: PirateIsle has no entry"),
    ("island listed twice", "islands.json", lambda d: d["islands"].append(d["islands"][0]),
     "data/balance/islands.json: /islands/9/scene: Greenland is listed twice"),
    ("unknown island", "islands.json", lambda d: pirate(d).update(scene="PirateIsland"),
     "data/balance/islands.json: /islands/1/scene: \"PirateIsland\" is not an island"),
    ("level past the rating table", "islands.json", lambda d: pirate(d).update(level=25),
     "data/balance/islands.json: /islands/1/level: 25 is never reached"),
    ("negative price", "islands.json", lambda d: pirate(d).update(price=-1),
     "data/balance/islands.json: /islands/1/price: -1 is out of range"),
    ("no event interval", "islands.json", lambda d: pirate(d).update(eventSpawnSeconds=0),
     "data/balance/islands.json: /islands/1/eventSpawnSeconds: 0 is out of range"),
    ("no events", "islands.json", lambda d: pirate(d).update(events=[]),
     "data/balance/islands.json: /islands/1/events: expected at least 1"),
    ("percentage over 100", "islands.json", lambda d: pirate(d)["events"][2].update(percentage=150),
     "data/balance/islands.json: /islands/1/events/2/percentage: 150 is out of range"),
    ("unknown event object", "islands.json", lambda d: pirate(d)["events"][0].update(eventObject="events/dragon"),
     "data/balance/islands.json: /islands/1/events/0/eventObject: \"events/dragon\" is not an event object"),
    ("flag written as a number", "islands.json", lambda d: pirate(d)["events"][0].update(initialSpawnOnly=1),
     "data/balance/islands.json: /islands/1/events/0/initialSpawnOnly: expected true or false"),
    ("upgrade of no structure", "upgrades.json", lambda d: d["upgrades"]["RockIsle"][1].update(structure="structures/castle"),
     "data/balance/upgrades.json: /upgrades/RockIsle/1/structure: \"structures/castle\" is not a structure"),
    ("upgrade cost left out", "upgrades.json", lambda d: drop(d["upgrades"]["RockIsle"][0], "cost"),
     "data/balance/upgrades.json: /upgrades/RockIsle/0/cost: missing"),
    ("upgrade rating with a fraction", "upgrades.json", lambda d: d["upgrades"]["RockIsle"][0].update(rating=2.5),
     "data/balance/upgrades.json: /upgrades/RockIsle/0/rating: expected an integer"),
    ("more upgrades than corners", "upgrades.json",
     lambda d: d["upgrades"]["Greenland"].append(dict(d["upgrades"]["Greenland"][0])),
     "data/balance/upgrades.json: /upgrades/Greenland: expected at most 2"),
    ("upgrade a diary quest needs cut", "upgrades.json", lambda d: d["upgrades"]["RockIsle"].pop(),
     "data/balance/upgrades.json: /upgrades/RockIsle: the diary's entry 19 (\"Gold Among the Stones\") is earned at "
     "upgrade 1, and the list has 1"),
    ("island without an upgrade list", "upgrades.json", lambda d: drop(d["upgrades"], "HeartIsle"),
     "data/balance/upgrades.json: /upgrades: HeartIsle has no list"),
    ("level needing no stars", "levels.json", lambda d: d["ratingRequirement"].__setitem__(4, 0),
     "data/balance/levels.json: /ratingRequirement/4: 0 is out of range"),
    ("empty rating table", "levels.json", lambda d: d.update(ratingRequirement=[]),
     "data/balance/levels.json: /ratingRequirement: expected at least 1"),
    ("pop-up giving no hearts", "levels.json", lambda d: d.update(happinessCollectAmount=0),
     "data/balance/levels.json: /happinessCollectAmount: 0 is out of range"),
]


class Tables:
    """A scratch copy of the shipped tables."""

    def __init__(self, folder):
        self.folder = os.path.join(folder, "balance")
        shutil.copytree(TABLES, self.folder)

    def edit(self, name, change):
        path = os.path.join(self.folder, name)
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        change(data)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False, indent=2)

    def write(self, name, text):
        with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
            f.write(text)


class BrokenTables(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="balance-test-")
        self.tables = Tables(self.scratch.name)

    def tearDown(self):
        self.scratch.cleanup()

    def assert_check_names(self, named):
        code, out = run("--check", "--tables", self.tables.folder)
        self.assertNotEqual(code, 0, out)
        self.assertIn(named, out)
        self.assertIn("problem(s) in the balance tables", out)

    def test_every_broken_field_is_named(self):
        for name, table, change, named in BROKEN:
            with self.subTest(name):
                shutil.rmtree(self.tables.folder)
                self.tables = Tables(self.scratch.name)
                self.tables.edit(table, change)
                self.assert_check_names(named)

    def test_unreadable_tables_are_named(self):
        cases = [("levels.json", "{\"ratingRequirement\": [3, 5", "data/balance/levels.json: /: not valid JSON"),
                 ("islands.json", "[]", "data/balance/islands.json: /: expected the islands table (an object), found a list"),
                 ("upgrades.json", "{\"upgrades\": {}, \"upgrades\": {}}", "data/balance/upgrades.json: /: not valid JSON"),
                 ("upgrades.json", None, "data/balance/upgrades.json: /: could not be read")]
        for table, text, named in cases:
            with self.subTest(table=table, text=text):
                shutil.rmtree(self.tables.folder)
                self.tables = Tables(self.scratch.name)
                if text is None:
                    os.remove(os.path.join(self.tables.folder, table))
                else:
                    self.tables.write(table, text)
                self.assert_check_names(named)

    def test_a_broken_table_writes_nothing(self):
        self.tables.edit("islands.json", lambda d: pirate(d).update(price="1000"))
        out = os.path.join(self.scratch.name, "out")
        code, text = run("--assets", out, "--tables", self.tables.folder)
        self.assertEqual(code, 1, text)
        self.assertFalse(os.path.exists(out), "the generator wrote files from a broken table")


class DesignerChanges(unittest.TestCase):
    """One edit in one table, regenerated: only the scene that carries the number changes."""

    def changed_lines(self, table, change):
        with tempfile.TemporaryDirectory(prefix="balance-test-") as scratch:
            tables = Tables(scratch)
            tables.edit(table, change)
            out = os.path.join(scratch, "assets")
            code, text = run("--assets", out, "--tables", tables.folder)
            self.assertEqual(code, 0, text)
            changes = {}
            for folder, _, files in os.walk(out):
                for name in files:
                    rel = os.path.relpath(os.path.join(folder, name), out)
                    with open(os.path.join(out, rel), encoding="utf-8") as f:
                        made = f.read().splitlines()
                    with open(os.path.join(ASSETS, rel), encoding="utf-8") as f:
                        shipped = f.read().splitlines()
                    diff = [line for line in difflib.unified_diff(shipped, made, lineterm="", n=0)
                            if line[:1] in "+-" and not line.startswith(("+++", "---"))]
                    if diff:
                        changes[rel] = [line[0] + line[1:].strip() for line in diff]
            return changes

    def test_one_number_changes_one_place(self):
        cases = [
            ("an island's price", "islands.json", lambda d: pirate(d).update(price=1250),
             {"scenes/GameManager.scene.json": ['-"text": "800",', '+"text": "1250",']}),
            ("an island's map level", "islands.json", lambda d: pirate(d).update(level=4),
             # the button's level and the level its hint shows on the map
             {"scenes/GameManager.scene.json": ['-"text": "4",', '+"text": "5",',
                                                '-"ratingRequirement": 3,', '+"ratingRequirement": 4,']}),
            ("an upgrade's cost", "upgrades.json", lambda d: d["upgrades"]["RockIsle"][0].update(cost=4500),
             {"scenes/RockIsle.scene.json": ['-"cost": 1300,', '+"cost": 4500,']}),
            ("one island's event", "islands.json", lambda d: d["islands"][4]["events"][6].update(percentage=10),
             {"scenes/AutumnIsle.scene.json": [
                 '-{"eventObject": "events/rain_cloud", "percentage": 4, "initialSpawnOnly": false},',
                 '+{"eventObject": "events/rain_cloud", "percentage": 10, "initialSpawnOnly": false},']}),
            ("an island's event interval", "islands.json", lambda d: d["islands"][8].update(eventSpawnSeconds=45),
             {"scenes/ForestIsle.scene.json": ['-"eventSpawnSeconds": 30,', '+"eventSpawnSeconds": 45,']}),
        ]
        for name, table, change, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.changed_lines(table, change), expected)

    def test_the_rating_table_reaches_the_main_scene(self):
        changes = self.changed_lines("levels.json", lambda d: d["ratingRequirement"].append(95))
        self.assertEqual(list(changes), ["scenes/GameManager.scene.json"])
        removed, added = changes["scenes/GameManager.scene.json"]
        self.assertEqual(added, removed.replace("-", "+", 1).replace("65, 70]", "65, 70, 95]"))


if __name__ == "__main__":
    unittest.main()
