/*
 * Loads small scenes whose Probe components record each hook they get under their label, then
 * shows, hides, moves and destroys objects and compares the recorded lists. The expected lists fix
 * both which hooks run and when: create, show and hide run within the call that causes them, while
 * first and frame wait for Frames(). The last tests follow notices, which are queued when posted
 * and delivered later, and feed MinimisedState with window events and flags in differing orders.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/MinimisedState.h"
#include "engine/scene/Instantiate.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;
using test::Probe;
using Hooks = std::vector<std::string>;

namespace {

// "Hidden" is inactive from the start, so its probe "h" shows what an object that was never shown
// gets. "Child" has no flag of its own and follows "Shown".
const char* kTwoObjects = R"({"objects": [
  {"name": "Shown", "components": [{"type": "Probe", "label": "a"}],
   "children": [{"name": "Child", "components": [{"type": "Probe", "label": "child"}]}]},
  {"name": "Hidden", "active": false, "components": [{"type": "Probe", "label": "h"}]}
]})";

}  // namespace

TEST_F(EngineTest, HooksRunInOrderAndHiddenObjectsAreCreatedWhenFirstShown) {
    LoadSceneText("S", kTwoObjects);
    EXPECT_EQ(HooksOf("a"), (Hooks{"create", "show"}));
    EXPECT_EQ(HooksOf("child"), (Hooks{"create", "show"}));
    EXPECT_TRUE(HooksOf("h").empty());

    Frames(2);
    EXPECT_EQ(HooksOf("a"), (Hooks{"create", "show", "first", "frame", "frame"}));
    EXPECT_TRUE(HooksOf("h").empty()) << "a hidden object gets no hooks at all";

    Find("Hidden")->SetActive(true);
    // SetActive runs create and show before it returns; first and frame come with the next frame.
    EXPECT_EQ(HooksOf("h"), (Hooks{"create", "show"}));
    Frames(1);
    EXPECT_EQ(HooksOf("h"), (Hooks{"create", "show", "first", "frame"}));

    // Hiding a parent hides the child; showing again shows both, without a second creation.
    Find("Shown")->SetActive(false);
    Find("Shown")->SetActive(true);
    // The three frames are the two run at first and the one run after "Hidden" was shown. No frame
    // ran between hide and show, and neither create nor first is repeated.
    EXPECT_EQ(HooksOf("child"), (Hooks{"create", "show", "first", "frame", "frame", "frame", "hide", "show"}));
}

TEST_F(EngineTest, ShowingAChildUnderAHiddenParentRunsNothingUntilTheParentShows) {
    LoadSceneText("S", R"({"objects": [{"name": "P", "active": false, "children": [
        {"name": "C", "active": false, "components": [{"type": "Probe", "label": "c"}]}]}]})");
    // This sets only the child's own flag. It counts as active once its parent is active as well,
    // and that is when it is created.
    Find("P/C")->SetActive(true);
    EXPECT_TRUE(HooksOf("c").empty());
    EXPECT_FALSE(Find("P/C")->ActiveInHierarchy());
    Find("P")->SetActive(true);
    EXPECT_EQ(HooksOf("c"), (Hooks{"create", "show"}));
}

TEST_F(EngineTest, HiddenBeforeItsFirstFrameRunsFirstWhenShownAgain) {
    LoadSceneText("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
    Find("A")->SetActive(false);
    Frames(3);
    // The three frames passed while the object was hidden, so neither first nor frame ran; first
    // is still owed and comes with the first frame after it is shown again.
    EXPECT_EQ(HooksOf("a"), (Hooks{"create", "show", "hide"}));
    Find("A")->SetActive(true);
    Frames(1);
    EXPECT_EQ(HooksOf("a"), (Hooks{"create", "show", "hide", "show", "first", "frame"}));
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    LoadSceneText("S", kTwoObjects);
    // A Ref does not keep its target alive: it turns false once the target is destroyed, which the
    // checks below use to see when that happens.
    Ref<GameObject> shown = Find("Shown");
    Ref<Probe> childProbe = Get<Probe>("Shown/Child");
    Destroy(shown.Get());
    EXPECT_TRUE(shown) << "still there within the frame";
    EXPECT_TRUE(childProbe);
    Frames(1);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(childProbe) << "a component of a destroyed object counts as none";
    EXPECT_EQ(childProbe.Get(), nullptr);
#ifndef NDEBUG
    // the arrow is for live targets only: debug builds stop at a dead one
    EXPECT_DEATH(childProbe->label = "x", "after its target was destroyed");
#endif
    EXPECT_EQ(Find("Shown"), nullptr);
    Hooks a = HooksOf("a");
    // Guards the step back of two from the end on the next line.
    ASSERT_GE(a.size(), 2u);
    // Only the last two hooks are compared, so the test does not settle whether the object still
    // got its frame hooks in the frame that destroyed it.
    EXPECT_EQ((Hooks{a.end() - 2, a.end()}), (Hooks{"hide", "destroyed"}));
}

TEST_F(EngineTest, DestroyNowIsImmediateAndHiddenObjectsGetNoDestroyedHookUnlessCreated) {
    LoadSceneText("S", kTwoObjects);
    Ref<GameObject> hidden = Find("Hidden");
    DestroyNow(hidden.Get());
    EXPECT_FALSE(hidden);
    // It was never shown and so never created, and therefore it gets no destroyed hook either.
    EXPECT_TRUE(HooksOf("h").empty());
    Ref<GameObject> shown = Find("Shown");
    DestroyNow(shown.Get());
    EXPECT_FALSE(shown);
    EXPECT_EQ(HooksOf("a"), (Hooks{"create", "show", "hide", "destroyed"}));
}

TEST_F(EngineTest, ObjectsCreatedDuringAFrameFirstRunOnTheNextFrame) {
    LoadSceneText("S", kTwoObjects);
    Frames(1);
    GameObject* made = Find("Shown")->AddChild("Made");
    // AddComponent runs create and show before it returns, while the label is not yet "made". That
    // is why only first and frame are found under this label below.
    made->AddComponent<Probe>()->label = "made";
    EXPECT_TRUE(HooksOf("made").empty()) << "the label was set after creation";
    Frames(1);
    EXPECT_EQ(HooksOf("made"), (Hooks{"first", "frame"}));
}

TEST_F(EngineTest, HierarchyFindPathsSiblingOrderAndReparentingKeepsTheWorldPosition) {
    LoadSceneText("S", R"({"objects": [
      {"name": "A", "position": [10, 0], "scale": 2, "children": [{"name": "B", "position": [1, 1]}, {"name": "C"}]},
      {"name": "D", "position": [-5, 5]}]})");
    GameObject* b = Find("A/B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Path(), "A/B");
    // A's position plus its scale times B's own position: 10 + 2 * 1 = 12 and 0 + 2 * 1 = 2.
    EXPECT_EQ(b->transform.Position(), (Vec3{12, 2, 0}));
    EXPECT_EQ(Find("A/Nope"), nullptr);

    b->SetAsLastSibling();
    EXPECT_EQ(Find("A")->Child(1), b);
    EXPECT_EQ(b->SiblingIndex(), 1);

    b->SetParent(Find("D"));
    EXPECT_EQ(b->Parent(), Find("D"));
    EXPECT_EQ(b->transform.Position(), (Vec3{12, 2, 0}));
    // D stands at (-5, 5) with no scale, so staying at (12, 2) takes 12 + 5 = 17 and 2 - 5 = -3.
    // B's own scale becomes 2 for the same reason.
    EXPECT_EQ(b->transform.localPosition, (Vec3{17, -3, 0}));
    EXPECT_EQ(b->transform.LossyScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(Find("D/B"), b);
}

TEST_F(EngineTest, ReparentingUnderAHiddenParentHidesTheObject) {
    LoadSceneText("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]},
                                       {"name": "Off", "active": false}]})");
    // The move itself hides the object. Its own flag stays on, so showing the new parent is enough
    // to show it again.
    Find("A")->SetParent(Find("Off"));
    EXPECT_EQ(HooksOf("a"), (Hooks{"create", "show", "hide"}));
    Find("Off")->SetActive(true);
    EXPECT_EQ(HooksOf("a"), (Hooks{"create", "show", "hide", "show"}));
}

TEST_F(EngineTest, NoticesReachActiveBehavioursOnTheNextFrame) {
    LoadSceneText("S", kTwoObjects);
    std::vector<Notice> heard;
    app->AddNoticeListener([&](Notice n) { heard.push_back(n); });
    app->PostNotice(Notice::ToBackground);
    EXPECT_TRUE(heard.empty());
    Frames(1);
    EXPECT_EQ(heard, (std::vector<Notice>{Notice::ToBackground}));
    // Index 2 comes right after create and show, so the notice is delivered ahead of the first and
    // frame hooks of the same frame.
    EXPECT_EQ(HooksOf("a")[2], "notice0");
    EXPECT_TRUE(HooksOf("h").empty());
}

// The window's own flag decides whether it counts as minimised, whatever order its events
// come in while it is first mapped (or if one never comes); each change brings its notice once.
TEST_F(EngineTest, AWindowMinimisedWhileBeingMappedCountsAsMinimised) {
    using Event = MinimisedState::WindowEvent;
    struct Step {
        std::optional<Event> event;  // none: a frame's events are over
        bool iconic;                 // the window's own flag at that moment
    };
    // In "no minimised event at all" only the flag read in the last step turns the window
    // minimised. In "minimised early, then restored" the flag is on in two steps running, yet
    // there is a single ToBackground.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool minimised;
        std::vector<Notice> notices;
    } cases[] = {
        {"shown, then minimised", {{Event::Shown, false}, {Event::Minimised, true}, {{}, true}}, true, {Notice::ToBackground}},
        {"its shown after its minimised", {{Event::Minimised, true}, {Event::Shown, true}, {{}, true}}, true, {Notice::ToBackground}},
        {"no minimised event at all", {{Event::Shown, false}, {{}, false}, {{}, true}}, true, {Notice::ToBackground}},
        {"minimised early, then restored", {{Event::Shown, true}, {{}, true}, {Event::Restored, false}, {{}, false}}, false,
         {Notice::ToBackground, Notice::ToForeground}},
        {"shown and never minimised", {{Event::Shown, false}, {{}, false}}, false, {}},
    };
    // One listener serves all the cases, so the list is cleared for each of them, while the
    // MinimisedState starts anew.
    std::vector<Notice> heard;
    app->AddNoticeListener([&](Notice n) { heard.push_back(n); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        MinimisedState state;
        for (const Step& s : c.steps) {
            if (s.event) state.OnWindowEvent(*s.event, s.iconic, *app);
            else state.AfterEvents(s.iconic, *app);
        }
        // The state only posts its notices. They are delivered here without running a frame, and
        // must be before `heard` is compared.
        app->DeliverPendingNotices();
        EXPECT_EQ(state.IsMinimised(), c.minimised);
        EXPECT_EQ(heard, c.notices);
    }
}
