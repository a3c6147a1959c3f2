#include "game/diary/DiaryPopUp.h"

#include "engine/anim/Animator.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/scene/AssetRefCodec.h"

#include <string>

namespace game {
using namespace engine;

void DiaryPopUp::Describe(ClassBuilder<DiaryPopUp>& c) {
    c.Field("diaryImage", &DiaryPopUp::diaryImage);
    c.Field("tapped", &DiaryPopUp::tapped);
    c.Operation("Clicked", &DiaryPopUp::Clicked);
    c.Operation("Close", &DiaryPopUp::Close);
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

}  // namespace game
