"""The main scene "GameManager": camera, game manager, music and the whole screen interface.

Reference canvas 1080x1920, y up from the bottom-left. Draw order is child order, so the
canvas lists the home screen, then the panels, the pop-ups, the tutorial overlay, the
fireworks, the developer panel, the cloud cover and last the fade.
"""

import json
import os

import balance
from uikit import (WHITE, Texts, action, add, at, button, close_button, comp, counter, cref, full, image, inset,
                   label, obj, plate, ref, round_button, row, text_button)
from world import animator, upgrade_count
import texts

SEA = "#4FC3E0"
DIM = "#FFFFFF8C"  # ui/dim is ink-dark already; this sets it to 55 %
POP_IN = {"type": "Animator", "controller": {"states": [{"name": "PopIn", "clip": "PopIn"}]}}

# Island icons on the map, at the shoals of art/islands/map_sea (its pixels, y down), in the
# order of GameManager.Location.
MAP_ISLANDS = [  # scene, map icon, name text, centre (canvas px from the top-left)
    ("Greenland", "islands/map_greenland", "isle_green", (300, 1730)),
    ("PirateIsle", "islands/map_pirate_isle", "isle_pirate", (770, 1555)),
    ("BeachIsle", "islands/map_beach_isle", "isle_beach", (320, 1380)),
    ("MushroomIsle", "islands/map_mushroom_isle", "isle_mushroom", (760, 1205)),
    ("AutumnIsle", "islands/map_autumn_isle", "isle_autumn", (300, 1030)),
    ("RockIsle", "islands/map_rock_isle", "isle_rock", (780, 855)),
    ("MetropolisIsle", "islands/map_metropolis_isle", "isle_metropolis", (330, 680)),
    ("HeartIsle", "islands/map_heart_isle", "isle_heart", (760, 505)),
    ("ForestIsle", "islands/map_forest_isle", "isle_forest", (320, 330)),
]


class Refs:
    """What the game manager's records point to, gathered while the screen is built."""
    pass


R = Refs()


# ---------------------------------------------------------------- shells

def panel_shell(name, size=(1020, 1600), offset=(0, -40), pop_in=False):
    """A full-screen panel: a dim and a cream panel. Returns root, panel, texts."""
    tx = Texts()
    root = obj(name, full(), POP_IN if pop_in else None, active=False)
    box = obj("Panel", at(offset[0], offset[1], size[0], size[1]), image("ui/panel"))
    add(root, obj("Dim", full(), image("ui/dim", color=DIM)), box)
    return root, box, tx


def finish_panel(root, box, tx, title_key, close_actions):
    """Adds the title ribbon and the close button over the content, and the UIText."""
    add(box,
        obj("Header", at(0, -4, 640, 120, anchor=(0.5, 1)), image("ui/panel_header", raycast=False), children=[
            tx.label("Title", title_key, inset(128, 8, 128, 6), size=58, bold=True, wrap=False)]),
        close_button(at(-34, -34, 110, 110, anchor=(1, 1)), close_actions))
    root.setdefault("components", []).append(tx.component())
    return root


def popup_shell(name, title_key, height, width=840, extra_components=()):
    """A small cream pop-up over a dim that bounces in when shown."""
    tx = Texts()
    root = obj(name, full(), POP_IN, *extra_components, active=False)
    box = obj("Panel", at(0, 60, width, height), image("ui/panel"), children=[
        tx.label("Title", title_key, row(-108, 140, 64, 64), size=58, bold=True, min_size=40)])
    add(root, obj("Dim", full(), image("ui/dim", color=DIM)), box)
    return root, box, tx


def finish_popup(root, tx):
    root["components"].append(tx.component())
    return root


def body_text(tx, key, y, h, size=44, margin=70):
    return tx.label("Body", key, row(y, h, margin, margin), size=size, min_size=36, spacing=1.1)


def ok_button(tx, actions, key="ok", x=0, style="orange", name="OK", width=340):
    return text_button(tx, name, key, at(x, 112, width, 130, anchor=(0.5, 0)), actions, style=style)


def picture(name, sprite, x, y, size, anchor=(0.5, 1)):
    return obj(name, at(x, y, size, size, anchor=anchor), image(sprite, raycast=False, preserve=True))


def tab_set(tx, keys, names, widths, top, box_bottom, panel_width=1020, margin=30):
    """A row of tabs standing on a content box. The tabs sit behind the box, the selected
    tab's cream face is drawn over the box's edge so it joins it, and the words go on top.
    Widths follow the longest word of each tab over all languages.
    Returns the nodes to add to the panel, and the box."""
    tab_h = 100
    overlap = 16
    gap = (panel_width - 2 * margin - sum(widths)) / (len(widths) + 1)
    xs, x = [], margin + gap
    for w in widths:
        xs.append(x + w / 2)
        x += w + gap
    y = -(top + tab_h / 2)
    overlays = [obj(nm, at(x, y, w, tab_h, anchor=(0, 1)), image("ui/tab_selected", raycast=False), active=(i == 0))
                for i, (nm, x, w) in enumerate(zip(names, xs, widths))]
    tabs = []
    for i, (nm, x, w) in enumerate(zip(names, xs, widths)):
        picks = [action(o, "SetActive", j == i) for j, o in enumerate(overlays)]
        tabs.append(obj(nm, at(x, y, w, tab_h, anchor=(0, 1)), image("ui/tab"), button(picks, pressed_color="#E8DCC8")))
    # inside the tab art's rounded border, shrinking a long word rather than running past it
    # (from the face's top, under the outline and edge band, to where the box covers the tab)
    group = "/".join(names) + "/Words"
    words = [tx.label(nm, key, at(x, y - 6, w - 64, tab_h - 48, anchor=(0, 1)), size=40, wrap=False, min_size=24,
                      group=group)
             for nm, key, x, w in zip(names, keys, xs, widths)]
    box = obj("Box", inset(margin, box_bottom, margin, top + tab_h - overlap), image("ui/panel"))
    return [obj("Tabs", full(), children=tabs), box, obj("Selected", full(), children=overlays),
            obj("TabWords", full(), children=words)], box


# ---------------------------------------------------------------- home screen

def home(gm):
    tx = Texts()
    # Home and its top bar fill the canvas with the pivot at the bottom-left, so the counters'
    # local positions are canvas positions: hearts and stars fly to them.
    root = obj("Home", full(pivot=(0, 0)))

    R.happinessTMP = obj("Value", inset(108, 8, 30, 8), label("0", size=54, bold=True, wrap=False))
    R.happiness_counter = counter("Happiness", "icons/heart", R.happinessTMP, at(240, -96, 350, 110, anchor=(0, 1)))
    R.foodTMP = obj("Value", inset(108, 8, 30, 8), label("0 / 0", size=48, bold=True, wrap=False))
    R.FoodObject = counter("Food", "icons/food", R.foodTMP, at(240, -220, 350, 110, anchor=(0, 1)), icon_size=112)

    R.islandRatingTMP = obj("Value", inset(96, 8, 30, 8), label("0 / 3", size=48, bold=True, wrap=False))
    rating = obj("Rating", at(-245, -96, 410, 110, anchor=(1, 1)), image("ui/counter"), children=[R.islandRatingTMP])
    R.fill = obj("Fill", full(), image("ui/bar_fill", raycast=False, fill="Horizontal"))
    comp(R.fill, "Image")["fillAmount"] = 0
    bar = obj("LevelBar", at(-235, -200, 370, 56, anchor=(1, 1)), image("ui/bar_back"), children=[R.fill])
    R.islandLevelTMP = obj("Value", at(0, 4, 74, 64), label("1", size=46, bold=True, wrap=False))
    R.level_badge = obj("Level", at(650, -96, 150, 150, anchor=(0, 1)), image("ui/badge"),
                        children=[R.islandLevelTMP])
    top = obj("TopBar", full(pivot=(0, 0)), children=[R.happiness_counter, R.FoodObject, rating, bar, R.level_badge])

    dock_buttons = [
        ("Build", "icons/build", "build", "#FFC46B", "GameManager.EnterShop"),
        ("Map", "icons/map", "map", "#9DD6F5", "GameManager.OpenMap"),
        ("Diary", "icons/diary", "diary", "#F9BCD5", "GameManager.OpenDiary"),
        ("Shop", "icons/shop", "shop", "#A9E0AD", "GameManager.EnterCashShop"),
        ("Settings", "icons/settings", "settings_button", "#DCCFF8", None),
    ]
    dock = obj("Dock", {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                        "anchoredPosition": [0, 14], "sizeDelta": [-28, 292]}, image("ui/panel"))
    R.dock_buttons = {}
    inner, width = 24, 1052  # the dock's content inset and width
    for i, (name, icon, key, tint, call) in enumerate(dock_buttons):
        ax = (inner + (i + 0.5) * (width - 2 * inner) / len(dock_buttons)) / width
        actions = [action(gm, call)] if call else []  # Settings: filled in once the panel exists
        b = round_button(name, icon, at(0, 178, 150, 150, anchor=(ax, 0)), actions, tint=tint)
        R.dock_buttons[name] = b
        # a column less some air, so neighbouring words never meet; one size for all five
        add(dock, b, tx.label(name + "Label", key, at(0, 66, 184, 64, anchor=(ax, 0)), size=38, bold=True, wrap=False,
                              min_size=30, group="DockLabel"))

    R.fishingButton = round_button("Fishing", "icons/fishing_rod", at(-138, 440, 150, 150, anchor=(1, 0)),
                                   [action(gm, "GameManager.OpenFish")], tint="#9DD6F5", active=False)
    # used, it goes until the island brings it back after its cool-down
    comp(R.fishingButton, "Button")["onClick"].append(action(R.fishingButton, "SetActive", False))
    add(R.fishingButton, plate(tx, "Plate", "fishing", at(0, -84, 240, 56, anchor=(0.5, 0.5)), margin=8))

    # what the island waits for: the next fluffies under the counters, the rod's cool-down in its place
    fluffy_text = obj("Text", inset(COUNTDOWN_TEXT_LEFT, 6, 26, 6),
                      label("", size=38, bold=True, wrap=False, color=WHITE, align="MiddleLeft"))
    fluffy_wait = obj("FluffyWait", at(540, -322, 950, 84, anchor=(0, 1)), image("ui/timer_badge", raycast=False),
                      children=[fluffy_text], active=False)
    fishing_time = obj("Time", inset(COUNTDOWN_TEXT_LEFT - 16, 4, 18, 4), label("00: 00", size=38, bold=True,
                                                                                  wrap=False, color=WHITE))
    fishing_wait = obj("FishingWait", at(-138, 440, 150, 150, anchor=(1, 0)),
                       image("ui/button_round", color="#C9C1B8", raycast=False), active=False, children=[
                           obj("Icon", at(0, 0, 105, 105, anchor=(0.5, 0.55)),
                               image("icons/fishing_rod", color="#FFFFFF99", raycast=False, preserve=True)),
                           obj("Plate", at(0, -84, 230, 70, anchor=(0.5, 0.5)), image("ui/timer_badge", raycast=False),
                               children=[fishing_time])])
    waits = {"type": "WaitingTimes", "fluffyWait": ref(fluffy_wait), "fluffyWaitText": cref(fluffy_text, "Label"),
             "fishingWait": ref(fishing_wait), "fishingWaitTime": cref(fishing_time, "Label")}
    for field, key in [("fluffiesIn", "wait_fluffies_in"), ("heartsIn", "wait_hearts_in"),
                       ("fluffiesOnReturn", "wait_fluffies_back"), ("heartsOnReturn", "wait_hearts_back"),
                       ("buildForFluffies", "wait_build_for_fluffies"),
                       ("hoursMinutes", "time_hours_minutes"), ("hoursOnly", "time_hours"),
                       ("minutesOnly", "time_minutes"),
                       ("upgradeIn", "upgrade_in"), ("upgradeSoon", "upgrade_soon"),
                       ("upgradeNoteIn", "upgrade_note_in"), ("upgradeNoteSoon", "upgrade_note_soon")]:
        waits[field] = texts.string_t(key)

    add(root, top, dock, fishing_wait, R.fishingButton, fluffy_wait)
    root["components"].append(tx.component())
    root["components"].append(waits)
    R.homePageUI = root
    return root


def save_notice():
    """Below the counters: progress that cannot be stored, a damaged save kept aside, or a newer version's."""
    text = obj("Text", inset(36, 30, 36, 20), label(texts.english("save_cannot"), size=36, min_size=28))
    box = obj("Box", at(0, -382, 940, 210, anchor=(0.5, 1)), image("ui/panel"), children=[text], active=False)
    notice = obj("SaveNotice", full(), {"type": "SaveNotice", "box": ref(box), "text": cref(text, "Label"),
                                        "cannotSave": texts.string_t("save_cannot"),
                                        "newGameAfterDamage": texts.string_t("save_new_game"),
                                        "repaired": texts.string_t("save_repaired"),
                                        "newerVersion": texts.string_t("save_newer"),
                                        "newerVersionNewGame": texts.string_t("save_newer_new_game")}, children=[box])
    box["components"].append(button([action(notice, "SaveNotice.Dismiss")]))
    return notice


def back_to_shop(gm):
    """Shown in build mode (the home screen is hidden then): the way back into the shop."""
    tx = Texts()
    b = round_button("BackToShop", "icons/back", at(160, 178, 150, 150, anchor=(0, 0)),
                     [], tint="#FFC46B", active=False)
    add(b, plate(tx, "Plate", "back", at(0, -84, 250, 56)))
    b["components"].append(tx.component())
    R.backToShopBtn = b
    return b


# ---------------------------------------------------------------- panels

def shop_page(gm):
    root, box, tx = panel_shell("ShopPage")
    R.happinessTMP2 = obj("Value", inset(108, 8, 30, 8), label("0", size=50, bold=True, wrap=False))
    add(box, counter("Happiness", "icons/heart", R.happinessTMP2, at(235, -150, 330, 110, anchor=(0, 1))))
    tab_names = ["Monument", "Residential", "Relaxation", "Entertainment"]
    nodes, tab_box = tab_set(tx, ["tab_monument", "tab_residential", "tab_relaxation", "tab_entertainment"],
                             tab_names, [280, 190, 205, 215], top=232, box_bottom=36)
    tabs, overlays = nodes[0]["children"], nodes[2]["children"]
    # The shop opens on the Entertainment tab.
    for i, o in enumerate(overlays):
        o["active"] = i == 3
    for tab, pick in zip(tabs, ["SelectMonument", "SelectResidential", "SelectRelaxation", "SelectEntertainment"]):
        comp(tab, "Button")["onClick"].append(action(root, "ShopPage." + pick))

    def value(name):
        return obj("Value", inset(100, 6, 24, 6), label("", size=44, bold=True, wrap=False))

    # The preview: the chosen structure itself (a live instance under a world anchor the
    # camera does not see, drawn into the panel), its name, price, food and the stars it gives.
    R.shopPreviewAnchor = obj("ShopPreview", position=[40, 0])
    preview_image = obj("Picture", at(230, -215, 330, 330, anchor=(0, 1)),
                        {"type": "WorldViewport", "target": ref(R.shopPreviewAnchor), "padding": 10})
    name_label = obj("Name", at(660, -95, 540, 90, anchor=(0, 1)), label("", size=50, bold=True, min_size=36))
    price, food, stars = value("Price"), value("Food"), value("Stars")
    build_button = text_button(tx, "Build", "build", at(660, -475, 360, 130, anchor=(0, 1)),
                               [action(root, "ShopPage.EnterBuild")], style="green")
    add(tab_box, obj("Preview", full(), children=[
        preview_image, name_label,
        counter("Price", "icons/heart", price, at(660, -195, 330, 96, anchor=(0, 1)), icon_size=100),
        counter("Food", "icons/food", food, at(570, -300, 230, 96, anchor=(0, 1)), icon_size=100),
        counter("Stars", "icons/star", stars, at(800, -300, 200, 96, anchor=(0, 1)), icon_size=100),
        build_button]))

    # Six structures a page, in two rows of three, narrow enough to leave the page arrows
    # room at the sides, clear of the cards' prices.
    slots, cards = [], []
    for i in range(6):
        x, y = 210 + (i % 3) * 270, -700 - (i // 3) * 300
        icon = obj("Icon", at(0, 22, 200, 200), image(None, raycast=False, preserve=True))
        price_value = obj("Value", inset(70, 4, 16, 4), label("", size=38, bold=True, wrap=False))
        badge = counter("Price", "icons/heart", price_value, at(8, -104, 200, 76), icon_size=76)
        # a structure still locked: a padlock over its greyed icon, and the level that unlocks it
        locked_text = obj("Text", inset(12, -14, 12, -12), label("", size=34, bold=True, color=WHITE, wrap=False,
                                                                 min_size=24))
        locked = obj("Locked", full(), active=False, children=[
            obj("Lock", at(0, 40, 96, 96), image("ui/lock", raycast=False, preserve=True)),
            obj("Plate", at(0, -104, 220, 70), image("ui/bar_back", raycast=False), children=[locked_text])])
        # unlocked since the tab was last seen
        new_mark = obj("New", at(62, 112, 140, 58), image("ui/button", raycast=False), active=False, children=[
            tx.label("Text", "new_mark", inset(8, -6, 8, -4), size=32, bold=True, color=WHITE, wrap=False, min_size=20)])
        card = obj(f"Card{i}", at(x, y, 250, 270, anchor=(0, 1)), image("ui/slot_frame"),
                   button([action(root, "ShopPage.SelectSlot", i)], pressed_color="#E8DCC8"),
                   children=[icon, badge, locked, new_mark])
        cards.append(card)
        slots.append({"SlotNum": i, "slotImage": cref(icon, "Image"), "_priceObject": ref(badge),
                      "priceTMP": cref(price_value, "Label"), "lockedObject": ref(locked),
                      "lockedTMP": cref(locked_text, "Label"), "newObject": ref(new_mark)})
    prev_btn = round_button("Previous", "ui/arrow_left", at(40, -862, 80, 80, anchor=(0, 1)),
                            [action(root, "ShopPage.PrvPage")], icon_scale=0.9, active=False)
    next_btn = round_button("Next", "ui/arrow_right", at(920, -862, 80, 80, anchor=(0, 1)),
                            [action(root, "ShopPage.NextPage")], icon_scale=0.9, active=False)
    add(tab_box, obj("Grid", full(), children=cards + [prev_btn, next_btn]))
    add(box, *nodes)

    root.setdefault("components", []).append({
        "type": "ShopPage",
        "spawnTransform": ref(R.shopPreviewAnchor),
        "spawnObjectName": cref(name_label, "Label"),
        "spawnObjectPrice": cref(price, "Label"),
        "spawnObjectFood": cref(food, "Label"),
        "spawnObjectRequirement": cref(stars, "Label"),
        "buildButton": ref(build_button),
        "slots": slots,
        "theme": "Entertainment",
        "monumentTab": ref(tabs[0]), "residentialTab": ref(tabs[1]),
        "relaxationTab": ref(tabs[2]), "entertainmentTab": ref(tabs[3]),
        "nextPageBtn": ref(next_btn), "prvPageBtn": ref(prev_btn),
        "levelText": texts.string_t("level_n"),
    })
    R.shopPage = finish_panel(root, box, tx, "build_shop", [action(gm, "GameManager.ExitShop")])
    return R.shopPage


def map_panel(gm):
    tx = Texts()
    root = obj("Map", full(), active=False)
    islands = obj("Islands", full())
    R.islandButtons = []
    R.hintPlates = {}
    for name, sprite, key, (x, y) in MAP_ISLANDS:
        R.hintPlates[name] = plate(tx, "Name", key, at(0, -134, 400, 64), margin=12)
        # when it shows and what it costs: assets/data/balance/islands.json
        level, price = (balance.tables().islands[name][k] for k in ("level", "price"))
        price_label = obj("Value", inset(96, 6, 26, 6), label(str(price), size=46, bold=True, wrap=False))
        node = obj(name, at(0, 10, 260, 220, anchor=(x / 1080, 1 - y / 1920)), image(sprite, preserve=True),
                   {"type": "Animator", "controller": {"states": [
                       {"name": "Closed", "clip": "IslandPopClosed"},
                       {"name": "ExpandIslandPopUp", "clip": "ExpandIslandPopUp"},
                       {"name": "ExpandIslandPopAway", "clip": "ExpandIslandPopAway"}], "defaultState": "Closed"}},
                   children=[plate(tx, "Name", key, at(0, -134, 400, 64), margin=12)])
        # The price pop-up opens over its own island, never over a neighbour.
        pop = obj("PricePop", at(0, 20, 380, 250), image("ui/panel"), active=False, children=[
            counter("Price", "icons/heart", price_label, at(0, -66, 300, 90, anchor=(0.5, 1)), icon_size=92),
            text_button(tx, "Buy", "buy", at(0, 62, 260, 110, anchor=(0.5, 0)),
                        [action(node, "IslandButton.BuyIsland")], style="green", size=48)])
        # what an island not owned yet costs, shown before any tap
        tag, tag_value = price_tag()
        add(node, tag, pop)
        node["components"].append(button([action(node, "IslandButton.Clicked")], pressed_color="#E6E0D6"))
        node["components"].append({"type": "IslandButton", "islandName": name, "ratingRequirement": level,
                                   "priceTMP": cref(price_label, "Label"), "priceTag": ref(tag),
                                   "priceTags": [cref(tag_value, "Label")]})
        R.islandButtons.append(node)
        add(islands, node)
    add(root,
        obj("Sea", full(), image("islands/map_sea")),
        islands,
        obj("Header", at(0, -110, 640, 120, anchor=(0.5, 1)), image("ui/panel_header", raycast=False), children=[
            tx.label("Title", "map", inset(128, 8, 128, 6), size=58, bold=True, wrap=False)]),
        close_button(at(-84, -110, 110, 110, anchor=(1, 1)), [action(gm, "GameManager.CloseMap")]))
    root["components"].append(tx.component())
    R.Map = root
    R.mapIslands = islands
    return root


def price_tag():
    """A small heart and price at an island's upper left, across from its level badge; the
    island button writes the price from its pop-up's label, so the price is in one place."""
    value = obj("Value", inset(66, 4, 12, 4), label("", size=36, bold=True, wrap=False, min_size=26))
    return obj("PriceTag", at(-92, 84, 190, 70), image("ui/counter", raycast=False), children=[
        obj("Icon", at(6, 2, 62, 62, anchor=(0, 0.5)), image("icons/heart", raycast=False, preserve=True)),
        value]), value


def page_buttons(page, previous_call, next_call):
    """A book page's arrows in its bottom corners."""
    return (round_button("Previous", "ui/arrow_left", at(80, 90, 110, 110, anchor=(0, 0)),
                         [action(page, previous_call)], icon_scale=0.9),
            round_button("Next", "ui/arrow_right", at(-80, 90, 110, 110, anchor=(1, 0)),
                         [action(page, next_call)], icon_scale=0.9))


def event_book(tx):
    """The event book page: one island event a page, its picture and its two cards."""
    page = obj("EventsPage", full(), active=False)
    counter_label = obj("PageNum", at(0, -110, 300, 80, anchor=(0.5, 1)), label("1 / 1", size=46, bold=True, wrap=False))
    picture_node = obj("Event", at(0, -330, 300, 280, anchor=(0.5, 1)), image("ui/event_unknown", raycast=False,
                                                                                preserve=True))
    cards = []
    for i, side in enumerate(["Good", "Bad"]):
        card_image = obj("Picture", at(0, -160, 270, 270, anchor=(0.5, 1)), image("ui/card_back", raycast=False,
                                                                                   preserve=True))
        card_text = obj("Text", row(-385, 150, 24, 24), label("", size=34, min_size=24, spacing=1.05,
                                                               group="EventCard"))
        card = obj(f"{side}Card", at((i * 2 - 1) * 230, -840, 440, 500, anchor=(0.5, 1)), image("ui/slot_frame"),
                   children=[card_image, card_text])
        cards.append((card, card_image, card_text))
    prev_btn, next_btn = page_buttons(page, "EventCollectionBook.PrvPage", "EventCollectionBook.NxtPage")
    add(page, counter_label, picture_node, *[c[0] for c in cards], prev_btn, next_btn)
    display = lambda c: {"cardObject": ref(c[0]), "eventCardImage": cref(c[1], "Image"),
                         "eventCardDesciption": cref(c[2], "Label")}
    page["components"].append({"type": "EventCollectionBook", "eventImage": cref(picture_node, "Image"),
                               "pageNum": cref(counter_label, "Label"), "nxtBtn": ref(next_btn), "prbBtn": ref(prev_btn),
                               "GoodEvent": display(cards[0]), "BadEvent": display(cards[1]),
                               "hiddenCard": "ui/card_back", "hiddenEvent": "ui/event_unknown"})
    return page


def fish_book(tx):
    """The fish book page: the count of kinds caught, three fish a page, page buttons."""
    count = obj("Value", inset(108, 8, 30, 8), label("0 / 0", size=48, bold=True, wrap=False))
    displays, records = [], []
    for i in range(3):
        icon = obj("Icon", at(170, 0, 260, 195, anchor=(0, 0.5)), image(None, raycast=False, preserve=True))
        name = obj("Name", at(330, 62, 500, 70, anchor=(0, 0.5), pivot=(0, 0.5)),
                   label("???", size=46, bold=True, align="MiddleLeft", wrap=False, min_size=32, group="FishName"))
        desc = obj("Desc", at(330, -40, 490, 132, anchor=(0, 0.5), pivot=(0, 0.5)),
                   label("???", size=36, align="UpperLeft", min_size=24, spacing=1.05, group="FishDesc"))
        display = obj(f"Fish{i}", row(-(330 + i * 300), 270, 20, 20), image("ui/slot_frame"),
                      children=[icon, name, desc])
        displays.append(display)
        records.append({"slotObject": ref(display), "fishIcon": cref(icon, "Image"), "nameTMP": cref(name, "Label"),
                        "desc": cref(desc, "Label")})
    page = obj("FishBook", full(), active=False)
    prev_btn, next_btn = page_buttons(page, "FishCollectionBook.PreviousPage", "FishCollectionBook.NextPage")
    add(page, counter("Count", "icons/fish", count, at(0, -120, 360, 110, anchor=(0.5, 1)), icon_size=112),
        *displays, prev_btn, next_btn)
    page["components"].append({"type": "FishCollectionBook", "collectionNum": cref(count, "Label"), "fishes": records,
                           "nxtBtn": ref(next_btn), "prvBtn": ref(prev_btn)})
    return page


def diary_book(tx):
    """The diary's own page: the count of entries earned, three a page in the order they were
    earned, each with its picture, words and the day; the page arrows. The book's behaviour
    sits on the diary panel, so each opening starts again at the first page."""
    count = obj("Value", inset(108, 8, 30, 8), label("0 / 0", size=48, bold=True, wrap=False))
    displays, records = [], []
    for i in range(3):
        picture_node = obj("Picture", at(150, 0, 230, 230, anchor=(0, 0.5)), image(None, raycast=False, preserve=True))
        title = obj("Name", at(290, 82, 530, 64, anchor=(0, 0.5), pivot=(0, 0.5)),
                    label("", size=44, bold=True, align="MiddleLeft", wrap=False, min_size=30, group="DiaryName"))
        desc = obj("Desc", at(290, -10, 530, 112, anchor=(0, 0.5), pivot=(0, 0.5)),
                   label("", size=34, align="UpperLeft", min_size=24, spacing=1.05, group="DiaryDesc"))
        # above the card's bottom band
        date = obj("Date", at(-30, -86, 300, 36, anchor=(1, 0.5), pivot=(1, 0.5)),
                   label("", size=30, align="MiddleRight", wrap=False, color="#8A6F5C", min_size=24))
        display = obj(f"Entry{i}", row(-(330 + i * 300), 270, 20, 20), image("ui/slot_frame"), active=False,
                      children=[picture_node, title, desc, date])
        displays.append(display)
        records.append({"slotNum": i, "title": cref(title, "Label"), "diaryImage": cref(picture_node, "Image"),
                        "descriptionTMP": cref(desc, "Label"), "dateTMP": cref(date, "Label"),
                        "diaryObject": ref(display)})
    empty = obj("Empty", full(), active=False, children=[
        picture("Icon", "icons/diary", 0, -380, 220), body_text(tx, "diary_empty", -640, 220)])
    page = obj("DiaryPage", full())
    prev_btn, next_btn = page_buttons(R.diaryPanelRoot, "EventLogBook.PrvPage", "EventLogBook.NextPage")
    prev_btn["active"] = next_btn["active"] = False
    add(page, counter("Count", "icons/diary", count, at(0, -120, 360, 110, anchor=(0.5, 1)), icon_size=112),
        empty, *displays, prev_btn, next_btn)
    R.diaryBook = {"type": "EventLogBook", "diaryCollectedTMP": cref(count, "Label"), "diaryDisplays": records,
                   "nextBtn": ref(next_btn), "prvBtn": ref(prev_btn), "emptyNote": ref(empty)}
    return page


def diary_panel(gm):
    root, box, tx = panel_shell("Diary")
    R.diaryPanelRoot = root
    nodes, tab_box = tab_set(tx, ["tab_diary", "tab_events", "tab_fish"], ["DiaryTab", "EventsTab", "FishTab"],
                             [270, 270, 270], top=150, box_bottom=36)
    diary_page = diary_book(tx)
    events_page = event_book(tx)
    fish_page = fish_book(tx)
    pages = [diary_page, events_page, fish_page]
    add(tab_box, obj("Pages", inset(36, 36, 36, 40), children=pages))
    for tab, page in zip(nodes[0]["children"], pages):
        comp(tab, "Button")["onClick"] += [action(p_, "SetActive", p_ is page) for p_ in pages]
    add(box, *nodes)
    R.eventLogBook = finish_panel(root, box, tx, "diary", [action(gm, "GameManager.CloseDiary")])
    R.eventLogBook["components"].append(R.diaryBook)
    return R.eventLogBook


PRODUCTS = [  # card, icon, amount, word, buy operation, product id
    ("Happiness10000", "icons/happiness_pack_small", "10000", "happiness", "Buy10000Happiness",
     "com.tinyisles.happiness10000"),
    ("Happiness50000", "icons/happiness_pack_large", "50000", "happiness", "Buy50000Happiness",
     "com.tinyisles.happiness50000"),
    ("Bait5", "icons/bait_pack", "5", "bait", "Buy5Baits", "com.tinyisles.bait5"),
]


def cash_shop(gm):
    root, box, tx = panel_shell("CashShop", size=(1020, 1250), offset=(0, -60))
    R.baitQTYTmp2 = obj("Value", inset(108, 8, 30, 8), label("0", size=50, bold=True, wrap=False))
    add(box, counter("Bait", "icons/bait", R.baitQTYTmp2, at(220, -140, 300, 110, anchor=(0, 1)), icon_size=112))
    shops = []
    for i, (name, icon, amount, key, buy, product) in enumerate(PRODUCTS):
        # the store's price, once the store has said it
        price = obj("Price", at(-150, -92, 260, 56, anchor=(1, 0.5)), label("", size=38, bold=True, wrap=False))
        card = obj(name, row(-(370 + i * 300), 270, 44, 44), image("ui/slot_frame"), children=[
            picture("Icon", icon, 140, 0, 200, anchor=(0, 0.5)),
            obj("Amount", at(270, 34, 330, 96, anchor=(0, 0.5), pivot=(0, 0.5)),
                label(amount, size=72, bold=True, align="MiddleLeft", wrap=False)),
            tx.label("What", key, at(270, -48, 330, 64, anchor=(0, 0.5), pivot=(0, 0.5)), size=42,
                     align="MiddleLeft", wrap=False),
            text_button(tx, "Buy", "buy", at(-150, 14, 240, 120, anchor=(1, 0.5)), [action(root, "CashShop." + buy)],
                        style="green", size=48),
            price,
        ])
        shops.append({"price": cref(price, "Label"), "id": product})
        add(box, card)
    loading = obj("Loading", full(), image("ui/dim", color=DIM), active=False, children=[
        obj("Dots", at(0, 0, 300, 120), label("…", size=96, bold=True, color=WHITE, wrap=False))])
    add(root, loading)
    note = tx.label("Unavailable", "shop_unavailable", row(-1170, 70, 60, 60), size=38, min_size=28)
    note["active"] = False
    add(box, note)
    root["components"].append({"type": "CashShop", "unavailableNote": ref(note), "Product_10000Happiness": PRODUCTS[0][5],
                               "Product_50000Happiness": PRODUCTS[1][5], "Product_5Baits": PRODUCTS[2][5],
                               "loadingAnimation": ref(loading), "shops": shops})
    R.CashShop = finish_panel(root, box, tx, "shop", [action(gm, "GameManager.ExitCashShop")])
    return R.CashShop


def volume_row(tx, name, key, icon, y, audio, on_slide, on_mute):
    """An icon that mutes, its word and the slider it mutes."""
    fill = obj("Fill", {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0.5],
                        "sizeDelta": [0, 0]}, image("ui/slider_track", color="#8FD694", raycast=False))
    knob = obj("Knob", at(0, 0, 80, 80), image("ui/slider_knob"))
    slider = obj(name + "Slider", at(-210, y, 340, 40, anchor=(1, 1)), image("ui/slider_track"),
                 {"type": "Slider", "value": 1, "fillRect": cref(fill, "RectTransform"),
                  "handleRect": cref(knob, "RectTransform"),
                  "onValueChanged": [action(audio, on_slide)]},
                 children=[fill, knob])
    # The icon is the mute button: it shows the muted face while its sound is off.
    mute = obj("Mute" if name == "Music" else name + "Mute", at(110, y, 110, 110, anchor=(0, 1)),
               image(icon, preserve=True), button([action(audio, on_mute)], pressed_color="#E0E0E0"))
    word = tx.label(name + "Label", key, at(185, y, 250, 80, anchor=(0, 1), pivot=(0, 0.5)), size=48, bold=True,
                    align="MiddleLeft", wrap=False)
    return slider, mute, word


def settings_panel(audio):
    root, box, tx = panel_shell("Settings", size=(900, 720), offset=(0, 40), pop_in=True)
    slider, mute, word = volume_row(tx, "Music", "music", "icons/music", -232, audio, "AudioManager.VolumnSlider",
                                    "AudioManager.VolumnButton")
    effects, effects_mute, effects_word = volume_row(tx, "Effects", "effects", "icons/sound", -372, audio,
                                                     "AudioManager.EffectsSlider", "AudioManager.EffectsButton")
    add(box, mute, word, slider, effects_mute, effects_word, effects)
    # the language: the system's, or one picked with the arrows
    chosen = obj("Choice", at(0, -600, 600, 80, anchor=(0.5, 1)), label("", size=44, bold=True, wrap=False))
    picker = obj("Language", full(), children=[
        tx.label("LanguageLabel", "language", at(0, -500, 700, 80, anchor=(0.5, 1)), size=48, bold=True, wrap=False),
        obj("Previous", at(-365, -600, 96, 96, anchor=(0.5, 1)), image("ui/arrow_left", preserve=True),
            button([], pressed_color="#E0E0E0")),
        chosen,
        obj("Next", at(365, -600, 96, 96, anchor=(0.5, 1)), image("ui/arrow_right", preserve=True),
            button([], pressed_color="#E0E0E0"))])
    picker["components"].append({"type": "LanguageChoice", "choice": cref(chosen, "Label"),
                                 "systemDefault": texts.string_t("language_system"), "names": texts.LANGUAGE_NAMES})
    for arrow in picker["children"][1::2]:
        comp(arrow, "Button")["onClick"] = [action(picker, "LanguageChoice." + arrow["name"])]
    add(box, picker)
    R.musicSlider, R.muteButton = slider, mute
    R.effectsSlider, R.effectsMute = effects, effects_mute
    R.settings = finish_panel(root, box, tx, "settings", [action(root, "SetActive", False)])
    return R.settings


SOUNDS = [  # name, clip, loop, kind
    ("BGM", "music_island", True, "BGM"),
    ("click", "click", False, "SFX"),
    ("pop", "pop", False, "SFX"),
    ("heart", "heart", False, "SFX"),
    ("coin", "coin", False, "SFX"),
    ("build", "build", False, "SFX"),
    ("levelup", "levelup", False, "SFX"),
    ("splash", "splash", False, "SFX"),
    ("catch", "catch", False, "SFX"),
]


def click_sounds(node, audio):
    """Every button says it was pressed."""
    for c in node.get("components", []):
        if c.get("type") == "Button":
            c["onClick"] = [action(audio, "AudioManager.Play", "click")] + c.get("onClick", [])
    for child in node.get("children", []):
        click_sounds(child, audio)


def sound_cue(node, on_show):
    node.setdefault("components", []).append({"type": "SoundCue", "onShow": on_show})


def FISH_CATALOGUE():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "assets", "data", "fish.json"), encoding="utf-8") as f:
        return json.load(f)["data"]


def fishing_water(tx, prefix=""):
    """The pond of the fishing screens: the water (the one tap target), the rod at the top with
    its line and float, the ripple where the float lands, and the catch card.
    Returns the water node and the parts the behaviours point at."""
    parts = {}
    line = obj("Line", {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                        "anchoredPosition": [0, 0], "sizeDelta": [6, 640]}, image(color="#3B2A3F", raycast=False))
    # "a bite!" bursts beside the float and goes where it goes
    alert = obj("Alert", at(70, 70, 100, 100), image("fishing/hook_alert", raycast=False, preserve=True), active=False)
    bobber = obj("Bobber", at(0, -60, 70, 96, anchor=(0.5, 1)), image("fishing/bobber", raycast=False, preserve=True),
                 children=[alert])
    hints = [obj(name, row(110, 100, 40, 40, anchor_y=0),
                 children=[tx.label("Text", key, full(), size=48, bold=True, color=WHITE, min_size=36)])
             for name, key in [("TapToCast", "tap_to_cast"), ("Wait", "wait_bite"), ("TapNow", "tap_now")]]
    # with no bait left a tap casts nothing: the ready hint says so instead
    parts["noBait"] = tx.label("NoBait", "no_bait", full(), size=44, bold=True, color=WHITE, min_size=32, spacing=1.05)
    parts["noBait"]["active"] = False
    add(hints[0], parts["noBait"])
    parts["castHint"] = hints[0]["children"][0]
    line_holder = obj("Tip", at(0, -36, 10, 10, anchor=(0.5, 1)), children=[line, bobber])
    ripple = obj("Ripple", at(0, -700, 260, 130, anchor=(0.5, 1)), image("fx/splash", raycast=False, preserve=True),
                 {"type": "Animator", "controller": {"states": [{"name": "Ripple", "clip": "FishRipple"}]}},
                 {"type": "AnimationController"}, active=False)
    rod = obj("Rod", full(), {"type": "FishingController"}, {"type": "SoundCue"}, children=[
        obj("Pole", at(-150, 38, 420, 420, anchor=(0.5, 1), pivot=(0.5, 1)),
            image("fishing/rod", raycast=False, preserve=True)),
        line_holder, ripple, *hints])
    parts.update(rod=rod, ripple=ripple, hints=hints)
    water = obj("Water", inset(44, 44, 44, 236), image("ui/slot_frame", color="#9FDDF2"), children=[
        picture("Sparkle1", "fx/sparkle", -330, 250, 70, anchor=(0.5, 0.5)),
        picture("Sparkle2", "fx/sparkle", 320, 40, 60, anchor=(0.5, 0.5)),
        picture("Sparkle3", "fx/sparkle", -280, -380, 64, anchor=(0.5, 0.5)),
        rod])
    # the catch: the fish, its name and its words, "New!" for a first catch
    parts["fishImage"] = obj("Picture", at(0, -150, 360, 270, anchor=(0.5, 1)), image(None, raycast=False, preserve=True))
    parts["fishName"] = obj("Name", at(0, -310, 600, 80, anchor=(0.5, 1)), label("", size=52, bold=True, wrap=False, min_size=36,
                                                                               group=prefix + "CatchName"))
    # room for three lines of the longest words in every script, inside the card's frame
    parts["fishDesc"] = obj("Description", row(-460, 190, 60, 60), label("", size=40, min_size=28, spacing=1.05,
                                                                         group=prefix + "CatchDesc"))
    parts["newFish"] = obj("NewFish", at(220, -60, 280, 90, anchor=(0.5, 1)), image("ui/panel_header"), active=False,
                           children=[tx.label("Text", "new_fish", inset(30, 8, 30, 8), size=44, bold=True, wrap=False)])
    parts["card"] = obj("Catch", at(0, -180, 760, 640, anchor=(0.5, 1)), image("ui/panel", raycast=False), active=False,
                        children=[parts["fishImage"], parts["fishName"], parts["fishDesc"], parts["newFish"]])
    add(water, parts["card"])
    return water, parts


def rod_animator(states, default="Empty", parameters=(), transitions=()):
    return {"type": "Animator", "controller": {"states": states, "defaultState": default,
                                               "parameters": list(parameters), "transitions": list(transitions)}}


# The countdown badge: its clock takes the art's left border (84 of its 80 px height).
COUNTDOWN_WIDTH = 260
COUNTDOWN_TEXT_LEFT = 100


def fishing_stage(gm):
    root, box, tx = panel_shell("FishingStage")
    water, parts = fishing_water(tx)
    rod = parts["rod"]
    rod["components"] = rod.get("components", []) + [
        rod_animator([{"name": "Empty", "clip": "RodEmpty", "loop": True},
                      {"name": "Cast", "clip": "RodCast", "next": "Waiting"},
                      {"name": "Waiting", "clip": "RodWaiting", "loop": True},
                      {"name": "FishHooked", "clip": "RodHooked", "next": "Waiting"},
                      {"name": "CaughtFish", "clip": "RodCaughtFish"},
                      {"name": "CaughtAir", "clip": "RodCaughtAir", "next": "Empty"}],
                     parameters=[{"name": "StartFishing", "type": "bool", "value": False}],
                     transitions=[{"from": "Empty", "to": "Cast", "bool": "StartFishing", "value": True}])]
    add(water, obj("TapArea", full(), image(color="#FFFFFF00"), button([action(root, "Fishing.Tap")])))
    # bait: icons up to five, the number above that; the countdown to the next one
    bait_icons = [obj(f"Bait{i}", at(70 + i * 90, 0, 84, 84, anchor=(0, 0.5)), image("icons/bait", raycast=False,
                                                                                    preserve=True)) for i in range(5)]
    bait_array = obj("BaitArray", at(60, -150, 520, 100, anchor=(0, 1), pivot=(0, 0.5)), children=bait_icons)
    bait_value = obj("Value", inset(108, 8, 30, 8), label("0", size=50, bold=True, wrap=False))
    bait_qty = counter("BaitQty", "icons/bait", bait_value, at(220, -150, 300, 110, anchor=(0, 1)), icon_size=112)
    bait_qty["active"] = False
    # light on the badge's dark middle, right of its clock
    timer_text = obj("Time", inset(COUNTDOWN_TEXT_LEFT, 6, 22, 6), label("00: 00", size=44, bold=True, wrap=False, color=WHITE))
    countdown = obj("CountDown", at(-300, -150, COUNTDOWN_WIDTH, 90, anchor=(1, 1)), image("ui/timer_badge"),
                    {"type": "CountDownTimer", "_timerText": cref(timer_text, "Label"), "energyMins": 30,
                     "energyMaxCount": 5}, children=[timer_text])
    # a video for one more bait
    bait_video = round_button("BaitVideo", "icons/video", at(-90, -150, 120, 120, anchor=(1, 1)),
                              [action(R.adsObject, "AdsController.CollectBait")], tint="#FFC46B")
    bait_video["components"].append({"type": "AdOffer"})
    add(box, bait_array, bait_qty, countdown, bait_video, water)
    root["components"] = root.get("components", []) + [{
        "type": "Fishing",
        "baitArray": ref(bait_array), "baitQty": ref(bait_qty), "baits": [ref(b) for b in bait_icons],
        "baitQTYTmp": cref(bait_value, "Label"), "countDownTimer": ref(countdown),
        "newFishPopUp": ref(parts["newFish"]), "fishCaughtImg": cref(parts["fishImage"], "Image"),
        "fishingRodAnim": cref(rod, "Animator"), "ripple": ref(parts["ripple"]),
        "fishDetails": ref(parts["card"]), "fishName": cref(parts["fishName"], "Label"),
        "fishDescription": cref(parts["fishDesc"], "Label"),
        "castHint": ref(parts["castHint"]), "noBaitHint": ref(parts["noBait"]),
    }]
    R.fishingStage = finish_panel(root, box, tx, "fishing", [action(gm, "GameManager.ExitFishing")])
    R.fishing = root
    return R.fishingStage


def fishing_tutorial(gm):
    root, box, tx = panel_shell("FishingTutorial")
    water, parts = fishing_water(tx)
    rod = parts["rod"]
    rod["components"] = rod.get("components", []) + [
        rod_animator([{"name": "Empty", "clip": "RodEmpty", "loop": True},
                      {"name": "FishingTutorial01", "clip": "RodCast", "next": "TutorialWaiting"},
                      {"name": "TutorialWaiting", "clip": "RodWaiting", "loop": True},
                      {"name": "FishingTutorial02", "clip": "RodHookedHeld", "loop": True},
                      {"name": "FishingTutorial04", "clip": "RodCaughtFish"}])]
    # the lesson's catch is fish 0 of the catalogue: its picture, name and words
    fish0 = FISH_CATALOGUE()[0]
    parts["fishImage"]["components"][-1]["sprite"] = fish0["fishIcon"]
    root.setdefault("components", []).append({"type": "UIText", "Texts": [
        {"TextBox": cref(parts["fishName"], "Label"), "text": fish0["fishName"]},
        {"TextBox": cref(parts["fishDesc"], "Label"), "text": fish0["fishDesc"]}]})

    def prompt(name, key, button_key, actions, y=-300, active=False):
        # the words end well above the button, however many lines a language needs
        children = [tx.label("Text", key, inset(50, 160 if button_key else 40, 50, 40), size=46, min_size=32,
                             spacing=1.1)]
        if button_key:
            children.append(text_button(tx, "Next", button_key, at(0, 70, 340, 120, anchor=(0.5, 0)), actions, size=50))
        return obj(name, at(0, y, 880, 400 if button_key else 220, anchor=(0.5, 1)), image("ui/dialogue_box"),
                   children=children, active=active)

    script = "FishingTutorial."
    throw = prompt("ThrowBait", "throw_bait", "ok", [action(root, script + "NextStage")])
    wait = prompt("LetWait", "let_wait", None, [])
    hooked = prompt("FishHooked", "fish_hooked", "ok", [action(root, script + "NextStage")])
    congrats = prompt("Congratulations", "fish_congrats", "got_it", [action(gm, "GameManager.ExitFishingTutorial")],
                      y=-1130)
    # The water takes the lesson's two taps too, as its hints ask: the cast and the catch.
    add(water, obj("TapArea", full(), image(color="#FFFFFF00"), button([action(root, script + "TapWater")])))
    for p_ in (throw, wait, hooked):
        add(water, p_)
    add(box, water, congrats)
    # the hints of the real screen stay hidden in the lesson
    for h in parts["hints"]:
        h["active"] = False
    root["components"] = root.get("components", []) + [{
        "type": "FishingTutorial",
        "throwBaitTutorial": ref(throw), "LetWaitTutorial": ref(wait), "FishHookedTutorial": ref(hooked),
        "newFishPopUp": ref(parts["newFish"]), "congratulationTutorial": ref(congrats),
        "fishDetail": ref(parts["card"]), "anim": cref(rod, "Animator"),
    }]
    R.fishingTutorial = finish_panel(root, box, tx, "fishing", [action(gm, "GameManager.ExitFishingTutorial")])
    R.fishingTutorialName, R.fishingTutorialDesc = parts["fishName"], parts["fishDesc"]
    return R.fishingTutorial


def fishing_update_tutorial():
    root, box, tx = panel_shell("FishingUpdateTutorial", size=(900, 900), offset=(0, 20))
    add(box,
        picture("Bait", "icons/bait_pack", 0, -300, 220),
        body_text(tx, "bait_body", -540, 220, size=46),
        ok_button(tx, [action(root, "SetActive", False)]))
    R.fishingUpdateTutorial = finish_panel(root, box, tx, "bait", [action(root, "SetActive", False)])
    return R.fishingUpdateTutorial


# ---------------------------------------------------------------- pop-ups

def info_popup(name, title_key, icon, body_key, height=860, icon_size=190):
    """A title, a picture, a few words and OK."""
    root, box, tx = popup_shell(name, title_key, height)
    add(box,
        picture("Icon", icon, 0, -300, icon_size),
        body_text(tx, body_key, -540, 220),
        ok_button(tx, [action(root, "SetActive", False)]))
    return finish_popup(root, tx)


def short_of_happiness_popup(gm):
    """How much happiness is missing and how to earn it; the shop only where it can sell."""
    root, box, tx = popup_shell("ShortOfHappiness", "short_title", 900)
    need = obj("Need", row(-365, 90, 60, 60), label("", size=52, bold=True, wrap=False, min_size=40))
    hide = [action(root, "SetActive", False)]
    ok = ok_button(tx, hide, x=-180, width=320)
    shop = ok_button(tx, [action(root, "ShortOfHappiness.ToShop")], key="shop", x=180, style="green", name="Shop",
                     width=320)
    add(box,
        picture("Icon", "icons/heart", 0, -240, 110),
        need,
        body_text(tx, "short_how", -545, 240, size=42),
        ok, shop)
    root["components"].append({"type": "ShortOfHappiness", "needText": cref(need, "Label"), "shopButton": ref(shop),
                               "okButton": ref(ok), "pairedX": -180, "need": texts.string_t("short_need")})
    R.shortOfHappiness = finish_popup(root, tx)
    return R.shortOfHappiness


def confirmation_popup():
    """Asks before building: what is built, what it replaces, what the fluffies standing
    there will do, the island's food before and after, and the price."""
    root, box, tx = popup_shell("ConfirmationPopUp", "build_here", 1000)
    # the card's own title names the structures, so no fixed text fills it
    box["children"], tx.entries = [], []
    title = obj("Title", row(-108, 140, 64, 64), label(texts.english("build_here"), size=58, bold=True, min_size=40))
    old_icon = picture("Old", None, -190, -310, 190)
    new_icon = picture("New", None, 190, -310, 190)
    arrow = obj("Arrow", at(0, -300, 90, 90, anchor=(0.5, 1)), image("ui/arrow_right", raycast=False, preserve=True))
    body = obj("Body", row(-560, 250, 60, 60), label("", size=40, min_size=30, spacing=1.1))
    price = obj("Value", inset(108, 8, 30, 8), label("0", size=48, bold=True, wrap=False))
    food = obj("Value", inset(108, 8, 30, 8), label("0", size=44, bold=True, wrap=False, min_size=32))
    add(box, title, old_icon, arrow, new_icon, body,
        counter("Price", "icons/heart", price, at(-170, -745, 300, 100, anchor=(0.5, 1)), icon_size=100),
        counter("Food", "icons/food", food, at(170, -745, 300, 100, anchor=(0.5, 1)), icon_size=100))
    confirm = {"type": "BuildConfirm", "title": cref(title, "Label"), "body": cref(body, "Label"),
               "price": cref(price, "Label"), "food": cref(food, "Label"), "newIcon": cref(new_icon, "Image"),
               "oldIcon": cref(old_icon, "Image"), "arrow": ref(arrow), "pairedX": 190}
    for field, key in [("buildTitle", "confirm_build"), ("replaceTitle", "confirm_replace"), ("goes", "confirm_goes"),
                       ("fluffyMoves", "confirm_fluffy_moves"), ("fluffiesMove", "confirm_fluffies_move"),
                       ("foodShort", "confirm_food_short"), ("emptySlot", "confirm_empty")]:
        confirm[field] = texts.string_t(key)
    root["components"].append(confirm)
    hide = [action(root, "SetActive", False)]
    add(box,
        ok_button(tx, hide + [action(R.shopPage, "ShopPage.Build")], key="yes", x=-180, style="green", name="Yes",
                  width=320),
        ok_button(tx, hide + [action(R.shopPage, "ShopPage.CloseBuild")], key="no", x=180, name="No", width=320))
    R.confirmationPopUp = finish_popup(root, tx)
    return R.confirmationPopUp


def fluffy_count_popup(name, title_key, body_key, fluffies, counted, qty_text):
    """A pop-up that counts fluffies: a pill with a fluffy and the number, among fluffies."""
    root, box, tx = popup_shell(name, title_key, 800, extra_components=[{"type": "AnimationController"}])
    qty = obj("Value", inset(104, 8, 34, 8), label(qty_text, size=60, bold=True, wrap=False))
    for i, (sprite, x) in enumerate(fluffies):
        add(box, picture(f"Fluffy{i}", sprite, x, -330, 190))
    add(box,
        counter("Count", counted, qty, at(24, -345, 240, 110, anchor=(0.5, 1)), icon_size=104),
        body_text(tx, body_key, -540, 150),
        ok_button(tx, [action(root, "AnimationController.UnWait"), action(root, "SetActive", False)]))
    return finish_popup(root, tx), qty


def event_popup():
    root, box, tx = popup_shell("EventImagePop", "island_event", 1060)
    R.eventImage = obj("Picture", at(0, -370, 340, 340, anchor=(0.5, 1)), image("icons/event_card", raycast=False,
                                                                                  preserve=True))
    R.eventText = obj("Text", row(-650, 190, 60, 60), label("", size=44, min_size=32, spacing=1.1, group="EventResult"))
    R.eventQtyText = obj("Value", inset(108, 8, 30, 8), label("+0", size=52, bold=True, wrap=False))
    R.happinessQtyObj = counter("Happiness", "icons/heart", R.eventQtyText, at(0, -810, 300, 110, anchor=(0.5, 1)))
    add(box, R.eventImage, R.eventText, R.happinessQtyObj, ok_button(tx, [action(root, "SetActive", False)]))
    R.eventImagePop = finish_popup(root, tx)
    return R.eventImagePop


def level_up_popup():
    root, box, tx = popup_shell("IslandLevelUP", "level_up", 1160)
    R.nextLvl = obj("Value", at(0, 6, 120, 104), label("2", size=84, bold=True, wrap=False, min_size=48))
    # what the level unlocked: up to four structures and islands, filled when it shows
    header = tx.label("Unlocked", "now_unlocked", row(-690, 64, 60, 60), size=42, bold=True, wrap=False, min_size=30)
    entries, nodes = [], []
    for i in range(4):
        icon = obj("Icon", at(0, -85, 150, 150, anchor=(0.5, 1)), image(None, raycast=False, preserve=True))
        name = obj("Name", at(0, 50, 200, 84, anchor=(0.5, 0)), label("", size=28, min_size=20, spacing=1.0,
                                                                    group="UnlockName"))
        node = obj(f"Unlock{i}", at(-300 + 200 * i, -855, 200, 260, anchor=(0.5, 1)), active=False,
                   children=[icon, name])
        nodes.append(node)
        entries.append({"root": ref(node), "icon": cref(icon, "Image"), "name": cref(name, "Label")})
    more_label = obj("Text", full(), label("", size=36, bold=True, min_size=24, spacing=1.0))
    more = obj("More", at(0, -855, 200, 260, anchor=(0.5, 1)), active=False, children=[more_label])
    nodes.append(more)
    add(box,
        picture("StarLeft", "fx/star", -250, -380, 120),
        picture("StarRight", "fx/star", 250, -380, 120),
        obj("Badge", at(0, -360, 260, 260, anchor=(0.5, 1)), image("ui/badge", raycast=False), children=[R.nextLvl]),
        body_text(tx, "level_up_body", -580, 110),
        header, *nodes,
        ok_button(tx, [action(root, "SetActive", False)]))
    root["components"].append({"type": "LevelUpUnlocks", "header": ref(header), "entries": entries, "spacing": 200,
                               "more": ref(more), "moreTMP": cref(more_label, "Label"),
                               "moreText": texts.string_t("and_n_more")})
    R.IslandLevelUP = finish_popup(root, tx)
    return R.IslandLevelUP


def diary_popup():
    """A diary entry just earned: its picture on a page. A tap on the page shakes it, the next
    closes it; the close button (and the back key through it) closes it at once."""
    anim = {"type": "Animator", "controller": {"states": [
        {"name": "PopIn", "clip": "PopIn"}, {"name": "DiaryShake", "clip": "DiaryShake"},
        {"name": "DiaryClose", "clip": "DiaryClose"}], "defaultState": "PopIn"}}
    root, box, tx = popup_shell("DiaryPopUp", "diary_page", 1040)
    root["components"] = [anim if c is POP_IN else c for c in root["components"]]
    entry = obj("Picture", inset(40, 40, 40, 40), image(None, raycast=False, preserve=True))
    page = obj("Page", at(0, -440, 440, 440, anchor=(0.5, 1)), image("ui/slot_frame"),
               button([action(root, "DiaryPopUp.Clicked")], pressed_color="#F4ECDF"), children=[entry])
    # opens the diary at the page just earned
    read = ok_button(tx, [action(root, "DiaryPopUp.Read")], key="read_page", style="green", name="Read", width=400)
    add(box,
        page,
        body_text(tx, "diary_page_body", -745, 130),
        read,
        close_button(at(-34, -34, 110, 110, anchor=(1, 1)), [action(root, "DiaryPopUp.Close")]))
    root["components"].append({"type": "DiaryPopUp", "diaryImage": cref(entry, "Image"), "readButton": ref(read)})
    R.diaryPopUp = finish_popup(root, tx)
    return R.diaryPopUp


# ---------------------------------------------------------------- overlays

def tutorial_step(tx, name, text_key, button_key, actions, y, height=500, dim=True, speaker="fluffies/pink_happy",
                  extra=()):
    """One step of the new player's tutorial: a speech box that types its words, a fluffy
    beside it and, when the step waits for the player, a button; the dim shields everything
    else. A tap on the box or the button completes the words, the next one goes on."""
    text = obj("Text", inset(70, 112 if button_key else 60, 70, 64), label("", size=50, min_size=36, spacing=1.15))
    box = obj("Panel", at(0, y, 940, height), image("ui/dialogue_box"), children=[text])
    children = [obj("Dim", full(), image("ui/dim", color=DIM))] if dim else []
    children += list(extra)
    children += [obj("Speaker", at(-330, y - height / 2 - 135, 280, 280),
                     image(speaker, raycast=False, preserve=True)), box]
    appear = POP_IN if dim else {"type": "Animator", "controller": {"states": [{"name": "HintIn", "clip": "HintIn"}]}}
    step = obj(name, full(), appear, active=False, children=children)
    step["components"].append({"type": "TutorialLog", "dialogueText": cref(text, "Label"),
                               "log": [{"sentences": texts.string_t(text_key)}], "_endAction": list(actions)})
    if button_key:
        advance = [action(step, "TutorialLog.DisplayNextSentence")]
        box["components"].append(button(advance, pressed_color="#F4F0FF"))
        step["children"].append(text_button(tx, "Next", button_key, at(150, y - height / 2 - 110, 440, 140), advance,
                                            size=56))
    return step


def on_end(step, actions):
    comp(step, "TutorialLog")["_endAction"] += actions


def tutorial():
    """The tutorial overlay: it leads a new player through the first structure, restarts the
    game so the first fluffies move in, then welcomes them on the next start."""
    tx = Texts()
    root = obj("Tutorial", full(), active=False)
    hide = lambda o: action(o, "SetActive", False)
    # The shop's first card, where the first structure is offered.
    zoom = obj("ZoomToStuff", at(240, -1212, 300, 300, anchor=(0, 1)), image("ui/highlight", raycast=False),
               animator([{"name": "Pulse", "clip": "HighlightPulse", "loop": True}]))
    step3 = tutorial_step(tx, "TutorialObject3", "tut_place", None, [], 700, height=330, dim=False)
    # Part 2 talks about the island, so it leaves the island in view.
    step6 = tutorial_step(tx, "TutorialObject6", "tut_done", "lets_go", [], -480, height=440, dim=False,
                          speaker="fluffies/yellow_happy")
    step5 = tutorial_step(tx, "TutorialObject5", "tut_arrived", "ok", [], -480, height=440, dim=False,
                          speaker="fluffies/blue_happy")
    step1 = tutorial_step(tx, "TutorialObject1", "welcome", "lets_go", [], 150)
    step2 = tutorial_step(tx, "TutorialObject2", "tut_choose", "build", [], -560, height=420, extra=[zoom])
    step4 = tutorial_step(tx, "TutorialObject4", "tut_built", "ok", [], 150)
    step4["components"].append({"type": "Interupt", "interuptedObjects": [ref(step3)]})
    note = obj("Note", full(), active=False)
    script = "TutorialScript."
    on_end(step1, [hide(step1), action(root, script + "EnterBuild")])
    on_end(step2, [hide(step2), action(root, script + "SelectBuild")])
    on_end(step4, [hide(step4), action(root, script + "TutorialPart1Completed"), action(root, script + "RefreshGame")])
    # The greeting frees the screen; the diary's first award follows and leads to the last step.
    on_end(step5, [hide(step5), action(step5, "TutorialLog.UnWait")])
    on_end(step6, [hide(step6), action(root, script + "TutorialPart2Completd")])
    add(root, step3, step1, step2, step4, step5, step6, note)
    root.setdefault("components", []).append({
        "type": "TutorialScript",
        "TutorialObject1": ref(step1), "TutorialObject2": ref(step2), "TutorialObject3": ref(step3),
        "ZoomToStuff": ref(zoom), "TutorialObject4": ref(step4), "Note": ref(note),
        "TutorialObject5": ref(step5), "TutorialObject6": ref(step6),
    })
    root["components"].append(tx.component())
    R.Tutorial = root
    return root


FIREWORKS = [  # name, sprite, x, y, size (from the screen centre)
    ("F1", "fx/firework_1", -260, 470, 380),
    ("F2", "fx/firework_2", 250, 640, 340),
    ("F3", "fx/firework_2", -240, 60, 300),
    ("F4", "fx/firework_1", 270, 190, 320),
    ("F5", "fx/confetti", 0, 360, 460),
]


def fireworks():
    root = obj("FireWorks", full(), {"type": "Animator", "controller": {"states": [{"name": "Burst", "clip": "Fireworks"}]}},
               {"type": "AnimationController"}, active=False)
    for name, sprite, x, y, size in FIREWORKS:
        add(root, obj(name, at(x, y, size, size), image(sprite, raycast=False)))
    R.fireWorks = root
    return root


def developer_panel(gm):
    tx = Texts()
    root = obj("Developer", at(24, 340, 490, 240, anchor=(0, 0), pivot=(0, 0)), {"type": "DeveloperOnly"}, children=[
        text_button(tx, "DeleteSave", "delete_save", at(0, 58, 490, 110), [action(gm, "GameManager.DeletePlayerPref")],
                    style="blue", size=40),
        obj("Give10000", at(-90, -62, 310, 110), image("ui/button_blue"), button([action(gm, "GameManager.Give10000")],
                                                                                pressed_color="#D9D9D9"),
            children=[obj("Text", inset(28, 30, 28, 12), label("+10000", size=44, bold=True, color=WHITE, wrap=False))]),
    ])
    root["components"].append(tx.component())
    return root


# the cloud cover: name, sprite, size, where it rests (from the screen centre), which way it leaves
CLOUDS = [
    ("Cloud1", "fx/cloud_3", (1260, 644), (-250, 760), -1),
    ("Cloud2", "fx/cloud_1", (1200, 630), (300, 520), 1),
    ("Cloud3", "fx/cloud_2", (1024, 608), (-300, 200), -1),
    ("Cloud4", "fx/cloud_3", (1260, 644), (280, -120), 1),
    ("Cloud5", "fx/cloud_1", (1200, 630), (-280, -460), -1),
    ("Cloud6", "fx/cloud_2", (1024, 608), (300, -760), 1),
    ("Cloud7", "fx/cloud_1", (1100, 578), (-220, -900), -1),
    ("Cloud8", "fx/cloud_2", (960, 570), (260, 900), 1),
]


def clouds():
    root = obj("Clouds", full(),
               {"type": "Animator", "controller": {
                   "states": [{"name": "CloudIn", "clip": "CloudIn"}, {"name": "CloudOut", "clip": "CloudOut"}],
                   "defaultState": "CloudIn"}},
               {"type": "AnimationController"},
               # its clouds cover a taller or wider screen to the edges
               {"type": "ScreenOverflow"})
    add(root, obj("Backdrop", full(), image("ui/white", color="#EAF6FF")))
    for name, sprite, (w, h), (x, y), _ in CLOUDS:
        add(root, obj(name, at(x, y, w, h), image(sprite, raycast=False)))
    R.clouds = root
    return root


# ---------------------------------------------------------------- coming back

# the welcome-back card's lines, in the order it lists them: its field, words, picture
WELCOME_ROWS = [
    ("arrived", "welcome_arrived", "fluffies/mint_happy"),
    ("left", "welcome_left", "fluffies/blue_sit"),
    ("hearts", "welcome_hearts", "icons/heart"),
    ("events", "welcome_event", "icons/event_card"),
    ("bait", "welcome_bait", "icons/bait"),
    ("islands", "welcome_islands", "icons/map"),
    ("upgrades", "welcome_upgrades", "icons/build"),
]
WELCOME_FIRST_ROW, WELCOME_ROW_STEP, WELCOME_BASE = -240, 136, 400


def welcome_back(gm, canvas, audio):
    """What happened while the player was away, one line each; the game shows the lines that
    have news and sizes the card to them. As authored every line shows, for the gallery."""
    root, box, tx = popup_shell("WelcomeBack", "welcome_title", WELCOME_BASE + len(WELCOME_ROWS) * WELCOME_ROW_STEP,
                                width=920)
    card = {"type": "WelcomeBack", "panel": cref(box, "RectTransform"), "firstRowY": WELCOME_FIRST_ROW,
            "rowStep": WELCOME_ROW_STEP, "baseHeight": WELCOME_BASE}
    for i, (field, key, icon) in enumerate(WELCOME_ROWS):
        value = obj("Value", inset(18, 6, 18, 6), label(str(i % 3 + 1), size=46, bold=True, wrap=False))
        line = obj(field.capitalize(), at(0, WELCOME_FIRST_ROW - i * WELCOME_ROW_STEP, 820, 126, anchor=(0.5, 1)),
                   # on the frame's face, which sits above its bottom band
                   image("ui/slot_frame", raycast=False), children=[
                       picture("Icon", icon, 76, 8, 92, anchor=(0, 0.5)),
                       tx.label("Text", key, at(140, 8, 500, 84, anchor=(0, 0.5), pivot=(0, 0.5)), size=40,
                                min_size=28, align="MiddleLeft", spacing=1.0, group="WelcomeRow"),
                       obj("Count", at(-94, 8, 140, 84, anchor=(1, 0.5)), image("ui/counter", raycast=False),
                           children=[value])])
        if field == "upgrades":
            # in the place of its words while no upgrade on offer is affordable yet
            text = line["children"][1]
            need = obj("Need", at(140, 8, 520, 96, anchor=(0, 0.5), pivot=(0, 0.5)),
                       label(texts.english("welcome_upgrades_need"), size=34, min_size=24, align="MiddleLeft",
                             spacing=0.95), active=False)
            line["children"].insert(2, need)
            card.update({"upgradesReady": ref(text), "upgradesNeedText": cref(need, "Label"),
                         "upgradesNeed": texts.string_t("welcome_upgrades_need")})
        add(box, line)
        card[field] = {"row": ref(line), "value": cref(value, "Label")}
    add(box, ok_button(tx, [action(root, "WelcomeBack.Close")]))
    root["components"].append(card)
    finish_popup(root, tx)
    sound_cue(root, "pop")
    click_sounds(root, audio)
    # above the other pop-ups, under the tutorial, the clouds and the fade
    canvas["children"].insert(canvas["children"].index(R.Tutorial), root)
    manager = comp(gm, "GameManager")
    manager["ui"]["welcomeBack"] = ref(root)
    manager["panels"].append(ref(root))  # what opens on its own waits behind it
    return root


MAP_BADGES = [("Hearts", "hearts", "icons/heart"), ("Event", "event", "icons/event_card"),
              ("Upgrade", "upgrade", "icons/build")]
MAP_BADGE_STEP = 92
MAP_BADGE_COUNTS = {"hearts": "heartsCount", "event": "eventCount"}


def map_overview():
    """The map as an overview: badges over an owned island for what waits there, and in the
    place of each island not reached yet its silhouette with a lock and its level."""
    islands = R.mapIslands["children"]
    for node in R.islandButtons:
        # the island as its button stands: its scene, picture, place and level
        name, level = comp(node, "IslandButton")["islandName"], comp(node, "IslandButton")["ratingRequirement"]
        sprite, place = comp(node, "Image")["sprite"], comp(node, "RectTransform")["anchorMin"]
        badges = {"type": "IslandBadges", "upgrades": upgrade_count(name), "step": MAP_BADGE_STEP}
        row = obj("Badges", at(0, 128, 10, 10))
        for badge_name, field, icon in MAP_BADGES:
            badge = obj(badge_name, at(0, 0, 88, 88), image("ui/button_round", raycast=False), active=False,
                        children=[obj("Icon", at(0, 0, 60, 60, anchor=(0.5, 0.55)),
                                      image(icon, raycast=False, preserve=True))])
            if field in MAP_BADGE_COUNTS:
                # how many wait, on a chip at the badge's lower right
                number = obj("Value", full(), label("", size=26, bold=True, color=WHITE, wrap=False, min_size=18))
                add(badge, obj("Count", at(30, -30, 58, 40), image("ui/bar_back", raycast=False), children=[number]))
                badges[MAP_BADGE_COUNTS[field]] = cref(number, "Label")
            add(row, badge)
            badges[field] = ref(badge)
        add(node, row)
        node["components"].append(badges)
        hint_tag, hint_value = price_tag()
        comp(node, "IslandButton")["priceTags"].append(cref(hint_value, "Label"))
        # the level shows as on the home screen, one more than the level counted from 0
        hint = obj(name + "Hint", at(0, 10, 260, 220, anchor=tuple(place)),
                   image(sprite, color="#1E5F8C73", preserve=True),
                   button([action(R.requirementLocked, "SetActive", True)], pressed_color="#1E5F8C40"),
                   active=False, children=[
                       picture("Lock", "ui/lock", 0, 0, 96, anchor=(0.5, 0.5)),
                       obj("Level", at(96, 78, 96, 96), image("ui/badge", raycast=False), children=[
                           obj("Value", at(0, 3, 50, 44), label(str(level + 1), size=40, bold=True, wrap=False,
                                                                min_size=28))]),
                       hint_tag,
                       # its name as on an island reached
                       R.hintPlates[name]])
        comp(node, "IslandButton")["hint"] = ref(hint)
        islands.insert(islands.index(node), hint)


# ---------------------------------------------------------------- the scene

def build():
    gm = obj("GameManager", {"type": "GameManager"}, {"type": "TimerCounter"})
    audio = obj("AudioManager", {"type": "AudioSource", "volume": 0, "loop": True, "music": True},
                {"type": "AudioManager"})
    # the reminder texts: a text list with no labels of its own
    reminders = obj("NotificationManager", {"type": "UIText", "Texts": [
        {"text": texts.string_t(k)} for k in ("remind_miss", "remind_hearts", "remind_news")]})
    reminders["components"].append({"type": "NotificationManager", "notifText": cref(reminders, "UIText")})
    # rewarded videos: one placement; the service's keys are the platform build's to set
    ads = obj("Ads", {"type": "TapOnScript", "Andriod_RewardedVideo_PlacementID": "rewarded_all"},
              {"type": "AdsController"})
    R.adsObject = ads

    canvas = obj("Canvas", {"type": "Canvas"})
    add(canvas, home(gm), back_to_shop(gm), shop_page(gm), map_panel(gm), diary_panel(gm), cash_shop(gm),
        settings_panel(audio), fishing_stage(gm), fishing_tutorial(gm), fishing_update_tutorial())
    comp(R.dock_buttons["Settings"], "Button")["onClick"] = [action(R.settings, "SetActive", True)]
    comp(R.backToShopBtn, "Button")["onClick"] = [action(R.shopPage, "ShopPage.ExitBuildMode")]

    add(canvas, confirmation_popup())
    R.newFluffyPopUp, R.newFluffyQty = fluffy_count_popup(
        "NewFluffyPopUp", "new_fluffies", "new_fluffies_body",
        [("fluffies/pink_happy", -265), ("fluffies/yellow_happy", 265)], "fluffies/mint_happy", "2")
    R.fluffyLeftPopUp, R.lessFluffyQty = fluffy_count_popup(
        "FluffyLeftPopUp", "fluffies_left", "fluffies_left_body",
        [("fluffies/blue_sit", -265), ("fluffies/peach_sit", 265)], "fluffies/lavender_idle", "1")
    R.mapTutorial = info_popup("MapTutorial", "map", "icons/map", "map_body")
    R.upgradeTutorial = info_popup("UpgradeTutorial", "upgrades", "icons/build", "upgrades_body")
    R.fishingPopUpTutorial = info_popup("FishingPopUpTutorial", "fishing", "icons/fishing_rod", "fishing_open_body")
    R.requirementLocked = info_popup("RequirementLocked", "locked", "ui/lock", "locked_body", icon_size=150)
    add(canvas, R.newFluffyPopUp, R.fluffyLeftPopUp, diary_popup(), event_popup(), level_up_popup())
    R.islandLevelUpTutorial = info_popup("IslandLevelUpTutorial", "levels", "icons/star", "levels_body")
    add(canvas, R.islandLevelUpTutorial, R.mapTutorial, R.upgradeTutorial, R.fishingPopUpTutorial,
        R.requirementLocked)
    add(canvas, short_of_happiness_popup(gm))

    fade = obj("Fade", full(), image(color="#00000000"), active=False)
    add(canvas, tutorial(), fireworks(), developer_panel(gm), clouds(), fade)
    # A video may be asked for from an island event or the fishing screen, not only the shop:
    # its loading dots live on the screen itself.
    video_loading = obj("VideoLoading", full(), image("ui/dim", color=DIM), active=False, children=[
        obj("Dots", at(0, 0, 300, 120), label("…", size=96, bold=True, color=WHITE, wrap=False))])
    add(canvas, video_loading)
    comp(ads, "TapOnScript")["loading"] = ref(video_loading)
    click_sounds(canvas, audio)
    sound_cue(R.IslandLevelUP, "levelup")
    sound_cue(R.newFluffyPopUp, "coin")
    sound_cue(R.eventImagePop, "coin")
    sound_cue(R.diaryPopUp, "levelup")
    sound_cue(R.fireWorks, "levelup")
    comp(audio, "AudioManager").update({
        "BGMaudioSource": cref(audio, "AudioSource"),
        "sounds": [{"_name": n, "audio": clip, "loop": loop, "soundType": kind} for n, clip, loop, kind in SOUNDS],
        "musicSlider": cref(R.musicSlider, "Slider"),
        "muteIcon": cref(R.muteButton, "Image"),
        "musicOnSprite": "icons/music",
        "musicOffSprite": "icons/mute",
        "effectsSlider": cref(R.effectsSlider, "Slider"),
        "effectsMuteIcon": cref(R.effectsMute, "Image"),
        "effectsOnSprite": "icons/sound",
        "effectsOffSprite": "icons/sound_off",
    })

    ui = {
        "canvas": cref(canvas, "Canvas"),
        "shopPage": ref(R.shopPage),
        "fadeObject": cref(fade, "Image"),
        "happinessPopUp": "HappinessPopUp",
        "buildIcon": "BuildIcon",
        "FoodObject": ref(R.FoodObject),
        "foodTMP": cref(R.foodTMP, "Label"),
        "happinessTMP": cref(R.happinessTMP, "Label"),
        "happinessTMP2": cref(R.happinessTMP2, "Label"),
        "heartTarget": ref(R.happiness_counter),
        "homePageUI": ref(R.homePageUI),
        "backToShopBtn": ref(R.backToShopBtn),
        "confirmationPopUp": ref(R.confirmationPopUp),
        "heart": "Heart",
        "_star": "Star",
        "contruction": "Construction",
        "newFluffyPopUp": ref(R.newFluffyPopUp),
        "newFluffyQty": cref(R.newFluffyQty, "Label"),
        "fluffyLeftPopUp": ref(R.fluffyLeftPopUp),
        "lessFluffyQty": cref(R.lessFluffyQty, "Label"),
        "diaryPopUp": ref(R.diaryPopUp),
        "eventLogBook": ref(R.eventLogBook),
        "CashShop": ref(R.CashShop),
        "fireWorks": ref(R.fireWorks),
        "Map": ref(R.Map),
        "clouds": ref(R.clouds),
        "eventPopUp": "EventPopUp",
        "eventImagePop": ref(R.eventImagePop),
        "eventImage": cref(R.eventImage, "Image"),
        "happinessQtyObj": ref(R.happinessQtyObj),
        "eventText": cref(R.eventText, "Label"),
        "eventQtyText": cref(R.eventQtyText, "Label"),
        "Tutorial": ref(R.Tutorial),
        "mapTutorial": ref(R.mapTutorial),
        "upgradeTutorial": ref(R.upgradeTutorial),
        "requirementLocked": ref(R.requirementLocked),
        "IslandLevelUP": ref(R.IslandLevelUP),
        "nextLvl": cref(R.nextLvl, "Label"),
        "islandLevelUpTutorial": ref(R.islandLevelUpTutorial),
        "fishingStage": ref(R.fishingStage),
        "fishingButton": ref(R.fishingButton),
        "fishingTutorial": ref(R.fishingTutorial),
        "fishingPopUpTutorial": ref(R.fishingPopUpTutorial),
        "baitQTYTmp2": cref(R.baitQTYTmp2, "Label"),
        "fishingUpdateTutorial": ref(R.fishingUpdateTutorial),
        "shortOfHappiness": ref(R.shortOfHappiness),
    }
    gm["components"][0].update({
        "structureData": "structures",
        "audioManager": cref(audio, "AudioManager"),
        "eventData": "events",
        "fishData": "fish",
        "diaryData": "diary",
        "fishing": cref(R.fishing, "Fishing"),
        "notificationManager": cref(reminders, "NotificationManager"),
        "adsController": cref(ads, "AdsController"),
        "happinessCollectAmount": balance.tables().levels["happinessCollectAmount"],
        "ui": ui,
        "islandRating": {
            "islandRatingTMP": cref(R.islandRatingTMP, "Label"),
            "islandLevelTMP": cref(R.islandLevelTMP, "Label"),
            "fill": cref(R.fill, "Image"),
            "RatingRequirement": balance.tables().levels["ratingRequirement"],
        },
        "islandScenes": [i[0] for i in MAP_ISLANDS],
        # what a pop-up that opens on its own waits behind
        "panels": [ref(p) for p in (R.shopPage, R.Map, R.eventLogBook, R.CashShop, R.settings, R.fishingStage,
                                    R.fishingTutorial, R.fishingUpdateTutorial)],
        "islandButtons": [cref(b, "IslandButton") for b in R.islandButtons],
    })
    add(R.homePageUI, save_notice())  # made last, so the ids of everything before it stay
    # made after it for the same reason
    welcome_back(gm, canvas, audio)
    map_overview()
    camera = obj("Main Camera", {"type": "Camera", "orthographicSize": 5, "backgroundColor": SEA})
    return {"objects": [camera, gm, audio, reminders, ads, R.shopPreviewAnchor, canvas]}
