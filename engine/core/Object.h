#pragma once
// Identity shared by scene objects and components: a liveness token that weak
// references (Ref<T>) watch, so a destroyed object counts as none.
#include <memory>

namespace engine {

class Object {
public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    // A copy is a new object with its own identity.
    Object(const Object&) : alive_(std::make_shared<bool>(true)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    bool IsDestroyed() const { return alive_ == nullptr; }
    const std::shared_ptr<bool>& AliveToken() const { return alive_; }

private:
    friend class Lifecycle;
    // Called once when the object is destroyed; every Ref to it tests false from then on.
    void MarkDestroyed() { alive_.reset(); }

    std::shared_ptr<bool> alive_;
};

}  // namespace engine
