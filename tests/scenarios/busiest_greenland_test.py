#!/usr/bin/env python3
"""The busiest-Greenland benchmark, run as bench/compare-builds.sh runs it: its script taps
what a finger would (no award over the island), every heart it sets flying is kept, and the
diary is as the record had it.

    busiest_greenland_test.py PROGRAM BENCH_SCENES WORK_DIR
"""

import json
import os
import shutil
import sqlite3
import subprocess
import sys

program, scenes, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
record = os.path.join(scenes, "busiest_greenland.save.json")
done = subprocess.run([program, "--headless", "--size", "270x480", "--data-dir", os.path.join(work, "data"), "--seed", "1",
                       "--clock", "2026-12-23T10:00:00", "--save", record,
                       "--script", os.path.join(scenes, "busiest_greenland.script"), "--bench", "240"],
                      capture_output=True, text=True)
if done.returncode != 0:
    sys.exit(f"the benchmark's run failed (status {done.returncode}):\n{done.stderr[-3000:]}")
db = sqlite3.connect(os.path.join(work, "data", "settings.sqlite"))
saved = json.loads(db.execute("SELECT value FROM prefs WHERE key='save'").fetchone()[0])
with open(record, encoding="utf-8") as f:
    prepared = json.load(f)
problems = []
if saved["happiness"] != 5350:
    problems.append(f"happiness is {saved['happiness']}, not 5350 (5000 and 70 hearts of 5)")
if saved["diaryCollected"] != prepared["diaryCollected"]:
    problems.append("the diary changed: an award was given during the benchmark")
if problems:
    sys.exit("\n".join(problems) + "\n" + done.stdout)
print(done.stdout)
