"""World content: the object templates and the first island scene, "Greenland".

World units: 192 art pixels = 1 unit; the camera shows 10 units top to bottom (5.625 across).
Sorting: sea -100, island shadow -20, foam -10, island 0, fluffies 10, pop-ups 20,
construction 25, build icons 30.
"""

import balance
from uikit import WHITE, Texts, action, at, button, counter, cref, image, inset, label, obj, ref, text_button

PPU = 192.0

# sprite pivots (x, y up from the bottom), where the art stands
FEET = [0.5, 0.08]   # fluffies: feet at y 110 of 120
TAIL = [0.5, 0.07]   # speech-bubble pop-ups: tail tip at y 112 of 120


def animator(states, default=None):
    c = {"states": states}
    if default:
        c["defaultState"] = default
    return {"type": "Animator", "controller": c}


def sprite(name, order, pivot=None, **more):
    c = {"type": "SpriteRenderer", "sprite": name, "sortingOrder": order}
    if pivot:
        c["pivot"] = pivot
    c.update(more)
    return c


# ---------------------------------------------------------------- templates

def templates():
    bubble_centre = (1 - TAIL[1]) * 120 / 2 / PPU + 0.02  # middle of the bubble above its tail
    icon = obj("Icon", {"type": "SpriteRenderer", "sortingOrder": 21}, position=[0, round(bubble_centre, 3)])
    return {
        # Floats over a fluffy until tapped; the root carries tag, collider and animator so the
        # bob of the bubble never moves what the tap dispatch hits.
        "HappinessPopUp": obj("HappinessPopUp",
                              {"type": "HappinessPopUp"}, {"type": "SoundCue"},
                              {"type": "CircleCollider", "radius": 0.3, "offset": [0, round(bubble_centre, 3)]},
                              animator([{"name": "Idle", "clip": "HappinessIdle", "loop": True},
                                        {"name": "HappinessPopAway", "clip": "HappinessPopAway"}], "Idle"),
                              tag="HappinessPopUp",
                              children=[obj("Bubble", sprite("fx/happiness_popup", 20, TAIL))]),
        # Made at an event object's middle: the bubble floats above the object, the event's
        # icon inside it.
        "EventPopUp": obj("EventPopUp",
                          {"type": "EventPopUp", "iconSprite": cref(icon, "SpriteRenderer")},
                          {"type": "CircleCollider", "radius": 0.3,
                           "offset": [0, round(EVENT_BUBBLE_LIFT + bubble_centre, 3)]},
                          animator([{"name": "Idle", "clip": "EventIdle", "loop": True}]),
                          tag="EventPopUp",
                          children=[obj("Lift", position=[0, EVENT_BUBBLE_LIFT], children=[
                              obj("Bubble", sprite("fx/event_popup", 20, TAIL), children=[icon])])]),
        "BuildIcon": obj("BuildIcon",
                         {"type": "CircleCollider", "radius": 0.34},
                         animator([{"name": "Pulse", "clip": "BuildIconPulse", "loop": True}]),
                         tag="BuildButton",
                         children=[obj("Icon", sprite("fx/build_icon", 30))]),
        "Construction": obj("Construction",
                            animator([{"name": "Puff", "clip": "ConstructionPuff"}]),
                            {"type": "AnimationController"}, {"type": "SoundCue"},
                            children=[obj("Puff", sprite("fx/construction", 25, [0.5, 0.2]))]),
        # flying to the counters on the screen canvas
        "Heart": obj("Heart", at(0, 0, 96, 96), image("fx/heart", raycast=False), {"type": "Heart", "landSound": "heart"},
                     animator([{"name": "Pop", "clip": "HeartPop"}])),
        "Star": obj("Star", at(0, 0, 96, 96), image("fx/star", raycast=False), {"type": "Star"},
                    animator([{"name": "Pop", "clip": "StarPop"}])),
        **event_templates(),
    }


# ---------------------------------------------------------------- island events

EVENT_BUBBLE_LIFT = 0.3  # from an event object's middle to the tail of its pop-up
EVENT_FEET = -0.2        # from its middle down to where it stands

# name: catalogue number, repeatable, interval (s)
EVENT_OBJECTS = {
    "treasure_chest": (0, False, 0),
    "message_bottle": (1, False, 0),
    "mystery_egg": (2, False, 0),
    "stray_raft": (3, False, 0),
    "gift_box": (4, False, 0),
    "rain_cloud": (5, False, 0),
    "butterfly": (6, False, 0),
    "berry_bush": (7, True, 45),
}


def event_templates():
    out = {}
    for name, (num, repeatable, interval) in EVENT_OBJECTS.items():
        out["events/" + name] = obj(name, {"type": "InteractableObject", "eventIcon": f"events/icon_{name}",
                                           "eventNum": num, "repeatable": repeatable, "interval": interval},
                                    children=[obj("Art", sprite(f"events/{name}", 8, [0.5, 0.08]),
                                                  position=[0, EVENT_FEET])])
    return out


# ---------------------------------------------------------------- islands

# The art's points, in its pixels from the picture's centre, x right and y up (docs/art-world.md):
# slots (structure centres), free fluffy spots (fluffy centres), event points (object centres),
# and the shadow's and foam ring's centres from the art's middle line, 46 px above the
# picture's centre. An event point keeps its object off the slots and its pop-up off the slots
# and the fluffies' pop-ups, or its taps and bubble would take a build icon's or a structure's place.
FLUFFY_FEET = 50   # a fluffy's feet below its centre: its sprite stands on them
MIDDLE_LINE = 46   # the art's middle line above the picture's centre


class Island:
    def __init__(self, scene, art, location, size, slots, fluffies, events, shadow, foam, foam_sprite="sea/foam_ring"):
        self.scene, self.art, self.location, self.size = scene, art, location, size
        self.slots, self.events = slots, events
        self.fluffies = [(x, y - FLUFFY_FEET) for x, y in fluffies]  # where their feet go
        self.shadow = ((shadow[0][0], shadow[0][1] - MIDDLE_LINE), shadow[1])
        self.foam = ((foam[0][0], foam[0][1] - MIDDLE_LINE), foam[1])
        self.foam_sprite = foam_sprite


ISLANDS = [
    Island("Greenland", "islands/greenland", "GreenIsle", (1000, 960),
           [(-218, 248), (216, 240), (-210, -20), (200, -20)],
           [(-350, 158), (362, 152), (-80, 138), (-108, -116), (140, -122)],
           [(-385, -85), (45, 320), (375, -90), (15, -102)],
           ((10, -73), (1, 1)), ((0, -50), (1, 1))),
    Island("PirateIsle", "islands/pirate_isle", "PirateIsle", (1060, 1140),
           [(-210, 270), (210, 270), (0, 63), (-185, -140), (185, -137)],
           [(0, 390), (0, 241), (-360, 60), (360, 60), (0, -185)],
           [(-385, 185), (385, 185), (-360, -180), (360, -180)],
           ((-9, -78), (0.933, 1.24)), ((-9, -54), (1.011, 1.332))),
    Island("BeachIsle", "islands/beach_isle", "BeachIsle", (1060, 1140),
           [(0, 310), (-240, 75), (240, 75), (-185, -140), (185, -137)],
           [(0, 75), (0, -185), (-240, 265), (240, 265), (-415, 60), (415, 60)],
           [(-175, 380), (-360, -195), (360, -195)],
           ((-12, -83), (0.92, 1.258)), ((-12, -59), (0.996, 1.353))),
    Island("MushroomIsle", "islands/mushroom_isle", "MushroomIsle", (1060, 1220),
           [(-210, 315), (210, 315), (-230, 60), (230, 60), (-190, -175), (190, -175)],
           [(30, 540), (0, 290), (0, -70), (0, -280), (-400, 190), (400, 190)],
           [(-95, 490), (-30, 45), (-405, -70), (405, -70)],
           ((-4, -73), (0.903, 1.318)), ((-4, -49), (0.976, 1.424))),
    Island("AutumnIsle", "islands/autumn_isle", "AutumnIsle", (1060, 1260),
           [(-230, 310), (190, 325), (-200, 60), (240, 65), (-210, -175), (200, -180)],
           [(15, 550), (-10, 300), (10, -60), (0, -275), (-410, 170), (410, 190)],
           [(-100, 480), (15, 55), (-390, -70), (415, -65)],
           ((2, -74), (0.917, 1.353)), ((2, -50), (0.992, 1.465))),
    Island("RockIsle", "islands/rock_isle", "RockIsle", (1060, 1260),
           [(-200, 320), (220, 310), (-240, 65), (220, 55), (-190, -180), (195, -180)],
           [(-40, 545), (-10, 305), (-5, -60), (0, -280), (-415, 200), (405, 180)],
           [(80, 476), (-25, 60), (-415, -50), (395, -80)],
           ((-6, -77), (0.912, 1.357)), ((-6, -53), (0.986, 1.47))),
    Island("MetropolisIsle", "islands/metropolis_isle", "MetropolisIsle", (1100, 1280),
           [(-220, 330), (220, 330), (-335, 60), (0, 60), (335, 60), (-190, -185), (190, -185)],
           [(0, 280), (0, -120), (0, -300), (-420, 250), (420, 250)],
           [(0, 420), (-435, -212), (435, -212)],
           ((-4, -99), (0.965, 1.36)), ((-4, -75), (1.048, 1.473))),
    Island("HeartIsle", "islands/heart_isle", "HeartIsle", (1100, 1280),
           [(-295, 295), (0, 300), (295, 295), (-285, 45), (0, 50), (285, 45), (0, -205)],
           [(-170, -100), (170, -100), (0, -360), (-460, 170), (460, 170)],
           [(-220, 472), (220, 472), (-462, -90), (462, -90)],
           ((0, -98), (0.982, 1.409)), ((0, -73), (1, 1)), foam_sprite="sea/foam_ring_heart"),
    Island("ForestIsle", "islands/forest_isle", "ForestIsle", (1080, 1440),
           [(-210, 390), (210, 390), (-300, 150), (0, 150), (300, 150), (-300, -90), (0, -90), (300, -90)],
           [(0, 530), (0, 400), (-262, -255), (160, -245), (0, -265)],
           [(-250, -500), (0, -500), (270, -500)],
           ((-8, -146), (0.924, 1.595)), ((-8, -122), (1.0, 1.752))),
]
FLUFFY_COLOURS = ["pink", "blue", "yellow", "mint", "lavender", "peach"]
ISLAND_Y = -0.08       # the island's middle sits between the top bar and the dock
ISLAND_ROOM = 1300     # art pixels of height that fit between them


# Upgrades stand at an island's front corners, half on the beach, the left corner's first; what
# they are, cost and give is the island's list in assets/data/balance/upgrades.json.
UPGRADE_PLACES = 2
# Where the rule below would stand them in the sea or on the rim, or under an event at the
# lower corners (Pirate and Beach Isle: a little lower than the rule).
UPGRADE_CORNERS = {
    "Greenland": [(-380, -250), (380, -250)],
    "PirateIsle": [(-410, -330), (410, -330)],
    "BeachIsle": [(-410, -340), (410, -340)],
    "HeartIsle": [(-250, -300), (250, -300)],
}


# What an upgrade's badge and its timer plate cover (canvas pixels from the badge's centre, y
# up), and what they keep clear of: every structure's art, free fluffy and event on the island.
BADGE_HALF = 60
PLATE_FROM_BADGE = (90, -80)   # x towards the island's middle
NOTE_ABOVE_BADGE = 150         # the timer's note, over the badge, its middle over the time
PLATE_HALF = (210, 35)
SCREEN_MARGIN = 10
BADGE_GAP = 8                  # art pixels kept free around what the badge and plate clear


def _overlap(a, b, gap=0):
    return a[0] < b[2] + gap and b[0] < a[2] + gap and a[1] < b[3] + gap and b[1] < a[3] + gap


def upgrade_badge_place(isle, corner, scale, side):
    """Where an upgrade's badge goes, from its corner in canvas pixels: the nearest place to
    above the corner, clear of all that stands on the island, so neither the badge nor its
    timer hides an event, a fluffy or a structure."""
    taken = [(x - 110, y - 100, x + 110, y + 120) for x, y in isle.slots]
    taken += [(x - 60, y - 10, x + 60, y + 110) for x, y in isle.fluffies]
    taken += [(x - 55, y - 45, x + 55, y + 169) for x, y in isle.events]
    cx, cy = corner[0] * scale, corner[1] * scale  # canvas pixels from the island's middle

    def boxes(bx, by):
        px, py = bx + side * PLATE_FROM_BADGE[0], by + PLATE_FROM_BADGE[1]
        b = (bx - BADGE_HALF, by - BADGE_HALF, bx + BADGE_HALF, by + BADGE_HALF)
        p = (px - PLATE_HALF[0], py - PLATE_HALF[1], px + PLATE_HALF[0], py + PLATE_HALF[1])
        return b, p

    def clear(bx, by):
        for box in boxes(cx + bx, cy + by):
            if box[0] < SCREEN_MARGIN - 540 or box[2] > 540 - SCREEN_MARGIN:
                return False
            art = tuple(v / scale for v in box)
            if any(_overlap(art, t, BADGE_GAP) for t in taken):
                return False
        return True

    best = None
    for dy in range(150, -261, -10):
        for dx in range(-200, 201, 10):
            if clear(dx, dy):
                d = dx * dx + (dy - 150) ** 2
                if best is None or d < best[0]:
                    best = (d, dx, dy)
    if best is None:
        raise ValueError(f"{isle.scene}: no room for the upgrade badge at {corner}")
    return best[1], best[2]


def upgrade_offer(tx, name, at_canvas, icon, up, index, badge_at=(0, 150)):
    """The card offering an upgrade, over its corner of the island: it pops in on a tap."""
    x, y = at_canvas
    bx, by = badge_at
    price = obj("Value", inset(80, 4, 20, 4), label("0", size=44, bold=True, wrap=False))
    stars = obj("Value", inset(80, 4, 20, 4), label("0", size=44, bold=True, wrap=False))
    side = 1 if x < 540 else -1
    card = obj("Card", at(side * 40, 250, 400, 380), image("ui/panel"), active=False, children=[
        tx.label("Title", "upgrades", at(0, -60, 340, 70, anchor=(0.5, 1)), size=44, bold=True, wrap=False),
        obj("Picture", at(-100, -160, 120, 120, anchor=(0.5, 1)), image(icon, raycast=False, preserve=True)),
        counter("Price", "icons/heart", price, at(60, -130, 220, 76, anchor=(0.5, 1)), icon_size=76),
        counter("Stars", "icons/star", stars, at(60, -215, 220, 76, anchor=(0.5, 1)), icon_size=76),
        text_button(tx, "Buy", "buy", at(0, 58, 260, 104, anchor=(0.5, 0)), [action(up, "UpgradeButton.BuyUpgrade")],
                    style="green", size=46),
    ])
    # Only the Buy button takes taps: the rest of the card lets them through to the hearts below.
    for part in [card] + [c for c in card["children"] if c["name"] in ("Price", "Stars")]:
        for c in part["components"]:
            if c["type"] == "Image":
                c["raycastTarget"] = False
    badge = obj("Badge", at(bx, by, 120, 120), image("ui/button_round", raycast=False), children=[
        obj("Icon", at(0, 0, 84, 84, anchor=(0.5, 0.55)), image("icons/build", raycast=False, preserve=True))])
    # while the upgrade is next but not yet offered: its badge, greyed, and the time left
    wait_time = obj("Time", inset(84, 4, 20, 4), label("", size=34, bold=True, wrap=False, color=WHITE, min_size=20))
    # a tap on the badge or its time opens a line saying what the time counts down to
    note_text = obj("Text", inset(26, 16, 26, 16), label("", size=32, min_size=22, spacing=0.95))
    plate_x = bx + side * PLATE_FROM_BADGE[0]
    note = obj("Note", at(plate_x, by + NOTE_ABOVE_BADGE, 460, 150), image("ui/panel", raycast=False), active=False,
               children=[note_text])
    wait = obj(f"UpgradeWait{index}", at(x - 540, y - 960, 10, 10), active=False, children=[])
    toggle = [action(wait, "UpgradeWaitNote.Toggle")]
    wait["children"] = [
        obj("Badge", at(bx, by, 110, 110), image("ui/button_round", color="#C9C1B8"),
            button(toggle, pressed_color="#B5ADA4"), children=[
            obj("Icon", at(0, 0, 76, 76, anchor=(0.5, 0.55)),
                image("icons/build", color="#FFFFFF99", raycast=False, preserve=True))]),
        obj("Plate", at(plate_x, by + PLATE_FROM_BADGE[1], 420, 70), image("ui/timer_badge"),
            button(toggle, pressed_color="#D9D9D9"), children=[wait_time]),
        note]
    wait["components"].append({"type": "UpgradeWaitNote", "note": ref(note)})
    up["wait"], up["waitTime"], up["waitNote"] = wait, wait_time, note_text
    up.update(obj(name, at(x - 540, y - 960, 10, 10),
                  {"type": "UpgradeButton", "price": cref(price, "Label"), "rating": cref(stars, "Label")},
                  {"type": "Animator", "controller": {"states": [
                      {"name": "Idle", "clip": "UpgradeIdle", "loop": True},
                      {"name": "UpgradePopIn", "clip": "UpgradePopIn"},
                      {"name": "UpgradeClose", "clip": "UpgradeClose", "next": "Idle"},
                      {"name": "UpgradePopOut", "clip": "UpgradePopOut", "next": "Idle"},
                      {"name": "BuyUpgrade", "clip": "BuyUpgrade"}], "defaultState": "Idle",
                      "parameters": [{"name": "Close", "type": "trigger"}]}},
                  active=False, children=[badge, card]))
    return up


def island_scene(isle, show_fluffies=False):
    u = lambda p: [round(p[0] / PPU, 3), round(p[1] / PPU, 3)]
    scale = round(min(1.0, ISLAND_ROOM / isle.size[1]), 3)
    # Wider and taller than the 9:16 view, so it reaches every edge of a 4:3 tablet or a 21:9 phone.
    sea = obj("Sea", sprite("sea/waves", -100, size=[9, 14], tiling=[9 / (512 / PPU), 14 / (512 / PPU)]),
              {"type": "ScrollTex", "ScrollX": 0.02, "ScrollY": 0.01})
    slots = [obj(f"Slot {i}", position=u(p)) for i, p in enumerate(isle.slots)]
    spawns = [obj(f"Spawn {i}", position=u(p)) for i, p in enumerate(isle.events)]
    # free fluffies: hidden until the island's controller places them
    fluffies = [obj(f"Fluffy {i}", sprite(f"fluffies/{FLUFFY_COLOURS[i % len(FLUFFY_COLOURS)]}_idle", 10, FEET),
                    position=u(p), active=show_fluffies)
                for i, p in enumerate(isle.fluffies)]
    (sx, sy), shadow_scale = isle.shadow
    (fx, fy), foam_scale = isle.foam
    unscaled = lambda k: None if tuple(k) == (1, 1) else list(k)
    # The upgrades: hidden structures at the front corners, each offered by a card on the
    # island's own screen layer (under the game's panels).
    w, h = isle.size
    corners = UPGRADE_CORNERS.get(isle.scene)
    if not corners:
        # on the ground in front of the lowest slots, towards the sides
        y = min(p[1] for p in isle.slots) - 170
        corners = [(-(w / 2 - 120), y), (w / 2 - 120, y)]
    tx = Texts()
    upgrades, offers, records = [], [], []
    table = balance.tables()
    for i, bought in enumerate(table.upgrades[isle.scene]):
        template = bought["structure"]
        structure = {"template": template, "name": f"Upgrade {i}", "position": u(corners[i]), "scale": [0.8, 0.8]}
        if not show_fluffies:
            structure["active"] = False
        upgrades.append(structure)
        wx = corners[i][0] / PPU * scale
        wy = corners[i][1] / PPU * scale + ISLAND_Y
        side = 1 if corners[i][0] < 0 else -1
        badge_at = upgrade_badge_place(isle, corners[i], scale, side)
        offer = upgrade_offer(tx, f"UpgradeOffer{i}", (540 + wx * PPU, 960 + wy * PPU), template, {}, i, badge_at)
        wait, wait_time, wait_note = offer.pop("wait"), offer.pop("waitTime"), offer.pop("waitNote")
        offers += [wait, offer]
        records.append({"_upgradeStructure": ref(structure), "cost": bought["cost"],
                        "rating": bought["rating"], "buyObject": ref(offer),
                        "waitObject": ref(wait), "waitTime": cref(wait_time, "Label"),
                        "waitNoteText": cref(wait_note, "Label")})
    layer = obj("IslandUI", {"type": "Canvas", "sortingOrder": -1}, children=offers)
    layer["components"].append(tx.component())
    island = obj("Island", position=[0, ISLAND_Y], scale=None if scale == 1 else [scale, scale], children=[
        obj("Shadow", sprite("sea/island_shadow", -20), position=u((sx, sy)), scale=unscaled(shadow_scale)),
        obj("Foam", sprite(isle.foam_sprite, -10), position=u((fx, fy)), scale=unscaled(foam_scale)),
        obj("Ground", sprite(isle.art, 0)),
        obj("Upgrades", children=upgrades),
        obj("Slots", children=slots),
        obj("Spawns", children=spawns),
        obj("Fluffies", children=fluffies),
    ])
    controller = obj("IslandController", {
        "type": "IslandController",
        "location": isle.location,
        "islandFluffies": [ref(f) for f in fluffies],
        "emptySlotFluffies": ["structures/empty_slot_fluffy", "structures/empty_slot_fluffy_2",
                              "structures/empty_slot_fluffy_3"],
        "islandSlots": [{"structureTransform": ref(s)} for s in slots],
        "eventSpawnSeconds": table.islands[isle.scene]["eventSpawnSeconds"],
        "spawns": [{"spawnTransform": ref(s)} for s in spawns],
        "events": [{"eventObject": e["eventObject"], "percentage": e["percentage"],
                    "initialSpawnOnly": e["initialSpawnOnly"]} for e in table.islands[isle.scene]["events"]],
        "islandUpgrades": records,
    })
    if show_fluffies:
        # the layout check also shows what will float there: pop-ups over the fluffies and
        # an event at every spawn point
        for i, p in enumerate(isle.fluffies):
            f = u(p)
            island["children"].append({"template": "HappinessPopUp", "name": f"Preview {i}", "position": [f[0], f[1] + 0.5]})
        for i, p in enumerate(isle.events):
            island["children"].append({"template": "EventPopUp", "name": f"Preview event {i}", "position": u(p)})
    return {"objects": [sea, island, controller, layer]}


def upgrade_count(scene):
    """How many upgrades an island has: the map's badges need it, and the map cannot open the
    island's scene to count them."""
    return len(balance.tables().upgrades[scene])
