#!/usr/bin/env python3
"""A quit right after a purchase keeps the purchase whole: what the price bought is in the same
save as the price, so the next start finds both or neither.

Each case is played twice from the same record: quitting one frame after the purchase, and
quitting once everything it set off (stars in flight, the trip to a new island) is over. The
next start must find the same in both, and something bought.

  quit_after_purchase.py PROGRAM RECORDS_DIR WORK_DIR
"""

import json
import os
import shutil
import subprocess
import sys

MAP_TO_PIRATE_ISLE = ["wait 2", "tap-object Canvas/Home/Dock/Map", "wait 1.5", "tap-object Canvas/Map/Islands/PirateIsle",
                      "wait 0.5", "tap-object Canvas/Map/Islands/PirateIsle/PricePop/Buy"]
BUILD_IN_SLOT_0 = ["wait 2", "tap-object Canvas/Home/Dock/Build", "wait 1.5", "tap-object Canvas/ShopPage/Panel/Box/Grid/Card0",
                   "tap-object Canvas/ShopPage/Panel/Box/Preview/Build", "wait 1.5", "tap-tag BuildButton 0", "frames 2",
                   "tap-object Canvas/ConfirmationPopUp/Panel/Yes"]
BUY_UPGRADE = ["wait 2.5", "tap-object Canvas/UpgradeTutorial/Panel/OK", "wait 0.5", "tap 540 1500", "wait 0.6",
               "tap-object IslandUI/UpgradeOffer0/Card/Buy"]
BUY_10000_HAPPINESS = ["wait 2", "tap-object Canvas/Home/Dock/Shop", "wait 1.5",
                       "tap-object Canvas/CashShop/Panel/Happiness10000/Buy"]

# The next start travels to the island bought: owned, it goes with no price asked, and its first
# visit (now or before the quit) gives it its slots.
TO_PIRATE_ISLE = ["wait 2", "tap-object Canvas/Home/Dock/Map", "wait 1.5", "tap-object Canvas/Map/Islands/PirateIsle",
                  "wait 3", "expect-log PirateIsle"]

# name, starting record, extra options, the purchase, what the next start does before it reads
CASES = [
    ("island", "level4_rich.save.json", [], MAP_TO_PIRATE_ISLE, TO_PIRATE_ISLE),
    ("structure", "level4_rich.save.json", [], BUILD_IN_SLOT_0, []),
    ("upgrade", "upgrade_due.save.json", [], BUY_UPGRADE, []),
    ("in-app", "level4_rich.save.json", ["--dev"], BUY_10000_HAPPINESS, []),
]


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def run(program, data, lines, extra, log, save=None):
    script = os.path.join(os.path.dirname(data), "play.script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    command = [program, "--headless", "--data-dir", data, "--seed", "1", "--size", "108x192",
               "--clock", "2026-12-23T10:00:00", "--script", script, "--log", log] + extra
    if save:
        command += ["--save", save]
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120).returncode
    if status != 0:
        fail(f"{' '.join(lines)}: status {status} (log: {log})")


def what_the_next_start_finds(program, folder, extra, first):
    out = os.path.join(folder, "kept.json")
    run(program, os.path.join(folder, "data"), first + ["frames 3", f"dump-save {out}", "quit"], extra,
        os.path.join(folder, "next.log"))
    with open(out) as f:
        record = json.load(f)
    record.pop("awayOA", None)
    record.pop("playTimeSeconds", None)
    record.pop("grantedTransactions", None)  # the test store's ids are made per run
    for island in record["islandSaves"]:
        island.pop("lastResetOA", None)
        island.pop("lastUpgradeOA", None)
        island.pop("activeFluffies", None)  # placed at random on the first visit
    return record


def main():
    program, records, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    for name, save, extra, purchase, first in CASES:
        with open(os.path.join(records, save)) as f:
            before = json.load(f)
        kept = {}
        for ending, tail in (("at once", ["frames 1", "quit"]), ("after", ["wait 4", "quit"])):
            folder = os.path.join(work, name, ending.replace(" ", "-"))
            os.makedirs(os.path.join(folder, "data"))
            run(program, os.path.join(folder, "data"), purchase + tail, extra, os.path.join(folder, "game.log"),
                os.path.join(records, save))
            kept[ending] = what_the_next_start_finds(program, folder, extra, first)
        if kept["after"]["happiness"] == before["happiness"]:
            fail(f"{name}: nothing was bought")
        if kept["at once"] != kept["after"]:
            fail(f"{name}: quit right after the purchase, the next start found\n  {kept['at once']}\n"
                 f"where a later quit left\n  {kept['after']}")
        print(f"{name}: a quit right after the purchase keeps it whole")


if __name__ == "__main__":
    main()
