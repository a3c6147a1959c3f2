#!/usr/bin/env python3
"""Writes the main scene, the island scenes, the object templates and the animation clips.

    python3 tools/scene-gen/generate.py                    # into assets/
    python3 tools/scene-gen/generate.py --show-fluffies    # island fluffies shown, to check the layout
    python3 tools/scene-gen/generate.py --check            # fails if assets/ is not this script's output

The files in assets/ are this script's output: change the script, run it, commit both. The
game's numbers (island prices and events, upgrades, levels) come from the tables in
assets/data/balance (docs/balance.md): a wrong or missing field there stops every run.
"""

import argparse
import difflib
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import anims  # noqa: E402
import balance  # noqa: E402
import main_scene  # noqa: E402
import texts  # noqa: E402
import uikit  # noqa: E402
import world  # noqa: E402


def show(nodes, name):
    found = False
    for node in nodes:
        if node.get("name") == name:
            node.pop("active", None)
            found = True
        found = show(node.get("children", []), name) or found
    return found


def load_tables(folder):
    """Reads the balance tables; raises balance.TableError naming every wrong field."""
    return balance.load(folder, [isle.scene for isle in world.ISLANDS],
                        ["events/" + name for name in world.EVENT_OBJECTS], world.UPGRADE_PLACES)


def generate(assets, show_fluffies, shown):
    """Writes every generated file under assets; returns their paths relative to it."""
    written = []

    def write(value, *parts):
        path = os.path.join(assets, *parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        uikit.write(path, value)
        written.append(os.path.join(*parts))

    uikit.new_file()
    scene = main_scene.build()
    for name in shown:
        if not show(scene["objects"], name):
            raise ValueError(f"the main scene has no object named {name!r}")
    write(scene, "scenes", "GameManager.scene.json")
    for isle in world.ISLANDS:
        uikit.new_file()
        write(world.island_scene(isle, show_fluffies), "scenes", isle.scene + ".scene.json")
    for name, root in world.templates().items():
        uikit.new_file()
        write(root, "templates", name + ".json")
    for name, c in anims.all_clips().items():
        write(c, "anim", name + ".anim.json")
    return written


def check(assets):
    """Regenerates into a temporary folder and reports every committed file that differs."""
    with tempfile.TemporaryDirectory(prefix="scene-gen-check-") as fresh:
        stale = []
        for name in generate(fresh, False, []):
            with open(os.path.join(fresh, name), encoding="utf-8") as f:
                wanted = f.read()
            try:
                with open(os.path.join(assets, name), encoding="utf-8") as f:
                    have = f.read()
            except OSError:
                print(f"{name}: missing (the generator writes it)")
                stale.append(name)
                continue
            if have != wanted:
                diff = difflib.unified_diff(have.splitlines(), wanted.splitlines(),
                                            "committed/" + name, "generated/" + name, lineterm="", n=1)
                print("\n".join(list(diff)[:20]))
                stale.append(name)
    if stale:
        print(f"FAILED: {len(stale)} generated file(s) differ from what tools/scene-gen/generate.py writes;")
        print("change the generator instead of its output, run it and commit both")
        return 1
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    parser.add_argument("--show-fluffies", action="store_true", help="show the island's free fluffies (layout check)")
    parser.add_argument("--show", action="append", default=[], metavar="NAME",
                        help="write the main scene with this hidden panel or pop-up shown (layout check)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail if the files in --assets differ from what this script writes")
    parser.add_argument("--tables", default=balance.FOLDER, metavar="DIR",
                        help="the balance tables to read (default: assets/data/balance)")
    args = parser.parse_args()
    if args.check and (args.show or args.show_fluffies):
        parser.error("--check compares the committed files, which have nothing shown")
    texts.check_all()
    try:
        load_tables(args.tables)
    except balance.TableError as e:
        print("\n".join(e.problems), file=sys.stderr)
        print(f"FAILED: {len(e.problems)} problem(s) in the balance tables; nothing was written", file=sys.stderr)
        sys.exit(1)
    if args.check:
        sys.exit(check(args.assets))
    try:
        generate(args.assets, args.show_fluffies, args.show)
    except ValueError as e:
        parser.error(str(e))


if __name__ == "__main__":
    main()
