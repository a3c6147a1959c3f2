#pragma once
// All of the player's progress: one record, stored as compact JSON under the settings key
// "save" and rewritten whole on every save. Every part of the game changes the record in
// memory and then saves it itself; the record operations here never save.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ClassRegistry.h"

namespace game {

class SaveManager {
public:
    struct IslandSave {
        struct ActiveFluffy {
            bool happinessCollected = false;
            int slotNum = 0;
            int structureNum = 0;
            int fluffyNum = 0;
            // Members a newer game wrote that this one does not know, written back as they were.
            engine::OtherMembers otherMembers;

            ActiveFluffy() = default;
            ActiveFluffy(int slot, int strucNum, int fluffNum, bool happiness);
            static void Describe(engine::RecordBuilder<ActiveFluffy>& r);
        };
        struct IslandEvent {
            int islandSlotNum = 0;
            int eventNum = 0;
            // Members a newer game wrote that this one does not know, written back as they were.
            engine::OtherMembers otherMembers;

            IslandEvent() = default;
            IslandEvent(int islandNum, int eventNo);
            static void Describe(engine::RecordBuilder<IslandEvent>& r);
        };

        std::string islandName;
        int fluffyCount = 0;
        double lastResetOA = 0;
        int upgradeLevel = 0;
        double lastUpgradeOA = 0;
        std::vector<int> islandSlotStructure;
        std::vector<ActiveFluffy> activeFluffies;
        std::vector<IslandEvent> islandEvents;  // empty stands for absent
        int fishCaughtCount = 0;
        // Members a newer game wrote that this one does not know, written back as they were.
        engine::OtherMembers otherMembers;

        IslandSave() = default;
        IslandSave(std::string sceneName, int NumOfSlot);
        static void Describe(engine::RecordBuilder<IslandSave>& r);
    };

    struct DiaryCollected {
        int diaryNum = 0;
        double DateOA = 0;
        // Members a newer game wrote that this one does not know, written back as they were.
        engine::OtherMembers otherMembers;

        DiaryCollected() = default;
        DiaryCollected(int diary, double date);
        static void Describe(engine::RecordBuilder<DiaryCollected>& r);
    };

    struct EventCard {
        int eventNum = 0;
        bool goodInteractionCollected = false;
        bool badInteractionCollected = false;
        // Members a newer game wrote that this one does not know, written back as they were.
        engine::OtherMembers otherMembers;

        EventCard() = default;
        EventCard(int EventNum, int collected);
        static void Describe(engine::RecordBuilder<EventCard>& r);
    };

    struct Data {
        std::vector<IslandSave> islandSaves;
        int happiness = 0;
        float BGMVolumn = 0;
        float SFXVolumn = 0;
        std::vector<DiaryCollected> diaryCollected;
        bool tutorialPart1Completed = false;
        bool tutorialPart2Completed = false;
        int eventsNum = 0;
        bool mapTutorial = false;
        bool islandUpgradeTutorial = false;
        std::vector<EventCard> eventsCollected;
        int islandRating = 0;
        int islandLevel = 0;
        bool islandRatingTutorial = false;
        int baitAmt = 0;
        std::vector<int> fishesCollected;
        double baitOA = 0;
        bool fishingTutorialPart01Completed = false;
        bool fishingTutorialPart02Completed = false;
        bool ratingDone = false;
        bool startCounting = false;
        double gameStartOA = 0;
        int playTimeMin = 0;
        bool firstIAP = false;
        double awayOA = 0;
        float playTimeSeconds = 0;
        // Members added since the first records, after the first ones so that older builds
        // still read the rest. Each is absent in older records and reads as its default.
        //   grantedTransactions  store transactions already granted, so one delivered again
        //                        is not paid twice; added by the in-app shop when it grants a
        //                        purchase, read by it when a purchase is delivered.
        //   lastIsland           retired: once written at every island set-up and read at
        //                        start. Start-up opens the last island of `islandSaves`; a
        //                        record that has it still loads and saves without it.
        //   shopSeenLevels       per build shop tab (Monument, Residential, Relaxation,
        //                        Entertainment), the level at which it was last seen; set by
        //                        the shop when a tab is shown, read by its cards for their
        //                        "New!" marks. Older records mark nothing until the next level.
        std::vector<std::string> grantedTransactions;
        std::vector<int> shopSeenLevels;
        // Members this game does not know (written by a newer one): kept through every save,
        // after the known ones, here as in every nested record.
        engine::OtherMembers otherMembers;

        static void Describe(engine::RecordBuilder<Data>& r);
    };

    // The one record; empty until LoadGame has run.
    static std::unique_ptr<Data> data;

    // levelTable: the level requirements, so that a stored level outside it is brought in.
    static void LoadGame(const std::vector<int>& levelTable = {});
    // Saves the record. Within a frame the write waits for the frame's end, so a frame
    // that changes the record many times writes it once; outside one it is written at once.
    static void SaveGame();
    // Writes a save asked for this frame now, if there is one.
    static void FlushSave();
    // The record operations work on the record they are handed (the game's parts are handed
    // theirs). The record of the island whose scene has this name, or nullptr.
    static IslandSave* GetIsland(Data& record, std::string_view sceneName);
    static const IslandSave* GetIsland(const Data& record, std::string_view sceneName);
    static void AddDiary(Data& record, int diaryNum, double date);
    static bool AddFish(Data& record, int fishNum);
    static void AddEventCard(Data& record, int EventNum, int interactionCollected);
    static void AddIslandEvents(IslandSave& island, int slotNum, int eventNo);
    // The record of a newly owned island, made now as its first load would make it (its slots
    // are filled in on that load, as for an older record with fewer slots); false when there
    // was one already.
    static bool OwnIsland(Data& record, const std::string& sceneName);
    static void DeletePlayerPref();

    // The record's JSON text, compact, members in declaration order.
    static std::string ToJson(const Data& record);
    // Reads a stored text; problems are collected in ctx and never throw. nullptr when the
    // text is not a JSON object at all, or is larger or deeper than any record can be.
    // Every number comes back inside the range the game can use, and every list no longer
    // than the game can use; each change is reported in ctx.
    static std::unique_ptr<Data> FromJson(const std::string& text, engine::ReadContext& ctx,
                                          const std::vector<int>& levelTable = {});

    // How the last LoadGame went, for telling the player.
    enum class LoadOutcome { NewPlayer, Loaded, Approximated, NewAfterDamage };
    static LoadOutcome lastLoad;
    // The key the unreadable or approximated text was kept under by the last LoadGame.
    static std::string lastKeptKey;

    // What a record can hold and still be used; anything past these is cut when read.
    static constexpr size_t kMaxRecordBytes = 8u << 20;
    static constexpr int kMaxRecordDepth = 32;
    static constexpr size_t kMaxIslands = 64;
    static constexpr size_t kMaxSlots = 64;
    static constexpr size_t kMaxFluffies = 256;
    static constexpr size_t kMaxIslandEvents = 64;
    static constexpr size_t kMaxCatalogueEntries = 1024;
    static constexpr size_t kMaxNameBytes = 256;
    static constexpr size_t kMaxTransactions = 4096;

    // When set, each SaveGame appends how long it took (ms): serialising and storing.
    static std::vector<double>* saveTimings;

    static constexpr const char* kKey = "save";
    static constexpr const char* kDamagedKeyPrefix = "save.damaged.";

private:
    static void WriteSave();
    static inline bool savePending_ = false;
};

}  // namespace game
