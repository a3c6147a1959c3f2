/*
 * Checks that copying an object tree, from a template or from a live object, gives an independent
 * tree whose inner references lead to the copied objects. The PopUp template holds references in
 * both directions between root and child, and Probe components expose them as fields to compare.
 * Templates are added before a scene or a TemplateRef uses them.
 */
#include <gtest/gtest.h>

#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;
using test::Probe;

namespace {

// A template whose root points at its own child, and whose child points back at the root.
const char* kPopUp = R"({"id": 1, "name": "PopUp", "tag": "HappinessPopUp",
  "components": [{"type": "Probe", "label": "root", "other": {"ref": 2}, "list": [{"ref": 1}, {"ref": 2}]}],
  "children": [{"id": 2, "name": "Icon", "components": [{"type": "Probe", "label": "icon", "other": {"ref": 1}}]}]})";

}  // namespace

TEST_F(EngineTest, InstantiateCopiesDeeplyAndRemapsReferencesToTheCopies) {
    AddTemplate("PopUp", kPopUp);
    LoadSceneText("S", R"({"objects": [{"name": "Canvas"}]})");
    TemplateRef popUp("PopUp");
    GameObject* first = Instantiate(popUp, Find("Canvas"));
    GameObject* second = Instantiate(popUp, Find("Canvas"));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->tag, "HappinessPopUp");

    Probe* root = first->GetComponent<Probe>();
    GameObject* icon = first->Find("Icon");
    // Inside a copy, ref 2 must lead to that copy's Icon and ref 1 to its root, in single fields
    // and list entries alike. Two copies are made because a target shared between them would not
    // show with one.
    EXPECT_EQ(root->other.Get(), icon);
    EXPECT_EQ(root->list[0].Get(), first);
    EXPECT_EQ(root->list[1].Get(), icon);
    EXPECT_EQ(icon->GetComponent<Probe>()->other.Get(), first);
    EXPECT_EQ(second->GetComponent<Probe>()->other.Get(), second->Find("Icon"));
    // The template itself is untouched and never live.
    EXPECT_EQ(popUp->Root()->GetComponent<Probe>()->other.Get(), popUp->Root()->Find("Icon"));
    EXPECT_FALSE(popUp->Root()->GetComponent<Probe>()->IsCreated());
    // Copies are created at once.
    EXPECT_TRUE(root->IsCreated());
}

TEST_F(EngineTest, InstantiateKeepsReferencesThatPointOutsideTheCopy) {
    LoadSceneText("S", R"({"objects": [
      {"id": 1, "name": "Target"},
      {"id": 2, "name": "Source", "components": [{"type": "Probe", "label": "s", "other": {"ref": 1}}]}]})");
    // Only Source is copied, so ref 1 points at something that has no copy, and the reference
    // keeps its original target.
    GameObject* copy = Instantiate(Find("Source"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->other.Get(), Find("Target"));
    // With no parent given, the copy becomes a root object of the active scene.
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->GetScene(), app->Scenes().ActiveScene());
}

TEST_F(EngineTest, InstantiateAtAPositionAndRotationWithoutParent) {
    AddTemplate("PopUp", kPopUp);
    LoadSceneText("S", R"({"objects": []})");
    GameObject* copy = Instantiate(TemplateRef("PopUp"), Vec3{1.5f, 2.5f, 0}, 90.0f);
    ASSERT_NE(copy, nullptr);
    // Position() and Rotation() read world values, which equal the local ones here because the
    // copy has no parent.
    EXPECT_EQ(copy->transform.Position(), (Vec3{1.5f, 2.5f, 0}));
    EXPECT_FLOAT_EQ(copy->transform.Rotation(), 90.0f);
}

TEST_F(EngineTest, SceneObjectsCanBeInstancesOfTemplatesWithOverrides) {
    AddTemplate("PopUp", kPopUp);
    // The id 5 belongs to the scene and names the instance's root, so User can point at it. The
    // template's own refs 1 and 2 are resolved inside the instance, as the last check shows.
    LoadSceneText("S", R"({"objects": [
      {"id": 5, "template": "PopUp", "name": "Mine", "position": [3, 4], "active": false},
      {"name": "User", "components": [{"type": "Probe", "label": "u", "other": {"ref": 5}}]}]})");
    // Find also returns objects that are not active, which the override makes this one.
    GameObject* mine = Find("Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->ActiveSelf());
    EXPECT_EQ(mine->transform.localPosition, (Vec3{3, 4, 0}));
    EXPECT_EQ(Get<Probe>("User")->other.Get(), mine);
    EXPECT_EQ(mine->GetComponent<Probe>()->other.Get(), mine->Find("Icon"));
}
