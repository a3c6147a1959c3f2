/*
 * Checks that scenes asked for by name open and close when a frame runs, not inside the call, and
 * that bad names and faulty scene texts are reported in the log. LoadSceneText gives a test its
 * open scene, while AddScene only makes a name known for a later load. Looking an object up before
 * and after Frames(1) shows when a change took effect.
 */
#include <gtest/gtest.h>

#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;
using test::Probe;

namespace {
const char* kMain = R"({"objects": [{"name": "Main", "components": [{"type": "Probe", "label": "main"}]}]})";
const char* kIsland = R"({"objects": [{"name": "Island", "components": [{"type": "Probe", "label": "island"}]}]})";
}  // namespace

TEST_F(EngineTest, AdditiveLoadFinishesOnALaterFrameBesideTheOpenScenes) {
    LoadSceneText("Main", kMain);
    AddScene("Greenland", kIsland);
    SceneLoadHandle h = app->Scenes().LoadSceneAdditive("Greenland");
    EXPECT_FALSE(h.IsDone());
    EXPECT_EQ(Find("Island"), nullptr);
    Frames(1);
    EXPECT_TRUE(h.IsDone());
    EXPECT_FALSE(h.Failed());
    EXPECT_NE(Find("Island"), nullptr);
    EXPECT_NE(Find("Main"), nullptr);
    EXPECT_EQ(app->Scenes().Scenes().size(), 2u);
    EXPECT_EQ(app->Scenes().ActiveScene()->Name(), "Main");

    app->Scenes().UnloadScene("Greenland");
    EXPECT_NE(Find("Island"), nullptr) << "unloading is not immediate";
    Frames(1);
    EXPECT_EQ(Find("Island"), nullptr);
    EXPECT_EQ(test::HookLog().back(), "island:destroyed");
}

TEST_F(EngineTest, LoadSceneReplacesEveryOpenSceneAtTheEndOfTheFrame) {
    LoadSceneText("Main", kMain);
    LoadSceneText("Greenland", kIsland);
    // A Ref turns false once its object is destroyed, so it can be tested after the reload, where
    // a plain pointer would dangle.
    Ref<GameObject> oldMain = Find("Main");
    app->Scenes().LoadScene("Main");
    EXPECT_TRUE(oldMain);
    Frames(1);
    EXPECT_FALSE(oldMain);
    ASSERT_EQ(app->Scenes().Scenes().size(), 1u);
    EXPECT_NE(Find("Main"), nullptr);
    // The name is found again, but it must belong to a newly built object, not to the one held
    // before.
    EXPECT_NE(static_cast<Object*>(Find("Main")), oldMain.RawObject());
    EXPECT_EQ(Find("Island"), nullptr);
}

TEST_F(EngineTest, SceneNamesOutsideTheAssetIndexAreRefused) {
    LoadSceneText("Main", kMain);
    LogCapture log;
    for (const char* name : {"../../etc/passwd", "Nowhere", ""}) {
        SceneLoadHandle h = app->Scenes().LoadSceneAdditive(name);
        EXPECT_TRUE(h.IsDone() && h.Failed()) << name;
        app->Scenes().LoadScene(name);
    }
    // A load that was wrongly accepted would take effect in this frame and change the number of
    // scenes.
    Frames(1);
    EXPECT_EQ(app->Scenes().Scenes().size(), 1u);
    // Three names, each tried through both calls, give 3 x 2 = 6 messages.
    EXPECT_EQ(log.Count("there is no scene named"), 6u);
}

TEST_F(EngineTest, SceneFileErrorsNameTheFileAndTheJsonPath) {
    LogCapture log;
    // Four faults in one text: reading has to go on after each, and the paths count from 0, so
    // /objects/1 is "B".
    LoadSceneText("Broken", R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "counter": "three"}, {"type": "NoSuchThing"}]},
      {"name": "B", "components": [{"type": "Probe", "other": {"ref": 99}, "colour": 1}]}]})");
    EXPECT_TRUE(log.Contains("scenes/Broken.scene.json: /objects/0/components/0/counter: expected an integer"));
    EXPECT_TRUE(log.Contains("scenes/Broken.scene.json: /objects/0/components/1: there is no component type \"NoSuchThing\""));
    EXPECT_TRUE(log.Contains("/objects/1/components/0/other: no object or component has id 99"));
    EXPECT_TRUE(log.Contains("/objects/1/components/0/colour: no such field"));
    // What could be read is there.
    EXPECT_NE(Get<Probe>("B"), nullptr);

    LoadSceneText("NotJson", "{nope");
    // Nothing could be parsed, so the path is the root alone.
    EXPECT_TRUE(log.Contains("scenes/NotJson.scene.json: /: not valid JSON"));
}
