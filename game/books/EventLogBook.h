#pragma once
// The diary log book on the diary's first tab: the entries awarded so far, three to a page
// in the order of award, each with its picture, words and the day it was earned, under a
// count of awarded entries against all entries. It also tests the diary quests when an
// island starts, and keeps the entries found met until the game manager awards them.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/diary/DiaryData.h"
#include "game/save/SaveManager.h"
#include "game/core/GameServices.h"

namespace game {

class IslandController;

class EventLogBook : public engine::Behaviour {
public:
    struct DiaryDisplay {
        int slotNum = 0;
        engine::Ref<engine::Label> title;
        engine::Ref<engine::Image> diaryImage;
        engine::Ref<engine::Label> descriptionTMP;
        engine::Ref<engine::Label> dateTMP;
        engine::Ref<engine::GameObject> diaryObject;
        static void Describe(engine::RecordBuilder<DiaryDisplay>& r);
    };

    // Entries found met by the last test that still wait for their award, in catalogue order.
    std::vector<int> diaryToBeCollected;

    engine::Ref<engine::Label> diaryCollectedTMP;
    std::vector<DiaryDisplay> diaryDisplays;
    engine::Ref<engine::GameObject> nextBtn;
    engine::Ref<engine::GameObject> prvBtn;
    // Shown while nothing has been awarded yet (a few words instead of an empty page).
    engine::Ref<engine::GameObject> emptyNote;

    // Marks every entry of the save record as collected in the diary catalogue.
    static void SetupQuest(DiaryData& catalogue, const SaveManager::Data& record);
    // Tests every open entry against the current island, then starts the award.
    void CheckQuest();
    // Whether one entry's quest holds on an island.
    static bool QuestMet(const DiaryData::Data& entry, const IslandController& island, const SaveManager::Data& record);

    void SetupDiary();
    // The next showing opens at the page that holds this entry (a diary number).
    void OpenAt(int diaryNum) { openAt_ = diaryNum; }
    void RefreshPage();
    void NextPage();
    void PrvPage();

    // The save's awards in order, leaving out (and, when asked, logging) any entry number
    // the catalogue does not have.
    std::vector<const SaveManager::DiaryCollected*> Awards(bool logSkipped) const;
    // "d . m . yyyy" of a stored local time.
    static std::string DateText(double dateOA);

    void OnShow() override { SetupDiary(); }

private:
    DiaryData* Catalogue() const;
    // The record's awards, the island the quests are tested on, the award that follows, the diary.
    Uses<SavedRecord, Travel, IslandOnScreen, SceneParts> uses_;
    int openAt_ = -1;
public:

    static void Describe(engine::ClassBuilder<EventLogBook>& c);
};

}  // namespace game
