#!/usr/bin/env python3
"""Renders every screen of screens.txt in every language into a folder with an index page,
and runs the label checks on each (text overflowing its box, characters without a glyph,
text off the art it sits on).

    tools/gallery/gallery.py                       # build/release/tiny-isles, into build/gallery
    tools/gallery/gallery.py --out DIR --languages JPN THAI
    tools/gallery/gallery.py --check --no-pictures # only the checks; exit status 1 on any finding

One headless run per language walks through all the screens in order.
"""
import argparse
import html
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LANGUAGES = ["EN", "SP", "FR", "ptBR", "RU", "CNSimplified", "CNTaiwan", "JPN", "GER", "ITA", "KOR", "VIET", "MY",
             "THAI"]
FINDING = re.compile(r"label check \[([^\]]+)\]: (.*)")


def read_screens(path):
    """[(key, title, lead, back)] and the header settings (clock) of a screens file."""
    screens, settings, current = [], {}, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if line.startswith("# clock:"):
                settings["clock"] = line.split(":", 1)[1].strip()
                continue
            if line.startswith("# save:"):
                settings["save"] = os.path.join(os.path.dirname(os.path.abspath(path)), line.split(":", 1)[1].strip())
                continue
            if not line or line.startswith("#"):
                continue
            if line.startswith("=="):
                match = re.match(r"==\s*([A-Za-z0-9_-]+)\s*:\s*(.*)$", line)
                if not match:
                    sys.exit(f"{path}:{number}: a screen starts with '== key: title'")
                current = {"key": match.group(1), "title": match.group(2), "lead": [], "back": [], "shot": False}
                if any(s["key"] == current["key"] for s in screens):
                    sys.exit(f"{path}:{number}: screen '{current['key']}' is there twice")
                screens.append(current)
            elif current is None:
                sys.exit(f"{path}:{number}: commands before the first '== key: title'")
            elif line == "--":
                current["shot"] = True
            else:
                current["back" if current["shot"] else "lead"].append(line)
    for s in screens:
        if not s["shot"]:
            sys.exit(f"{path}: screen '{s['key']}' has no '--' line where its picture is taken")
    return screens, settings


def script_for(screens, language_dir, pictures):
    lines = []
    for s in screens:
        lines += s["lead"]
        lines.append(f"check-labels {s['key']}")
        if pictures:
            lines.append(f"screenshot {os.path.join(language_dir, s['key'] + '.png')}")
        lines += s["back"]
    return "\n".join(lines) + "\n"


def run_language(args, runs, language):
    """Every screens file in turn, each in a run of its own from its save."""
    findings, errors = {}, []
    for screens, settings in runs:
        found, error = run_screens(args, screens, settings, language)
        for key, items in found.items():
            findings.setdefault(key, []).extend(items)
        if error:
            errors.append(error)
    return findings, "\n".join(errors) or None


def run_screens(args, screens, settings, language):
    language_dir = os.path.join(args.out, language)
    os.makedirs(language_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="gallery-") as work:
        script = os.path.join(work, "gallery.script")
        with open(script, "w", encoding="utf-8") as f:
            f.write(script_for(screens, language_dir, not args.no_pictures))
        command = [args.program, "--headless", "--data-dir", os.path.join(work, "data"), "--seed", "1",
                   "--size", args.size, "--dt", str(args.dt), "--language", language,
                   "--save", settings.get("save", args.save), "--script", script]
        if "clock" in settings:
            command += ["--clock", settings["clock"]]
        done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    findings = {}
    for line in done.stderr.splitlines():
        match = FINDING.search(line)
        if match:
            findings.setdefault(match.group(1), []).append(match.group(2))
    error = None
    if done.returncode != 0:
        error = "\n".join(l for l in done.stderr.splitlines() if "[error]" in l or "script" in l.lower())[-2000:] or \
            f"exit status {done.returncode}"
    return findings, error


def write_index(args, screens, languages, results):
    rows = []
    head = "".join(f"<th>{html.escape(l)}</th>" for l in languages)
    for s in screens:
        cells = []
        for language in languages:
            findings, _ = results[language]
            notes = "".join(f"<li>{html.escape(f)}</li>" for f in findings.get(s["key"], []))
            picture = f"{language}/{s['key']}.png"
            image = "" if args.no_pictures else \
                f'<a href="{picture}"><img src="{picture}" loading="lazy" alt="{html.escape(s["title"])}"></a>'
            cells.append(f'<td class="{"bad" if notes else "ok"}">{image}<ul>{notes}</ul></td>')
        rows.append(f'<tr><th class="screen">{html.escape(s["title"])}<br><code>{s["key"]}</code></th>'
                    f'{"".join(cells)}</tr>')
    errors = "".join(f"<p class='bad'>{html.escape(l)}: {html.escape(e)}</p>"
                     for l, (_, e) in results.items() if e)
    page = f"""<!doctype html>
<meta charset="utf-8">
<title>Tiny Isles: every screen in every language</title>
<style>
body {{ font-family: sans-serif; background: #FFF7E6; color: #3B2A3F; }}
table {{ border-collapse: collapse; }}
td, th {{ border: 1px solid #E8C9A0; padding: 4px; vertical-align: top; }}
img {{ width: 180px; display: block; }}
td.bad {{ background: #FFD6DE; }}
ul {{ max-width: 180px; font-size: 11px; padding-left: 14px; margin: 4px 0; }}
th.screen {{ text-align: left; position: sticky; left: 0; background: #FFF7E6; }}
thead th {{ position: sticky; top: 0; background: #FFF7E6; }}
</style>
<h1>Every screen in every language</h1>
<p>Pink cells have label findings: text overflowing its box, characters without a glyph, or text off the
art it sits on. Click a picture for its full size.</p>
{errors}
<table><thead><tr><th></th>{head}</tr></thead><tbody>
{"".join(rows)}
</tbody></table>
"""
    with open(os.path.join(args.out, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "tiny-isles"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "gallery"))
    parser.add_argument("--screens", nargs="+",
                        default=[os.path.join(HERE, "screens.txt"), os.path.join(HERE, "structures.txt")],
                        help="screens files, each run from its own save ('# save:' in it, else --save)")
    parser.add_argument("--save", default=os.path.join(HERE, "gallery.save.json"))
    parser.add_argument("--languages", nargs="+", default=LANGUAGES, choices=LANGUAGES)
    parser.add_argument("--size", default="540x960", help="the picture size (the checks measure at it)")
    parser.add_argument("--dt", type=float, default=0.05, help="seconds per frame")
    parser.add_argument("--check", action="store_true", help="exit with status 1 when any label check fires")
    parser.add_argument("--no-pictures", action="store_true", help="only the checks, no screenshots or index page")
    parser.add_argument("--jobs", type=int, default=1, help="languages run at once")
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    runs = [read_screens(path) for path in args.screens]
    screens = [s for file_screens, _ in runs for s in file_screens]
    keys = [s["key"] for s in screens]
    if len(set(keys)) != len(keys):
        sys.exit("a screen's key is in two screens files")
    os.makedirs(args.out, exist_ok=True)

    results = {}
    if args.jobs > 1:
        from concurrent.futures import ThreadPoolExecutor
        with ThreadPoolExecutor(args.jobs) as pool:
            futures = {l: pool.submit(run_language, args, runs, l) for l in args.languages}
            results = {l: futures[l].result() for l in args.languages}
    else:
        results = {l: run_language(args, runs, l) for l in args.languages}
    if not args.no_pictures:
        write_index(args, screens, args.languages, results)
        print(f"gallery: {os.path.join(args.out, 'index.html')}")

    failed = False
    for language, (findings, error) in results.items():
        if error:
            failed = True
            print(f"{language}: the run failed: {error}", file=sys.stderr)
        for key, items in findings.items():
            for item in items:
                print(f"{language} {key}: {item}", file=sys.stderr)
    total = sum(len(v) for f, _ in results.values() for v in f.values())
    if total:
        print(f"gallery: {total} label findings", file=sys.stderr)
    return 1 if failed or (args.check and total) else 0


if __name__ == "__main__":
    sys.exit(main())
