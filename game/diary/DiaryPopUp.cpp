#include "game/diary/DiaryPopUp.h"

#include "game/core/MainScreen.h"
#include "engine/anim/Animator.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/books/EventLogBook.h"
#include "game/core/Show.h"
#include "game/save/SaveManager.h"

#include <string>

namespace game {
using namespace engine;

void DiaryPopUp::Describe(ClassBuilder<DiaryPopUp>& c) {
    c.Field("diaryImage", &DiaryPopUp::diaryImage);
    c.Field("readButton", &DiaryPopUp::readButton);
    c.Field("diaryNum", &DiaryPopUp::diaryNum);
    c.Field("tapped", &DiaryPopUp::tapped);
    c.Operation("Clicked", &DiaryPopUp::Clicked);
    c.Operation("Close", &DiaryPopUp::Close);
    c.Operation("Read", &DiaryPopUp::Read);
    c.Operation("SetInActive", &DiaryPopUp::SetInActive);
}
TINY_CLASS(DiaryPopUp);

void DiaryPopUp::Play(const char* state) {
    if (auto* animator = gameObject()->GetComponent<Animator>()) animator->Play(state);
    // Without its animation the pop-up would never close, and no further award would come.
    else if (std::string(state) == "DiaryClose") SetInActive();
}

void DiaryPopUp::Clicked() {
    if (!tapped) {
        Play("DiaryShake");
        tapped = true;
    } else {
        Play("DiaryClose");
    }
}

void DiaryPopUp::Close() {
    auto* animator = gameObject()->GetComponent<Animator>();
    // A second press while it folds away would start the fold again.
    if (animator && animator->IsPlaying("DiaryClose")) return;
    tapped = true;
    Play("DiaryClose");
}

void DiaryPopUp::SetInActive() { gameObject()->SetActive(false); }

void DiaryPopUp::OnShow() {
    tapped = false;
    // The tutorial leads its own way past the first pages; the diary is for later.
    Show(readButton, uses_ && uses_.Get<SavedRecord>().Record().tutorialPart2Completed);
}

void DiaryPopUp::Read() {
    if (!uses_ || !gameObject()->ActiveSelf()) return;
    const int entry = diaryNum;
    // Hidden at once: the award of a further entry waits until the diary is closed again.
    SetInActive();
    if (GameObject* diary = uses_.Get<SceneParts>().Screen().eventLogBook.Get())
        if (auto* book = diary->GetComponent<EventLogBook>()) book->OpenAt(entry);
    uses_.Get<Travel>().OpenDiary();
}

}  // namespace game
