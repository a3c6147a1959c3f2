/*
 * Fills the level-up pop-up with what a span of levels unlocked. Gained widens the span; Fill
 * gathers the matching structures, then the islands, into one list and deals it out to a fixed row
 * of entries, turning the last place into a count when the list is too long. Fill runs when the
 * pop-up is shown and again when a level arrives while it is visible. Hiding it forgets the start
 * of the span, so the next Gained begins a new one.
 */
#include "game/core/LevelUpUnlocks.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/ui/RectTransform.h"
#include "game/structures/StructureData.h"
#include "game/core/Show.h"
#include "game/island/IslandButton.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"
#include "game/text/UIText.h"

namespace game {
using namespace engine;

void LevelUpUnlocks::Entry::Describe(RecordBuilder<Entry>& r) {
    r.Field("root", &Entry::root);
    r.Field("icon", &Entry::icon);
    r.Field("name", &Entry::name);
}

void LevelUpUnlocks::Describe(ClassBuilder<LevelUpUnlocks>& c) {
    c.Field("header", &LevelUpUnlocks::header);
    c.Field("entries", &LevelUpUnlocks::entries);
    c.Field("spacing", &LevelUpUnlocks::spacing);
    c.Field("more", &LevelUpUnlocks::more);
    c.Field("moreTMP", &LevelUpUnlocks::moreTMP);
    c.Field("moreText", &LevelUpUnlocks::moreText);
}
TINY_CLASS(LevelUpUnlocks);

namespace {

struct Unlock {
    SpriteRef icon;
    std::string name;
};

// The text a panel's fixed-label filler gives a label, looked up from the label upward, so an
// island's name is known before the map has ever been shown.
std::string FixedText(Label* label) {
    if (!label) return {};
    for (GameObject* o = label->gameObject(); o; o = o->Parent())
        if (auto* texts = o->GetComponent<UIText>())
            for (const UIText::Text& t : texts->Texts)
                if (t.TextBox.Get() == label) return t.text.Get();
    // A label that no UIText on the way up lists gives the text it has now.
    return label->text;
}

}  // namespace

void LevelUpUnlocks::Gained(int level) {
    // Only the first level since the last hide sets the start: levels 3 and 4 gained in turn give
    // the span 3 to 4.
    if (firstLevel_ < 0) firstLevel_ = level;
    lastLevel_ = level;
    if (gameObject()->ActiveInHierarchy()) Fill();
}

void LevelUpUnlocks::Fill() {
    // With no level gained yet, the record's current level stands for both ends, or level 0 when
    // uses_ tests false.
    int last = lastLevel_ >= 0 ? lastLevel_ : (uses_ ? uses_.Get<SavedRecord>().Record().islandLevel : 0);
    int first = firstLevel_ >= 0 ? firstLevel_ : last;
    std::vector<Unlock> unlocks;
    if (const StructureData* catalogue = uses_ ? uses_.Get<SceneParts>().Structures() : nullptr)
        for (const StructureData::Data& d : catalogue->structureData)
            if (!d.eventItem && d.ratingRequirement >= first && d.ratingRequirement <= last)
                unlocks.push_back({d._icon, d._name.Get()});
    if (uses_)
        for (const Ref<IslandButton>& button : uses_.Get<SceneParts>().IslandButtons()) {
            IslandButton* b = button.Get();
            if (!b || b->ratingRequirement < first || b->ratingRequirement > last) continue;
            auto* picture = b->gameObject()->GetComponent<Image>();
            GameObject* plate = b->gameObject()->Find("Name/Text");
            unlocks.push_back({picture ? picture->sprite : SpriteRef(),
                               FixedText(plate ? plate->GetComponent<Label>() : nullptr)});
        }
    Show(header, !unlocks.empty());
    // As many as the pop-up has room for; when there are more, the last place says how many
    // more the shop and the map hold.
    const bool overflow = unlocks.size() > entries.size() && !entries.empty() && more;
    // With 6 unlocks and 4 entries, 3 are shown and the fourth place says 3 more. Without a more
    // object, the surplus is left out.
    const size_t shown = overflow ? entries.size() - 1 : std::min(unlocks.size(), entries.size());
    const size_t places = shown + (overflow ? 1 : 0);
    // Offsets are centred on zero: 4 places at spacing 200 sit at -300, -100, 100 and 300. It is
    // called only when places is at least 1, so the unsigned places - 1 cannot wrap.
    auto placeAt = [&](GameObject* o, size_t i) {
        if (auto* rect = o ? o->GetComponent<RectTransform>() : nullptr)
            rect->SetAnchoredPosition({(static_cast<float>(i) - static_cast<float>(places - 1) / 2) * spacing,
                                       rect->AnchoredPosition().y});
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        bool used = i < shown;
        Show(e.root, used);
        if (!used) continue;
        placeAt(e.root.Get(), i);
        if (Image* icon = e.icon.Get()) icon->sprite = unlocks[i].icon;
        SetLabel(e.name, unlocks[i].name);
    }
    Show(more, overflow);
    if (overflow) {
        placeAt(more.Get(), shown);
        std::string text = moreText.Get();
        // A text without {n} is shown as it stands; 3 is the length of that mark.
        if (size_t at = text.find("{n}"); at != std::string::npos)
            text.replace(at, 3, Readout::Number(static_cast<int64_t>(unlocks.size() - shown)));
        SetLabel(moreTMP, text);
    }
}

}  // namespace game
