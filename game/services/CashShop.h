#pragma once
// The in-app shop's side of the store: registers the three products, shows the store's
// prices on the buttons, starts a purchase and grants the goods when the store reports it.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/services/Purchases.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"

namespace game {

class CashShop : public engine::Behaviour, public engine::StoreListener {
public:
    struct ShopButton {
        engine::Ref<engine::Label> price;
        std::string id;
        static void Describe(engine::RecordBuilder<ShopButton>& r);
    };

    // The store, once initialised; shared by every shop.
    static inline engine::PurchaseService* m_StoreController = nullptr;
    std::string Product_5Baits;
    std::string Product_10000Happiness;
    std::string Product_50000Happiness;
    engine::Ref<engine::GameObject> loadingAnimation;
    std::vector<ShopButton> shops;
    // Said on the panel while the store cannot be reached, so the buttons are not just dead.
    engine::Ref<engine::GameObject> unavailableNote;

    void InitializePurchasing();
    void Buy10000Happiness() { BuyProductID(Product_10000Happiness); }
    void Buy50000Happiness() { BuyProductID(Product_50000Happiness); }
    void Buy5Baits() { BuyProductID(Product_5Baits); }
    void BuyProductID(const std::string& productID);
    static bool IsInitialized() { return m_StoreController != nullptr; }
    static std::string GetProductPriceFromtStore(const std::string& id);
    void RestorePurchases();

    void OnInitialized() override;
    void OnInitializeFailed(engine::InitializationFailure failure) override;
    engine::PurchaseResult ProcessPurchase(const engine::PurchaseEvent& purchase) override;
    void OnPurchaseFailed(const engine::StoreProduct&, engine::PurchaseFailure) override { purchasing_ = false; }

    void OnFirstRun() override { InitializePurchasing(); }
    void OnShow() override;
    void OnDestroyed() override;

    static void Describe(engine::ClassBuilder<CashShop>& c);

private:
    // The record a purchase is paid into. A store may deliver while the main scene is going
    // (a reload): the record outlives it, so then it is the record itself.
    SaveManager::Data* Record() const;
    void Save() const;
    // The record, progress for happiness bought, and the fishing stage for bait bought.
    Uses<SavedRecord, IslandProgress, SceneParts> uses_;
    bool firstRunDone_ = false;
    // A purchase is with the store: a second tap on a Buy button starts no second one.
    static inline bool purchasing_ = false;
};

// The decimal in the current number culture's general format: 0.99, or 0,99 where the
// comma is the decimal mark.
std::string FormatRevenue(double value, char decimalMark);

}  // namespace game
