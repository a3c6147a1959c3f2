#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/scene/Instantiate.h"
#include "engine/services/Analytics.h"
#include "engine/services/Purchases.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/save/SaveManager.h"
#include "game/services/CashShop.h"
#include "support/GameFixture.h"

using namespace engine;
using game::CashShop;
using game::SaveManager;

namespace {

// Each "ref" is matched to an "id" elsewhere in the text. The shop object starts inactive, so the
// tests also cover a shop that is set up before it is ever shown. Only h10 has a price label,
// whose "--" is what remains when no store supplies a price.
const char* kMain = R"({"objects": [
  {"name": "GM", "components": [{"type": "GameManager", "ui": {"CashShop": {"ref": 2}, "happinessTMP": {"ref": 3}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Happiness", "components": [{"type": "Label", "id": 3}]},
    {"id": 2, "name": "Shop", "active": false, "components": [{"type": "CashShop", "Product_10000Happiness": "h10",
        "Product_50000Happiness": "h50", "Product_5Baits": "b5", "loadingAnimation": {"ref": 4},
        "shops": [{"price": {"ref": 5}, "id": "h10"}]}],
     "children": [{"id": 4, "name": "Loading", "active": false},
                  {"name": "Price", "components": [{"type": "Label", "id": 5, "text": "--"}]}]}]}]})";

class CashShopTest : public test::GameTest {
protected:
    // The parameter hides the fixture's own store member, the one holding the saved text, so that
    // one is reached through this->. The purchase service is kept in store_.
    void Start(PurchaseService* store) {
        PurchaseService::SetCurrent(store);
        AddScene("Main", kMain);
        store_ = store;
        this->store.SetString("save", R"({"happiness": 100, "baitAmt": 4})");
        app->Scenes().LoadNow("Main", false);
        Frames(1);
        shop = Get<CashShop>("Canvas/Shop");
    }
    // The stores are locals of the test bodies, so they are already destroyed when this runs. Both
    // static pointers are cleared here, or they would dangle into the next test.
    ~CashShopTest() override {
        app->Scenes().UnloadAll();
        PurchaseService::SetCurrent(nullptr);
        CashShop::m_StoreController = nullptr;  // the test's store is gone
    }
    // Names in the order sent. Timer events are dropped so that tests can compare the whole list
    // exactly.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& e : analytics.events)
            if (e.name != "timer") out.push_back(e.name);
        return out;
    }
    AnalyticsCapture analytics;
    PurchaseService* store_ = nullptr;
    CashShop* shop = nullptr;
};

}  // namespace

TEST_F(CashShopTest, PurchasesGrantTheirGoodsAndTheFirstIsReportedOnce) {
    TestStore testStore;
    testStore.marksTests = false;  // standing in for a store that takes money
    Start(&testStore);
    EXPECT_TRUE(log.Contains("cashshop initialized")) << "asked at start, before the shop opens";
    EXPECT_EQ(Text("Canvas/Shop/Price"), "$0.99");
    shop->Buy5Baits();
    // The save starts with 4 baits, and 4 + 5 = 9.
    EXPECT_EQ(SaveManager::data->baitAmt, 9) << "above the regeneration cap";
    shop->Buy10000Happiness();
    shop->Buy50000Happiness();
    // 100 from the save + 10000 + 50000 = 60100.
    EXPECT_EQ(SaveManager::data->happiness, 60100);
    EXPECT_EQ(Events(), (std::vector<std::string>{"af_purchase", "unique_pu", "af_purchase", "af_purchase"}));
    // Three purchases make four events, since unique_pu follows only the first. Counting back four
    // from the end of the unfiltered list finds the first af_purchase as long as no timer event
    // comes after it; no frame is run between the purchases.
    const AnalyticsEvent& first = analytics.events[analytics.events.size() - 4];
    ASSERT_EQ(first.params.size(), 5u);
    EXPECT_EQ(AnalyticsParams(first.params.begin(), first.params.begin() + 4),
              (AnalyticsParams{{"af_currency", "USD"}, {"af_revenue", "0.99"}, {"af_quantity", "1"}, {"SKU", "b5"}}));
    EXPECT_EQ(first.params[4].first, "TRANSACTION_ID");
    // The middle of the transaction id is not fixed, so only its two ends are compared.
    EXPECT_TRUE(first.params[4].second.starts_with("test-") && first.params[4].second.ends_with("-1")) << first.params[4].second;
    EXPECT_TRUE(SaveManager::data->firstIAP);
    EXPECT_NE(store.GetString("save").find("\"firstIAP\":true"), std::string::npos);
    // A purchase of something the game does not sell grants nothing.
    shop->ProcessPurchase({{"other", "$1", "USD", 1, true}, "t"});
    EXPECT_EQ(SaveManager::data->happiness, 60100);
    EXPECT_EQ(Events().size(), 4u);
}

TEST_F(CashShopTest, APurchaseDeliveredAgainIsGrantedOnceAcrossRestarts) {
    TestStore testStore;
    testStore.marksTests = false;
    Start(&testStore);
    // Handing the purchase over directly fixes its transaction id, which is what a repeated
    // delivery is recognised by.
    engine::PurchaseEvent purchase{{"h10", "$0.99", "USD", 0.99, true}, "GPA.1234"};
    EXPECT_EQ(shop->ProcessPurchase(purchase), PurchaseResult::Complete);
    EXPECT_EQ(SaveManager::data->happiness, 10100);
    // The game stops before the store hears of it; the next start is handed the purchase again.
    app->Scenes().UnloadAll();
    // Dropping the record in memory forces the next load to read the saved text, so the second
    // delivery is refused only if the first transaction was saved with its goods.
    SaveManager::data.reset();
    app->Scenes().LoadNow("Main", false);
    Frames(1);
    shop = Get<CashShop>("Canvas/Shop");
    EXPECT_EQ(shop->ProcessPurchase(purchase), PurchaseResult::Complete) << "completed, so the store stops asking";
    EXPECT_EQ(SaveManager::data->happiness, 10100);
    std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "af_purchase"), 1);
    // Another transaction of the same product is a purchase of its own.
    shop->ProcessPurchase({{"h10", "$0.99", "USD", 0.99, true}, "GPA.1235"});
    EXPECT_EQ(SaveManager::data->happiness, 20100);
}

// A store may hand a purchase over while the main scene is going (a reload): it is marked
// granted, so it is paid into the record all the same, in the same save.
TEST_F(CashShopTest, APurchaseDeliveredWhileTheMainSceneIsGoneIsStillPaid) {
    TestStore testStore;
    testStore.marksTests = false;
    Start(&testStore);
    // The shop hangs under Canvas, not under GM, so it survives and can still take the delivery.
    DestroyNow(Find("GM"));
    ASSERT_EQ(game::GameManager::instance, nullptr);
    shop->ProcessPurchase({{"h10", "$0.99", "USD", 0.99, true}, "GPA.2000"});
    std::string kept = store.GetString("save");
    EXPECT_NE(kept.find(R"("happiness":10100)"), std::string::npos) << kept;
    EXPECT_NE(kept.find("GPA.2000"), std::string::npos) << kept;
}

namespace {

// A store whose purchases wait for the player at the store's own screen.
class SlowStore : public PurchaseService {
public:
    // Answers at once and offers every requested id at the same price; only the purchase itself is
    // slow.
    void Initialize(StoreListener* listener, const std::vector<std::string>& ids) override {
        listener_ = listener;
        for (const std::string& id : ids) products_.push_back({id, "$0.99", "USD", 0.99, true});
        listener->OnInitialized();
    }
    // The pointer leads into products_, so it holds only until that vector grows again.
    const StoreProduct* Find(const std::string& id) const override {
        for (const StoreProduct& p : products_)
            if (p.id == id) return &p;
        return nullptr;
    }
    void InitiatePurchase(const StoreProduct& product) override { started.push_back(product); }
    // Delivers the i-th started purchase; i must be below started.size(). The index makes the ids
    // T0, T1 and so on, so no two are taken for one transaction.
    void Complete(size_t i) { listener_->ProcessPurchase({started[i], "T" + std::to_string(i)}); }
    std::vector<StoreProduct> started;

private:
    StoreListener* listener_ = nullptr;
    std::vector<StoreProduct> products_;
};

}  // namespace

TEST_F(CashShopTest, ASecondTapWhileAPurchaseIsWithTheStoreStartsNoSecondOne) {
    SlowStore slow;
    Start(&slow);
    shop->Buy10000Happiness();
    shop->Buy10000Happiness();
    // A different product is held back too: the wait covers the whole shop, not one item.
    shop->Buy50000Happiness();
    ASSERT_EQ(slow.started.size(), 1u);
    slow.Complete(0);
    EXPECT_EQ(SaveManager::data->happiness, 10100);
    shop->Buy10000Happiness();  // the store has answered: the next purchase may start
    EXPECT_EQ(slow.started.size(), 2u);
}

TEST_F(CashShopTest, TestPurchasesGrantButAreNotReportedAsRevenue) {
    // marksTests keeps its default here, unlike in the tests above that switch it off.
    TestStore testStore;  // the developer build's store: nothing is paid
    Start(&testStore);
    shop->Buy10000Happiness();
    EXPECT_EQ(SaveManager::data->happiness, 10100);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(SaveManager::data->firstIAP) << "the first real purchase is still to come";
}

TEST_F(CashShopTest, WithoutAStoreBuyingOnlyFlashesTheLoadingAndPricesKeepTheirText) {
    UnavailableStore none;
    Start(&none);
    EXPECT_TRUE(log.Contains("In-App Purchasing initialize failed: PurchasingUnavailable"));
    shop->Buy10000Happiness();
    EXPECT_TRUE(log.Contains("BuyProductID FAIL. Not initialized."));
    EXPECT_FALSE(Find("Canvas/Shop/Loading")->ActiveSelf());
    EXPECT_EQ(SaveManager::data->happiness, 100);
    EXPECT_EQ(Text("Canvas/Shop/Price"), "--");
}

TEST(RevenueTest, ThePriceIsWrittenWithTheCulturesDecimalMark) {
    EXPECT_EQ(game::FormatRevenue(0.99, '.'), "0.99");
    EXPECT_EQ(game::FormatRevenue(0.99, ','), "0,99");
    // A whole amount gets neither a decimal mark nor zeros.
    EXPECT_EQ(game::FormatRevenue(12, ','), "12");
}
