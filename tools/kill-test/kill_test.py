#!/usr/bin/env python3
"""Kills the game at random moments while it saves, and checks that nothing was lost.

Each run plays a saving-heavy script on the same data folder, from where the last run
stopped, and is killed (SIGKILL) at a random moment. While it runs, another connection
reads the store as often as it can: every happiness it sees is committed. After each kill:
SQLite's integrity check passes, the record is a JSON object, its happiness is never
below the last committed value seen, and the next start finds no damage.

First (--recovery-kills) it kills starts that are recovering a store with one damaged byte,
0 to 250 ms in: the start after each must still give the player's record back.

  tools/kill-test/kill_test.py --program build/release/tiny-isles --kills 1000 --seed 7
"""

import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def read_save(path):
    """The stored record's text, or None; read as another process would."""
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=0.05)
        try:
            row = db.execute("SELECT value FROM prefs WHERE key = 'save'").fetchone()
        finally:
            db.close()
        return row[0] if row else None
    except sqlite3.Error:
        return None


def happiness(text):
    try:
        return json.loads(text).get("happiness")
    except (ValueError, AttributeError):
        return None


def progress(text):
    """What the player earned, as a record shows it; the game rewrites times on every start."""
    try:
        r = json.loads(text)
        return (r.get("happiness"), r.get("islandLevel"), len(r.get("islandSaves", [])), len(r.get("diaryCollected", [])))
    except (TypeError, ValueError, AttributeError):
        return None


def damage_one_byte(rng, pristine, record):
    """The player's file with one byte hit: in the header, a b-tree page's header, or anywhere
    but the record's own cell (a record hit itself may rightly be lost)."""
    data = bytearray(pristine)
    cell = pristine.find(record.encode())
    cell = range(cell - 16, cell + len(record.encode())) if cell >= 0 else range(0)
    kind = rng.choice(["header", "page header", "anywhere"])
    if kind == "header":
        at = rng.randrange(100)
    elif kind == "page header":
        at = rng.choice([100, 4096, 8192]) + rng.randrange(12)
    else:
        at = rng.randrange(len(data))
        while at in cell:
            at = rng.randrange(len(data))
    at = min(at, len(data) - 1)
    data[at] = rng.choice([0, 0xFF, data[at] ^ 0xFF, rng.randrange(256)])
    return bytes(data), f"{kind} byte {at}"


def recovery_kills(args, rng, base, data, store, problems):
    """Kills starts during recovery; returns how many left the record lost."""
    with open(store, "rb") as f:
        pristine = f.read()
    record = read_save(store)
    want = progress(record)
    lost = 0

    def empty_data():
        for name in os.listdir(data):
            path = os.path.join(data, name)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)

    for run in range(args.recovery_kills):
        empty_data()
        damaged, where = damage_one_byte(rng, pristine, record)
        with open(store, "wb") as f:
            f.write(damaged)
        game = subprocess.Popen(base + ["--frames", "60"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, 0.25))
        game.send_signal(signal.SIGKILL)
        game.wait()
        after = subprocess.run(base + ["--frames", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        text = read_save(store)
        if progress(text) != want:
            lost += 1
            problems.append(f"recovery run {run} ({where}): the record came back as "
                            f"{text[:60] if text else None!r}: {after.stderr[-300:]}")
    empty_data()
    with open(store, "wb") as f:
        f.write(pristine)
    return lost


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--program", default=os.path.join(ROOT, "build/release/tiny-isles"))
    p.add_argument("--kills", type=int, default=1000)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--script", default=os.path.join(HERE, "heavy.script"))
    p.add_argument("--record", default=os.path.join(ROOT, "tests/scenarios/records/reset_due.save.json"))
    p.add_argument("--work", help="data folder to use (default: a temporary one, removed afterwards)")
    p.add_argument("--max-seconds", type=float, default=4.0, help="latest moment of a kill after the start")
    p.add_argument("--recovery-kills", type=int, default=100, help="kills of starts recovering a damaged store")
    args = p.parse_args()

    rng = random.Random(args.seed)
    work = args.work or tempfile.mkdtemp(prefix="kill-test-")
    data = os.path.join(work, "data")
    store = os.path.join(data, "settings.sqlite")
    os.makedirs(data, exist_ok=True)
    base = [args.program, "--headless", "--data-dir", data, "--size", "108x192"]

    # The player's starting record.
    subprocess.run(base + ["--frames", "1", "--save", args.record, "--clock", "2026-12-23T10:00:00"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    problems = []
    recovery_lost = recovery_kills(args, rng, base, data, store, problems)
    print(f"recovery kills {args.recovery_kills}  records lost {recovery_lost}", flush=True)

    runs = kills = corrupt = lost = finished = 0
    last_seen = happiness(read_save(store)) or 0
    hour = 0
    while kills < args.kills:
        runs += 1
        hour += 24  # every run starts a day later, so resets come due and saving is heavy
        clock = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(1798020000 + hour * 3600))
        game = subprocess.Popen(base + ["--seed", str(runs), "--clock", clock, "--script", args.script],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        kill_at = time.monotonic() + rng.uniform(0.02, args.max_seconds)
        while game.poll() is None and time.monotonic() < kill_at:
            seen = happiness(read_save(store))
            if seen is not None:
                last_seen = max(last_seen, seen)
        if game.poll() is None:
            game.send_signal(signal.SIGKILL)
            kills += 1
        else:
            finished += 1
        err = game.communicate()[1]
        if "is damaged" in err or "could not be read whole" in err:
            corrupt += 1
            problems.append(f"run {runs}: the start found damage: {err[-400:]}")

        # After the kill: the file is sound and holds at least what was seen committed.
        try:
            db = sqlite3.connect(store, timeout=1)
            check = db.execute("PRAGMA integrity_check").fetchone()[0]
            db.close()
        except sqlite3.Error as e:
            check = str(e)
        text = read_save(store)
        now = happiness(text) if text else None
        if check != "ok" or now is None:
            corrupt += 1
            problems.append(f"run {runs}: integrity {check!r}, record {text[:80] if text else None!r}")
        elif now < last_seen:
            lost += 1
            problems.append(f"run {runs}: happiness {now} after {last_seen} was seen committed")
        else:
            last_seen = now
        if os.path.exists(store) and any(n.startswith("settings.sqlite.damaged-") for n in os.listdir(data)):
            corrupt += 1
            problems.append(f"run {runs}: a damaged store was moved aside")
            break
        if runs % 100 == 0:
            print(f"{runs} runs, {kills} kills, {corrupt} corrupt, {lost} lost, happiness {last_seen}", flush=True)

    print(f"runs {runs}  kills {kills}  finished {finished}  corrupt {corrupt}  lost {lost}  "
          f"final happiness {last_seen}  seed {args.seed}")
    for line in problems[:20]:
        print(line)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if corrupt or lost or recovery_lost else 0


if __name__ == "__main__":
    sys.exit(main())
