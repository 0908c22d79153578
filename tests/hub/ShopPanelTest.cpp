/*
 * Plays the shop as a player would, by tapping nodes in the scene, and compares what the panel
 * shows with the client's config data and the calls that reached the host. Each test begins with
 * Open, which fixes the starting coins and the catalogue on the server before the client launches.
 * Row numbers count the rows of the open tab, so the same index means another pack after a tab
 * switch. Purchases go to the real server, and their effects are checked in the data at once and
 * on screen after the counts have rolled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/HubFixture.h"
#include "core/panels/AlertPanel.h"
#include "core/panels/ModuleManager.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "hub/rewards/RewardAnimationPanel.h"
#include "hub/shop/ShopItem.h"
#include "hub/shop/ShopPanel.h"

namespace hubtest {
namespace {

using pellumo::EventType;
using pellumo::ModuleManager;
using pellumo::ModuleType;

const std::string kShop = "Main/UICanvas/ShopPanel/";
const std::string kRows = kShop + "Card/List/Content/";

// A catalogue with what the shop must sort out: a hidden pack, an endless-energy pack, a free
// pack (the server then reports no coin change) and a pack priced in cash.
Json Catalogue() {
  // Product type 1 is listed on the lantern tab, types 2 and 3 on the energy tab. Cost type 1 is
  // shown as a coin price and 2 as a cash price. The cost travels as text, which lets it hold
  // 4.99.
  auto item = [](int type, int num, int costType, int show, const char* cost, const char* id) {
    return Json{{"product_type", type}, {"product_num", num}, {"cost_type", costType}, {"is_show", show},
                {"cost", cost},         {"unit", "$"},         {"product_id", id}};
  };
  // Of these six packs one is hidden, which leaves two lantern rows and three energy rows.
  return Json::array({item(1, 10, 1, 1, "300", "hints_10"), item(1, 99, 1, 0, "10", "hidden_hints"),
                      item(1, 30, 1, 1, "800", "hints_30"), item(2, 10, 1, 1, "300", "energy_10"),
                      item(3, 5, 1, 1, "0", "endless_energy"), item(2, 50, 2, 1, "4.99", "energy_cash")});
}

class ShopPanelTest : public HubFixture {
 protected:
  void Open(int startCoin, Json catalogue = Catalogue()) {
    // Both overrides are server rules, so they must be in place before Launch logs the new player
    // in.
    StartServer({{"player", {{"start_coin", startCoin}}}, {"shop", std::move(catalogue)}});
    ASSERT_TRUE(Launch());
    ModuleManager::Instance().Show(ModuleType::ShopPanel, {}, true);
    // The first opening may have to wait for the catalogue, so the panel is awaited rather than
    // expected at once.
    ASSERT_TRUE(driver_->RunUntil([this] { return PanelVisible(ModuleType::ShopPanel); }));
    driver_->RunFrames(2);
    shop_ = ModuleManager::Instance().Get<pellumo::ShopPanel>(ModuleType::ShopPanel);
    ASSERT_NE(shop_, nullptr);
  }
  std::string TextOf(const std::string& path) {
    auto state = driver_->Read(path);
    // A missing node fails the test with its path, and the empty text returned lets the remaining
    // checks still run.
    EXPECT_TRUE(state) << path;
    return state ? state.value().text : "";
  }
  bool Shown(const std::string& path) {
    // A missing node and a hidden one both count as not shown.
    auto state = driver_->Read(path);
    return state && state.value().activeInHierarchy;
  }
  // The rows on screen, as "x<amount> <price>" with the price marked by where it is shown.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    // Rows are named 0, 1, 2 and so on, so the first missing number ends the list; with no row 0
    // the result is empty.
    for (int i = 0; driver_->Find(kRows + std::to_string(i)); ++i) {
      const std::string row = kRows + std::to_string(i);
      const bool coin = Shown(row + "/CoinPrice");
      // Comparing the two flags for inequality rejects a row with both labels as well as a row
      // with neither.
      EXPECT_NE(coin, Shown(row + "/OtherPrice")) << "exactly one price label per row";
      rows.push_back(TextOf(row + "/Name") + " " + (coin ? "coins " + TextOf(row + "/CoinPrice")
                                                          : "cash " + TextOf(row + "/OtherPrice")));
    }
    return rows;
  }
  // Per row, whether the player's coins pay for it; an unaffordable row's buy area is grey.
  std::vector<bool> Affordable() {
    std::vector<bool> out;
    for (int i = 0; engine::Node* row = driver_->Find(kRows + std::to_string(i)); ++i) {
      const bool affordable = row->GetComponent<pellumo::ShopItem>()->affordable();
      // The grey look is checked against the row's own flag here, while the tests check the
      // returned flags against the player's coins. Together they tie the colour to the balance.
      EXPECT_EQ(row->Find("BuyBtn")->GetComponent<engine::Image>()->gray(), !affordable) << "row " << i;
      EXPECT_EQ(row->Find("BuyBtn/Label")->GetComponent<engine::Text>()->gray(), !affordable) << "row " << i;
      out.push_back(affordable);
    }
    return out;
  }
  std::string IconOf(int row) { return driver_->Read(kRows + std::to_string(row) + "/IconTile/Icon").value().sprite; }
  // The row is counted on the open tab: with Catalogue, 1 is the 800-coin lantern pack on the
  // first tab and the free energy pack on the other. Settle waits for the server's answer and adds
  // two frames for the panel to take it in.
  void Buy(int row) {
    ASSERT_TRUE(driver_->Tap(kRows + std::to_string(row) + "/BuyBtn"));
    ASSERT_TRUE(Settle());
  }
  pellumo::RewardAnimationPanel* Animation() {
    return ModuleManager::Instance().Get<pellumo::RewardAnimationPanel>(ModuleType::RewardAnimationPanel);
  }

  // Borrowed from the module manager and set by Open; it belongs to the client launched there.
  pellumo::ShopPanel* shop_ = nullptr;
};

TEST_F(ShopPanelTest, OpensOnTheLanternTabAndSwitchesBetweenTheListedPacks) {
  Open(1000);
  EXPECT_EQ(shop_->itemType, pellumo::wire::ShopItemType::Lantern);
  EXPECT_FALSE(Shown(kShop + "Card/Tabs/LanternTab/LanternTabBtn")) << "the open tab has no button";
  EXPECT_TRUE(Shown(kShop + "Card/Tabs/EnergyTab/EnergyTabBtn"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"x10 coins 300", "x30 coins 800"})) << "the hidden pack is left out";
  EXPECT_EQ(IconOf(0), "Texture/lanternImg");
  EXPECT_EQ(TextOf(kRows + "0/Title"), "Lanterns") << "each row names what it sells";
  EXPECT_EQ(TextOf(kRows + "0/BuyBtn/Label"), "Buy");
  // The starting lanterns and energy are not overridden by Open, so they are read from the config;
  // the coins are, so 1000 can be written out.
  EXPECT_EQ(TextOf(kShop + "Card/Tabs/LanternTab/Count"), std::to_string(config().prop));
  EXPECT_EQ(TextOf(kShop + "Card/Tabs/EnergyTab/Count"), std::to_string(config().energy.energy));
  EXPECT_EQ(TextOf(kShop + "Header/CoinCounter/Value"), "1000");
  const auto reports = host_->Reports();
  EXPECT_NE(std::find(reports.begin(), reports.end(), testsupport::RecordingHost::Report{"ShopPage", "ga_pv", "type=pv"}),
            reports.end());
  // Held by reference, so the calls made when the shop closes further down are visible through it
  // too.
  const auto& calls = host_->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "hideAd(PellumoGame_Homepage, main_card)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "showAd(PellumoGame_Shop, common_card)"), calls.end());
  Screenshot("hub_shop_lanterns");

  ASSERT_TRUE(driver_->Tap(kShop + "Card/Tabs/EnergyTab/EnergyTabBtn"));
  driver_->RunFrames(2);
  EXPECT_EQ(shop_->itemType, pellumo::wire::ShopItemType::Energy);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"x10 coins 300", "x5 coins 0", "x50 cash 4.99"}))
      << "endless energy is listed with energy";
  EXPECT_EQ(IconOf(0), "Texture/icon_energy");
  EXPECT_EQ(IconOf(1), "Texture/icon_energy");
  EXPECT_EQ(TextOf(kRows + "1/Title"), "Energy");
  EXPECT_EQ(Affordable(), (std::vector<bool>{true, true, true})) << "a cash price is never greyed for coins";
  EXPECT_FALSE(Shown(kShop + "Card/Tabs/EnergyTab/EnergyTabBtn"));
  EXPECT_TRUE(Shown(kShop + "Card/Tabs/LanternTab/LanternTabBtn"));
  Screenshot("hub_shop_energy");

  ASSERT_TRUE(driver_->Tap(kShop + "Card/Tabs/LanternTab/LanternTabBtn"));
  driver_->RunFrames(2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"x10 coins 300", "x30 coins 800"}));

  ASSERT_TRUE(driver_->Tap(kShop + "Header/CloseBtn"));
  driver_->RunFrames(2);
  EXPECT_FALSE(PanelVisible(ModuleType::ShopPanel));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "hideAd(PellumoGame_Shop, common_card)"), calls.end());
  // Other host calls are dropped so that the order of the ad calls alone decides which card is
  // left showing.
  std::vector<std::string> adCalls;
  for (const auto& c : calls)
    if (c.rfind("showAd", 0) == 0 || c.rfind("hideAd", 0) == 0) adCalls.push_back(c);
  ASSERT_FALSE(adCalls.empty());
  EXPECT_EQ(adCalls.back(), "showAd(PellumoGame_Homepage, main_card)") << "the home card returns";
  // The event is raised by hand, with no purchase behind it; a listener left over from the closed
  // shop would bring up the reward animation.
  http().DispatchEvent(EventType::UPDATE_LANTERN);
  EXPECT_FALSE(PanelVisible(ModuleType::RewardAnimationPanel)) << "a closed shop no longer listens";

  // A second opening is answered from the cached catalogue and again starts on lanterns.
  ModuleManager::Instance().Show(ModuleType::ShopPanel, {}, true);
  driver_->RunFrames(2);
  EXPECT_TRUE(PanelVisible(ModuleType::ShopPanel));
  // Checked after two frames without waiting: a catalogue request would still have to be seen in
  // flight or have held the panel back.
  EXPECT_EQ(http().InFlight(), 0);
  EXPECT_EQ(shop_->itemType, pellumo::wire::ShopItemType::Lantern);
}

TEST_F(ShopPanelTest, BuyingPacksChargesCoinsCreditsGoodsAndRollsTheCounts) {
  Open(1000);
  // Starting amounts are kept so that the later checks are differences and do not depend on the
  // server's built-in rules.
  const int lanterns = config().prop;
  const int energy = config().energy.energy;
  EXPECT_EQ(Affordable(), (std::vector<bool>{true, true}));

  Buy(0);  // ten lanterns for 300 coins
  EXPECT_EQ(config().coin, 700);
  EXPECT_EQ(Affordable(), (std::vector<bool>{true, false})) << "700 coins left: the 800-coin pack turns grey";
  EXPECT_EQ(config().prop, lanterns + 10);
  EXPECT_EQ(host_->Reports().back(), (testsupport::RecordingHost::Report{"ShopPage", "ga_shoppage_gold", "type=tab&way=hints_10"}));
  ASSERT_TRUE(PanelVisible(ModuleType::RewardAnimationPanel));
  EXPECT_EQ(Animation()->playedClip(), "lantern");
  // A quarter of a second lands inside the roll, where the label must lie strictly between the old
  // and the new count. The data already holds the full ten more, so only the display lags.
  driver_->RunSeconds(0.25f);
  const int rolling = std::atoi(TextOf(kShop + "Card/Tabs/LanternTab/Count").c_str());
  EXPECT_GT(rolling, lanterns);
  EXPECT_LT(rolling, lanterns + 10) << "the count rolls up rather than jumping";
  // One second after the purchase in all, the roll has ended and both labels must agree with the
  // data.
  driver_->RunSeconds(0.75f);
  Screenshot("hub_reward_animation_midflight");
  EXPECT_EQ(TextOf(kShop + "Card/Tabs/LanternTab/Count"), std::to_string(lanterns + 10));
  EXPECT_EQ(TextOf(kShop + "Header/CoinCounter/Value"), "700");
  ASSERT_TRUE(driver_->RunUntil([this] { return !PanelVisible(ModuleType::RewardAnimationPanel); }));

  ASSERT_TRUE(driver_->Tap(kShop + "Card/Tabs/EnergyTab/EnergyTabBtn"));
  driver_->RunFrames(2);
  // Row 0 now belongs to the energy tab; the second 300 coins take the balance from 700 to 400.
  Buy(0);  // ten energy for 300 coins
  EXPECT_EQ(config().coin, 400);
  EXPECT_EQ(config().energy.energy, energy + 10);
  EXPECT_EQ(Animation()->playedClip(), "energy");
  // Long enough for the count to finish rolling and for the reward animation to close by itself.
  driver_->RunSeconds(2.5f);
  EXPECT_EQ(TextOf(kShop + "Card/Tabs/EnergyTab/Count"), std::to_string(energy + 10));
  EXPECT_FALSE(PanelVisible(ModuleType::RewardAnimationPanel));

  // The free pack: the server reports no coin change, the goods still arrive.
  EventRecorder events(http(), {EventType::UPDATE_COIN, EventType::UPDATE_ENEYGY, EventType::SHOP_BUY});
  Buy(1);
  // The whole list is compared, so the coin event, although recorded, must not appear, and the
  // energy update must come before the purchase event.
  EXPECT_EQ(events.seen, (std::vector<EventType>{EventType::UPDATE_ENEYGY, EventType::SHOP_BUY}));
  EXPECT_EQ(config().coin, 400);
  // The ten bought before and the five of the free pack make 15.
  EXPECT_EQ(config().energy.energy, energy + 15);
  driver_->RunSeconds(2.5f);
  EXPECT_EQ(TextOf(kShop + "Header/CoinCounter/Value"), "400");
  EXPECT_EQ(TextOf(kShop + "Card/Tabs/EnergyTab/Count"), std::to_string(energy + 15));

  // A pack priced in cash is not sold for coins: the tap sends nothing.
  const size_t reports = host_->Reports().size();
  // Tapped directly rather than through Buy, whose Settle would let a request finish and so hide
  // it from the in-flight check.
  ASSERT_TRUE(driver_->Tap(kRows + "2/BuyBtn"));
  EXPECT_EQ(http().InFlight(), 0);
  EXPECT_EQ(host_->Reports().size(), reports);
}

TEST_F(ShopPanelTest, TooFewCoinsIsRefusedWithTheServersTextAndNothingChanges) {
  Open(100);
  const int lanterns = config().prop;
  // A balance of 100 is below both prices, 300 and 800.
  EXPECT_EQ(Affordable(), (std::vector<bool>{false, false})) << "grey, yet still tappable";
  EventRecorder events(http(), {EventType::UPDATE_COIN, EventType::UPDATE_LANTERN, EventType::SHOP_BUY});
  Buy(0);
  // None of the events that follow a successful purchase may be dispatched when the server
  // refuses.
  EXPECT_TRUE(events.seen.empty());
  EXPECT_EQ(config().coin, 100);
  EXPECT_EQ(config().prop, lanterns);
  ASSERT_TRUE(PanelVisible(ModuleType::AlertPanel));
  EXPECT_EQ(ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel)->shownMessage(),
            "Not enough coins.");
  EXPECT_FALSE(PanelVisible(ModuleType::RewardAnimationPanel));
  // Gives a mistaken roll the time to show on the labels before they are compared with the
  // starting values.
  driver_->RunSeconds(1.0f);
  EXPECT_EQ(TextOf(kShop + "Card/Tabs/LanternTab/Count"), std::to_string(lanterns));
  EXPECT_EQ(TextOf(kShop + "Header/CoinCounter/Value"), "100");
}

TEST_F(ShopPanelTest, AnEmptyCatalogueListShowsAnEmptyTab) {
  // The pack carries no is_show field and is still listed, as the single row below shows.
  Open(1000, Json::array({Json{{"product_type", 1}, {"product_num", 10}, {"cost_type", 1}, {"cost", "300"},
                               {"product_id", "hints_10"}}}));
  EXPECT_EQ(Rows().size(), 1u);
  ASSERT_TRUE(driver_->Tap(kShop + "Card/Tabs/EnergyTab/EnergyTabBtn"));
  driver_->RunFrames(2);
  // The panel's list and the nodes on screen are checked separately, since an empty list alone
  // would not prove that the old rows are gone.
  EXPECT_TRUE(shop_->shownList().empty());
  EXPECT_TRUE(Rows().empty()) << "the lantern rows do not stay on the energy tab";
}

}  // namespace
}  // namespace hubtest
