#pragma once
// An object template: a prototype tree read once from assets/templates/<Name>.json and copied
// by Instantiate. The prototype is outside every scene, so no hooks ever run on it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Arrivals.h"
#include "engine/scene/AssetIndex.h"

namespace engine {

class GameObject;

class Template {
public:
    static constexpr AssetKind kKind = AssetKind::Template;
    // Loads (once) and caches by name; nullptr, logged, when unknown or damaged.
    static std::shared_ptr<Template> Load(const std::string& name);
    static void ClearCache();

    explicit Template(std::string name, std::unique_ptr<GameObject> root);
    ~Template();
    const std::string& Name() const { return name_; }
    GameObject* Root() const { return root_.get(); }

private:
    std::string name_;
    std::unique_ptr<GameObject> root_;
};

// A reference to an asset by name, loaded on first use. One that failed while files were
// still on their way (see Arrivals) is tried again once more have arrived.
template <typename T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    bool IsSet() const { return !name_.empty(); }
    T* Get() const {
        if (!cached_ && !name_.empty() && (!failed_ || (failedAt_ != kFinal && failedAt_ != Arrivals::Generation()))) {
            cached_ = T::Load(name_);
            failed_ = !cached_;
            failedAt_ = Arrivals::Pending() ? Arrivals::Generation() : kFinal;
        }
        return cached_.get();
    }
    // Not loaded, and the file may still come.
    bool Arriving() const { return !cached_ && IsSet() && Arrivals::Pending() && !Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::string name_;
    mutable std::shared_ptr<T> cached_;
    mutable bool failed_ = false;
    // The arrival generation the failure was seen in; kFinal once nothing was on its way.
    static constexpr uint64_t kFinal = ~uint64_t{0};
    mutable uint64_t failedAt_ = kFinal;
};

using TemplateRef = AssetRef<Template>;

}  // namespace engine
