/*
 * Covers circle queries against colliders loaded from a scene, pointer states as a frame sees
 * them, and the fit of a 1080x1920 reference canvas into a screen. The first two run on the engine
 * fixture; the mapping is plain arithmetic and needs no app.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/ScreenMapping.h"
#include "engine/physics/Collider.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;

TEST_F(EngineTest, OverlapCircleTestsTheCircleNotThePoint) {
    LoadSceneText("S", R"({"objects": [
      {"name": "Pop", "position": [1, 1], "components": [{"type": "CircleCollider", "radius": 0.3}]},
      {"name": "Box", "position": [-2, 0], "rotation": 90, "components": [{"type": "BoxCollider", "size": [2, 0.5]}]},
      {"name": "Off", "position": [5, 5], "active": false, "components": [{"type": "CircleCollider"}]},
      {"name": "Disabled", "position": [-5, -5], "components": [{"type": "CircleCollider", "enabled": false}]}]})");
    GameObject* pop = Find("Pop");
    // The centres are 0.45 apart, less than 0.3 + 0.2, so the circles meet; at 0.55 they do not.
    // With radius 0 the query is a point test, and 0.45 lies outside 0.3.
    EXPECT_EQ(Physics::OverlapCircle({1.45f, 1}, 0.2f)->gameObject(), pop) << "0.45 away: outside the collider, inside the circle";
    EXPECT_EQ(Physics::OverlapCircle({1.55f, 1}, 0.2f), nullptr);
    EXPECT_EQ(Physics::OverlapCircle({1.45f, 1}, 0.0f), nullptr) << "a point would miss";
    // The box is rotated: 0.5 wide along x, 2 tall along y.
    EXPECT_EQ(Physics::OverlapCircle({-2, 0.9f}, 0.0f)->gameObject(), Find("Box"));
    // The turned box ends at x = -1.75 and the circle reaches only -1.7. Without the rotation the
    // box would span -3 to -1 and be hit.
    EXPECT_EQ(Physics::OverlapCircle({-1.5f, 0}, 0.2f), nullptr);
    EXPECT_EQ(Physics::OverlapCircle({5, 5}, 0.2f), nullptr) << "hidden objects are not hit";
    EXPECT_EQ(Physics::OverlapCircle({-5, -5}, 0.2f), nullptr) << "disabled colliders are not hit";
}

TEST_F(EngineTest, APointerTapBeginsForOneFrameAndHoldingDoesNotBeginAgain) {
    Input& in = app->GetInput();
    std::vector<std::string> seen;
    // The hook adds one entry per frame, so the eight frames run below give eight entries.
    app->AddHook(FramePhase::Animate, [&] {
        seen.push_back(std::string(Input::PointerBegan() ? "B" : "-") + (Input::PointerHeld() ? "H" : "-") +
                       (Input::PointerEnded() ? "E" : "-"));
    });
    in.PointerDown({10, 10});
    Frames(3);
    in.PointerMove({20, 20});
    Frames(1);
    in.PointerUp({20, 20});
    Frames(2);
    // A press and release between two frames: began on one frame, ended on the next.
    in.PointerDown({5, 5});
    // Both events are in before a frame runs, yet the release is reported a frame later, so code
    // that polls once per frame still sees the press.
    in.PointerUp({5, 5});
    Frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"BH-", "-H-", "-H-", "-H-", "--E", "---", "BH-", "--E"}));
    EXPECT_EQ(Input::PointerPosition(), (Vec2{5, 5}));
}

TEST(ScreenMapping, TheReferenceCanvasIsLetterboxedIntoAnyScreen) {
    ScreenMapping portrait{540, 960};
    EXPECT_FLOAT_EQ(portrait.Scale(), 0.5f);
    // Reference y runs down from the top and screen y runs up, so the reference's top left lands
    // at y = 960.
    EXPECT_EQ(portrait.ReferenceTopLeftToScreen({0, 0}), (Vec2{0, 960}));
    EXPECT_EQ(portrait.ReferenceTopLeftToScreen({1080, 1920}), (Vec2{540, 0}));
    ScreenMapping landscape{1920, 1080};
    EXPECT_FLOAT_EQ(landscape.Scale(), 1080.0f / 1920.0f);
    // Height sets the scale here, 0.5625, so the canvas is 607.5 wide and (1920 - 607.5) / 2 =
    // 656.25 is left at each side. The centre follows as 656.25 + 540 * 0.5625 = 960.
    EXPECT_FLOAT_EQ(landscape.Origin().x, (1920 - 1080 * 1080.0f / 1920.0f) / 2);
    EXPECT_FLOAT_EQ(landscape.Origin().y, 0);
    Vec2 centre = landscape.ReferenceTopLeftToScreen({540, 960});
    EXPECT_FLOAT_EQ(centre.x, 960);
    EXPECT_FLOAT_EQ(centre.y, 540);
}
