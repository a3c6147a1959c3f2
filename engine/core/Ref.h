#pragma once
// Weak handle to a scene object or component. Tests false once the target is destroyed.
// `Get()` is null for a dead target; `->` and `*` are for a target the caller knows is alive
// (tested, or owned by the same scene) and assert so in debug builds. Release builds do not
// check: going through a dead Ref there is a null dereference, never a quiet no-op.
#include <cassert>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// The untyped part, so the class registry can visit and remap references of any type.
class RefBase {
public:
    Object* RawObject() const { return obj_; }
    Object* LiveObject() const { return alive_.expired() ? nullptr : obj_; }
    void SetObject(Object* target) {
        if (target && !target->IsDestroyed()) {
            obj_ = target;
            alive_ = target->AliveToken();
        } else {
            obj_ = nullptr;
            alive_.reset();
        }
    }

protected:
    Object* obj_ = nullptr;
    std::weak_ptr<bool> alive_;
};

template <typename T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { SetObject(target); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) { SetObject(static_cast<T*>(other.Get())); }

    void Reset(T* target = nullptr) { SetObject(target); }
    T* Get() const { return static_cast<T*>(LiveObject()); }
    explicit operator bool() const { return LiveObject() != nullptr; }
    T* operator->() const { return Live(); }
    T& operator*() const { return *Live(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* Live() const {
        T* target = Get();
        assert(target && "Ref used after its target was destroyed (or never set): test it or use Get()");
        return target;
    }
};

}  // namespace engine
