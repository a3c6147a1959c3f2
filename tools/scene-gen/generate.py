#!/usr/bin/env python3
"""Writes the main scene, the island scenes, the object templates and the animation clips.

    python3 tools/scene-gen/generate.py                    # into assets/
    python3 tools/scene-gen/generate.py --show-fluffies    # island fluffies shown, to check the layout

The files in assets/ are this script's output: change the script, run it, commit both.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import anims  # noqa: E402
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    parser.add_argument("--show-fluffies", action="store_true", help="show the island's free fluffies (layout check)")
    parser.add_argument("--show", action="append", default=[], metavar="NAME",
                        help="write the main scene with this hidden panel or pop-up shown (layout check)")
    args = parser.parse_args()
    texts.check_all()

    def out(*parts):
        path = os.path.join(args.assets, *parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return path

    uikit.new_file()
    scene = main_scene.build()
    for name in args.show:
        if not show(scene["objects"], name):
            parser.error(f"the main scene has no object named {name!r}")
    uikit.write(out("scenes", "GameManager.scene.json"), scene)
    for isle in world.ISLANDS:
        uikit.new_file()
        uikit.write(out("scenes", isle.scene + ".scene.json"), world.island_scene(isle, args.show_fluffies))
    for name, root in world.templates().items():
        uikit.new_file()
        uikit.write(out("templates", name + ".json"), root)
    for name, c in anims.all_clips().items():
        uikit.write(out("anim", name + ".anim.json"), c)


if __name__ == "__main__":
    main()
