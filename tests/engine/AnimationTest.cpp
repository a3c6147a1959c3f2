/*
 * Runs animators through whole frames of a headless application and checks what tracks, events,
 * transitions and faulty input do to a small scene. Clips, controllers and sprites are registered
 * in memory under a name, a scene text refers to them, and Frames moves time on by a sixtieth of a
 * second a frame unless SetStep changes that. The results are read from transforms, from
 * AnimTestPaint and from the Probe's counter and label. A clip has to be registered before the
 * scene that names it is loaded, and the caches cleared before a name is given new text.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Easing.h"
#include "engine/core/Animatable.h"
#include "engine/core/Codecs.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/Instantiate.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;
using test::Probe;

// A component with a colour, a fill and a sprite for tracks to drive, and operations for
// events that hide or destroy their own object or note the order they were called in.
class AnimTestPaint : public Component, public ColorTarget, public FillTarget, public SpriteTarget {
public:
    Color color;
    float fill = 0;
    std::string sprite;
    std::vector<std::string> notes;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    float GetFillAmount() const override { return fill; }
    void SetFillAmount(float f) override { fill = f; }
    void SetSpriteName(const std::string& name) override { sprite = name; }

    void Note(std::string s) { notes.push_back(std::move(s)); }
    void SetActiveFalse() { gameObject()->SetActive(false); }
    // An event calls this while the object's own animator is in the middle of a step, so nothing
    // here touches a member after DestroyNow.
    void DestroyNowSelf() { DestroyNow(gameObject()); }
    // The name is fixed, so a controller whose clip calls this needs a state named "Other".
    void PlayOther() { gameObject()->GetComponent<Animator>()->Play("Other"); }

    static void Describe(ClassBuilder<AnimTestPaint>& c) {
        c.Field("color", &AnimTestPaint::color);
        c.Operation("Note", &AnimTestPaint::Note);
        c.Operation("SetActiveFalse", &AnimTestPaint::SetActiveFalse);
        c.Operation("DestroyNowSelf", &AnimTestPaint::DestroyNowSelf);
        c.Operation("PlayOther", &AnimTestPaint::PlayOther);
    }
};
TINY_CLASS(AnimTestPaint);

// Plays a state and sets a flag from its own show hook, which runs before the Animator's.
class AnimTestStarter : public Component {
public:
    std::string state;
    void OnShow() override {
        // The result is used unchecked: the object needs an Animator, and its controller needs the
        // named state and a bool parameter "Flag".
        Animator* a = gameObject()->GetComponent<Animator>();
        a->Play(state);
        a->SetBool("Flag", true);
    }
    static void Describe(ClassBuilder<AnimTestStarter>& c) { c.Field("state", &AnimTestStarter::state); }
};
TINY_CLASS(AnimTestStarter);

namespace {

// Leaves room for rounding in summed frame times: fifteen steps of a sixtieth need not add up to
// exactly 0.25.
constexpr float kTol = 1e-4f;

// One object "A" with a Probe, the paint and an Animator, and a child "A/Child" with paint.
std::string SceneWith(const std::string& controller) {
    // The controller is pasted in as raw JSON, so it can be an object or a quoted asset name. The
    // Animator has to stay the third component, because the controller fault test expects messages
    // that point to components/2.
    return R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "quiet"}, {"type": "AnimTestPaint"},
        {"type": "Animator", "controller": )" +
           controller + R"(}], "children": [{"name": "Child", "components": [{"type": "AnimTestPaint"}]}]}]})";
}

// A controller with one state playing the clip.
std::string OneState(const std::string& clip, bool loop = false) {
    return R"({"states": [{"name": "S", "clip": ")" + clip + R"(", "loop": )" + (loop ? "true" : "false") + "}]}";
}

class AnimationTest : public EngineTest {
protected:
    // Clips and controllers are cached by name, and the caches outlive a single fixture. Clearing
    // them on both ends keeps one test's clip from answering another test's request for the same
    // name.
    AnimationTest() { ClearCaches(); }
    ~AnimationTest() override { ClearCaches(); }
    static void ClearCaches() {
        AnimationClip::ClearCache();
        AnimatorController::ClearCache();
    }

    void AddClip(const std::string& name, const std::string& text) {
        // This only registers the text. Faults in it are logged when the clip is loaded, which is
        // why a LogCapture may be set up after this call.
        AssetIndex::Current().AddInMemory(AssetKind::Anim, name, text);
    }
    GameObject* Load(const std::string& controller) {
        // By the time this returns the default state has started and its first pose is written, so
        // a test can check time 0 without running a frame. The returned object belongs to the
        // scene and is gone once that is unloaded.
        LoadSceneText("S", SceneWith(controller));
        return Find("A");
    }
    // These helpers look the component up on each call, so a test that loads its scene again gets
    // the new component rather than a stale pointer.
    Animator* Anim() { return Get<Animator>("A"); }
    Probe* Target() { return Get<Probe>("A"); }
    AnimTestPaint* Paint(const std::string& path = "A") { return Get<AnimTestPaint>(path); }
    // The cast is unchecked and relies on the fixture running on a HeadlessPlatform. The step is
    // what each later frame advances by: with SetStep(0.5), one frame passes half a second.
    void SetStep(double seconds) { static_cast<HeadlessPlatform&>(app->GetPlatform()).SetStep(seconds); }
};

}  // namespace

// ---------------------------------------------------------------- easing and tracks

TEST(Easing, EveryCurveRunsFromZeroToOneWithItsOwnShape) {
    // A curve that missed 0 or 1 at its ends would make an animated value jump as a segment starts
    // or stops. The streamed number tells which curve failed.
    for (Easing e : {Easing::Linear, Easing::Step, Easing::EaseIn, Easing::EaseOut, Easing::EaseInOut, Easing::BackOut,
                     Easing::BounceOut, Easing::Elastic}) {
        EXPECT_FLOAT_EQ(Ease(e, 0), 0) << static_cast<int>(e);
        EXPECT_FLOAT_EQ(Ease(e, 1), 1) << static_cast<int>(e);
    }
    EXPECT_FLOAT_EQ(Ease(Easing::Linear, 0.3f), 0.3f);
    // Step holds the old value right up to the end: 0.99 still gives 0, and only 1 gives 1.
    EXPECT_FLOAT_EQ(Ease(Easing::Step, 0.99f), 0);
    // The expected values fit quadratic curves: 0.5 squared is 0.25 for easeIn, 1 - 0.25 = 0.75
    // for easeOut, and 2 x 0.25 squared = 0.125 for the first half of easeInOut.
    EXPECT_FLOAT_EQ(Ease(Easing::EaseIn, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Ease(Easing::EaseOut, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Ease(Easing::EaseInOut, 0.25f), 0.125f);
    EXPECT_FLOAT_EQ(Ease(Easing::EaseInOut, 0.5f), 0.5f);
    float backPeak = 0, bounceMin = 1, bounceMax = 0;
    // Samples the inside of the curves from 0.01 to 0.99; the ends are already checked above.
    // Peaks and lows are collected because BackOut may pass 1 while BounceOut may not.
    for (int i = 1; i < 100; ++i) {
        float u = i / 100.0f;
        backPeak = std::max(backPeak, Ease(Easing::BackOut, u));
        bounceMin = std::min(bounceMin, Ease(Easing::BounceOut, u));
        bounceMax = std::max(bounceMax, Ease(Easing::BounceOut, u));
    }
    EXPECT_GT(backPeak, 1.05f) << "a pop-in swells past its size";
    EXPECT_LT(backPeak, 1.2f);
    EXPECT_GE(bounceMin, 0);
    EXPECT_LE(bounceMax, 1.0001f) << "a bounce lands without overshooting";
    EXPECT_GT(Ease(Easing::Elastic, 0.2f), 1) << "elastic springs past the target";
}

// The easing belongs to the key a segment starts from. At 0.25 s easeOut turns the half-way point
// into 0.75, and 0.75 x 1.2 = 0.9. The second key names no easing, so at 0.75 s the value is
// linear: 1.2 - 0.5 x 0.2 = 1.1. A single number scales x and y together and leaves z at 1.
TEST_F(AnimationTest, ScaleTrackReachesItsKeysAtTheirTimesWithTheirEasing) {
    AddClip("Pop", R"({"length": 1, "tracks": [{"property": "scale", "keys": [
        {"time": 0, "value": 0, "easing": "easeOut"}, {"time": 0.5, "value": 1.2}, {"time": 1, "value": [1, 1]}]}]})");
    GameObject* a = Load(OneState("Pop"));
    EXPECT_FLOAT_EQ(a->transform.localScale.x, 0) << "the first pose is written when the state starts, before any frame";

    // frames at 60 per second -> expected scale x (and y)
    const std::vector<std::pair<int, float>> samples = {
        {15, 0.9f},   // 0.25 s: half way through easeOut -> 0.75 of 1.2
        {30, 1.2f},   // 0.5 s: the middle key
        {45, 1.1f},   // 0.75 s: linear towards 1
        {60, 1.0f},   // the end
        {90, 1.0f},   // holds the last frame
    };
    int done = 0;
    // The sample frames are counted from the start, so only the difference is run: 15, 15, 15, 15
    // and then 30 frames.
    for (auto [frame, scale] : samples) {
        Frames(frame - done);
        done = frame;
        EXPECT_NEAR(a->transform.localScale.x, scale, kTol) << "frame " << frame;
        EXPECT_NEAR(a->transform.localScale.y, scale, kTol) << "frame " << frame;
        EXPECT_FLOAT_EQ(a->transform.localScale.z, 1);
    }
    EXPECT_TRUE(Anim()->IsFinished());
    // Finishing does not leave the state: with no next state or transition it stays the current
    // one and counts as playing.
    EXPECT_TRUE(Anim()->IsPlaying("S"));
    // A finished state no longer writes, so code may move the object afterwards.
    a->transform.localScale = {2, 2, 1};
    Frames(2);
    EXPECT_FLOAT_EQ(a->transform.localScale.x, 2);
}

TEST_F(AnimationTest, TracksDrivePositionRotationColourAlphaFillSpriteAndActiveOnChildren) {
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "ui/star", "<svg/>");
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "ui/heart", "<svg/>");
    AddClip("All", R"({"length": 1, "tracks": [
        {"property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [100, -50]}]},
        {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 360}]},
        {"path": "Child", "property": "color", "keys": [{"time": 0, "value": "#000000"}, {"time": 1, "value": [1, 1, 1, 0.5]}]},
        {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
        {"property": "fill", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
        {"property": "sprite", "keys": [{"time": 0, "value": "ui/star"}, {"time": 0.5, "value": "ui/heart"}]},
        {"path": "Child", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.75, "value": true}]}]})");
    GameObject* a = Load(OneState("All"));
    // z and the colour are set after loading because the first pose has been written by then; what
    // later frames leave unchanged is therefore what the tracks do not drive.
    a->transform.localPosition.z = 3;
    Paint()->color = {0.2f, 0.4f, 0.6f, 1};
    EXPECT_FALSE(Find("A/Child")->ActiveSelf()) << "stepped keys apply at the start";
    EXPECT_EQ(Paint()->sprite, "ui/star");

    Frames(15);  // 0.25 s
    EXPECT_NEAR(a->transform.localPosition.x, 25, kTol);
    EXPECT_NEAR(a->transform.localPosition.y, -12.5f, kTol);
    EXPECT_FLOAT_EQ(a->transform.localPosition.z, 3) << "a two-value position leaves z alone";
    // A quarter of the way from 0 to 360 is 90: the angle is interpolated as a plain number and
    // does not take the shorter way round, which would be no turn at all.
    EXPECT_NEAR(a->transform.localRotation, 90, 1e-3);
    Color paint = Paint()->color;
    EXPECT_NEAR(paint.a, 0.75f, kTol);
    EXPECT_FLOAT_EQ(paint.r, 0.2f) << "an alpha track leaves the colour itself alone";
    EXPECT_NEAR(Paint()->fill, 0.25f, kTol);
    EXPECT_EQ(Paint()->sprite, "ui/star");

    Frames(15);  // 0.5 s
    // Names cannot be blended, so a sprite key holds until the next key's time is reached.
    EXPECT_EQ(Paint()->sprite, "ui/heart");
    EXPECT_FALSE(Find("A/Child")->ActiveSelf());
    Frames(15);  // 0.75 s
    ASSERT_TRUE(Find("A/Child")->ActiveSelf());
    // The child was inactive until this frame, yet its colour is where the playhead is: red is
    // 0.75. Its alpha runs from 1, as "#000000" gives none, to 0.5, so it is 1 - 0.75 x 0.5 =
    // 0.625.
    Color child = Paint("A/Child")->color;
    EXPECT_NEAR(child.r, 0.75f, kTol);
    EXPECT_NEAR(child.a, 0.625f, kTol);
}

// ---------------------------------------------------------------- events

TEST_F(AnimationTest, EventsCallOperationsOnTheFrameThePlayheadReachesThem) {
    AddClip("Timed", R"({"length": 1, "events": [
        {"time": 0, "call": "Bump"}, {"time": 0.5, "call": "Add", "arg": 10}, {"time": 1, "call": "Rename", "arg": "end"}]})");
    Load(OneState("Timed"));
    EXPECT_EQ(Target()->counter, 0) << "nothing fires before the first advance";
    Frames(1);
    EXPECT_EQ(Target()->counter, 1) << "an event at 0 fires on the first advance";
    Frames(28);  // 29 frames: 0.483 s
    // 29 / 60 is 0.483, still short of the event at 0.5. The next frame reaches it and adds 10 to
    // the 1 already counted.
    EXPECT_EQ(Target()->counter, 1) << "not a frame early";
    Frames(1);  // 0.5 s
    EXPECT_EQ(Target()->counter, 11);
    Frames(29);
    EXPECT_EQ(Target()->label, "quiet");
    Frames(1);  // 1 s: the clip's end
    EXPECT_EQ(Target()->label, "end");
    // The label is put back so that a second firing of the end event would show up as "end" again.
    Target()->label = "quiet";
    Frames(30);
    EXPECT_EQ(Target()->counter, 11) << "each event fires once";
    EXPECT_EQ(Target()->label, "quiet");
}

TEST_F(AnimationTest, EventsPassedInOneStepFireInTimeOrder) {
    // The events are listed out of order on purpose. One step of 0.5 s passes those at 0.1, 0.2
    // and 0.3 but not the one at 0.9. A call may name its component, as in "AnimTestPaint.Note",
    // or give the operation alone.
    AddClip("Burst", R"({"length": 1, "events": [
        {"time": 0.3, "call": "Note", "arg": "c"}, {"time": 0.1, "call": "Note", "arg": "a"},
        {"time": 0.2, "call": "AnimTestPaint.Note", "arg": "b"}, {"time": 0.9, "call": "Note", "arg": "late"}]})");
    Load(OneState("Burst"));
    SetStep(0.5);
    Frames(1);
    EXPECT_EQ(Paint()->notes, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(AnimationTest, LoopingClipsFireTheirEventsEveryLoopEvenSeveralLoopsInOneFrame) {
    AddClip("Beat", R"({"length": 0.5, "events": [{"time": 0, "call": "Bump"}, {"time": 0.25, "call": "Add", "arg": 100}]})");
    Load(OneState("Beat", true));
    Frames(100);  // 1.667 s: loops start at 0, 0.5, 1, 1.5; middles at 0.25, 0.75, 1.25
    EXPECT_EQ(Target()->counter, 4 + 300);
    // 100 frames are 1.667 s; less three whole loops of 0.5 s, that leaves a sixth of a second.
    EXPECT_NEAR(Anim()->StateTime(), 1.0f / 6, 1e-3) << "the playhead wraps within the clip";

    // Play puts the playhead back to 0, so the next step starts on a loop boundary and its events
    // can be counted from there.
    Anim()->Play("S");
    Target()->counter = 0;
    SetStep(1.2);  // 0 .. 1.2: two whole loops and the start of a third
    Frames(1);
    // The step passes 0, 0.5 and 1.0, which bump three times, and 0.25 and 0.75, which add 100
    // each. The next middle, at 1.25, is not reached.
    EXPECT_EQ(Target()->counter, 3 + 200);
}

TEST_F(AnimationTest, AnEventNoComponentHasIsReportedOnceAndArgumentsAreChecked) {
    AddClip("Odd", R"({"length": 0.25, "events": [{"time": 0.1, "call": "NoSuchThing"}, {"time": 0.2, "call": "Add", "arg": "x"}]})");
    // Capturing starts before the load so that a message is counted whether loading or playing
    // produces it.
    LogCapture log;
    Load(OneState("Odd", true));
    Frames(60);  // four loops
    // The playhead passes this event once in each loop, so without the once-only rule the log
    // would gain a line every quarter of a second.
    EXPECT_EQ(log.Count("NoSuchThing"), 1u);
    EXPECT_TRUE(log.Contains("A: Animator clip \"Odd\": the event at 0.1s calls NoSuchThing"));
    EXPECT_TRUE(log.Contains("Probe.Add takes int, not string"));
    // The argument "x" does not fit the operation, so the call is dropped rather than made with a
    // default value.
    EXPECT_EQ(Target()->counter, 0);
}

TEST_F(AnimationTest, AnEventThatHidesOrDestroysItsObjectStopsTheAnimatorSafely) {
    for (const char* op : {"SetActiveFalse", "DestroyNowSelf"}) {
        SCOPED_TRACE(op);
        // Both passes register different text under the name "Gone"; without clearing, the second
        // pass could be given the first pass's clip.
        ClearCaches();
        AddClip("Gone", std::string(R"({"length": 1, "tracks": [{"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 100}]}],
            "events": [{"time": 0.5, "call": ")") + op + R"("}, {"time": 0.5, "call": "Bump"}, {"time": 0.75, "call": "Bump"}]})");
        app->Scenes().UnloadAll();
        // Ref turns false when its object is destroyed, where a raw pointer would dangle. The
        // checks below branch on that: the object survives SetActiveFalse but not DestroyNowSelf.
        Ref<GameObject> a = Load(OneState("Gone"));
        Ref<Probe> probe = Target();
        // Taken after the load, so this animator is included and exactly one fewer is expected
        // once it is hidden or destroyed.
        size_t shownBefore = AnimationSystem::ShownCount();
        Frames(30);
        if (a) {
            EXPECT_FALSE(a->ActiveSelf());
            EXPECT_FALSE(Anim()->IsRunning());
            // The dropped Bump has the same time, 0.5, as the event that hid the object: list
            // order decides between equal times, and the rest of the step is abandoned.
            EXPECT_EQ(probe->counter, 0) << "events after the one that hid the object do not fire";
            // Rotation is half way from 0 to 100, so the tracks were written for this frame
            // although an event ended the step.
            EXPECT_NEAR(a->transform.localRotation, 50, 1e-3);
        } else {
            EXPECT_FALSE(probe);
        }
        EXPECT_EQ(AnimationSystem::ShownCount(), shownBefore - 1);
        // Enough time to pass the event at 0.75 and bring the rotation to 100 if the animator were
        // still advancing.
        Frames(30);
        if (a) {
            EXPECT_NEAR(a->transform.localRotation, 50, 1e-3) << "a hidden animator does not advance";
            EXPECT_EQ(probe->counter, 0);
        }
    }
}

TEST_F(AnimationTest, AnEventThatPlaysAnotherStateEndsTheOldStatesStep) {
    AddClip("First", R"({"length": 1, "events": [{"time": 0.1, "call": "PlayOther"}, {"time": 0.2, "call": "Bump"}]})");
    AddClip("Second", R"({"length": 1, "events": [{"time": 0, "call": "Add", "arg": 10}]})");
    Load(R"({"states": [{"name": "First", "clip": "First"}, {"name": "Other", "clip": "Second"}]})");
    // One step passes both events of First. PlayOther at 0.1 switches the state, so the Bump at
    // 0.2 must not follow.
    SetStep(0.5);
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Other");
    EXPECT_EQ(Target()->counter, 0) << "the rest of the old clip's step is dropped";
    // The 0.4 s left over from the step is not handed to the new state. It starts at 0, and its
    // event at 0 waits for the next frame.
    EXPECT_FLOAT_EQ(Anim()->StateTime(), 0);
    Frames(1);
    EXPECT_EQ(Target()->counter, 10);
}

// ---------------------------------------------------------------- states and transitions

TEST_F(AnimationTest, ANonLoopingStateGoesToItsNextStateWhenItsClipEnds) {
    AddClip("In", R"({"length": 0.25, "tracks": [{"property": "scale", "keys": [{"time": 0, "value": 0}, {"time": 0.25, "value": 1}]}]})");
    AddClip("Idle", R"({"length": 1, "events": [{"time": 0, "call": "Bump"}]})");
    // In is listed second, so it only starts first because defaultState says so; otherwise the
    // first state would.
    Load(R"({"states": [{"name": "Idle", "clip": "Idle", "loop": true}, {"name": "In", "clip": "In", "next": "Idle", "speed": 0.5}],
             "defaultState": "In"})");
    EXPECT_EQ(Anim()->CurrentState(), "In");
    // At half speed 29 frames move the playhead to 0.242, just short of the clip's 0.25; the
    // thirtieth frame reaches it.
    Frames(29);  // half speed: the 0.25 s clip lasts 0.5 s
    EXPECT_EQ(Anim()->CurrentState(), "In");
    EXPECT_EQ(Target()->counter, 0);
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(Find("A")->transform.localScale.x, 1) << "the last pose of In is written before moving on";
    // A change through "next" lets the new state take part in the same frame, so its event at 0
    // has already fired. A state played from an event waits a frame for that.
    EXPECT_EQ(Target()->counter, 1) << "Idle starts on the same frame";
    EXPECT_FALSE(Anim()->IsFinished());
}

TEST_F(AnimationTest, ATriggerMovesToItsStateAndIsConsumed) {
    AddClip("Short", R"({"length": 0.5})");
    Load(R"({"states": [{"name": "Idle", "clip": "Short", "loop": true}, {"name": "Pop", "clip": "Short"}],
             "parameters": [{"name": "Go", "type": "trigger"}],
             "transitions": [{"from": "Idle", "to": "Pop", "trigger": "Go"}, {"from": "Pop", "to": "Idle", "exitTime": true}]})");
    Frames(3);
    EXPECT_EQ(Anim()->CurrentState(), "Idle");
    // Going through CallOperation checks that the animator's operations are registered by name and
    // take a string, as well as what the trigger does.
    ASSERT_TRUE(CallOperation(*Anim(), "SetTrigger", std::string("Go")));  // as an action list does
    EXPECT_TRUE(Anim()->IsTriggerSet("Go"));
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Pop");
    // The transition is taken before the frame's advance, so Pop has already run one sixtieth of a
    // second.
    EXPECT_NEAR(Anim()->StateTime(), 1.0f / 60, 1e-5) << "the new state moves on the frame it is entered";
    EXPECT_FALSE(Anim()->IsTriggerSet("Go"));

    // Set where no transition uses it, the trigger waits; back in Idle it is used at once.
    Anim()->SetTrigger("Go");
    // Pop had one frame behind it, so 29 more bring it to 0.5 s, where the exit time transition
    // leads back to Idle. The waiting trigger is not used until the next frame.
    Frames(29);  // Pop ends: exit time back to Idle
    EXPECT_EQ(Anim()->CurrentState(), "Idle");
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Pop");
    EXPECT_FALSE(Anim()->IsTriggerSet("Go"));

    // A reset trigger is gone.
    Frames(30);
    // Pop has ended by now and Idle is current, the one state with a transition on Go. A trigger
    // that survived ResetTrigger would therefore show as a change to Pop.
    Anim()->SetTrigger("Go");
    Anim()->ResetTrigger("Go");
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Idle");
}

TEST_F(AnimationTest, BoolTransitionsFollowTheFlagAndExitTimeWaitsForTheEnd) {
    AddClip("Half", R"({"length": 0.5})");
    Load(R"({"states": [{"name": "Closed", "clip": "Half", "loop": true}, {"name": "Opened", "clip": "Half", "loop": true},
                        {"name": "Leaving", "clip": "Half"}, {"name": "Gone"}],
             "parameters": [{"name": "Open", "type": "bool"}, {"name": "Leave", "type": "bool"}],
             "transitions": [{"from": "any", "to": "Leaving", "bool": "Leave"},
                             {"from": "Closed", "to": "Opened", "bool": "Open", "value": true},
                             {"from": "Opened", "to": "Closed", "bool": "Open", "value": false},
                             {"from": "Leaving", "to": "Gone", "bool": "Open", "value": true, "exitTime": true}]})");
    ASSERT_TRUE(CallOperation(*Anim(), "SetBoolTrue", std::string("Open")));
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Opened");
    Frames(10);
    EXPECT_EQ(Anim()->CurrentState(), "Opened");
    // One frame from the change and ten more make 11 / 60. A restart on each frame would leave the
    // time near one sixtieth.
    EXPECT_NEAR(Anim()->StateTime(), 11.0f / 60, 1e-4) << "a standing flag does not restart its state";
    Anim()->SetBool("Open", false);
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Closed");

    // "any" to Leaving does not restart Leaving every frame while the flag stands.
    Anim()->SetBool("Open", true);
    Anim()->SetBool("Leave", true);
    Frames(1);
    // Closed has two ways out here, as both flags stand. The transition from "any" is the first in
    // the list, and it is the one taken.
    EXPECT_EQ(Anim()->CurrentState(), "Leaving");
    Frames(28);  // 29 frames in: the flag holds but the clip has not ended
    EXPECT_EQ(Anim()->CurrentState(), "Leaving");
    EXPECT_GT(Anim()->StateTime(), 0.45f);
    Anim()->SetBool("Leave", false);  // else "any" would lead straight back from Gone
    // The thirtieth frame ends the 0.5 s clip. Leaving this way needs both conditions: Open is
    // still true, and the end has now been reached.
    Frames(1);
    EXPECT_EQ(Anim()->CurrentState(), "Gone");
}

TEST_F(AnimationTest, PlayRestartsAStateAtTimeZero) {
    AddClip("Grow", R"({"length": 1, "tracks": [{"property": "scale", "keys": [{"time": 0, "value": 0.5}, {"time": 1, "value": 1.5}]}],
        "events": [{"time": 0, "call": "Bump"}]})");
    GameObject* a = Load(R"({"states": [{"name": "Idle"}, {"name": "Grow", "clip": "Grow"}]})");
    EXPECT_EQ(Anim()->CurrentState(), "Idle") << "the first state is the default";
    // Play writes the first pose itself, so the scale is 0.5 before a frame has run.
    ASSERT_TRUE(CallOperation(*Anim(), "Play", std::string("Grow")));
    EXPECT_FLOAT_EQ(a->transform.localScale.x, 0.5f);
    Frames(30);
    EXPECT_NEAR(a->transform.localScale.x, 1.0f, kTol);
    // Half way through, the scale is 0.5 + 0.5 = 1.0; playing the state that is already current
    // must go back to 0.5 and not carry on.
    Anim()->Play("Grow");
    EXPECT_FLOAT_EQ(Anim()->StateTime(), 0);
    EXPECT_FLOAT_EQ(a->transform.localScale.x, 0.5f) << "the restart pose is written at once";
    Frames(1);
    // One Bump came from the first run and one from the frame after the restart. Play alone fires
    // nothing: an event at 0 needs an advance.
    EXPECT_EQ(Target()->counter, 2) << "its events fire again";

    LogCapture log;
    Anim()->Play("Missing");
    // An unknown name is logged and the current state is kept, so a wrong name in an action list
    // does not stop what is playing.
    EXPECT_EQ(Anim()->CurrentState(), "Grow");
    EXPECT_TRUE(log.Contains("there is no state \"Missing\""));
}

TEST_F(AnimationTest, HiddenAndShownAgainTheAnimatorRestartsItsDefaultStateAndParameters) {
    AddClip("Out", R"({"length": 1, "tracks": [{"property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [0, 2000]}]}],
        "events": [{"time": 1, "call": "SetActiveFalse"}]})");
    AddClip("Still", R"({"length": 1})");
    // The cloud cover: CloudOut uncovers the screen and its last event hides the cover.
    GameObject* a = Load(R"({"states": [{"name": "CloudOut", "clip": "Out"}, {"name": "Still", "clip": "Still", "loop": true}],
        "parameters": [{"name": "Flag", "type": "bool", "value": true}]})");
    // The parameter starts as true, so it is changed here to let the later check tell a reset from
    // a value that was simply kept.
    Anim()->SetBool("Flag", false);
    Frames(59);
    EXPECT_TRUE(a->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(a->ActiveSelf()) << "the last event hid the cover";
    EXPECT_FALSE(Anim()->IsRunning());
    // IsPlaying asks for a running animator as well as the state's name, so it is false while
    // hidden even though CurrentState still gives the name.
    EXPECT_FALSE(Anim()->IsPlaying("CloudOut"));
    EXPECT_EQ(Anim()->CurrentState(), "CloudOut") << "the last state is still reported";

    a->SetActive(true);
    EXPECT_TRUE(Anim()->IsPlaying("CloudOut"));
    EXPECT_FLOAT_EQ(Anim()->StateTime(), 0);
    // The clip left the object at 2000, so a 0 here shows that the first pose is written again as
    // part of being shown.
    EXPECT_FLOAT_EQ(a->transform.localPosition.y, 0) << "shown again, the cover starts over";
    EXPECT_TRUE(Anim()->GetBool("Flag")) << "parameters start over too";

    // A state played while hidden is dropped: showing starts the default state.
    Anim()->Play("Still");
    // Still is tried in both ways: played while visible and then hidden, and played while hidden.
    // Neither may outlast the next showing, which starts CloudOut.
    Frames(10);
    a->SetActive(false);
    LogCapture log;
    Anim()->Play("Still");
    EXPECT_TRUE(log.Contains("while hidden"));
    Frames(10);
    a->SetActive(true);
    EXPECT_EQ(Anim()->CurrentState(), "CloudOut");
}

TEST_F(AnimationTest, PlayAndSetBoolFromAnotherComponentsShowHookAreKept) {
    LogCapture log;
    LoadSceneText("S", R"({"objects": [{"name": "A", "components": [{"type": "AnimTestStarter", "state": "Other"},
        {"type": "Animator", "controller": {"states": [{"name": "Idle"}, {"name": "Other"}],
                                            "parameters": [{"name": "Flag", "type": "bool"}]}}]}]})");
    // The hook asked for Other before the Animator had started itself; starting afterwards must
    // not replace it with the default state, Idle.
    EXPECT_EQ(Anim()->CurrentState(), "Other");
    EXPECT_TRUE(Anim()->GetBool("Flag"));
    Find("A")->SetActive(false);
    // Showing resets the state and the parameters, but the hook runs again as well, so its choice
    // has to win on each showing and not just on the first.
    Find("A")->SetActive(true);
    EXPECT_EQ(Anim()->CurrentState(), "Other");
    EXPECT_TRUE(Anim()->GetBool("Flag"));
    // The hook runs while the object is being shown but before the Animator's own hook. Calls in
    // that gap must not be refused as calls on a hidden animator.
    EXPECT_FALSE(log.Contains("while hidden"));
}

TEST_F(AnimationTest, ControllersShareByNameAndInstancesPlayOnTheirOwn) {
    AddClip("Spin", R"({"length": 1, "tracks": [{"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}]})");
    AssetIndex::Current().AddInMemory(AssetKind::Animator, "Spinner", R"({"states": [{"name": "Spin", "clip": "Spin"}]})");
    AddTemplate("Wheel", R"({"name": "Wheel", "components": [{"type": "Animator", "controller": "Spinner"}]})");
    LoadSceneText("S", R"({"objects": [{"name": "Root"}]})");
    GameObject* first = Instantiate(TemplateRef("Wheel"), Find("Root"));
    Frames(30);
    GameObject* second = Instantiate(TemplateRef("Wheel"), Find("Root"));
    Frames(15);
    // The first wheel has run 45 frames, 0.75 x 90 = 67.5 degrees, and the second only 15, which
    // is 22.5. A playhead kept in the shared controller would give both the same angle.
    EXPECT_NEAR(first->transform.localRotation, 67.5f, 1e-3);
    EXPECT_NEAR(second->transform.localRotation, 22.5f, 1e-3);
    // Compares the controllers themselves, not their contents: both animators point to one loaded
    // asset, so changing it through one would change it for the other.
    EXPECT_EQ(first->GetComponent<Animator>()->controller, second->GetComponent<Animator>()->controller);
    EXPECT_EQ(first->GetComponent<Animator>()->controller->AssetName(), "Spinner");
}

// ---------------------------------------------------------------- validation

TEST_F(AnimationTest, ClipFaultsNameTheFileAndTheJsonPathAndTheRestStillLoads) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each row holds one fault and the part of the message that must appear: the file, the JSON
    // path to the faulty member and mostly the reason. Rows that stop after the path leave the
    // wording open.
    const std::vector<Case> cases = {
        {R"({"length": 1, "tracks": [{"property": "size", "keys": [{"time": 0, "value": 1}]}]})",
         "anim/Clip.anim.json: /tracks/0/property: \"size\" is not a value of"},
        {R"({"length": 1, "tracks": [{"property": "scale", "keys": [{"time": 0, "value": "big"}]}]})",
         "anim/Clip.anim.json: /tracks/0/keys/0/value: "},
        {R"({"length": 1, "tracks": [{"property": "alpha", "keys": [{"time": 0.5, "value": 1}, {"time": 0.2, "value": 0}]}]})",
         "anim/Clip.anim.json: /tracks/0/keys/1/time: keys are in time order"},
        {R"({"length": 1, "tracks": [{"property": "fill", "keys": [{"time": 0, "value": 1, "easing": "wobble"}]}]})",
         "anim/Clip.anim.json: /tracks/0/keys/0/easing: \"wobble\" is not a value of"},
        {R"({"length": 1, "tracks": [{"property": "sprite", "keys": [{"time": 0, "value": "nope"}]}]})",
         "anim/Clip.anim.json: /tracks/0/keys/0/value: there is no sprite named \"nope\""},
        {R"({"length": 1, "tracks": [{"property": "rotation", "keys": []}]})",
         "anim/Clip.anim.json: /tracks/0/keys: a track needs a list of at least one key"},
        {R"({"length": 1, "events": [{"time": 2, "call": "Bump"}]})",
         "anim/Clip.anim.json: /events/0/time: time 2 is after the end of the clip (1)"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "anim/Clip.anim.json: /events/0: an event needs a \"call\""},
        {R"({"length": 1, "events": [{"time": 0.5, "call": "Probe.Fly"}]})", "anim/Clip.anim.json: /events/0/call: Probe has no operation Fly"},
        {R"({"length": 1, "events": [{"time": 0.5, "call": "Bump", "arg": [1]}]})", "anim/Clip.anim.json: /events/0/arg: "},
        {R"({"length": -1})", "anim/Clip.anim.json: /length: a length is not negative"},
        {R"({"length": 1, "loop": true})", "anim/Clip.anim.json: /loop: no such member"},
        {R"({"length": 1, )", "anim/Clip.anim.json: /: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Every row reuses the name "Clip". A cached clip would be returned without parsing, and
        // no fault would be logged.
        ClearCaches();
        AddClip("Clip", c.json);
        LogCapture log;
        AnimationClip::Load("Clip");
        EXPECT_TRUE(log.Contains(c.message)) << (log.Lines().empty() ? "(nothing logged)" : log.Lines()[0]);
    }

    // Faulty parts are left out; the rest plays.
    ReadContext ctx("anim/Mixed.anim.json");
    auto clip = AnimationClip::Parse("Mixed", R"({"length": 1,
        "tracks": [{"property": "scale", "keys": [{"time": 0, "value": 1}]}, {"property": "nonsense", "keys": []}],
        "events": [{"time": 0.5, "call": "Bump"}, {"time": 0.7}]})", ctx);
    ASSERT_TRUE(clip);
    // One error is for the unknown property and one for the event without a call. The faulty track
    // has no keys either but is reported only once.
    EXPECT_EQ(ctx.Errors().size(), 2u);
    EXPECT_EQ(clip->Tracks().size(), 1u);
    EXPECT_EQ(clip->Events().size(), 1u);

    // Without a length the clip lasts until its last key or event.
    ReadContext quiet;
    // The last key is at 0.4 and the last event at 0.6, so the later of the two gives the length.
    // Leaving the length out is not a fault, as the check below shows.
    EXPECT_FLOAT_EQ(AnimationClip::Parse("L", R"({"tracks": [{"property": "alpha", "keys": [{"time": 0.4, "value": 1}]}],
        "events": [{"time": 0.6, "call": "Bump"}]})", quiet)->Length(), 0.6f);
    EXPECT_TRUE(quiet.Ok());
}

TEST_F(AnimationTest, ControllerFaultsNameTheSceneOrAnimatorFileAndPath) {
    // The controller named "Bad" further down uses this clip, so its default state is the only
    // thing wrong with it.
    AddClip("C", R"({"length": 1})");
    struct Case {
        const char* controller;
        const char* message;
    };
    // The messages start at /controller because the scene's own part of the path, up to the
    // component, is the same for every row and is put in front in the check below.
    const std::vector<Case> cases = {
        {R"({"states": [{"name": "A", "clip": "Missing"}]})", "/controller/states/0/clip: there is no anim named \"Missing\""},
        {R"({"states": [{"name": "A", "next": "B"}]})", "/controller/states/0/next: there is no state \"B\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/controller/states/1/name: the state name \"A\" is used twice"},
        {R"({"states": [{"name": "A"}], "defaultState": "Z"})", "/controller/defaultState: there is no state \"Z\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Q", "trigger": "T"}]})",
         "/controller/transitions/0/to: there is no state \"Q\""},
        {R"({"states": [{"name": "A"}], "parameters": [{"name": "T", "type": "bool"}], "transitions": [{"from": "any", "to": "A", "trigger": "T"}]})",
         "/controller/transitions/0/trigger: the parameter \"T\" is not a trigger"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "/controller/transitions/0: a transition needs a \"trigger\", a \"bool\" or \"exitTime\""},
        {R"({"states": [{"name": "A", "looping": true}]})", "/controller/states/0/looping: no such field"},
        {R"({"states": [{"name": "A", "speed": -1}]})", "/controller/states/0/speed: a speed is not negative"},
        {R"("NoSuchAnimator")", "/controller: there is no animator named \"NoSuchAnimator\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        LogCapture log;
        // The rows load scenes with the same name and object names, so the previous one is removed
        // first.
        app->Scenes().UnloadAll();
        LoadSceneText("S", SceneWith(c.controller));
        EXPECT_TRUE(log.Contains(std::string("S.scene.json: /objects/0/components/2") + c.message))
            << (log.Lines().empty() ? "(nothing logged)" : log.Lines()[0]);
        Frames(2);  // whatever was kept plays without trouble
    }

    AssetIndex::Current().AddInMemory(AssetKind::Animator, "Bad", R"({"states": [{"name": "A", "clip": "C"}], "defaultState": "B"})");
    LogCapture log;
    // A wrong default state does not cost the whole controller: it is still returned. Read from
    // its own file, its fault path starts at /defaultState, without the /controller of a scene.
    EXPECT_TRUE(AnimatorController::Load("Bad"));
    EXPECT_TRUE(log.Contains("anim/Bad.animator.json: /defaultState: there is no state \"B\""));
}

TEST_F(AnimationTest, MissingTargetsAreReportedOnceAndSkipped) {
    AddClip("Lost", R"({"length": 0.5, "tracks": [
        {"path": "Nobody", "property": "scale", "keys": [{"time": 0, "value": 2}]},
        {"path": "Child", "property": "color", "keys": [{"time": 0, "value": "#FF0000"}]},
        {"path": "Child", "property": "scale", "keys": [{"time": 0, "value": 3}]}]})");
    LogCapture log;
    // SceneWith would give the child a paint component; this scene leaves it out so that the
    // colour track finds nothing to drive.
    LoadSceneText("S", R"({"objects": [{"name": "A", "components": [{"type": "Animator", "controller": {"states": [
        {"name": "S", "clip": "Lost", "loop": true}]}}], "children": [{"name": "Child"}]}]})");
    EXPECT_EQ(log.Count("there is no child \"Nobody\""), 1u);
    EXPECT_EQ(log.Count("\"A/Child\" has no component with a colour to animate"), 1u);
    EXPECT_FLOAT_EQ(Find("A/Child")->transform.localScale.x, 3) << "the other tracks still play";
    // 60 frames are two loops of the 0.5 s clip, and Play then starts the state once more. The
    // counts must stay at one through both, or a looping clip would fill the log.
    Frames(60);
    Anim()->Play("S");
    EXPECT_EQ(log.Count("there is no child \"Nobody\""), 1u);
    EXPECT_EQ(log.Count("colour to animate"), 1u);
}

TEST_F(AnimationTest, OnlyLoopingAnimationLeavesTheApplicationQuiet) {
    AddClip("Sway", R"({"length": 1, "tracks": [{"property": "scale", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 2}]}]})");
    // A loop has no end, so counting it as busy would keep the application busy for as long as the
    // scene is shown. A one-off clip counts until it is over: at frame 1 it is running, at frame
    // 100 its 60 frames have passed.
    struct Case {
        bool loop;
        int frames;  // at 60 a second
        bool busy;
    } cases[] = {
        {true, 1, false},
        {true, 200, false},
        {false, 1, true},     // a one-off (a pop-in, a panel's slide) wants every frame
        {false, 100, false},  // ...until it has ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loop) + " after " + std::to_string(c.frames));
        Load(OneState("Sway", c.loop));
        Frames(c.frames);
        EXPECT_EQ(app->Busy(), c.busy);
        // The scene is removed and one frame run so that a looping or unfinished animator does not
        // reach into the next case.
        app->Scenes().UnloadAll();
        Frames(1);
    }
    EXPECT_FALSE(app->Busy());
    AddScene("Elsewhere", R"({"objects": []})");
    app->Scenes().LoadScene("Elsewhere");
    // No frame has run since LoadScene, so the request is still open, and it alone makes the
    // application busy: the check before it found nothing else.
    EXPECT_TRUE(app->Busy()) << "a scene request waits for the frame's end";
}
