#!/usr/bin/env python3
"""A scripted player who comes back to the game several times a day, played through the real
program headless, to measure the pace of the mid-game (docs/balance.md).

Each visit is two runs of the game on one data folder (the save carries over in
settings.sqlite): the first arrives, closes whatever the start shows, travels to every owned
island, taps every happiness pop-up and event and fishes while there is bait; its dumped save
tells the player what it can afford, and the second run spends. The "saver" buys an island as
soon as one on the map is affordable and every upgrade on offer, saves while one of them is
beyond its purse, and otherwise builds, best stars first; the "builder" builds first and buys
islands and upgrades from what is left. After each visit the save is read for what is new.

Prints one line per day (the level at each visit, islands, diary pages, fish and event
kinds), the longest run of visits that brought nothing new and the share of events that
brought nothing. With --check it exits 1 when either goal is missed.
"""
import argparse
import datetime as dt
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

DISMISS = [
    "Canvas/WelcomeBack/Panel/OK",
    "Canvas/NewFluffyPopUp/Panel/OK",
    "Canvas/FluffyLeftPopUp/Panel/OK",
    "Canvas/IslandLevelUpTutorial/Panel/OK",
    "Canvas/IslandLevelUP/Panel/OK",
    "Canvas/UpgradeTutorial/Panel/OK",
    "Canvas/MapTutorial/Panel/OK",
    "Canvas/FishingPopUpTutorial/Panel/OK",
    "Canvas/FishingUpdateTutorial/Panel/OK",
    "Canvas/EventImagePop/Panel/OK",
    "Canvas/RequirementLocked/Panel/OK",
    "Canvas/ShortOfHappiness/Panel/OK",
    # The diary award shakes at the first tap and folds away at the next.
    "Canvas/DiaryPopUp/Panel/Close",
    "Canvas/DiaryPopUp/Panel/Close",
]
TABS = ["Monument", "Residential", "Relaxation", "Entertainment"]
VISIT_TIMES = [(8, 0), (12, 30), (19, 30)]
# Outcomes that bring the player nothing: the bad side of a maybe-happiness event, a
# rain cloud.
NOTHING_TYPES = {"GainOrLoseHappiness", "LoseHappinness"}
EPOCH_OA = dt.datetime(1899, 12, 30)


def oa(t):
    return (t - EPOCH_OA).total_seconds() / 86400.0


def load_json(rel):
    with open(os.path.join(ROOT, "assets", rel), encoding="utf-8") as f:
        return json.load(f)


class Content:
    def __init__(self):
        self.structures = load_json("data/structures.json")["structureData"]
        self.events = load_json("data/events.json")["data"]
        balance = "data/balance/"
        self.islands = load_json(balance + "islands.json")["islands"]
        self.upgrades = load_json(balance + "upgrades.json")["upgrades"]
        self.levels = load_json(balance + "levels.json")["ratingRequirement"]
        self.fish = load_json("data/fish.json")["data"]

    def fish_missing(self, save, scene):
        # Fish books name Greenland's water GreenIsle; every other island's is its scene name.
        location = "GreenIsle" if scene == "Greenland" else scene
        caught = set(save.get("fishesCollected", []))
        return sum(1 for i, f in enumerate(self.fish) if f["fishLocation"] == location and i not in caught)

    def unlocked(self, level):
        return sum(1 for s in self.structures if not s["eventItem"] and s["ratingRequirement"] <= level)

    def tab_list(self, tab, level):
        return [i for i, s in enumerate(self.structures)
                if s["buildingType"] == tab and not s["eventItem"] and s["ratingRequirement"] <= level]


class Game:
    """One data folder and the program that plays on it."""

    def __init__(self, binary, workdir, seed, assets=None):
        self.binary = binary
        self.assets = assets
        self.workdir = workdir
        self.data_dir = os.path.join(workdir, "data")
        shutil.rmtree(self.data_dir, ignore_errors=True)  # every run starts from the same record
        # The game appends to its log: a folder played before would count its events again.
        for old in os.listdir(workdir):
            if re.fullmatch(r"run\d+\.(log|script|save\.json)", old):
                os.remove(os.path.join(workdir, old))
        os.makedirs(self.data_dir, exist_ok=True)
        self.seed = seed
        self.runs = 0
        self.log_lines = []

    def run(self, clock, lines, first_save=None):
        self.runs += 1
        script = os.path.join(self.workdir, f"run{self.runs}.script")
        dump = os.path.join(self.workdir, f"run{self.runs}.save.json")
        log = os.path.join(self.workdir, f"run{self.runs}.log")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(lines + [f"dump-save {dump}", "quit"]) + "\n")
        args = [self.binary, "--headless", "--data-dir", self.data_dir, "--clock", clock.strftime("%Y-%m-%dT%H:%M:%S"),
                "--seed", str(self.seed * 1000 + self.runs), "--dt", "0.1", "--script", script, "--log", log]
        if first_save:
            args += ["--save", first_save]
        if self.assets:
            args += ["--assets", self.assets]
        done = subprocess.run(args, cwd=self.workdir, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"the game stopped with status {done.returncode} on {script}:\n{done.stderr[-3000:]}")
        with open(log, encoding="utf-8", errors="replace") as f:
            self.log_lines += f.read().splitlines()
        with open(dump, encoding="utf-8") as f:
            return json.load(f)


def dismiss(rounds=3):
    out = []
    for _ in range(rounds):
        out += [f"try tap-object {p}" for p in DISMISS] + ["wait 0.6"]
    return out


def travel(island):
    return ["try tap-object Canvas/Home/Dock/Map", "wait 1.5", f"try tap-object Canvas/Map/Islands/{island}", "wait 3.5"] + dismiss()


def places(save, name):
    record = next(r for r in save["islandSaves"] if r["islandName"] == name)
    return max(4, len(record.get("activeFluffies", [])) + 2)


def collect(count):
    out = []
    for _ in range(count):
        out += ["try tap-tag HappinessPopUp 0", "wait 0.35"]
    out.append("wait 1.5")
    return out


def events(attempts=3):
    out = []
    for _ in range(attempts):
        out += ["try tap-tag EventPopUp 0", "wait 1", "try tap-object Canvas/EventImagePop/Panel/OK", "wait 0.6"]
    return out


def fishing(casts):
    # One fish per opening of the stage: the tap after a catch closes it, and the button comes
    # back 15 seconds later for each fish caught on the island since its reset.
    water = "Canvas/FishingStage/Panel/Water"
    out = []
    for k in range(casts):
        out += [f"try wait-for Canvas/Home/Fishing {15 * k + 20}", "try tap-object Canvas/Home/Fishing", "wait 1.5",
                f"try tap-object {water}/TapArea", "frames 2", f"try wait-for {water}/Rod/TapNow 40",
                f"try tap-object {water}/TapArea", "wait 2", f"try tap-object {water}/TapArea", "wait 1.5"]
        out += ["try tap-object Canvas/FishingStage/Panel/Close", "wait 1"] + dismiss(1)
    return out


def arrive_script(save, content, fishes=True):
    # Bait is shared by all islands, so the island with the most fish still to meet is visited
    # first (the newest on a tie), as a player who wants a full fish book would.
    records = list(enumerate(save["islandSaves"]))
    records.sort(key=lambda e: (-content.fish_missing(save, e[1]["islandName"]), -e[0]))
    lines = ["wait 3.5"] + dismiss()
    for _, record in records:
        name = record["islandName"]
        lines += travel(name)
        lines += collect(places(save, name)) + events() + (fishing(5) if fishes else []) + events()
    return lines


class Player:
    """What to buy, from the save the first run of a visit left."""

    def __init__(self, content, strategy="saver"):
        self.c = content
        # "saver": saves for an island on the map and an upgrade on offer before building;
        # "builder": builds first and buys an island or upgrade only from what is left;
        # "homebody": never buys an island, builds first and buys upgrades from what is left.
        self.strategy = strategy

    def owned(self, save):
        return [r["islandName"] for r in save["islandSaves"]]

    def island_to_save_for(self, save):
        level = save.get("islandLevel", 0)
        open_ = [i for i in self.c.islands if i["level"] <= level and i["scene"] not in self.owned(save)]
        return min(open_, key=lambda i: i["price"]) if open_ else None

    def spend_script(self, save, now):
        happiness = save.get("happiness", 0)
        level = save.get("islandLevel", 0)
        lines = ["wait 3.5"] + dismiss()
        target = self.island_to_save_for(save) if self.strategy != "homebody" else None
        if target and happiness >= target["price"]:
            happiness -= target["price"]
            lines += ["try tap-object Canvas/Home/Dock/Map", "wait 1.5", f"try tap-object Canvas/Map/Islands/{target['scene']}",
                      "wait 0.6", f"try tap-object Canvas/Map/Islands/{target['scene']}/PricePop/Buy", "wait 4"] + dismiss()
            target = None
        waiting_upgrade = False
        for record in save["islandSaves"]:
            name = record["islandName"]
            u = record.get("upgradeLevel", 0)
            offers = self.c.upgrades.get(name, [])
            due = (oa(now) - record.get("lastUpgradeOA", 0)) * 24 >= 24.0
            if u < len(offers) and due:
                if happiness < offers[u]["cost"]:
                    waiting_upgrade = True
                    continue
                happiness -= offers[u]["cost"]
                lines += travel(name) + ["tap 540 1500", "wait 0.8", f"try tap-object IslandUI/UpgradeOffer{u}/Card/Buy",
                                         "wait 2.5"] + dismiss()
        if (target or waiting_upgrade) and self.strategy == "saver":
            return lines  # saving for an island or an upgrade on offer
        for record in save["islandSaves"]:
            name = record["islandName"]
            slots = list(record.get("islandSlotStructure", []))
            builds = []
            for _ in range(len(slots)):
                choice = self.best_build(slots, happiness, level)
                if not choice:
                    break
                slot, structure = choice
                happiness -= self.c.structures[structure]["price"]
                slots[slot] = structure
                builds.append((slot, structure))
            if builds:
                lines += travel(name)
                for slot, structure in builds:
                    lines += self.build(slot, structure, level)
        return lines

    def best_build(self, slots, happiness, level):
        s = self.c.structures
        affordable = [i for i, d in enumerate(s) if not d["eventItem"] and d["ratingRequirement"] <= level
                      and d["price"] <= happiness and i not in slots]
        if not affordable:
            return None
        best = max(affordable, key=lambda i: (s[i]["structureRating"], s[i]["food"]))
        if -1 in slots:
            return slots.index(-1), best
        cheapest = min(range(len(slots)), key=lambda k: s[slots[k]]["price"])
        if s[best]["price"] >= 1.6 * s[slots[cheapest]]["price"]:
            return cheapest, best
        return None

    def build(self, slot, structure, level):
        d = self.c.structures[structure]
        listed = self.c.tab_list(d["buildingType"], level)
        index = listed.index(structure)
        out = ["try tap-object Canvas/Home/Dock/Build", "wait 1.5", f"try tap-object Canvas/ShopPage/Panel/Tabs/{d['buildingType']}",
               "frames 2"]
        out += ["try tap-object Canvas/ShopPage/Panel/Box/Grid/Next", "frames 2"] * (index // 6)
        out += [f"try tap-object Canvas/ShopPage/Panel/Box/Grid/Card{index % 6}", "frames 2",
                "try tap-object Canvas/ShopPage/Panel/Box/Preview/Build", "wait 1.5", f"try tap-tag BuildButton {slot}", "frames 2",
                "try tap-object Canvas/ConfirmationPopUp/Panel/Yes", "wait 3"]
        return out + dismiss(2)


def start_record(start):
    # A player who has just finished the opening tutorial and the fishing lesson.
    before = oa(start) - 0.01
    return {
        "islandSaves": [{"islandName": "Greenland", "fluffyCount": 0, "lastResetOA": before, "upgradeLevel": 0,
                         "lastUpgradeOA": before, "islandSlotStructure": [-1, -1, -1, -1], "activeFluffies": [],
                         "fishCaughtCount": 0}],
        "happiness": 2000, "diaryCollected": [{"diaryNum": 0, "DateOA": before}],
        "tutorialPart1Completed": True, "tutorialPart2Completed": True,
        "fishingTutorialPart01Completed": True, "fishingTutorialPart02Completed": True,
        "fishesCollected": [0], "baitAmt": 5, "islandUpgradeTutorial": True, "mapTutorial": True,
        "islandRatingTutorial": True, "eventsNum": 5,
    }


def expected_nothing_share(content):
    """The share of events that bring nothing that the tables promise, for each island and kind of
    attempt (the reset's and the timed ones), with the video event left out: it needs an ad."""
    templates = {}
    for e in content.events:
        templates[e["eventSprite"]] = e["eventType"]
    worst = (0.0, "")
    for island in content.islands:
        for initial in (True, False):
            weights = nothing = 0.0
            for entry in island["events"]:
                kind = templates.get(entry["eventObject"])
                if entry["initialSpawnOnly"] != initial or kind == "WatchAdsForHappiness":
                    continue
                weights += entry["percentage"]
                nothing += entry["percentage"] * {"GainOrLoseHappiness": 0.5, "LoseHappinness": 1.0}.get(kind, 0.0)
            share = nothing / weights if weights else 0.0
            worst = max(worst, (share, f"{island['scene']} ({'reset' if initial else 'timed'} events)"))
    return worst


TABLES = ["data/balance/levels.json", "data/balance/islands.json", "data/balance/upgrades.json", "data/structures.json",
          "data/events.json", "data/fish.json", "data/diary.json"]


def fingerprint():
    h = hashlib.sha256()
    for rel in TABLES:
        with open(os.path.join(ROOT, "assets", rel), "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16]


def verify(record, a, goals=True):
    """A recorded long run still speaks for the shipped tables and (when asked) met the goals."""
    text = open(record, encoding="utf-8").read()
    found = re.search(r"^tables: (\w+)$", text, re.M)
    if not found or found.group(1) != fingerprint():
        return f"{record} was played on other tables: play the fortnight again (docs/balance.md)"
    if not goals:
        return None
    longest = int(re.search(r"^longest run of visits with nothing new: (\d+)$", text, re.M).group(1))
    nothing, ran = map(int, re.search(r"^events that brought nothing: (\d+) of (\d+)", text, re.M).groups())
    if longest > a.max_empty_run or nothing > a.max_nothing_share * ran:
        return f"{record}: the recorded run misses the goals"
    return None


def novelty(save, content):
    return {
        "level": save.get("islandLevel", 0),
        "islands": len(save["islandSaves"]),
        "structures": content.unlocked(save.get("islandLevel", 0)),
        "upgrades": sum(r.get("upgradeLevel", 0) for r in save["islandSaves"]),
        "diary": len(save.get("diaryCollected", [])),
        "fish": len(set(save.get("fishesCollected", []))),
        "events": len({c["eventNum"] for c in save.get("eventsCollected", [])}),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "tiny-isles"))
    ap.add_argument("--assets", help="the staged assets the game plays (default: the game's own)")
    ap.add_argument("--days", type=int, default=14)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--start", default="2027-01-04")
    ap.add_argument("--workdir", help="keep the runs here (default: a temporary folder)")
    ap.add_argument("--check", action="store_true", help="exit 1 when the pacing goals are missed")
    ap.add_argument("--strategy", choices=["saver", "builder", "homebody"], default="saver")
    ap.add_argument("--no-fishing", action="store_true", help="a player who never fishes")
    ap.add_argument("--visits", default="08:00,12:30,19:30", help="the times of day of the visits")
    ap.add_argument("--record", help="also write the report, with the tables' fingerprint, to this file")
    ap.add_argument("--verify", action="append", default=[],
                    help="first check that this recorded run was played on these tables and met the goals")
    ap.add_argument("--verify-tables", action="append", default=[],
                    help="first check that this recorded run was played on these tables")
    ap.add_argument("--min-sample", type=int, default=30,
                    help="judge the share of events that bring nothing only over at least this many events")
    ap.add_argument("--max-empty-run", type=int, default=2)
    ap.add_argument("--max-nothing-share", type=float, default=1 / 6)
    a = ap.parse_args()
    for record, goals in [(r, True) for r in a.verify] + [(r, False) for r in a.verify_tables]:
        problem = verify(record, a, goals)
        if problem:
            print("FAILED: " + problem)
            return 1
        print(f"{record}: played on these tables" + (", goals met" if goals else ""))
    global VISIT_TIMES
    VISIT_TIMES = [tuple(int(x) for x in v.split(":")) for v in a.visits.split(",")]
    content = Content()
    player = Player(content, a.strategy)
    report = []

    def say(line=""):
        print(line, flush=True)
        report.append(line)
    work = a.workdir or tempfile.mkdtemp(prefix="sim-player-")
    os.makedirs(work, exist_ok=True)
    game = Game(os.path.abspath(a.game), work, a.seed, a.assets)
    day0 = dt.datetime.fromisoformat(a.start)
    first = os.path.join(work, "start.save.json")
    with open(first, "w", encoding="utf-8") as f:
        json.dump(start_record(day0.replace(hour=VISIT_TIMES[0][0], minute=VISIT_TIMES[0][1])), f)

    save = json.load(open(first))
    before = novelty(save, content)
    empty_run = longest = 0
    say("| day | level at " + " / ".join(f"{h:02}:{m:02}" for h, m in VISIT_TIMES) +
          " | islands | structures | upgrades | diary pages | fish kinds | event kinds | empty visits |")
    say("|---|---|---|---|---|---|---|---|---|")
    for day in range(a.days):
        levels = []
        empties = 0
        for h, m in VISIT_TIMES:
            now = day0 + dt.timedelta(days=day, hours=h, minutes=m)
            save = game.run(now, arrive_script(save, content, not a.no_fishing), first_save=first if game.runs == 0 else None)
            save = game.run(now + dt.timedelta(minutes=20), player.spend_script(save, now + dt.timedelta(minutes=20)))
            after = novelty(save, content)
            new = [k for k in after if after[k] > before[k]]
            before = after
            empty_run = 0 if new else empty_run + 1
            empties += 0 if new else 1
            longest = max(longest, empty_run)
            levels.append(str(after["level"] + 1))
        n = before
        say(f"| {day + 1} | {' / '.join(levels)} | {n['islands']} | {n['structures']} | {n['upgrades']} | {n['diary']} | "
            f"{n['fish']} | {n['events']} | {empties} |")

    ran = [m for m in (re.search(r"event (\d+) ran: (good|bad) side", l) for l in game.log_lines) if m]
    nothing = sum(1 for m in ran if m.group(2) == "bad" and content.events[int(m.group(1))]["eventType"] in NOTHING_TYPES)
    share = nothing / len(ran) if ran else 0.0
    say()
    say(f"longest run of visits with nothing new: {longest}")
    say(f"events that brought nothing: {nothing} of {len(ran)} ({share:.0%})")
    promised, where = expected_nothing_share(content)
    say(f"the tables' share of events that bring nothing, at most: {promised:.0%}, on {where}")
    say(f"happiness at the end: {save.get('happiness', 0)}; runs of the game: {game.runs}")
    print(f"folder: {work}")
    if a.record:
        with open(a.record, "w", encoding="utf-8") as f:
            f.write(f"# python3 tools/sim-player/sim_player.py --days {a.days} --seed {a.seed} --strategy {a.strategy} "
                    f"--visits {a.visits}{' --no-fishing' if a.no_fishing else ''} --record FILE\ntables: {fingerprint()}\n\n" + "\n".join(report) + "\n")
    sampled = len(ran) >= a.min_sample and share > a.max_nothing_share
    if a.check and (longest > a.max_empty_run or sampled or promised > a.max_nothing_share):
        print(f"FAILED: the goals are at most {a.max_empty_run} empty visits in a row and at most "
              f"{a.max_nothing_share:.0%} of events bringing nothing")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
