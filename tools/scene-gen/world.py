"""World content: the object templates and the first island scene, "Greenland".

World units: 192 art pixels = 1 unit; the camera shows 10 units top to bottom (5.625 across).
Sorting: sea -100, island shadow -20, foam -10, island 0, fluffies 10, pop-ups 20,
construction 25, build icons 30.
"""

from uikit import at, image, obj, ref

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
        "EventPopUp": obj("EventPopUp",
                          {"type": "CircleCollider", "radius": 0.3, "offset": [0, round(bubble_centre, 3)]},
                          animator([{"name": "Idle", "clip": "EventIdle", "loop": True}]),
                          tag="EventPopUp",
                          children=[obj("Bubble", sprite("fx/event_popup", 20, TAIL))]),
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
        "Heart": obj("Heart", at(0, 0, 96, 96), image("fx/heart", raycast=False), {"type": "Heart"},
                     animator([{"name": "Pop", "clip": "HeartPop"}])),
        "Star": obj("Star", at(0, 0, 96, 96), image("fx/star", raycast=False), {"type": "Star"},
                    animator([{"name": "Pop", "clip": "StarPop"}])),
    }


# ---------------------------------------------------------------- Greenland

ISLAND_Y = -0.08  # the island's middle sits between the top bar and the dock

# Clearings and free spots of art/islands/greenland.svg (1000x960), in its pixels (y down).
ART_CENTRE = (500, 480)
SLOTS = [(282, 232), (716, 240), (290, 500), (700, 500)]
FLUFFY_SPOTS = [(150, 372, "pink"), (862, 378, "blue"), (420, 392, "yellow"), (392, 646, "mint"), (640, 652, "lavender")]
SPAWNS = [(155, 565), (560, 160), (845, 565), (500, 452)]


def units(px, py):
    """Art pixels (y down) to units relative to the island's centre (y up)."""
    return [round((px - ART_CENTRE[0]) / PPU, 3), round((ART_CENTRE[1] - py) / PPU, 3)]


def greenland(show_fluffies=False):
    sea = obj("Sea", sprite("sea/waves", -100, size=[7, 12], tiling=[7 / (512 / PPU), 12 / (512 / PPU)]),
              {"type": "ScrollTex", "ScrollX": 0.02, "ScrollY": 0.01})
    slots = [obj(f"Slot {i}", position=units(x, y)) for i, (x, y) in enumerate(SLOTS)]
    spawns = [obj(f"Spawn {i}", position=units(x, y)) for i, (x, y) in enumerate(SPAWNS)]
    # free fluffies: hidden until the island's controller places them
    fluffies = [obj(f"Fluffy {i}", sprite(f"fluffies/{colour}_idle", 10, FEET), position=units(x, y), active=show_fluffies)
                for i, (x, y, colour) in enumerate(FLUFFY_SPOTS)]
    island = obj("Island", position=[0, ISLAND_Y], children=[
        obj("Shadow", sprite("sea/island_shadow", -20), position=[0.05, -0.62]),
        obj("Foam", sprite("sea/foam_ring", -10), position=[0, -0.5]),
        obj("Ground", sprite("islands/greenland", 0)),
        obj("Slots", children=slots),
        obj("Spawns", children=spawns),
        obj("Fluffies", children=fluffies),
    ])
    controller = obj("IslandController", {
        "type": "IslandController",
        "location": "GreenIsle",
        "islandFluffies": [ref(f) for f in fluffies],
        "emptySlotFluffies": ["structures/empty_slot_fluffy", "structures/empty_slot_fluffy_2",
                              "structures/empty_slot_fluffy_3"],
        "islandSlots": [{"structureTransform": ref(s)} for s in slots],
        "eventSpawnSeconds": 30,
        "spawns": [{"spawnTransform": ref(s)} for s in spawns],
    })
    if show_fluffies:
        # the layout check also shows what will float there: pop-ups over the fluffies and
        # an event at every spawn point
        for i, (x, y, _) in enumerate(FLUFFY_SPOTS):
            u = units(x, y)
            island["children"].append({"template": "HappinessPopUp", "name": f"Preview {i}", "position": [u[0], u[1] + 0.5]})
        for i, (x, y) in enumerate(SPAWNS):
            island["children"].append({"template": "EventPopUp", "name": f"Preview event {i}", "position": units(x, y)})
    return {"objects": [sea, island, controller]}
