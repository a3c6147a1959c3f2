#pragma once
// The fish book: every fish of the catalogue, three to a page, in colour with its name and
// words once caught, a dark silhouette with "???" before; a counter of kinds caught.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"

namespace game {

class FishCollectionBook : public engine::Behaviour {
public:
    struct Fish {
        engine::Ref<engine::GameObject> slotObject;
        int slotNum = 0;
        engine::Ref<engine::Image> fishIcon;
        engine::Ref<engine::Label> nameTMP;
        engine::Ref<engine::Label> desc;
        static void Describe(engine::RecordBuilder<Fish>& r);
    };

    engine::Ref<engine::Label> collectionNum;
    std::vector<Fish> fishes;
    engine::Ref<engine::GameObject> nxtBtn;
    engine::Ref<engine::GameObject> prvBtn;

    void SetupBook();
    void RefreshPage();
    bool FishCollected(int fishNum) const;
    void NextPage();
    void PreviousPage();

    void OnShow() override { SetupBook(); }

    static void Describe(engine::ClassBuilder<FishCollectionBook>& c);
private:
    // The record's catches and the fish catalogue.
    Uses<SavedRecord, SceneParts> uses_;
    const FishData* Catalogue() const;
    int FishCount() const;
};

}  // namespace game
