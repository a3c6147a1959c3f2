#pragma once
// On the level-up pop-up: what the new level unlocked, read from the structure catalogue
// (structures offered from that level) and the map (islands shown from it). Levels gained
// while the pop-up waits or shows are listed together.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"
#include "game/core/GameServices.h"

namespace game {

class LevelUpUnlocks : public engine::Behaviour {
public:
    struct Entry {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Label> name;
        static void Describe(engine::RecordBuilder<Entry>& r);
    };
    engine::Ref<engine::GameObject> header;  // "Now unlocked:", hidden when nothing is
    std::vector<Entry> entries;
    float spacing = 200;  // between the middles of two entries; the shown ones are centred
    // in the last place when more was unlocked than there are entries: "and {n} more"
    engine::Ref<engine::GameObject> more;
    engine::Ref<engine::Label> moreTMP;
    StringT moreText;

    // A level (counted from 0, as the record holds it) was reached.
    void Gained(int level);
    // Fills the entries with what the levels since the pop-up last closed unlocked.
    void Fill();

    void OnShow() override { Fill(); }
    void OnHide() override { firstLevel_ = -1; }

    static void Describe(engine::ClassBuilder<LevelUpUnlocks>& c);

private:
    int firstLevel_ = -1;
    int lastLevel_ = -1;
    // The record's level, the catalogue and the map's buttons that list what a level unlocks.
    Uses<SavedRecord, SceneParts> uses_;
};

}  // namespace game
