#pragma once
// The line a tap on the island's upgrade timer opens, saying in words what the timer counts
// down to. A second tap closes it, and it closes by itself after a while or when the timer
// goes; WaitingTimes writes its words, as it writes the timer's.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"

namespace game {

class UpgradeWaitNote : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> note;
    float showSeconds = 4;

    // The timer's tap: opens the note, or closes it when open.
    void Toggle();
    bool Open() const;

    void OnFrame() override;
    void OnHide() override;
    static void Describe(engine::ClassBuilder<UpgradeWaitNote>& c);

private:
    float shownFor_ = 0;
};

}  // namespace game
