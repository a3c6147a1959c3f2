"""The balance tables in assets/data/balance: island prices, levels and events, upgrades, the
rating table. The generator bakes them into the scenes; the game never reads these files.

Every problem is reported as "file: /json/path: what is wrong", the form the game uses for its
own content, and all of them at once, so one run of ./check lists everything to mend.
"""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
FOLDER = os.path.join(ASSETS, "data", "balance")

ISLAND_FIELDS = ("scene", "level", "price", "eventSpawnSeconds", "events")
EVENT_FIELDS = ("eventObject", "percentage", "initialSpawnOnly")
UPGRADE_FIELDS = ("structure", "cost", "rating")
LEVEL_FIELDS = ("ratingRequirement", "happinessCollectAmount")


class TableError(Exception):
    def __init__(self, problems):
        super().__init__("\n".join(problems))
        self.problems = problems


class Tables:
    """The loaded tables: levels (dict), islands and upgrades (dicts by scene name)."""

    def __init__(self, levels, islands, upgrades):
        self.levels, self.islands, self.upgrades = levels, islands, upgrades


_loaded = None


def tables():
    """The tables load() read last; load() runs first in every generator run."""
    if _loaded is None:
        raise RuntimeError("balance.load() has not run")
    return _loaded


_KINDS = ((bool, "a boolean"), (int, "an integer"), (float, "a number with a fraction"), (str, "a string"),
          (list, "a list"), (dict, "an object"))  # bool first: it is an int to Python


def _kind(value):
    return next((name for kind, name in _KINDS if isinstance(value, kind)), "null")


class _Reader:
    """Reads one table, collecting its problems with their JSON paths."""

    def __init__(self, folder, name, problems):
        self.file = "data/balance/" + name
        self.problems = problems
        self.value = None
        path = os.path.join(folder, name)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            self.fail("", f"could not be read ({e.strerror})")
            return
        try:
            self.value = json.loads(text, object_pairs_hook=self._no_twins)
        except ValueError as e:
            self.fail("", f"not valid JSON: {e}")

    def _no_twins(self, pairs):
        out = {}
        for key, value in pairs:
            if key in out:
                raise ValueError(f"the member {key!r} is written twice")
            out[key] = value
        return out

    def fail(self, path, message):
        self.problems.append(f"{self.file}: {path or '/'}: {message}")

    def record(self, value, path, fields, what):
        """An object with exactly these members; returns it, or None after a problem."""
        if not isinstance(value, dict):
            self.fail(path, f"expected {what} (an object), found {_kind(value)}")
            return None
        whole = True
        for key in value:
            if key not in fields:
                self.fail(f"{path}/{key}", f"not a field of {what} (its fields: {', '.join(fields)})")
                whole = False
        for key in fields:
            if key not in value:
                self.fail(f"{path}/{key}", "missing")
                whole = False
        return value if whole else None

    def integer(self, value, path, low, high=None, why=""):
        if isinstance(value, bool) or not isinstance(value, int):
            self.fail(path, f"expected an integer, found {_kind(value)}")
            return False
        if value < low or (high is not None and value > high):
            span = f"from {low} to {high}" if high is not None else f"at least {low}"
            self.fail(path, f"{value} is out of range: expected {span}{why}")
            return False
        return True

    def boolean(self, value, path):
        if not isinstance(value, bool):
            self.fail(path, f"expected true or false, found {_kind(value)}")

    def items(self, value, path, what, least=0, most=None, why=""):
        if not isinstance(value, list):
            self.fail(path, f"expected a list of {what}, found {_kind(value)}")
            return []
        if len(value) < least:
            self.fail(path, f"expected at least {least} of {what}, found {len(value)}{why}")
        if most is not None and len(value) > most:
            self.fail(path, f"expected at most {most} of {what}, found {len(value)}{why}")
        return value


def _asset(kind, name):
    folder, suffixes = {"template": ("templates", [".json"]), "sprite": ("art", [".svg", ".png"])}[kind]
    return any(os.path.isfile(os.path.join(ASSETS, folder, name + s)) for s in suffixes)


def _diary_upgrades():
    """(entry, island, upgrade number, name) of each diary quest met at an island upgrade. An
    unreadable diary is the game's own check's business, so it gives nothing here."""
    try:
        with open(os.path.join(ASSETS, "data", "diary.json"), encoding="utf-8") as f:
            entries = json.load(f).get("data", [])
    except (OSError, ValueError, AttributeError):
        return []
    out = []
    for i, e in enumerate(entries):
        if isinstance(e, dict) and e.get("diaryType") in ("IslandUpgradeActivity", 1) \
                and isinstance(e.get("upgradeNum"), int):
            name = e["_name"].get("EN", "") if isinstance(e.get("_name"), dict) else ""
            out.append((i, e.get("islandName"), e["upgradeNum"], json.dumps(name, ensure_ascii=False)))
    return out


def load(folder, scenes, event_objects, upgrade_places):
    """Reads and checks the three tables in folder and keeps them for tables().

    scenes: the islands the generator lays out; event_objects: the event templates it writes;
    upgrade_places: how many upgrades an island has room for. Raises TableError.
    """
    global _loaded
    problems = []

    levels_file = _Reader(folder, "levels.json", problems)
    levels = levels_file.record(levels_file.value, "", LEVEL_FIELDS, "the levels table") \
        if levels_file.value is not None else None
    last_level = None
    if levels is not None:
        table = levels_file.items(levels["ratingRequirement"], "/ratingRequirement", "the levels", least=1)
        for i, points in enumerate(table):
            levels_file.integer(points, f"/ratingRequirement/{i}", 1, why=" (stars to finish the level)")
        last_level = len(table) - 1 if table else None
        levels_file.integer(levels["happinessCollectAmount"], "/happinessCollectAmount", 1,
                            why=" (hearts per happiness pop-up)")

    islands_file = _Reader(folder, "islands.json", problems)
    islands, listed = {}, set()
    root = islands_file.record(islands_file.value, "", ("islands",), "the islands table") \
        if islands_file.value is not None else None
    if root is not None:
        for i, entry in enumerate(islands_file.items(root["islands"], "/islands", "islands")):
            at = f"/islands/{i}"
            if isinstance(entry, dict) and isinstance(entry.get("scene"), str):
                listed.add(entry["scene"])
            isle = islands_file.record(entry, at, ISLAND_FIELDS, "an island")
            if isle is None:
                continue
            scene = isle["scene"]
            if scene not in scenes:
                islands_file.fail(at + "/scene", f"{json.dumps(scene)} is not an island the generator lays out "
                                                 f"(tools/scene-gen/world.py: {', '.join(scenes)})")
                continue
            if scene in islands:
                islands_file.fail(at + "/scene", f"{scene} is listed twice")
                continue
            islands[scene] = isle
            if islands_file.integer(isle["level"], at + "/level", 0) and last_level is not None \
                    and isle["level"] > last_level:
                islands_file.fail(at + "/level", f"{isle['level']} is never reached: levels.json's ratingRequirement "
                                                 f"ends at level {last_level}")
            islands_file.integer(isle["price"], at + "/price", 0, why=" (happiness)")
            islands_file.integer(isle["eventSpawnSeconds"], at + "/eventSpawnSeconds", 1, why=" (seconds)")
            events = islands_file.items(isle["events"], at + "/events", "the event entries", least=1,
                                        why=" (the tutorial spawns an island's first entry)")
            for j, item in enumerate(events):
                where = f"{at}/events/{j}"
                event = islands_file.record(item, where, EVENT_FIELDS, "an event entry")
                if event is None:
                    continue
                if event["eventObject"] not in event_objects:
                    islands_file.fail(where + "/eventObject", f"{json.dumps(event['eventObject'])} is not an event "
                                                              f"object (one of {', '.join(event_objects)})")
                islands_file.integer(event["percentage"], where + "/percentage", 0, 100, " (percent)")
                islands_file.boolean(event["initialSpawnOnly"], where + "/initialSpawnOnly")
        for scene in scenes:
            if scene not in listed:
                islands_file.fail("/islands", f"{scene} has no entry (every island the generator lays out needs one)")

    upgrades_file = _Reader(folder, "upgrades.json", problems)
    upgrades = {}
    root = upgrades_file.record(upgrades_file.value, "", ("upgrades",), "the upgrades table") \
        if upgrades_file.value is not None else None
    if root is not None:
        by_island = root["upgrades"]
        if not isinstance(by_island, dict):
            upgrades_file.fail("/upgrades", f"expected an object with a list for each island, found {_kind(by_island)}")
            by_island = {}
        for scene, value in by_island.items():
            at = f"/upgrades/{scene}"
            if scene not in scenes:
                upgrades_file.fail(at, f"{json.dumps(scene)} is not an island the generator lays out "
                                       f"(tools/scene-gen/world.py: {', '.join(scenes)})")
                continue
            rows = upgrades_file.items(value, at, "the upgrades", most=upgrade_places,
                                       why=f" (an island has room for {upgrade_places}, at its front corners)")
            upgrades[scene] = rows
            for j, item in enumerate(rows):
                up = upgrades_file.record(item, f"{at}/{j}", UPGRADE_FIELDS, "an upgrade")
                if up is None:
                    continue
                name = up["structure"]
                if not isinstance(name, str) or not (_asset("template", name) and _asset("sprite", name)):
                    upgrades_file.fail(f"{at}/{j}/structure", f"{json.dumps(name)} is not a structure with a template "
                                                              "in assets/templates and a picture in assets/art")
                upgrades_file.integer(up["cost"], f"{at}/{j}/cost", 0, why=" (happiness)")
                upgrades_file.integer(up["rating"], f"{at}/{j}/rating", 0, why=" (stars)")
        for scene in scenes:
            if scene not in by_island:
                upgrades_file.fail("/upgrades", f"{scene} has no list (an island without upgrades has an empty one)")
        for i, scene, number, name in _diary_upgrades():
            rows = upgrades.get(scene)
            if rows is not None and number >= len(rows):
                upgrades_file.fail(f"/upgrades/{scene}", f"the diary's entry {i} ({name}) is earned at upgrade {number}, "
                                                         f"and the list has {len(rows)}")

    if problems:
        raise TableError(problems)
    _loaded = Tables(levels, islands, upgrades)
    return _loaded
