/*
 * Provides the process-wide store pointer and two stores that answer through a listener. Both
 * answer inside the call itself, so a listener must be ready to be called back before Initialize
 * or InitiatePurchase returns. The test store builds its product list from the registered ids and
 * one price template.
 */
#include "engine/services/Purchases.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "engine/runtime/Log.h"

namespace engine {
namespace {

PurchaseService*& CurrentStore() {
    static PurchaseService* store = nullptr;
    return store;
}

}  // namespace

const char* Name(InitializationFailure failure) {
    switch (failure) {
        case InitializationFailure::NoProductsAvailable: return "NoProductsAvailable";
        case InitializationFailure::AppNotKnown: return "AppNotKnown";
        // Leaves the switch for the shared return, which also covers values outside the enum.
        case InitializationFailure::PurchasingUnavailable: break;
    }
    return "PurchasingUnavailable";
}

PurchaseService* PurchaseService::Current() { return CurrentStore(); }
void PurchaseService::SetCurrent(PurchaseService* service) { CurrentStore() = service; }

void UnavailableStore::Initialize(StoreListener* listener, const std::vector<std::string>&) {
    if (listener) listener->OnInitializeFailed(InitializationFailure::PurchasingUnavailable);
}

void TestStore::Initialize(StoreListener* listener, const std::vector<std::string>& consumables) {
    listener_ = listener;
    // A second Initialize replaces the list, so pointers obtained from Find before it must not be
    // kept.
    products_.clear();
    for (const std::string& id : consumables) {
        StoreProduct p = priceTemplate;
        p.id = id;
        products_.push_back(p);
    }
    if (listener_) listener_->OnInitialized();
}

const StoreProduct* TestStore::Find(const std::string& id) const {
    auto it = std::find_if(products_.begin(), products_.end(), [&](const StoreProduct& p) { return p.id == id; });
    return it == products_.end() ? nullptr : &*it;
}

void TestStore::InitiatePurchase(const StoreProduct& product) {
    if (!listener_) return;
    ++purchases;
    // Unique across runs, as a store's transaction ids are.
    listener_->ProcessPurchase({product, fmt::format("test-{}-{}", session_, purchases), marksTests});
}

}  // namespace engine
