"""Small builders for scene objects: plain dicts in the scene file's own shape.

Ids are handed out lazily: an object or component gets one only when something refers to
it (ref(), cref()), so the written files carry ids where they mean something.
"""

import json

import texts

INK = "#3B2A3F"
WHITE = "#FFFFFF"
CREAM = "#FFF7E6"

# Nine-slice borders of the UI art (left, top, right, bottom), as docs/art.md lists them.
SLICES = {
    "ui/panel": (64, 64, 64, 64),
    "ui/button": (48, 48, 48, 48),
    "ui/button_pressed": (48, 48, 48, 48),
    "ui/button_disabled": (48, 48, 48, 48),
    "ui/button_green": (48, 48, 48, 48),
    "ui/button_blue": (48, 48, 48, 48),
    "ui/slot_frame": (48, 48, 48, 48),
    "ui/dialogue_box": (96, 96, 96, 96),
    "ui/panel_header": (120, 60, 120, 60),
    "ui/counter": (56, 55, 56, 55),
    "ui/bar_back": (28, 28, 28, 28),
    "ui/bar_fill": (28, 28, 28, 28),
    "ui/slider_track": (20, 20, 20, 20),
    "ui/tab": (40, 52, 40, 8),
    "ui/tab_selected": (40, 52, 40, 8),
    "ui/timer_badge": (84, 40, 36, 40),
}

# Where each card's, panel's and button's face begins (left, top, right, bottom, in the art's
# pixels): inside it, clear of its outline, edge band and shadow, is where text may go.
FRAMES = {
    "ui/panel": (20, 18, 20, 26),
    "ui/slot_frame": (10, 10, 10, 26),
    "ui/dialogue_box": (10, 8, 10, 56),
    "ui/counter": (10, 12, 10, 16),
    "ui/tab": (18, 28, 18, 0),
    "ui/tab_selected": (18, 18, 18, 0),
    "ui/button": (10, 10, 10, 14),
    "ui/button_pressed": (10, 17, 10, 14),
    "ui/button_disabled": (10, 10, 10, 14),
    "ui/button_green": (10, 10, 10, 14),
    "ui/button_blue": (10, 10, 10, 14),
}


class Ids:
    """Hands out ids unique within one file."""

    def __init__(self):
        self.next = 1

    def take(self):
        self.next += 1
        return self.next - 1


IDS = Ids()


def new_file():
    """Starts the ids of a new file."""
    global IDS
    IDS = Ids()


def ref(node):
    """A reference to an object."""
    if "id" not in node:
        node["id"] = IDS.take()
    return {"ref": node["id"]}


def cref(node, type_name):
    """A reference to the first component of a type on an object."""
    for c in node.get("components", []):
        if c["type"] == type_name:
            if "id" not in c:
                c["id"] = IDS.take()
            return {"ref": c["id"]}
    raise KeyError(f"{node.get('name')} has no {type_name}")


def comp(node, type_name):
    """The first component of a type on an object."""
    return next(c for c in node.get("components", []) if c["type"] == type_name)


def obj(name, *components, children=(), active=True, tag=None, position=None, scale=None, rotation=None):
    node = {"name": name}
    if tag:
        node["tag"] = tag
    if not active:
        node["active"] = False
    if position is not None:
        node["position"] = list(position)
    if rotation is not None:
        node["rotation"] = rotation
    if scale is not None:
        node["scale"] = scale
    comps = [c for c in components if c]
    if comps:
        node["components"] = comps
    kids = [c for c in children if c]
    if kids:
        node["children"] = kids
    return node


def add(node, *children):
    node.setdefault("children", []).extend(c for c in children if c)
    return node


def action(target, call, arg=None):
    a = {"target": ref(target), "call": call}
    if arg is not None:
        a["arg"] = arg
    return a


# ---------------------------------------------------------------- rect transforms

def at(x, y, w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    """A fixed-size rect whose pivot sits (x, y) from an anchor point of the parent."""
    rt = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
          "anchoredPosition": [x, y], "sizeDelta": [w, h]}
    if tuple(pivot) != (0.5, 0.5):
        rt["pivot"] = list(pivot)
    return rt


def inset(left=0, bottom=0, right=0, top=0, pivot=(0.5, 0.5)):
    """A rect stretched over the parent's, kept in by the given margins."""
    px, py = pivot
    rt = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
          # the pivot's offset from the stretched anchors' pivot point
          "anchoredPosition": [left * (1 - px) - right * px, bottom * (1 - py) - top * py],
          "sizeDelta": [-(left + right), -(bottom + top)]}
    if tuple(pivot) != (0.5, 0.5):
        rt["pivot"] = list(pivot)
    return rt


def full(pivot=(0.5, 0.5)):
    return inset(pivot=pivot)


def row(y, h, left=0, right=0, anchor_y=1):
    """A band across the parent, its centre y from the top (anchor_y 1) or bottom (0)."""
    return {"type": "RectTransform", "anchorMin": [0, anchor_y], "anchorMax": [1, anchor_y],
            "anchoredPosition": [(left - right) / 2, y], "sizeDelta": [-(left + right), h]}


# ---------------------------------------------------------------- graphics

def image(sprite=None, color=None, raycast=True, fill=None, preserve=False):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
        if sprite in SLICES:
            l, t, r, b = SLICES[sprite]
            c["slice"] = {"left": l, "top": t, "right": r, "bottom": b}
        if sprite in FRAMES:
            l, t, r, b = FRAMES[sprite]
            c["frame"] = {"left": l, "top": t, "right": r, "bottom": b}
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    if fill:
        c["fillMethod"] = fill
    if preserve:
        c["preserveAspect"] = True
    return c


def label(text, size=48, bold=False, color=INK, align="MiddleCenter", wrap=True, auto=True, min_size=36,
          spacing=None, group=None):
    """`group`: labels of one kind (cards of a list, tabs of a row) that show one size."""
    c = {"type": "Label", "text": text, "fontSize": size}
    if group:
        c["sizeGroup"] = group
    if color != INK:
        c["color"] = color
    if align != "MiddleCenter":
        c["alignment"] = align
    if not wrap:
        c["wrap"] = False
    if auto:
        c["autoSize"] = True
        c["minFontSize"] = min(min_size, size)
    if bold:
        c["bold"] = True
    if spacing:
        c["lineSpacing"] = spacing
    return c


class Texts:
    """The fixed labels of one panel, filled by a UIText on its root when it is shown."""

    def __init__(self):
        self.entries = []

    def label(self, name, key, rect, **style):
        node = obj(name, rect, label(texts.english(key), **style))
        self.entries.append((node, key))
        return node

    def component(self):
        if not self.entries:
            return None
        return {"type": "UIText", "Texts": [{"TextBox": cref(n, "Label"), "text": texts.string_t(k)}
                                            for n, k in self.entries]}


# ---------------------------------------------------------------- controls

BUTTON_STYLES = {
    # sprite, pressed sprite (None: tinted)
    "orange": ("ui/button", "ui/button_pressed"),
    "green": ("ui/button_green", None),
    "blue": ("ui/button_blue", None),
}


def button(actions, pressed_sprite=None, pressed_color=None):
    c = {"type": "Button", "onClick": actions}
    if pressed_sprite:
        c["pressedSprite"] = pressed_sprite
    if pressed_color:
        c["pressedColor"] = pressed_color
    return c


def text_button(tx, name, key, rect, actions, style="orange", size=52):
    sprite, pressed = BUTTON_STYLES[style]
    # the face spans y 10..92 of the 120 px art: the label sits on it, above the lip
    text = tx.label("Text", key, inset(28, 30, 28, 12), size=size, bold=True, color=WHITE, wrap=False)
    return obj(name, rect, image(sprite), button(actions, pressed, None if pressed else "#D9D9D9"),
               children=[text])


def round_button(name, icon, rect, actions, tint=None, icon_scale=0.7, active=True):
    """The round cream button with an icon on its face (the face is a little above centre)."""
    w = rect["sizeDelta"][0]
    icon_node = obj("Icon", at(0, 0, w * icon_scale, w * icon_scale, anchor=(0.5, 0.55)),
                    image(icon, raycast=False, preserve=True))
    return obj(name, rect, image("ui/button_round", color=tint), button(actions, pressed_color="#E6E0D6"),
               children=[icon_node], active=active)


def close_button(rect, actions):
    return obj("Close", rect, image("ui/close_button"), button(actions, pressed_color="#E0D0D4"))


def counter(name, icon, value_label, rect, icon_size=120):
    """A cream pill with an icon over its left end and a value label."""
    return obj(name, rect, image("ui/counter"), children=[
        obj("Icon", at(10, 4, icon_size, icon_size, anchor=(0, 0.5)), image(icon, raycast=False, preserve=True)),
        value_label,
    ])


def plate(tx, name, key, rect, size=36, margin=20):
    """A dark name plate with a white label, for words over the sea."""
    return obj(name, rect, image("ui/bar_back", raycast=False), children=[
        # taller than the plate: CJK and Thai lines need the room, the glyphs still sit on it
        tx.label("Text", key, inset(margin, -14, margin, -12), size=size, bold=True, color=WHITE, wrap=False)])


# ---------------------------------------------------------------- writing

def dumps(value, indent=0, width=118):
    """JSON with small values kept on one line, so the files read like hand-written ones."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dumps(v, indent + 2, width) for k, v in ordered(value)]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


_FIRST = ["id", "type", "name", "tag", "active", "position", "rotation", "scale", "template"]


def ordered(d):
    """Members in the scene format's usual order: id, type and name first, children last."""
    keys = sorted(d.keys(), key=lambda k: (_FIRST.index(k) if k in _FIRST else len(_FIRST) + (k == "children")))
    return [(k, d[k]) for k in keys]


def normalise(value):
    if isinstance(value, dict):
        return {k: normalise(v) for k, v in ordered(value)}
    if isinstance(value, list):
        return [normalise(v) for v in value]
    if isinstance(value, float) and value.is_integer():
        return int(value)
    if isinstance(value, float):
        return round(value, 4)
    return value


def write(path, value):
    # zero-width spaces (Thai word breaks) written as escapes, so they can be seen
    text = dumps(normalise(value)).replace("\u200b", "\\u200b") + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
