#pragma once
// Base of everything attached to a scene object. The hooks are called by the engine in the
// order the game relies on: created once (when first active after loading or instantiating),
// shown/hidden each time the object becomes active/inactive in the hierarchy, first run once
// before the first frame update, every frame while active, destroyed once.
#include <string>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
struct ClassInfo;

enum class Notice { ToBackground, ToForeground, FocusGained, FocusLost, Back };

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    const ClassInfo* Class() const;

    virtual void OnCreate() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnFirstRun() {}
    virtual void OnFrame() {}
    virtual void OnDestroyed() {}
    // Lifecycle and back notices, delivered while the object is active.
    virtual void OnNotice(Notice) {}

    bool IsCreated() const { return created_; }
    bool IsShown() const { return shown_; }
    bool HasRunFirst() const { return firstRunDone_; }

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Application;
    GameObject* gameObject_ = nullptr;
    bool created_ = false;
    bool shown_ = false;
    bool firstRunDone_ = false;
    bool firstRunQueued_ = false;
};

}  // namespace engine
