#include "engine/ui/Canvas.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/input/ScreenMapping.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::Describe(ClassBuilder<Canvas>& c) { c.Field("sortingOrder", &Canvas::sortingOrder); }
TINY_CLASS(Canvas);

UiRect Canvas::ReferenceRect() { return {0, 0, ScreenMapping::kReferenceWidth, ScreenMapping::kReferenceHeight}; }

float Canvas::Scale() const { return ScreenMapping::Current().Scale(); }

Canvas* Canvas::Of(const GameObject* object) {
    Canvas* found = nullptr;
    for (const GameObject* o = object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;  // the outermost one
    return found;
}

void Canvas::ApplyLayout() {
    GameObject* o = gameObject();
    if (!o) return;
    // A canvas inside another is a full-canvas group of the outer one.
    if (o->Parent() && Of(o->Parent())) return;
    const ScreenMapping& m = ScreenMapping::Current();
    float k = m.Scale();
    Vec2 origin = m.Origin();
    Transform& t = o->transform;
    t.localRotation = 0;
    if (GameObject* parent = o->Parent()) {
        // Not a root: cancel whatever the parents do.
        Vec3 ps = parent->transform.LossyScale();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        t.localScale = {div(k, ps.x), div(k, ps.y), 1};
        t.SetRotation(0);
        t.SetPosition({origin.x, origin.y, t.Position().z});
    } else {
        t.localScale = {k, k, 1};
        t.localPosition = {origin.x, origin.y, t.localPosition.z};
    }
}

namespace {

// Hidden branches too, so a UI object is in its place before it is first shown.
void LayOutTree(GameObject* o) {
    if (auto* rt = o->GetComponent<RectTransform>()) rt->Sync();
    for (auto& child : o->Children()) LayOutTree(child.get());
}

}  // namespace

void Canvas::OnCreate() {
    InstallUi();
    ApplyLayout();
    LayOutTree(gameObject());
}

void Canvas::OnShow() { ApplyLayout(); }

}  // namespace engine
