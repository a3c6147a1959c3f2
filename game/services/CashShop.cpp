/*
 * Connects the shop panel to the store and turns reported purchases into goods.
 * InitializePurchasing passes this shop as the listener; OnInitialized then publishes the store in
 * the static m_StoreController, which price lookups and purchases need. BuyProductID only starts a
 * purchase. The goods are granted in ProcessPurchase, which may also run for a purchase from an
 * earlier run, so it relies on the saved record and not on what was tapped. The static purchasing_
 * flag spans the time between the two.
 */
#include "game/services/CashShop.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "game/core/IslandProgress.h"
#include "engine/core/Codecs.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/services/Analytics.h"
#include "game/core/Show.h"
#include "game/fishing/Fishing.h"
#include "game/save/SaveManager.h"
#include "game/text/StringT.h"

namespace game {
using namespace engine;

// Pairs a price label with a product ID. An ID the store does not know leaves its label empty.
void CashShop::ShopButton::Describe(RecordBuilder<ShopButton>& r) {
    r.Field("price", &ShopButton::price);
    r.Field("id", &ShopButton::id);
}

void CashShop::Describe(ClassBuilder<CashShop>& c) {
    c.Field("Product_5Baits", &CashShop::Product_5Baits);
    c.Field("Product_10000Happiness", &CashShop::Product_10000Happiness);
    c.Field("Product_50000Happiness", &CashShop::Product_50000Happiness);
    c.Field("loadingAnimation", &CashShop::loadingAnimation);
    c.Field("shops", &CashShop::shops);
    c.Field("unavailableNote", &CashShop::unavailableNote);
    c.Operation("InitializePurchasing", &CashShop::InitializePurchasing);
    c.Operation("Buy10000Happiness", &CashShop::Buy10000Happiness);
    c.Operation("Buy50000Happiness", &CashShop::Buy50000Happiness);
    c.Operation("Buy5Baits", &CashShop::Buy5Baits);
    c.Operation("BuyProductID", &CashShop::BuyProductID);
    c.Operation("RestorePurchases", &CashShop::RestorePurchases);
}
TINY_CLASS(CashShop);

// fmt's plain "{}" writes a dot whatever the locale, so replacing the dot is enough: 4.99 with ','
// becomes "4,99".
std::string FormatRevenue(double value, char decimalMark) {
    std::string text = fmt::format("{}", value);
    if (decimalMark != '.')
        for (char& ch : text)
            if (ch == '.') ch = decimalMark;
    return text;
}

namespace {

// The decimal mark of the player's language, standing in for the device's number culture.
char DecimalMark() {
    using L = StringT::Language;
    // Used for the reported revenue only; the prices on the buttons come ready formatted from the
    // store.
    switch (StringT::language) {
        case L::SP: case L::FR: case L::ptBR: case L::RU: case L::GER: case L::ITA: case L::VIET: return ',';
        default: return '.';
    }
}

}  // namespace

void CashShop::InitializePurchasing() {
    PurchaseService* store = PurchaseService::Current();
    if (!store) {
        OnInitializeFailed(InitializationFailure::PurchasingUnavailable);
        return;
    }
    store->Initialize(this, {Product_10000Happiness, Product_50000Happiness, Product_5Baits});
}

// Asking again at each later showing gives a store that could not be reached another try, and
// refreshes the prices when it answers.
void CashShop::OnShow() {
    // The first showing is the first run's, which asks already.
    if (firstRunDone_) InitializePurchasing();
    firstRunDone_ = true;
}

void CashShop::OnDestroyed() {
    // A store left pointing at a shop that is gone would call into nothing.
    m_StoreController = nullptr;
}

void CashShop::OnInitialized() {
    m_StoreController = PurchaseService::Current();
    // The flag is static and outlives the shop that set it. Left set after an unanswered purchase,
    // it would block every Buy button.
    purchasing_ = false;  // a fresh connection: nothing of ours is waiting
    for (ShopButton& b : shops)
        SetLabel(b.price, GetProductPriceFromtStore(b.id));
    if (GameObject* note = unavailableNote.Get()) note->SetActive(false);
    Log::Info("cashshop initialized");
}

// m_StoreController is left alone, so a connection made earlier stays usable when a later attempt
// fails.
void CashShop::OnInitializeFailed(InitializationFailure failure) {
    if (GameObject* note = unavailableNote.Get()) note->SetActive(true);
    Log::Info("In-App Purchasing initialize failed: {}", Name(failure));
}

std::string CashShop::GetProductPriceFromtStore(const std::string& id) {
    if (!m_StoreController) return "";
    const StoreProduct* p = m_StoreController->Find(id);
    return p ? p->localizedPriceString : "";
}

void CashShop::BuyProductID(const std::string& productID) {
    GameObject* loading = loadingAnimation.Get();
    if (loading) {
        loading->SetAsLastSibling();
        loading->SetActive(true);
    }
    // Has to come before the Find below, which goes through m_StoreController.
    if (!IsInitialized()) {
        Log::Info("BuyProductID FAIL. Not initialized.");
        if (loading) loading->SetActive(false);
        return;
    }
    if (loading) loading->SetActive(false);
    const StoreProduct* product = m_StoreController->Find(productID);
    if (purchasing_) {
        Log::Info("a purchase is already with the store");
        return;
    }
    if (product && product->availableToPurchase) {
        Log::Info("We bought it!");
        // Set before the call, since the store's answer clears it: if the answer came within
        // InitiatePurchase, setting it afterwards would leave it stuck.
        purchasing_ = true;
        m_StoreController->InitiatePurchase(*product);
    } else {
        Log::Info("NoProduct");
    }
}

void CashShop::RestorePurchases() {
    if (!IsInitialized()) Log::Info("RestorePurchases FAIL. Not initialized.");
}

// Null when the main scene's services are gone and no save is loaded; ProcessPurchase checks for
// that.
SaveManager::Data* CashShop::Record() const {
    return uses_ ? &uses_.Get<SavedRecord>().Record() : SaveManager::data.get();
}

// Makes the same choice as Record(), and the two must stay in step, or goods would be paid into
// one record and another saved.
void CashShop::Save() const {
    if (uses_) uses_.Get<SavedRecord>().Save();
    else SaveManager::SaveGame();
}

PurchaseResult CashShop::ProcessPurchase(const PurchaseEvent& purchase) {
    purchasing_ = false;
    SaveManager::Data* record = Record();
    const std::string& id = purchase.product.id;
    // A store hands a purchase over again when it never heard it was completed (the game was
    // killed in between): it is completed again, not granted again.
    if (record && !purchase.transactionId.empty()) {
        // The ID and the goods go into the same record and are written by the same Save(). If the
        // game is killed before that, neither is stored, and the purchase can be granted in full
        // when it is handed over again. A purchase with an empty ID skips this check.
        auto& granted = record->grantedTransactions;
        if (std::find(granted.begin(), granted.end(), purchase.transactionId) != granted.end()) {
            Log::Info("purchase {} was granted already", purchase.transactionId);
            return PurchaseResult::Complete;
        }
        granted.push_back(purchase.transactionId);
    }
    bool granted = true;
    // Marked granted above, so it is paid here whether or not the main scene is up.
    auto pay = [this, record](int amount) {
        // Without the scene the amount goes straight into the record. 1LL widens the sum so that
        // it cannot overflow before the cap: 2,147,480,000 + 10,000 is held at 2,147,483,647.
        if (uses_) uses_.Get<IslandProgress>().AddHappiness(amount);
        else if (record) record->happiness = static_cast<int>(std::min<long long>(record->happiness + 1LL * amount, INT32_MAX));
    };
    if (id == Product_10000Happiness) {
        pay(10000);
    } else if (id == Product_50000Happiness) {
        pay(50000);
    } else if (id == Product_5Baits) {
        // The stage can be missing even while the services are there; the bait then goes into the
        // record.
        game::Fishing* fishing = uses_ ? uses_.Get<SceneParts>().FishingStage() : nullptr;
        if (fishing) fishing->AddBait(5);
        else if (record) record->baitAmt += 5;
    } else {
        granted = false;
    }
    // Saved before Complete is returned: once the store takes the purchase as completed, it has no
    // reason to deliver it again.
    if (granted) Save();
    if (purchase.test) {
        // Nothing was paid: no revenue, and the player's first real purchase is still to come.
        Save();
        Log::Info("test purchase {}: not reported", purchase.transactionId);
        return PurchaseResult::Complete;
    }
    if (granted) {
        Analytics::Send("af_purchase", {{"af_currency", purchase.product.isoCurrencyCode},
                                        {"af_revenue", FormatRevenue(purchase.product.localizedPrice, DecimalMark())},
                                        {"af_quantity", "1"},
                                        {"SKU", id},
                                        {"TRANSACTION_ID", purchase.transactionId}});
    }
    // Sent once per record, as the stored flag stops later purchases. Repeated deliveries and test
    // purchases have returned before this point.
    if (record && !record->firstIAP) {
        Analytics::Send("unique_pu", {{"", ""}});
        record->firstIAP = true;
        Save();
    }
    return PurchaseResult::Complete;
}

}  // namespace game
