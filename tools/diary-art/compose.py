#!/usr/bin/env python3
"""Writes the diary's pictures, assets/art/diary/<entry>.svg (240x240), from the game's own
hand-written pieces: a rounded photo card in the island's colours, the structures and
fluffies of assets/art placed on it, and a few small props drawn here in the same style
(ink outlines, one flat shade, a white gloss). Run it after changing a piece or a scene;
the output is plain SVG that nanosvg draws (no <use>, no clipping).

    python3 tools/diary-art/compose.py
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "..", "..", "assets", "art")
INK = "#3B2A3F"
S = f'stroke="{INK}" stroke-linejoin="round" stroke-linecap="round"'

# sky, ground, ground shade
ISLES = {
    "green": ("#CFEFFF", "#8FD694", "#5FBF6F"),
    "pirate": ("#BDE7F5", "#F6E3B4", "#E2C68E"),
    "beach": ("#FFE9C7", "#F6E3B4", "#E2C68E"),
    "mushroom": ("#E6DAF7", "#A8D9A0", "#7FBF7A"),
    "autumn": ("#FFE2C4", "#E8A35E", "#C97F3F"),
    "rock": ("#DCE6EE", "#B7B2AA", "#948E86"),
    "metro": ("#D6E4FF", "#C9C1B8", "#A69D93"),
    "metro_night": ("#3E4C84", "#8E87A0", "#6E6884"),
    "heart": ("#FFDDE8", "#F7A8C8", "#E27FA8"),
    "forest": ("#D7F0DA", "#6FBF73", "#4E9F58"),
}


def piece(path):
    """The inside of one of the game's SVG files and its size."""
    with open(os.path.join(ART, path + ".svg"), encoding="utf-8") as f:
        text = f.read()
    w = float(re.search(r'width="([\d.]+)"', text).group(1))
    body = re.sub(r"<!--.*?-->", "", text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")], flags=re.S)
    return body.strip(), w


def place(path, x, y, size, flip=False):
    """A piece of art drawn size px wide with its centre at (x, y)."""
    body, w = piece(path)
    k = size / w
    sx = -k if flip else k
    return f'<g transform="translate({x - size / 2 + (size if flip else 0):.1f},{y - size / 2:.1f}) scale({sx:.4f},{k:.4f})">\n{body}\n</g>'


# ---------------------------------------------------------------- props, centred on (x, y)

def heart(x, y, r=14, fill="#FF5A7A"):
    return (f'<path d="M{x},{y + r} C{x - r * 1.9},{y - r * 0.2} {x - r * 0.9},{y - r * 1.6} {x},{y - r * 0.5} '
            f'C{x + r * 0.9},{y - r * 1.6} {x + r * 1.9},{y - r * 0.2} {x},{y + r} Z" fill="{fill}" {S} stroke-width="4"/>'
            f'<ellipse cx="{x - r * 0.55}" cy="{y - r * 0.45}" rx="{r * 0.22}" ry="{r * 0.14}" fill="#FFFFFF" opacity="0.7"/>')


def star(x, y, r=12, fill="#FFD34D"):
    import math
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.48
        pts.append(f"{x + rr * math.cos(a):.1f},{y + rr * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" {S} stroke-width="3.5"/>'


def sparkle(x, y, r=9, fill="#FFFFFF"):
    return (f'<path d="M{x},{y - r} Q{x + r * 0.2},{y - r * 0.2} {x + r},{y} Q{x + r * 0.2},{y + r * 0.2} {x},{y + r} '
            f'Q{x - r * 0.2},{y + r * 0.2} {x - r},{y} Q{x - r * 0.2},{y - r * 0.2} {x},{y - r} Z" fill="{fill}" {S} stroke-width="3"/>')


def leaf(x, y, r=12, fill="#E8643C", angle=0):
    return (f'<g transform="translate({x},{y}) rotate({angle})"><path d="M0,{-r} Q{r * 0.9},0 0,{r} Q{-r * 0.9},0 0,{-r} Z" '
            f'fill="{fill}" {S} stroke-width="3.5"/><path d="M0,{-r * 0.6} L0,{r * 0.8}" fill="none" {S} stroke-width="2.5"/></g>')


def pebble(x, y, rx=14, ry=9, fill="#C9C1B8"):
    return (f'<ellipse cx="{x}" cy="{y}" rx="{rx}" ry="{ry}" fill="{fill}" {S} stroke-width="4"/>'
            f'<ellipse cx="{x - rx * 0.4}" cy="{y - ry * 0.35}" rx="{rx * 0.25}" ry="{ry * 0.2}" fill="#FFFFFF" opacity="0.7"/>')


def moon(x, y, r=16):
    return (f'<path d="M{x + r * 0.3},{y - r} A{r},{r} 0 1 0 {x + r * 0.3},{y + r} A{r * 0.75},{r * 0.75} 0 1 1 {x + r * 0.3},{y - r} Z" '
            f'fill="#FFF1A6" {S} stroke-width="4"/>')


def sun(x, y, r=16):
    rays = " ".join(f"M{x + (r + 6) * c:.1f},{y + (r + 6) * s:.1f} L{x + (r + 13) * c:.1f},{y + (r + 13) * s:.1f}"
                    for c, s in [(1, 0), (0.7, 0.7), (0, 1), (-0.7, 0.7), (-1, 0), (-0.7, -0.7), (0, -1), (0.7, -0.7)])
    return (f'<path d="{rays}" fill="none" {S} stroke-width="4"/>'
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFD34D" {S} stroke-width="4"/>'
            f'<ellipse cx="{x - r * 0.4}" cy="{y - r * 0.4}" rx="{r * 0.3}" ry="{r * 0.2}" fill="#FFFFFF" opacity="0.7"/>')


def cloud(x, y, w=46):
    h = w * 0.45
    return (f'<path d="M{x - w / 2},{y + h / 2} Q{x - w / 2 - 6},{y - 2} {x - w / 4},{y - 2} Q{x - w / 6},{y - h} {x + w / 8},{y - h / 2} '
            f'Q{x + w / 2},{y - h} {x + w / 2},{y + h / 2} Z" fill="#FFFFFF" {S} stroke-width="4"/>')


def flower(x, y, r=8, fill="#F7A8C8"):
    petals = "".join(f'<circle cx="{x + r * c:.1f}" cy="{y + r * s:.1f}" r="{r * 0.75:.1f}" fill="{fill}" {S} stroke-width="3"/>'
                     for c, s in [(0, -1), (0.95, -0.31), (0.59, 0.81), (-0.59, 0.81), (-0.95, -0.31)])
    return petals + f'<circle cx="{x}" cy="{y}" r="{r * 0.55}" fill="#FFD34D" {S} stroke-width="3"/>'


def bubbles(x, y):
    # a sleeper's breath, without letters
    return "".join(f'<circle cx="{x + dx}" cy="{y - dy}" r="{r}" fill="#FFFFFF" {S} stroke-width="3"/>'
                   for dx, dy, r in [(0, 0, 4), (9, 12, 6), (22, 28, 8)])


def wave(x, y, w=60, fill="#4FC3E0"):
    return (f'<path d="M{x - w / 2},{y} Q{x - w / 4},{y - 10} {x},{y} Q{x + w / 4},{y - 10} {x + w / 2},{y} L{x + w / 2},{y + 10} '
            f'L{x - w / 2},{y + 10} Z" fill="{fill}" {S} stroke-width="4"/>')


def castle(x, y):
    return (f'<path d="M{x - 26},{y + 18} L{x - 26},{y - 8} L{x - 18},{y - 8} L{x - 18},{y - 2} L{x - 8},{y - 2} L{x - 8},{y - 14} '
            f'L{x + 8},{y - 14} L{x + 8},{y - 2} L{x + 18},{y - 2} L{x + 18},{y - 8} L{x + 26},{y - 8} L{x + 26},{y + 18} Z" '
            f'fill="#F2D28F" {S} stroke-width="4"/>'
            f'<path d="M{x},{y - 14} L{x},{y - 32} L{x + 14},{y - 27} L{x},{y - 22}" fill="#FF6F8A" {S} stroke-width="3.5"/>'
            f'<path d="M{x - 6},{y + 18} L{x - 6},{y + 6} Q{x},{y} {x + 6},{y + 6} L{x + 6},{y + 18}" fill="#D9B36E" {S} stroke-width="3.5"/>')


def mushroom(x, y, r=16, cap="#FF6F8A"):
    return (f'<rect x="{x - r * 0.35}" y="{y - r * 0.2}" width="{r * 0.7}" height="{r * 0.9}" rx="{r * 0.2}" fill="#FFF7E6" {S} stroke-width="4"/>'
            f'<path d="M{x - r},{y} Q{x - r},{y - r} {x},{y - r} Q{x + r},{y - r} {x + r},{y} Z" fill="{cap}" {S} stroke-width="4"/>'
            f'<circle cx="{x - r * 0.4}" cy="{y - r * 0.45}" r="{r * 0.16}" fill="#FFFFFF"/><circle cx="{x + r * 0.35}" cy="{y - r * 0.6}" r="{r * 0.12}" fill="#FFFFFF"/>')


def lantern(x, y, fill="#FFB347"):
    return (f'<path d="M{x},{y - 26} L{x},{y - 16}" fill="none" {S} stroke-width="3"/>'
            f'<rect x="{x - 10}" y="{y - 16}" width="20" height="28" rx="9" fill="{fill}" {S} stroke-width="4"/>'
            f'<ellipse cx="{x - 3}" cy="{y - 8}" rx="3" ry="5" fill="#FFF1A6" opacity="0.8"/>')


def firefly(x, y):
    return (f'<circle cx="{x}" cy="{y}" r="9" fill="#FFF1A6" opacity="0.6"/>'
            f'<circle cx="{x}" cy="{y}" r="4" fill="#FFD34D" {S} stroke-width="2.5"/>')


def owl(x, y):
    return (f'<path d="M{x - 16},{y - 14} L{x - 12},{y - 24} L{x - 4},{y - 16} L{x + 4},{y - 16} L{x + 12},{y - 24} L{x + 16},{y - 14} '
            f'Q{x + 20},{y + 18} {x},{y + 20} Q{x - 20},{y + 18} {x - 16},{y - 14} Z" fill="#C9844F" {S} stroke-width="4"/>'
            f'<ellipse cx="{x}" cy="{y + 8}" rx="9" ry="9" fill="#F2D6A8"/>'
            f'<circle cx="{x - 7}" cy="{y - 6}" r="6" fill="#FFFFFF" {S} stroke-width="3"/><circle cx="{x + 7}" cy="{y - 6}" r="6" fill="#FFFFFF" {S} stroke-width="3"/>'
            f'<circle cx="{x - 6}" cy="{y - 6}" r="2.5" fill="{INK}"/><circle cx="{x + 6}" cy="{y - 6}" r="2.5" fill="{INK}"/>'
            f'<path d="M{x - 3},{y + 1} L{x},{y + 6} L{x + 3},{y + 1} Z" fill="#FFB347" {S} stroke-width="2"/>')


def letter(x, y):
    return (f'<rect x="{x - 24}" y="{y - 16}" width="48" height="32" rx="5" fill="#FFF7E6" {S} stroke-width="4"/>'
            f'<path d="M{x - 22},{y - 14} L{x},{y + 3} L{x + 22},{y - 14}" fill="none" {S} stroke-width="3.5"/>' + heart(x, y + 2, 7))


def coin(x, y, r=10):
    return (f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFD34D" {S} stroke-width="3.5"/>'
            f'<circle cx="{x}" cy="{y}" r="{r * 0.5}" fill="none" stroke="#F2AE2E" stroke-width="2.5"/>')


def apple(x, y, r=10):
    return (f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FF6F61" {S} stroke-width="3.5"/>'
            f'<path d="M{x},{y - r} Q{x + 2},{y - r - 6} {x + 6},{y - r - 8}" fill="none" {S} stroke-width="3"/>'
            f'<ellipse cx="{x - r * 0.4}" cy="{y - r * 0.35}" rx="{r * 0.25}" ry="{r * 0.18}" fill="#FFFFFF" opacity="0.7"/>')


def pie(x, y):
    return (f'<path d="M{x - 20},{y} L{x + 20},{y} L{x + 15},{y + 10} L{x - 15},{y + 10} Z" fill="#D59A63" {S} stroke-width="3.5"/>'
            f'<path d="M{x - 20},{y} Q{x},{y - 14} {x + 20},{y} Z" fill="#F4A340" {S} stroke-width="3.5"/>')


def buildings(x, y, lit):
    out = ""
    for dx, w, h in [(-40, 30, 70), (-8, 30, 96), (24, 30, 58)]:
        out += f'<rect x="{x + dx}" y="{y - h}" width="{w}" height="{h}" rx="4" fill="#6E5874" {S} stroke-width="4"/>'
        for row in range(int(h // 20)):
            for col in range(2):
                on = (row * 2 + col + dx) % 3 != 0 if lit else False
                out += (f'<rect x="{x + dx + 6 + col * 11}" y="{y - h + 8 + row * 20}" width="7" height="9" rx="1.5" '
                        f'fill="{"#FFE27A" if on else "#533F59"}"/>')
    return out


def bubble_ring(x, y):
    return "".join(f'<circle cx="{x + dx}" cy="{y + dy}" r="{r}" fill="#E8FBFF" {S} stroke-width="3"/>'
                   for dx, dy, r in [(-14, 0, 5), (0, -8, 6), (14, 0, 5)])


def dizzy(x, y):
    return "".join(star(x + dx, y + dy, 6) for dx, dy in [(-14, 4), (0, -4), (14, 4)])


PROPS = {f.__name__: f for f in [heart, star, sparkle, leaf, pebble, moon, sun, cloud, flower, bubbles, wave, castle,
                                 mushroom, lantern, firefly, owl, letter, coin, apple, pie, buildings, bubble_ring, dizzy]}


def card(isle, items, horizon=150):
    sky, ground, shade = ISLES[isle]
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="240" height="240" viewBox="0 0 240 240">',
           f'<rect x="8" y="8" width="224" height="224" rx="26" fill="{sky}"/>',
           f'<path d="M8,{horizon} Q120,{horizon - 22} 232,{horizon} L232,206 A26,26 0 0 1 206,232 L34,232 A26,26 0 0 1 8,206 Z" fill="{ground}"/>',
           f'<path d="M8,{horizon + 48} Q120,{horizon + 30} 232,{horizon + 48} L232,206 A26,26 0 0 1 206,232 L34,232 A26,26 0 0 1 8,206 Z" fill="{shade}"/>']
    for it in items:
        kind, args = it[0], it[1:]
        if kind == "art":
            out.append(place(*args))
        else:
            out.append(PROPS[kind](*args))
    out.append(f'<rect x="8" y="8" width="224" height="224" rx="26" fill="none" stroke="{INK}" stroke-width="6"/>')
    out.append('<path d="M30,40 Q34,26 50,22" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" opacity="0.7"/>')
    out.append("</svg>\n")
    return "\n".join(out)


F = lambda colour, pose="happy": f"fluffies/{colour}_{pose}"
T = lambda name: f"structures/{name}"

PICTURES = {
    "first_friend": ("green", [("sun", 190, 48), ("art", T("tiny_cottage"), 84, 128, 130), ("art", F("pink"), 168, 166, 92),
                               ("heart", 196, 104, 11)]),
    "swing_high": ("green", [("cloud", 60, 50), ("cloud", 176, 70, 38), ("art", T("swing"), 120, 132, 150),
                             ("art", F("yellow"), 92, 118, 60)]),
    "meadow_nap": ("green", [("flower", 44, 170), ("flower", 200, 186, 7, "#FFE27A"), ("art", F("mint", "sit"), 112, 160, 110),
                             ("bubbles", 160, 112), ("cloud", 72, 56)]),
    "light_keeper": ("green", [("moon", 58, 50), ("star", 100, 34, 7), ("art", T("lighthouse"), 132, 118, 170),
                               ("art", F("blue", "idle"), 62, 176, 72), ("wave", 200, 212, 50)]),
    "full_bloom": ("green", [("art", T("flower_garden"), 150, 160, 120), ("art", T("flower_statue"), 72, 120, 120),
                             ("flower", 196, 70, 8), ("flower", 160, 44, 7, "#FFE27A")]),
    "lookout_duty": ("pirate", [("cloud", 180, 48), ("wave", 50, 136, 70), ("art", F("peach", "happy"), 120, 110, 96),
                                ("star", 190, 96, 9), ("art", F("lavender", "idle"), 176, 178, 64)]),
    "pirate_fountain": ("pirate", [("art", T("fountain"), 112, 140, 150), ("coin", 188, 182), ("coin", 200, 164, 8),
                                   ("art", F("blue"), 190, 100, 64), ("bubble_ring", 112, 56)]),
    "pirate_camp": ("pirate", [("moon", 190, 48), ("star", 140, 40, 7), ("star", 60, 56, 6), ("art", T("tent"), 76, 150, 110),
                               ("art", T("tent"), 168, 156, 100), ("lantern", 122, 170)]),
    "hammock_breeze": ("beach", [("sun", 190, 52), ("art", T("hammock"), 116, 136, 170), ("art", F("pink", "sit"), 112, 124, 64),
                                 ("leaf", 50, 60, 10, "#8FD694", 30)]),
    "sandcastle": ("beach", [("wave", 120, 128, 226), ("castle", 150, 176), ("art", F("yellow"), 70, 168, 84),
                             ("sun", 60, 56, 14)]),
    "seaside_statue": ("beach", [("wave", 120, 126, 226), ("art", T("flower_statue"), 120, 134, 140), ("art", F("mint", "idle"), 52, 186, 60),
                                 ("art", F("peach", "idle"), 190, 186, 60)]),
    "two_loungers": ("beach", [("sun", 190, 50), ("art", T("sun_loungers"), 72, 160, 110), ("art", T("sun_loungers"), 172, 168, 110),
                               ("cloud", 70, 54)]),
    "spore_hide": ("mushroom", [("art", T("mushroom_hut"), 118, 128, 160), ("art", F("lavender", "sit"), 188, 190, 52),
                                ("mushroom", 48, 186, 14), ("sparkle", 60, 60), ("sparkle", 196, 70, 7)]),
    "mossy_arch": ("mushroom", [("art", T("stone_arch"), 120, 128, 170), ("art", F("pink"), 120, 162, 70),
                                ("mushroom", 40, 192, 12, "#B08BE0"), ("sparkle", 200, 50)]),
    "mushroom_village": ("mushroom", [("art", T("mushroom_hut"), 60, 134, 90), ("art", T("mushroom_hut"), 120, 118, 96),
                                      ("art", T("mushroom_hut"), 180, 134, 90), ("art", F("yellow", "idle"), 120, 196, 52)]),
    "leaf_leap": ("autumn", [("leaf", 60, 50, 12, "#E8643C", 20), ("leaf", 180, 62, 10, "#FFB347", -30),
                             ("leaf", 120, 36, 9, "#D9433B", 60), ("art", F("peach"), 120, 132, 110),
                             ("leaf", 72, 190, 14, "#E8643C", -10), ("leaf", 170, 194, 14, "#FFB347", 40)]),
    "autumn_keepsake": ("autumn", [("art", T("obelisk_heart"), 120, 122, 160), ("leaf", 60, 196, 12, "#D9433B", 30),
                                   ("leaf", 182, 196, 12, "#E8643C", -20), ("leaf", 196, 60, 10, "#FFB347", 10)]),
    "harvest_picnic": ("autumn", [("art", T("picnic_blanket"), 120, 162, 170), ("apple", 84, 150), ("pie", 150, 148),
                                  ("art", F("mint", "sit"), 60, 100, 66), ("leaf", 190, 60, 10, "#E8643C", 30)]),
    "pebble_collector": ("rock", [("pebble", 60, 190), ("pebble", 180, 196, 12, 8, "#B4C2D6"),
                                  ("art", F("blue", "sit"), 110, 130, 100), ("pebble", 172, 150, 16, 14, "#F7A8C8"),
                                  ("sparkle", 190, 120, 7)]),
    "gold_stones": ("rock", [("art", T("golden_fluffy_statue"), 120, 124, 170), ("sparkle", 44, 70), ("sparkle", 200, 60, 8),
                             ("pebble", 44, 196), ("pebble", 200, 198, 12, 8)]),
    "built_to_last": ("rock", [("art", T("windmill"), 160, 112, 150), ("art", T("stone_arch"), 66, 150, 110), ("cloud", 60, 50)]),
    "city_lights": ("metro_night", [("moon", 190, 44, 14), ("star", 40, 40, 6), ("star", 140, 30, 6), ("buildings", 120, 176, True),
                                    ("art", F("yellow", "idle"), 188, 196, 56)]),
    "right_on_time": ("metro", [("art", T("clock_tower"), 112, 118, 170), ("art", F("peach"), 188, 184, 64), ("apple", 56, 200, 9)]),
    "round_and_round": ("metro", [("art", T("carousel"), 120, 130, 170), ("dizzy", 188, 70)]),
    "skyline": ("metro", [("art", T("two_storey_house"), 72, 128, 120), ("art", T("manor"), 166, 124, 130), ("sun", 50, 42, 12)]),
    "love_letter": ("heart", [("letter", 120, 150), ("art", F("pink"), 60, 170, 72), ("heart", 186, 70, 12),
                              ("heart", 60, 60, 9, "#FF8FA6"), ("heart", 160, 40, 7)]),
    "heart_of_isle": ("heart", [("art", T("obelisk_heart"), 120, 120, 170), ("heart", 46, 70, 10), ("heart", 196, 80, 9, "#FF8FA6"),
                                ("art", F("lavender", "sit"), 196, 192, 48)]),
    "full_heart": ("heart", [("art", F("pink"), 70, 150, 70), ("art", F("blue"), 120, 134, 72), ("art", F("yellow"), 170, 150, 70),
                             ("art", F("mint", "sit"), 96, 196, 50), ("art", F("peach", "sit"), 146, 196, 50), ("heart", 120, 58, 18)]),
    "top_of_wheel": ("heart", [("art", T("ferris_wheel"), 120, 128, 178), ("heart", 120, 30, 9), ("star", 40, 50, 7),
                               ("star", 200, 46, 7)]),
    "forest_whispers": ("forest", [("art", T("bench_tree"), 90, 130, 150), ("owl", 184, 96), ("art", F("mint", "sit"), 170, 184, 64)]),
    "forest_light": ("forest", [("moon", 50, 46, 12), ("art", T("lighthouse"), 120, 118, 170), ("firefly", 56, 120), ("firefly", 190, 90),
                                ("firefly", 200, 150), ("firefly", 40, 180)]),
    "treehouse_club": ("forest", [("art", T("treehouse"), 118, 118, 180), ("art", F("yellow", "idle"), 196, 192, 52),
                                  ("apple", 40, 198, 9)]),
    "forest_festival": ("forest", [("lantern", 50, 54), ("lantern", 120, 44, "#FF8FA6"), ("lantern", 190, 54, "#7CC8F2"),
                                   ("art", F("pink"), 64, 150, 66), ("art", F("blue"), 120, 140, 66), ("art", F("yellow"), 176, 150, 66),
                                   ("art", F("lavender", "sit"), 92, 196, 48), ("art", F("peach", "sit"), 148, 196, 48)]),
}


def main():
    out_dir = os.path.join(ART, "diary")
    os.makedirs(out_dir, exist_ok=True)
    for name, (isle, items) in PICTURES.items():
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(card(isle, items))
    print(f"{len(PICTURES)} pictures in {os.path.relpath(out_dir)}")


if __name__ == "__main__":
    main()
