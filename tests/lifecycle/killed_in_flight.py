#!/usr/bin/env python3
"""A phone kills the game some time after it went to the background: nothing earned is lost.

Two starts on one data folder, each on its own island, each sending hearts and stars off and
going to the background with them still in the air. The same two starts are played twice: once
to a clean quit, once killed (SIGKILL) as soon as the background save is on disk. A third start
then reads what each folder kept, and the two must agree: the same happiness, level, rating,
upgrades, structures and collected pop-ups.

  killed_in_flight.py PROGRAM WORK_DIR
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
START = os.path.join(HERE, "two_isles.save.json")
# Each start has its own clock, so its background save is told from the one before by its awayOA.
STARTS = [
    ("greenland_in_flight.script", "2026-12-23T10:00:00", b'"awayOA":46379.416'),
    ("pirate_isle_in_flight.script", "2026-12-23T10:03:00", b'"awayOA":46379.418'),
]


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def stored(data):
    """Everything the store's files hold, as bytes (the record may still be in the WAL)."""
    text = b""
    for name in ("settings.sqlite", "settings.sqlite-wal"):
        try:
            with open(os.path.join(data, name), "rb") as f:
                text += f.read()
        except OSError:
            pass
    return text


def play(program, data, script, clock, marker, kill, first, log):
    # A small step, so hearts and stars fly for many frames after the background notice.
    command = [program, "--headless", "--data-dir", data, "--seed", "1", "--dt", "0.001", "--size", "108x192",
               "--clock", clock, "--script", os.path.join(HERE, script), "--log", log]
    if first:
        command += ["--save", START]
    game = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not kill:
        if game.wait(timeout=120) != 0:
            fail(f"{script} ended with status {game.returncode} (log: {log})")
        return
    deadline = time.monotonic() + 120
    while marker not in stored(data):
        if game.poll() is not None:
            fail(f"{script} ended before its background save was seen (log: {log})")
        if time.monotonic() > deadline:
            game.kill()
            fail(f"{script}: no background save within two minutes")
        time.sleep(0.002)
    game.send_signal(signal.SIGKILL)
    game.wait()


def kept(program, data, work):
    out = os.path.join(work, "kept.json")
    script = os.path.join(work, "dump.script")
    with open(script, "w") as f:
        f.write(f"frames 3\ndump-save {out}\nquit\n")
    subprocess.run([program, "--headless", "--data-dir", data, "--size", "108x192", "--clock", "2026-12-23T10:04:00",
                    "--script", script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    with open(out) as f:
        record = json.load(f)
    islands = {
        i["islandName"]: (i["upgradeLevel"], i["islandSlotStructure"], [f["happinessCollected"] for f in i["activeFluffies"]])
        for i in record["islandSaves"]
    }
    return {"happiness": record["happiness"], "islandLevel": record["islandLevel"],
            "islandRating": record.get("islandRating", 0), "islands": islands}


def main():
    program, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    results = {}
    for mode in ("clean", "killed"):
        folder = os.path.join(work, mode)
        data = os.path.join(folder, "data")
        os.makedirs(data)
        for n, (script, clock, marker) in enumerate(STARTS):
            play(program, data, script, clock, marker, mode == "killed", n == 0, os.path.join(folder, f"game{n}.log"))
        results[mode] = kept(program, data, folder)
    clean, killed = results["clean"], results["killed"]
    if clean["happiness"] == 3000 or clean["islands"]["PirateIsle"][2] == [False, False]:
        fail(f"the scripts earned nothing: {clean}")
    if killed != clean:
        fail(f"killed after the background notice, the game kept\n  {killed}\nwhere a clean quit kept\n  {clean}")
    print(f"killed with hearts and stars in the air on two islands, all kept: {killed}")


if __name__ == "__main__":
    main()
