// The battle screens' own rules: the start screen's counters, free match and gold card, the gold
// stakes, the match screen's magnifier and rings, the result screen's groups and buttons, and
// the leaderboard rows.

#include <gtest/gtest.h>

#include <cmath>

#include "BattleClientFixture.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"
#include "host/desktop/DesktopAdService.h"
#include "modes/battle/BattleMatchPanel.h"
#include "modes/battle/BattleResultPanel.h"
#include "modes/battle/BattleStartPanel.h"
#include "modes/battle/DanComponent.h"
#include "modes/battle/RankItem.h"
#include "modes/battle/RankPanel.h"

namespace battletest {
namespace {

using pellumo::ModuleManager;
using pellumo::ModuleType;
namespace wire = pellumo::wire;

// Checks the battle screens in the booted client by reading back what their nodes show. Each test
// calls Boot first, since the driver and the client's data come from it; it then reaches its
// screen by tapping through from the hub, by showing the module directly, or by building a single
// list row from its template. Values a screen reads are often set in the client's own data through
// http() before the screen opens. Taps and shows are followed by a stretch of run time, so the
// assertions depend on how many frames or seconds have passed.
constexpr const char* kStart = "Main/UICanvas/BattleStartPanel";

class BattleScreens : public BattleClientFixture {
 protected:
  std::string Text(const std::string& path) { return driver_->Read(path).value().text; }
  // The newest toast's text, or "" when none shows.
  std::string LastToast() {
    // Without this check the last child of the UI layer would be taken for a toast even when it is
    // something else.
    if (pellumo::PopMessageUtil::Instance().showingCount() == 0) return "";
    // The toast is taken to be the last child of the UI layer, so this holds only while nothing
    // has been added there after it.
    const engine::Node* toast = pellumo::Main::Instance()->UILayer()->children().back().get();
    const engine::Node* text = toast->Find("Text");
    return text ? text->GetComponent<engine::Text>()->text() : "";
  }
  // Starts from the hub, so it has to come after Boot and anything the start screen should read on
  // opening. The panel counts as shown before the extra 0.3 s have run, and callers read and tap
  // only after them.
  void OpenStart() {
    Tap("Main/UICanvas/MainPanel/Body/BattleCard");
    WaitFor([this] { return Shown(ModuleType::BattleStartPanel); }, "the start screen");
    driver_->RunSeconds(0.3f);
  }
};

TEST_F(BattleScreens, TheStartScreenCountsFreeMatchesAndRefusesWhenNoneIsLeft) {
  Boot({{"free_scene_people_count", {{"min_players", 100}, {"max_players", 101}}},
        {"gold_scene_people_count", {{"min_players", 30}, {"max_players", 40}}}});
  // Written before the screen opens, so that the rank card can be checked against a known rank.
  http().ConfigData()->dan = {3, 2};
  OpenStart();
  const auto* ad = http().AdBannerConfig();
  EXPECT_EQ(Text(std::string(kStart) + "/FreeCard/Counter"),
            "(" + std::to_string(ad->ad_free_match.reward_count) + "/" + std::to_string(ad->ad_free_battle_time) + ")");
  EXPECT_EQ(Text(std::string(kStart) + "/FreeCard/Players"), "100 players") << "from the minimum, below the maximum";
  // stoi stops at the first character that is not a digit, so a text like "34 players" gives 34.
  // The maximum is exclusive: 30 to 39 pass, 40 does not.
  const int gold = std::stoi(Text(std::string(kStart) + "/GoldCard/Players"));
  EXPECT_TRUE(gold >= 30 && gold < 40) << gold;
  auto* dan = driver_->Find(std::string(kStart) + "/RankCard/Dan")->GetComponent<pellumo::DanComponent>();
  EXPECT_EQ(dan->dan, (wire::Dan{3, 2}));

  // None left: the toast, and no video.
  http().AdBannerConfig()->ad_free_match.reward_count = 0;
  Tap(std::string(kStart) + "/FreeCard");
  driver_->RunFrames(2);
  EXPECT_EQ(LastToast(), "No times to watch ads");
  auto* ads = engine::Engine::Get().FindSystem<pellumo::DesktopAdService>();
  ASSERT_NE(ads, nullptr);
  // Half a second more gives a video the chance to start loading or to open, so the two checks
  // below don't pass merely because they came too early.
  driver_->RunSeconds(0.5f);
  EXPECT_EQ(ads->fullScreenAd(), "");
  EXPECT_FALSE(ads->isLoading("PellumoGame_fightReward"));
  EXPECT_TRUE(Shown(ModuleType::BattleStartPanel));
}

TEST_F(BattleScreens, TheGoldCardTakesTouchesOnlyWhereItIsDrawnAndItsStakesStartTheirScene) {
  // The 700 coins cover the first two stakes but not the third. The empty braces keep the default
  // socket route.
  Boot({{"gold_scenes", {{{"scene_type", 11}, {"gold", 100}}, {{"scene_type", 12}, {"gold", 500}}, {{"scene_type", 13}, {"gold", 2000}}}}},
       {}, {{"player", {{"start_coin", 700}}}});
  OpenStart();
  const std::string card = std::string(kStart) + "/GoldCard";
  const engine::Vec2 center = driver_->CenterOf(card).value();
  auto& events = engine::Engine::Get().System<engine::EventSystem>();
  engine::Node* cardNode = driver_->Find(card);
  // The rounded corners are transparent: a touch there goes past the card.
  for (engine::Vec2 corner : {engine::Vec2{center.x - 326, center.y + 121}, engine::Vec2{center.x + 326, center.y + 121}}) {
    engine::Node* hit = events.Raycast(corner);
    // The hit may be nothing at all or a node behind the card. The ancestor test also rules out
    // the card's children, since a hit on one of them would still be a touch on the card.
    EXPECT_TRUE(hit != cardNode && !(hit && cardNode->IsAncestorOf(hit))) << "corner " << corner.x << "," << corner.y;
    // The raycast shows only what lies under the point; a real press and release, a frame apart,
    // shows that the chooser stays closed too.
    driver_->PointerDown(0, corner);
    driver_->RunFrames(1);
    driver_->PointerUp(0);
    driver_->RunFrames(1);
    EXPECT_FALSE(Shown(ModuleType::BattleChooseGoldScenePanel));
  }
  Tap(card);
  ASSERT_TRUE(Shown(ModuleType::BattleChooseGoldScenePanel));
  driver_->RunSeconds(0.4f);
  const std::string chooser = "Main/UICanvas/BattleChooseGoldScenePanel/baseUI/Content/scene";
  EXPECT_EQ(Text(chooser + "1/Stake/Price"), "100");
  EXPECT_EQ(Text(chooser + "3/Stake/Price"), "2000");

  // Stake 2 with the coins for it (700): the fee is charged, the match screen opens.
  ASSERT_EQ(http().ConfigData()->coin, 700);
  Tap(chooser + "2");
  EXPECT_FALSE(Shown(ModuleType::BattleChooseGoldScenePanel));
  WaitFor([this] { return Shown(ModuleType::BattleMatchPanel); }, "the match screen");
  // 700 coins less the stake of 500 leaves 200.
  EXPECT_EQ(http().ConfigData()->coin, 200);
}

TEST_F(BattleScreens, TheMagnifierGoesOnWhereItStoppedAndTheRingsSwap) {
  Boot();
  auto& modules = ModuleManager::Instance();
  // Shown directly, without Match(), so the screen is tested apart from the battle socket.
  modules.Show(ModuleType::BattleMatchPanel);
  auto* match = modules.Get<pellumo::BattleMatchPanel>(ModuleType::BattleMatchPanel);
  const std::string left = "Main/UICanvas/BattleMatchPanel/Players/Left/Ring";
  const std::string right = "Main/UICanvas/BattleMatchPanel/Players/Right/Ring";
  EXPECT_EQ(driver_->Read(left).value().sprite, "Texture/battle_match_border_5");
  EXPECT_EQ(driver_->Read(right).value().sprite, "Texture/battle_match_border_4");
  // Just over 0.2 s, enough for the two ring sprites to have changed places once.
  driver_->RunSeconds(0.21f);
  EXPECT_EQ(driver_->Read(left).value().sprite, "Texture/battle_match_border_4");
  EXPECT_EQ(driver_->Read(right).value().sprite, "Texture/battle_match_border_5");
  // Half a second at π per second, on a circle of 75 around the disc's centre.
  const float before = match->angle();
  driver_->RunSeconds(0.5f);
  // The remainder brings the difference into the range from -π to π, so an angle that wrapped
  // round during the half second still compares correctly. The expected turn is π/2, about 1.57,
  // and the tolerance of 0.06 is about 0.02 s of turning.
  const float turned = std::remainder(match->angle() - before, 2 * 3.14159265f);
  EXPECT_NEAR(turned, 3.14159265f * 0.5f, 0.06f);
  const auto at = driver_->Read("Main/UICanvas/BattleMatchPanel/Radar/Magnifier").value().anchoredPosition;
  EXPECT_NEAR(std::hypot(at.x, at.y), 75.0f, 0.01f);
  // Read before hiding. Had the magnifier kept turning during the hidden second, it would be half
  // a turn away; no frame runs between the second Show and the comparison, so the angles must
  // match.
  const float stopped = match->angle();
  modules.Hide(ModuleType::BattleMatchPanel);
  driver_->RunSeconds(1.0f);
  modules.Show(ModuleType::BattleMatchPanel);
  EXPECT_FLOAT_EQ(match->angle(), stopped) << "it goes on from the same angle";
}

TEST_F(BattleScreens, TheResultShowsWinsAndStreaksAndItsButtonOnlyAfterTheRank) {
  Boot();
  // The light and the reward go with a win, while the streak group needs a streak of at least two:
  // a first win has the reward but no streak.
  const struct {
    int isWin, streak;
    bool light, reward, streakShown;
    const char* title;
    const char* button;
  } cases[] = {{1, 1, true, true, false, "Texture/battle_result_win_title", "ReceiveBtn"},
               {1, 2, true, true, true, "Texture/battle_result_win_title", "ReceiveBtn"},
               {0, 0, false, false, false, "Texture/battle_result_lose_title", "PlayAgainBtn"}};
  auto& modules = ModuleManager::Instance();
  const std::string root = "Main/UICanvas/BattleResultPanel/";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.streak));
    // Set again for each case, so that every result starts from tier 2 with one star, whatever the
    // case before it left behind.
    http().ConfigData()->dan = {2, 1};
    // 50 is the coins won, shown as "+50", and the pair in braces is the new rank. A win takes the
    // player from one star to two within tier 2.
    modules.Show(ModuleType::BattleResultPanel, wire::BalanceInfo{sid(), 300, 50, c.isWin, {2, c.isWin ? 2 : 0}, c.streak, 4});
    driver_->RunFrames(1);
    EXPECT_EQ(driver_->Read(root + "Title").value().sprite, c.title);
    EXPECT_EQ(driver_->Find(root + "Light")->activeSelf(), c.light);
    EXPECT_EQ(driver_->Find(root + "RewardGroup")->activeSelf(), c.reward);
    // Checked for the loss as well: the text is filled in even though its group is then inactive.
    EXPECT_EQ(Text(root + "RewardGroup/Text"), "+50");
    EXPECT_EQ(driver_->Find(root + "StreakGroup")->activeSelf(), c.streakShown);
    if (c.streakShown) EXPECT_EQ(Text(root + "StreakGroup/Text"), "2 win");
    // The rank animates first (a star up, or down to tier 1 with four); no button meanwhile.
    EXPECT_FALSE(driver_->Find(root + "ReceiveBtn")->activeSelf());
    EXPECT_FALSE(driver_->Find(root + "PlayAgainBtn")->activeSelf());
    // The button is still hidden at 0.4 s and must be there by 2.4 s; the moment between them is
    // not pinned down.
    driver_->RunSeconds(0.4f);
    EXPECT_FALSE(driver_->Find(root + c.button)->activeSelf());
    driver_->RunSeconds(2.0f);
    EXPECT_TRUE(driver_->Find(root + c.button)->activeSelf());
    EXPECT_FALSE(driver_->Find(root + (c.isWin ? "PlayAgainBtn" : "ReceiveBtn"))->activeSelf());
    modules.Hide(ModuleType::BattleResultPanel);
    driver_->RunFrames(2);
  }
}

TEST_F(BattleScreens, LeaderboardRowsShowMedalsPlacesAndTheOwnRow) {
  Boot();
  const int me = pellumo::PlayerStateManager::Instance().UserId();
  auto made = engine::Engine::Get().templates().Instantiate("ListItems/RankItem", pellumo::Main::Instance()->UILayer());
  ASSERT_TRUE(made);
  auto* row = made.value()->GetComponent<pellumo::RankItem>();
  driver_->RunFrames(1);
  // In the list, the first three places show a medal and no number, and the player's row takes the
  // self colour. The own row outside the list keeps the normal colour and shows its number even
  // beside a medal; rank 0 there reads "10000+".
  const struct {
    int rank, userId;
    bool list;
    int medal;
    const char* text;
    engine::Colorf bg;
  } cases[] = {
      {1, 7, true, 1, "", pellumo::RankItem::normalColor},    {3, me, true, 3, "", pellumo::RankItem::selfColor},
      {4, me, true, 0, "4", pellumo::RankItem::selfColor},    {2, me, false, 2, "2", pellumo::RankItem::normalColor},
      {0, me, false, 0, "10000+", pellumo::RankItem::normalColor}, {57, 9, true, 0, "57", pellumo::RankItem::normalColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rank) + (c.list ? " in the list" : " own row"));
    row->SetInfo(wire::RankItemData{c.rank, c.userId, "", "Name", {2, 3}}, c.list);
    // A medal of 0 in the table matches no k, so all three must be hidden.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(row->medal(k)->activeSelf(), k == c.medal) << "medal " << k;
    EXPECT_EQ(row->rankText()->text(), c.text);
    EXPECT_EQ(row->bg()->color(), c.bg);
    EXPECT_EQ(row->danComponent()->dan, (wire::Dan{2, 3}));
  }
}

// A young board (only a few players have battled) says how to get onto it; a full one does not.
TEST_F(BattleScreens, AYoungLeaderboardSaysHowToClimbIt) {
  Boot();
  OpenStart();
  auto open = [this] {
    Tap(std::string(kStart) + "/RankCard/RankBtn");
    WaitFor([this] { return Shown(ModuleType::RankPanel); }, "the leaderboard");
    driver_->RunSeconds(0.3f);
    return ModuleManager::Instance().Get<pellumo::RankPanel>(ModuleType::RankPanel);
  };
  auto close = [this] {
    Tap("Main/UICanvas/RankPanel/Header/CloseBtn");
    driver_->RunSeconds(0.4f);
  };
  auto* panel = open();
  ASSERT_NE(http().RankData(), nullptr);
  // The loop below relies on this: a board already at the limit would skip it and leave the hint's
  // disappearance untested.
  ASSERT_LT(http().RankData()->list.size(), size_t{pellumo::RankPanel::kHintBelowRows}) << "a new server's board";
  EXPECT_TRUE(panel->hint()->activeInHierarchy());
  close();

  // Within the hour the kept board is shown again; grown to the hint's limit it has no hint.
  const wire::RankItemData someone{2, 9001, "", "Someone", {2, 1}};
  while (http().RankData()->list.size() < size_t{pellumo::RankPanel::kHintBelowRows}) {
    // Worked out before the row is added, hence the + 1. The hint must still show with one row
    // fewer than the limit and be gone once the limit is reached.
    const bool young = http().RankData()->list.size() + 1 < size_t{pellumo::RankPanel::kHintBelowRows};
    // The same row is added each time, repeated rank and user id included, because only the number
    // of rows matters here.
    http().RankData()->list.push_back(someone);
    panel = open();
    EXPECT_EQ(panel->hint()->activeInHierarchy(), young) << http().RankData()->list.size() << " rows";
    close();
  }
}

}  // namespace
}  // namespace battletest
