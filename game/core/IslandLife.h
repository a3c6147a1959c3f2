#pragma once
// The island's life, the main scene's half that runs the island on screen: start-up from the
// save record (which island opens, the welcome-back card, the opening clouds), the tap on the
// world (pop-ups, events, build slots), the away rule (a return after five minutes away
// starts the game afresh, so the island's resets run), and the hearts and stars that fly to
// the counters. It is GameManager's part; the record, progress and travel are handed to it.
//
//   IslandLife life(gm, record, progress, travel);
//   life.StartUp();                       // on creation: the record loaded, the island asked for
//   life.TapWorld();                      // each frame
//   life.SpawnHearts(3, screenPoint);     // 3 hearts fly; their happiness is in the record now
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "game/core/GameServices.h"

namespace game {

class GameManager;
class PanelsAndTravel;

class IslandLife final : public IslandOnScreen {
public:
    static constexpr float kTapRadius = 0.2f;
    static constexpr double kAwayMinutes = 5.0;
    static constexpr float kStarDelay = 0.5f;
    static constexpr int kHeartValue = 5;

    IslandLife(GameManager& hub, SavedRecord& record, IslandProgress& progress, PanelsAndTravel& travel)
        : hub_(hub), record_(record), progress_(progress), travel_(travel) {}

    IslandController* Island() const override;
    const std::string& CurrentIsland() const override;
    IslandLocation Location() const override;
    void IslandArrived(const std::string& sceneName, IslandLocation location, float resetHours) override;
    int HappinessPerPopUp() const override;
    void SpawnHearts(int count, engine::Vec2 screen) override;
    void SpawnStar(int qty, engine::GameObject* spawnLocation) override;
    bool WorldTookTap() const override;

    // Loads the record, readies the welcome-back card and asks for the island to open.
    void StartUp();
    // Before the first frame: the counters, the diary's quests, the levels the record holds.
    void FirstRun();
    // The island that start-up opens: the last record naming a known island scene.
    std::string IslandToOpen() const;
    // The tap on the world this frame, if any, goes to what it hit.
    void TapWorld();
    // Going away stamps the record; coming back after the away time starts afresh.
    void Notice(engine::Notice notice);

private:
    // Creates a heart or star under the canvas at a screen point.
    engine::GameObject* SpawnFlyer(const engine::TemplateRef& flyer, engine::Vec2 screen);

    GameManager& hub_;
    SavedRecord& record_;
    IslandProgress& progress_;
    PanelsAndTravel& travel_;
    engine::SceneLoadHandle loading_;
    uint64_t worldTapFrame_ = 0;
};

}  // namespace game
