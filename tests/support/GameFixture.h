#pragma once
// A game test: the engine fixture plus a settings store in memory for the save record, and
// the queries the game's tests share.
#include <string>

#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Label.h"
#include "game/structures/StructureData.h"
#include "game/save/SaveManager.h"
#include "game/services/NotificationManager.h"
#include "support/EngineFixture.h"

namespace test {

class GameTest : public EngineTest {
protected:
    GameTest() { engine::SettingsStore::SetCurrent(&store); }
    ~GameTest() override {
        app->Scenes().UnloadAll();
        game::SaveManager::data.reset();
        game::StructureData::ClearCache();
        game::NotificationManager::ForgetTracking();
        engine::SettingsStore::SetCurrent(nullptr);
    }
    bool Shown(const std::string& path) { return Find(path) && Find(path)->ActiveInHierarchy(); }
    std::string Text(const std::string& path) { return Get<engine::Label>(path)->text; }
    // Frames until the fade image (Canvas/Fade) is hidden again.
    int FramesUntilFadeEnds() {
        int n = 0;
        do {
            Frames(1);
            ++n;
        } while (Find("Canvas/Fade")->ActiveSelf() && n < 600);
        return n;
    }

    engine::SettingsStore store{std::string()};
    engine::LogCapture log;
};

}  // namespace test
