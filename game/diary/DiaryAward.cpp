// The game manager's diary award: the entries the last quest test found met are shown one
// pop-up at a time, each saved with its own time, and the tutorial goes on after the last.
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "game/books/EventLogBook.h"
#include "game/core/GameManager.h"
#include "game/core/Show.h"
#include "game/diary/DiaryData.h"
#include "game/diary/DiaryPopUp.h"
#include "game/save/SaveManager.h"
#include "game/tutorial/TutorialScript.h"

namespace game {
using namespace engine;

namespace {

bool Shown(const Ref<GameObject>& o) { return o && o->ActiveInHierarchy(); }

template <typename T>
T* ComponentOf(const Ref<GameObject>& o) {
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void GameManager::CollectDiary() { StartRoutine(GetDiary()); }

Routine GameManager::GetDiary() {
    // The tutorial's greeting comes before the first award, so wait for it as for a pop-up;
    // a second award sequence (another island started meanwhile) never shows its entry over
    // one still open, and an open panel holds the award until the player is back on the island.
    // A tutorial step's box on screen holds it too: the award never opens under the box.
    auto held = [this] {
        auto* tutorial = ComponentOf<TutorialScript>(ui.Tutorial);
        return Wait || Shown(ui.diaryPopUp) || !IslandScreenFree() ||
               (tutorial && Shown(ui.Tutorial) && (tutorial->GreetingPending() || tutorial->StepShown()));
    };
    while (held()) co_await Seconds(1.0);
    auto* book = ComponentOf<EventLogBook>(ui.eventLogBook);
    DiaryData* catalogue = diaryData.Get();
    if (!book || book->diaryToBeCollected.empty() || !catalogue) co_return;
    int n = book->diaryToBeCollected.front();
    book->diaryToBeCollected.erase(book->diaryToBeCollected.begin());
    if (n >= 0 && static_cast<size_t>(n) < catalogue->data.size()) {
        DiaryData::Data& entry = catalogue->data[static_cast<size_t>(n)];
        Show(ui.diaryPopUp, true);
        if (auto* popUp = ComponentOf<DiaryPopUp>(ui.diaryPopUp)) {
            popUp->diaryNum = n;
            if (Image* image = popUp->diaryImage.Get()) image->sprite = entry.diaryImage;
        }
        entry.collected = true;
        SaveManager::AddDiary(record_.Record(), n, Clock::Current().NowOA());
        record_.Save();
    } else {
        Log::Warning("no diary entry {} to award", n);
    }
    while (Shown(ui.diaryPopUp)) co_await Seconds(1.0);
    book = ComponentOf<EventLogBook>(ui.eventLogBook);
    if (book && !book->diaryToBeCollected.empty()) co_await StartRoutine(GetDiary());
    // Only part 2 leads on to the last step; an award while part 1 runs leaves it alone.
    const SaveManager::Data& d = record_.Record();
    if (d.tutorialPart1Completed && !d.tutorialPart2Completed)
        if (auto* tutorial = ComponentOf<TutorialScript>(ui.Tutorial)) Show(tutorial->TutorialObject6, true);
}

}  // namespace game
