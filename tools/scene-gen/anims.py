"""Animation clips of the screen and the world effects (docs/animation.md)."""

from main_scene import CLOUDS, FIREWORKS

HALF_WIDTH = 540


def key(time, value, easing=None):
    k = {"time": round(time, 3), "value": value}
    if easing:
        k["easing"] = easing
    return k


def track(prop, keys, path=None):
    t = {"property": prop, "keys": keys}
    if path:
        t = {"path": path, **t}
    return t


def clip(tracks, length=None, events=()):
    c = {}
    if length is not None:
        c["length"] = length
    c["tracks"] = tracks
    if events:
        c["events"] = list(events)
    return c


def pop_in():
    # the card springs up from a little smaller while the dim fades in
    return clip([track("scale", [key(0, 0.55, "backOut"), key(0.35, 1)], "Panel"),
                 track("alpha", [key(0, 0, "easeOut"), key(0.2, 0.55)], "Dim")], length=0.4)


def hint_in():
    # a hint that leaves the screen free: only its card springs up
    return clip([track("scale", [key(0, 0.55, "backOut"), key(0.35, 1)], "Panel")], length=0.4)


def expand_pop_up():
    # the island's price card springs out of the island
    return clip([track("active", [key(0, True)], "PricePop"),
                 track("scale", [key(0, 0.2, "backOut"), key(0.3, 1)], "PricePop")], length=0.3)


def expand_pop_away():
    return clip([track("scale", [key(0, 1, "easeIn"), key(0.18, 0.2)], "PricePop"),
                 track("active", [key(0, True), key(0.2, False)], "PricePop")], length=0.2)


def upgrade_clips():
    # the badge bobs while the offer waits; a tap pops the card in, four quiet seconds or
    # another tap fold it away; buying sends the card up and hides the offer
    card_in = [track("active", [key(0, True)], "Card"), track("scale", [key(0, 0.3, "backOut"), key(0.3, 1)], "Card"),
               track("active", [key(0, False)], "Badge")]
    card_out = [track("scale", [key(0, 1, "easeIn"), key(0.2, 0.3)], "Card"),
                track("active", [key(0, True), key(0.22, False)], "Card"), track("active", [key(0.2, True)], "Badge")]
    return {
        "UpgradeIdle": clip([track("position", [key(0, [0, 150], "easeInOut"), key(0.7, [0, 165], "easeInOut"),
                                                key(1.4, [0, 150])], "Badge")], length=1.4),
        "UpgradePopIn": clip(card_in, length=0.35, events=[{"time": 0.35, "call": "UpgradeButton.Reset"}]),
        "UpgradeClose": clip(card_out, length=0.25),
        "UpgradePopOut": clip(card_out, length=0.25),
        "BuyUpgrade": clip([track("scale", [key(0, 1, "easeIn"), key(0.3, 0)], "Card"),
                            track("active", [key(0, False)], "Badge")],
                           length=0.35, events=[{"time": 0.35, "call": "UpgradeButton.SetInActive"}]),
    }


def rod_clips():
    # The float dangles at the rod tip until the line goes out; it lands with a ripple, bobs,
    # dips under when a fish bites, and comes up with the catch or with nothing.
    up, down = [0, -55], [0, -640]
    short, long = [1, 0.09], [1, 1]
    hints = lambda shown: [track("active", [key(0, name == shown)], name) for name in ("TapToCast", "Wait", "TapNow")]
    bob = [track("position", [key(0, down, "easeInOut"), key(0.8, [0, -628], "easeInOut"), key(1.6, down)], "Tip/Bobber")]
    return {
        "RodEmpty": clip([track("position", [key(0, up)], "Tip/Bobber"), track("scale", [key(0, short)], "Tip/Line"),
                          track("active", [key(0, False)], "Tip/Bobber/Alert")] + hints("TapToCast"), length=1),
        "RodCast": clip([track("position", [key(0, up, "easeIn"), key(0.5, down)], "Tip/Bobber"),
                         track("scale", [key(0, short, "easeIn"), key(0.5, long)], "Tip/Line"),
                         track("active", [key(0, False)], "Tip/Bobber/Alert")] + hints("Wait"),
                        length=0.6, events=[{"time": 0.5, "call": "FishingController.Ripple"},
                                            {"time": 0.5, "call": "SoundCue.Play", "arg": "splash"}]),
        "RodWaiting": clip(bob + [track("scale", [key(0, long)], "Tip/Line"),
                                  track("active", [key(0, False)], "Tip/Bobber/Alert")] + hints("Wait"), length=1.6),
        "RodHooked": clip([track("position", [key(0, down, "easeOut"), key(0.15, [0, -690], "easeIn"), key(0.35, [0, -650],
                                              "easeOut"), key(0.5, [0, -690], "easeIn"), key(0.7, [0, -650])], "Tip/Bobber"),
                           track("scale", [key(0, long)], "Tip/Line"),
                           track("active", [key(0, True), key(2.4, False)], "Tip/Bobber/Alert")] + hints("TapNow"),
                          length=2.5, events=[{"time": 2.5, "call": "FishingController.UnHooked"}]),
        "RodHookedHeld": clip([track("position", [key(0, down, "easeOut"), key(0.15, [0, -690], "easeIn"),
                                                  key(0.35, [0, -650])], "Tip/Bobber"),
                               track("scale", [key(0, long)], "Tip/Line"), track("active", [key(0, True)], "Tip/Bobber/Alert")]
                              + hints("TapNow"), length=0.5),
        "RodCaughtFish": clip([track("position", [key(0, down, "easeOut"), key(0.4, up)], "Tip/Bobber"),
                               track("scale", [key(0, long, "easeOut"), key(0.4, short)], "Tip/Line"),
                               track("active", [key(0, False)], "Tip/Bobber/Alert")] + hints(None),
                              length=0.8, events=[{"time": 0, "call": "SoundCue.Play", "arg": "catch"},
                                                  {"time": 0.8, "call": "FishingController.CaughtFish"}]),
        "RodCaughtAir": clip([track("position", [key(0, down, "easeOut"), key(0.4, up)], "Tip/Bobber"),
                              track("scale", [key(0, long, "easeOut"), key(0.4, short)], "Tip/Line"),
                              track("active", [key(0, False)], "Tip/Bobber/Alert")] + hints(None),
                             length=0.5, events=[{"time": 0.5, "call": "FishingController.NotFishing"}]),
        "FishRipple": clip([track("scale", [key(0, 0.3, "easeOut"), key(0.6, 1.2)]),
                            track("alpha", [key(0, 1), key(0.3, 1, "easeIn"), key(0.6, 0)])],
                           length=0.6, events=[{"time": 0.6, "call": "AnimationController.SetActiveFalse"}]),
    }


def cloud_off_x(x, w, side):
    return side * (HALF_WIDTH + w / 2 + 60)


def cloud_in():
    tracks = [track("alpha", [key(0, 0, "easeOut"), key(0.4, 1)], "Backdrop")]
    for i, (name, _, (w, _h), (x, y), side) in enumerate(CLOUDS):
        start = 0.03 * (i % 3)
        tracks.append(track("position", [key(0, [cloud_off_x(x, w, side), y]), key(start, [cloud_off_x(x, w, side), y], "easeOut"),
                                         key(start + 0.38, [x, y])], name))
    return clip(tracks, length=0.45)


def cloud_out():
    # the clouds part to both sides, growing a little as if flown through, and the sky clears
    tracks = [track("alpha", [key(0, 1), key(0.15, 1, "easeInOut"), key(0.95, 0)], "Backdrop")]
    for i, (name, _, (w, _h), (x, y), side) in enumerate(CLOUDS):
        start = 0.05 * (i % 4)
        tracks.append(track("position", [key(0, [x, y]), key(start, [x, y], "easeIn"),
                                         key(start + 1.0, [cloud_off_x(x, w, side) * 1.1, y + 60])], name))
        tracks.append(track("scale", [key(0, 1), key(start, 1, "easeIn"), key(start + 1.0, 1.2)], name))
    return clip(tracks, length=1.2, events=[{"time": 1.2, "call": "SetActiveFalse"}])


def fireworks():
    tracks = []
    end = 0
    # the first bursts wait for the clouds to part: fireworks come with a newly opened island
    for i, (name, *_rest) in enumerate(FIREWORKS):
        s = 0.7 + 0.3 * i
        tracks.append(track("scale", [key(0, 0.2), key(s, 0.2, "easeOut"), key(s + 0.6, 1.15)], name))
        tracks.append(track("alpha", [key(0, 0, "step"), key(s, 1), key(s + 0.5, 1, "easeIn"), key(s + 0.9, 0)], name))
        end = max(end, s + 0.9)
    return clip(tracks, length=round(end, 2), events=[{"time": round(end, 2), "call": "SetActiveFalse"}])


def bob(path, height, period, wiggle=0):
    tracks = [track("position", [key(0, [0, 0], "easeInOut"), key(period / 2, [0, height], "easeInOut"),
                                 key(period, [0, 0])], path)]
    if wiggle:
        tracks.append(track("rotation", [key(0, 0, "easeInOut"), key(period / 4, wiggle, "easeInOut"),
                                         key(3 * period / 4, -wiggle, "easeInOut"), key(period, 0)], path))
    return clip(tracks, length=period)


def pop_away(path):
    # a quick swell and fade; the pop-up removes itself at the end
    return clip([track("scale", [key(0, 1, "easeOut"), key(0.3, 1.35)], path),
                 track("alpha", [key(0, 1), key(0.08, 1, "easeIn"), key(0.3, 0)], path)],
                length=0.35, events=[{"time": 0, "call": "SoundCue.Play", "arg": "pop"},
                                     {"time": 0.35, "call": "SetActiveFalse"}])


def pulse(path, amount, period):
    return clip([track("scale", [key(0, 1, "easeInOut"), key(period / 2, amount, "easeInOut"), key(period, 1)], path)],
                length=period)


def puff():
    # Puffs up where a structure was just built, then clears away and hides itself.
    return clip([track("scale", [key(0, [0.6, 0.6], "backOut"), key(0.35, [1.08, 0.95], "easeInOut"),
                                 key(0.8, [1, 1], "easeInOut"), key(1.3, [1.15, 1.15])], "Puff"),
                 track("rotation", [key(0, -2, "easeInOut"), key(0.45, 2, "easeInOut"), key(0.9, -2)], "Puff"),
                 track("alpha", [key(0, 1), key(0.9, 1, "easeIn"), key(1.3, 0)], "Puff")],
                length=1.3, events=[{"time": 0, "call": "SoundCue.Play", "arg": "build"},
                                    {"time": 1.3, "call": "AnimationController.SetActiveFalse"}])


def grow_in(spin=0):
    tracks = [track("scale", [key(0, 0.4, "backOut"), key(0.25, 1)])]
    if spin:
        tracks.append(track("rotation", [key(0, spin, "easeOut"), key(0.3, 0)]))
    return clip(tracks, length=0.3)


def diary_clips():
    # the earned page wiggles at the first tap; the close folds the card away and lifts the dim
    shake = [track("rotation", [key(0, 0, "easeInOut"), key(0.08, -7, "easeInOut"), key(0.2, 6, "easeInOut"),
                                key(0.32, -4, "easeInOut"), key(0.44, 2, "easeInOut"), key(0.55, 0)], "Panel/Page"),
             track("scale", [key(0, 1, "easeOut"), key(0.12, 1.08, "easeInOut"), key(0.55, 1)], "Panel/Page")]
    close = [track("scale", [key(0, 1, "easeIn"), key(0.25, 0.3)], "Panel"),
             track("alpha", [key(0, 0.55, "easeIn"), key(0.25, 0)], "Dim")]
    return {
        "DiaryShake": clip(shake, length=0.55, events=[{"time": 0, "call": "SoundCue.Play", "arg": "pop"}]),
        "DiaryClose": clip(close, length=0.28, events=[{"time": 0.28, "call": "DiaryPopUp.SetInActive"}]),
    }


def all_clips():
    return {
        "PopIn": pop_in(),
        "HintIn": hint_in(),
        **upgrade_clips(),
        **rod_clips(),
        "IslandPopClosed": clip([track("active", [key(0, False)], "PricePop")], length=0.1),
        "ExpandIslandPopUp": expand_pop_up(),
        "ExpandIslandPopAway": expand_pop_away(),
        "CloudIn": cloud_in(),
        "CloudOut": cloud_out(),
        "Fireworks": fireworks(),
        "HappinessIdle": bob("Bubble", 0.07, 1.6),
        "HappinessPopAway": pop_away("Bubble"),
        "EventIdle": bob("Lift/Bubble", 0.06, 1.4, wiggle=5),
        "BuildIconPulse": pulse("Icon", 1.08, 1.2),
        "HighlightPulse": pulse(None, 1.06, 1.0),
        "ConstructionPuff": puff(),
        "HeartPop": grow_in(),
        "StarPop": grow_in(spin=-60),
        **diary_clips(),
    }
