#pragma once
// The event book: one island event a page, with a card for its good and one for its bad
// outcome. An event stays behind a placeholder until one of its outcomes has been met, and
// each card stays face down until its own outcome has.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/save/SaveManager.h"
#include "game/core/GameServices.h"

namespace game {

class EventCollectionBook : public engine::Behaviour {
public:
    struct EventCardDisplay {
        engine::Ref<engine::GameObject> cardObject;
        engine::Ref<engine::Image> eventCardImage;
        engine::Ref<engine::Label> eventCardDesciption;
        static void Describe(engine::RecordBuilder<EventCardDisplay>& r);
    };

    engine::Ref<engine::Image> eventImage;
    engine::Ref<engine::Label> pageNum;
    engine::Ref<engine::GameObject> nxtBtn;
    engine::Ref<engine::GameObject> prbBtn;
    EventCardDisplay GoodEvent;
    EventCardDisplay BadEvent;
    engine::SpriteRef hiddenCard;
    engine::SpriteRef hiddenEvent;
    int currentpageNum = 0;
    // events of the catalogue's first `count` with a card turned, each counted once
    int MetCount(int count) const;

    void SetupPage();
    const SaveManager::EventCard* SelectedEvent() const;
    void NxtPage();
    void PrvPage();

    void OnFirstRun() override;

    static void Describe(engine::ClassBuilder<EventCollectionBook>& c);
private:
    // The record's event cards and the event catalogue.
    Uses<SavedRecord, SceneParts> uses_;
    const EventData* Catalogue() const;
};

}  // namespace game
