#include <gtest/gtest.h>

#include "engine/ui/Label.h"
#include "game/text/StringT.h"
#include "game/tutorial/TutorialLog.h"
#include "support/GameFixture.h"

using namespace engine;
using game::TutorialLog;

namespace {

// A box with two sentences; the first hides "First" when it is fully shown, the second hides
// "Second", and the end hides "End". Showing the box hides "Pre".
const char* kScene = R"({"objects": [
  {"id": 1, "name": "First"}, {"id": 2, "name": "Second"}, {"id": 3, "name": "End"}, {"id": 4, "name": "Pre"},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Box", "active": false, "components": [{"type": "TutorialLog", "dialogueText": {"ref": 10},
        "_PreAction": [{"target": {"ref": 4}, "call": "SetActive", "arg": false}],
        "_endAction": [{"target": {"ref": 3}, "call": "SetActive", "arg": false}],
        "log": [{"sentences": {"ID": "a", "EN": "Héllo", "JPN": "こんにちは"},
                 "_action": [{"target": {"ref": 1}, "call": "SetActive", "arg": false}]},
                {"sentences": {"ID": "b", "EN": "Bye"},
                 "_action": [{"target": {"ref": 2}, "call": "SetActive", "arg": false}]}]}],
     "children": [{"name": "Text", "components": [{"type": "Label", "id": 10}]}]}]}]})";

class TutorialLogTest : public test::GameTest {
protected:
    TutorialLogTest() {
        LoadSceneText("S", kScene);
        box = Find("Canvas/Box");
        dialogue = box->GetComponent<TutorialLog>();
    }
    ~TutorialLogTest() override { game::StringT::language = game::StringT::Language::EN; }
    std::string Typed() { return Text("Canvas/Box/Text"); }
    void SetStep(double seconds) { static_cast<engine::HeadlessPlatform&>(app->GetPlatform()).SetStep(seconds); }
    GameObject* box = nullptr;
    TutorialLog* dialogue = nullptr;
};

}  // namespace

TEST_F(TutorialLogTest, SentencesTypeALetterAFrameAt60HzAndRunTheirActionOnce) {
    box->SetActive(true);
    EXPECT_FALSE(Find("Pre")->ActiveSelf()) << "the pre-actions run on showing";
    EXPECT_EQ(Typed(), "H");
    Frames(1);
    EXPECT_EQ(Typed(), "Hé") << "a whole letter, never half of its bytes";
    Frames(4);
    EXPECT_EQ(Typed(), "Héllo");
    EXPECT_FALSE(Find("First")->ActiveSelf()) << "its action at the last character";
    Find("First")->SetActive(true);
    dialogue->DisplayNextSentence();  // the next sentence
    EXPECT_EQ(Typed(), "B");
    EXPECT_TRUE(Find("First")->ActiveSelf()) << "not run again";
    dialogue->DisplayNextSentence();  // a tap while typing completes it
    EXPECT_EQ(Typed(), "Bye");
    EXPECT_FALSE(Find("Second")->ActiveSelf());
    Find("Second")->SetActive(true);
    Frames(5);
    EXPECT_TRUE(Find("Second")->ActiveSelf()) << "the stopped typing does not run it again";
    dialogue->DisplayNextSentence();
    EXPECT_FALSE(Find("End")->ActiveSelf()) << "past the last sentence: the end actions";
    // The box stays: the next tap shows the last sentence again with its action, then the end.
    Find("End")->SetActive(true);
    dialogue->DisplayNextSentence();
    EXPECT_FALSE(Find("Second")->ActiveSelf());
    dialogue->DisplayNextSentence();
    EXPECT_FALSE(Find("End")->ActiveSelf());
}

TEST_F(TutorialLogTest, ShowingTheBoxAgainStartsOverInTheCurrentLanguage) {
    box->SetActive(true);
    Frames(10);
    // Leaves the box on its second sentence, so the first Japanese letter below also proves the
    // return to the first one.
    dialogue->DisplayNextSentence();
    box->SetActive(false);
    game::StringT::language = game::StringT::Language::JPN;
    box->SetActive(true);
    EXPECT_EQ(Typed(), "こ");
    // Five characters of three bytes each: typing by bytes would have reached 11 of 15 after ten
    // frames.
    Frames(10);
    EXPECT_EQ(Typed(), "こんにちは");
}

// The speed is in letters a second: a fast display does not hurry the text nor a slow one
// drag it, and a long frame shows the letters it owed at once.
TEST_F(TutorialLogTest, TypingTakesTheSameTimeAtEveryFrameRate) {
    struct Case {
        double hz;
        int framesForATenth;  // a tenth of a second
        const char* typed;    // what shows by then (6 letters at 60 a second: all 5)
    } cases[] = {
        {60, 6, "Héllo"}, {120, 12, "Héllo"}, {240, 24, "Héllo"}, {30, 3, "Héllo"}, {20, 2, "Héllo"},
    };
    for (const Case& c : cases) {
        SetStep(1.0 / c.hz);
        box->SetActive(false);
        box->SetActive(true);
        EXPECT_EQ(Typed(), "H") << c.hz << " Hz: the first letter at once";
        Frames(c.framesForATenth / 3);
        EXPECT_NE(Typed(), "Héllo") << c.hz << " Hz: not all at once";
        Frames(c.framesForATenth - c.framesForATenth / 3);
        EXPECT_EQ(Typed(), c.typed) << c.hz << " Hz";
    }
    // Half-way through at 120 Hz: 2 letters after 1/60 s, as at 60 Hz.
    SetStep(1.0 / 120);
    box->SetActive(false);
    box->SetActive(true);
    Frames(2);
    EXPECT_EQ(Typed(), "Hé");
    // A stall of a quarter second shows the rest at once.
    SetStep(0.25);
    box->SetActive(false);
    box->SetActive(true);
    Frames(1);
    EXPECT_EQ(Typed(), "Héllo");
}

TEST_F(TutorialLogTest, WhileTheOpeningCloudsCoverTheBoxATapFinishesTheTypingAndNoMore) {
    LoadSceneText("M", R"({"objects": [
      {"name": "GM", "components": [{"type": "GameManager", "ui": {"clouds": {"ref": 30}}}]},
      {"id": 30, "name": "Clouds"}]})");
    box->SetActive(true);
    EXPECT_EQ(Typed(), "H");
    // A double tap under the clouds: the first finishes the words, the second is not taken.
    dialogue->DisplayNextSentence();
    dialogue->DisplayNextSentence();
    EXPECT_EQ(Typed(), "Héllo");
    EXPECT_TRUE(Find("Second")->ActiveSelf());
    // Once the clouds have gone, a tap goes on.
    Find("Clouds")->SetActive(false);
    dialogue->DisplayNextSentence();
    EXPECT_EQ(Typed(), "B");
}
