#pragma once
// In-app purchases of consumable products. A phone's store does the paying; the game only
// registers products, asks for a purchase and is told of the result. On the desktop there is
// no store: `Unavailable` fails to initialise. `TestStore` (for --dev and tests) lists the
// products with fixed prices and completes every purchase at once, paying nothing.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct StoreProduct {
    std::string id;
    std::string localizedPriceString;  // "$0.99"
    std::string isoCurrencyCode;       // "USD"
    double localizedPrice = 0;
    bool availableToPurchase = true;
};

struct PurchaseEvent {
    StoreProduct product;
    std::string transactionId;
    bool test = false;  // from a test store: nothing was paid
};

enum class InitializationFailure { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailure { PurchasingUnavailable, ProductUnavailable, UserCancelled, PaymentDeclined, Unknown };
enum class PurchaseResult { Complete, Pending };

const char* Name(InitializationFailure failure);

// The game's side of the store.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailure failure) = 0;
    virtual PurchaseResult ProcessPurchase(const PurchaseEvent& purchase) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailure reason) = 0;
};

class PurchaseService {
public:
    virtual ~PurchaseService() = default;
    // Registers consumable products and starts initialisation; the listener hears the end.
    virtual void Initialize(StoreListener* listener, const std::vector<std::string>& consumables) = 0;
    // The product of a registered id, or nullptr.
    virtual const StoreProduct* Find(const std::string& id) const = 0;
    virtual void InitiatePurchase(const StoreProduct& product) = 0;

    static PurchaseService* Current();
    static void SetCurrent(PurchaseService* service);
};

// A machine without a store.
class UnavailableStore : public PurchaseService {
public:
    void Initialize(StoreListener* listener, const std::vector<std::string>& consumables) override;
    const StoreProduct* Find(const std::string&) const override { return nullptr; }
    void InitiatePurchase(const StoreProduct&) override {}
};

class TestStore : public PurchaseService {
public:
    void Initialize(StoreListener* listener, const std::vector<std::string>& consumables) override;
    const StoreProduct* Find(const std::string& id) const override;
    void InitiatePurchase(const StoreProduct& product) override;
    // The price the store gives every product; a test may change it.
    StoreProduct priceTemplate{"", "$0.99", "USD", 0.99, true};
    // Whether its purchases say they are tests (a test may stand it in for a paying store).
    bool marksTests = true;
    int purchases = 0;

private:
    StoreListener* listener_ = nullptr;
    std::vector<StoreProduct> products_;
    long long session_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
};

}  // namespace engine
