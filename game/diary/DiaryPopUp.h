#pragma once
// The pop-up that awards a diary entry: its picture on a page; the first tap gives it a
// shake, the second closes it, and the end of the closing animation hides it, which lets
// the game manager award the next entry.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/core/GameServices.h"

namespace game {

class DiaryPopUp : public engine::Behaviour {
public:
    engine::Ref<engine::Image> diaryImage;
    // opens the diary at the entry's page; offered once the tutorial is over
    engine::Ref<engine::GameObject> readButton;
    int diaryNum = -1;  // the entry shown, set by the award
    bool tapped = false;

    void Clicked();
    // Closes the pop-up and opens the diary at the page of the entry it showed.
    void Read();
    // The back key's way out: the closing animation, as a second tap would play.
    void Close();
    void SetInActive();

    void OnShow() override;

    static void Describe(engine::ClassBuilder<DiaryPopUp>& c);

private:
    void Play(const char* state);
    // The record that says whether the diary is open to the player, and the way to the diary.
    Uses<SavedRecord, Travel, SceneParts> uses_;
};

}  // namespace game
