#pragma once
// A headless frame loop with scenes held in memory, and a probe behaviour that records
// its hooks, for engine tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/runtime/Log.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Application.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/Template.h"

namespace test {

// Every hook call of every probe, as "name:hook".
std::vector<std::string>& HookLog();

class Probe : public engine::Behaviour {
public:
    std::string label;
    engine::Ref<engine::GameObject> other;
    std::vector<engine::Ref<engine::GameObject>> list;
    int counter = 0;
    engine::TemplateRef spawn;

    void OnCreate() override { Record("create"); }
    void OnShow() override { Record("show"); }
    void OnHide() override { Record("hide"); }
    void OnFirstRun() override { Record("first"); }
    void OnFrame() override { Record("frame"); }
    void OnDestroyed() override { Record("destroyed"); }
    void OnNotice(engine::Notice n) override { Record("notice" + std::to_string(static_cast<int>(n))); }

    void Add(int n) { counter += n; }
    void Bump() { ++counter; }
    void Rename(std::string s) { label = std::move(s); }

    static void Describe(engine::ClassBuilder<Probe>& c);

private:
    void Record(const std::string& hook);
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // Registers a scene text under a name and loads it at once.
    engine::Scene* LoadSceneText(const std::string& name, const std::string& text);
    void AddScene(const std::string& name, const std::string& text);
    void AddTemplate(const std::string& name, const std::string& text);
    engine::GameObject* Find(const std::string& path) { return app->Scenes().Find(path); }
    template <typename T>
    T* Get(const std::string& path) {
        engine::GameObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    void Frames(int n) { app->RunFrames(n); }
    // The hook log lines for one probe label, in order.
    std::vector<std::string> HooksOf(const std::string& label) const;

    std::unique_ptr<engine::Application> app;
};

}  // namespace test
