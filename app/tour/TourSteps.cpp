// The tour's walk through the game, in the order a player meets the screens.
#include "app/tour/TourSteps.h"

#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/panels/AlertData.h"
#include "core/boot/Main.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "host/AdMananger.h"
#include "host/OfferWallUtil.h"
#include "hub/rewards/RewardAlertData.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

namespace tour {

namespace {

// The host's own panels live under Main/HostLayer (full-screen ones under its FullScreen
// node), named after their templates.
engine::Node* HostPanel(const char* name) {
  Main* main = Main::Instance();
  engine::Node* layer = main ? main->node()->Find("HostLayer") : nullptr;
  if (!layer) return nullptr;
  for (engine::Node* parent : {layer, layer->Find("FullScreen")}) {
    if (!parent) continue;
    for (size_t i = 0; i < parent->childCount(); ++i) {
      engine::Node* n = parent->child(i);
      if (n->name() == name && n->activeInHierarchy() && !n->IsDestroying()) return n;
    }
  }
  return nullptr;
}

engine::Status ShowDialog(Tour& t, ModuleType type, std::any data, const std::string& name = "") {
  ModuleManager::Instance().Show(type, std::move(data));
  t.Run(0.4f);
  if (!Shown(type)) return engine::Error{std::string(ToString(type)) + " did not show"};
  if (auto s = t.Shot(std::string(ToString(type)), name); !s) return s;
  ModuleManager::Instance().Hide(type);
  t.Run(0.3f);
  return engine::Status::Ok();
}

}  // namespace

engine::Status StartupSteps(Tour& t) {
  // The startup screen with its bar part-way.
  t.Run(0.5f);
  if (!Shown(ModuleType::LoginPanel)) return engine::Error{"the startup screen did not show"};
  if (auto s = t.Shot("LoginPanel"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::MainPanel); }))
    return engine::Error{"the hub did not open after the start-up chain"};
  return engine::Status::Ok();
}

engine::Status HubSteps(Tour& t) {
  t.Run(1.0f);  // pop-ins and counters settle; the home card arrives
  // A returning player's pending sign-in opens over the hub by itself: the hub is photographed
  // without it (the sign-in step opens it again from its button).
  if (Shown(ModuleType::SignPanel)) {
    if (auto tapped = t.driver().Tap("Main/UICanvas/SignPanel/baseUI/CloseBtn"); !tapped) return tapped;
    t.Run(0.5f);
  }
  return t.Shot("MainPanel");
}

engine::Status ShopSteps(Tour& t) {
  if (auto tapped = t.driver().Tap("Main/UICanvas/MainPanel/Body/Buttons/Shop"); !tapped) return tapped;
  if (!t.WaitFor([] { return Shown(ModuleType::ShopPanel); })) return engine::Error{"the shop did not open"};
  t.Run(0.5f);
  if (auto s = t.Shot("ShopPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::ShopPanel);
  t.Run(0.3f);
  return engine::Status::Ok();
}

engine::Status DialogSteps(Tour& t) {
  if (auto s = ShowDialog(t, ModuleType::AlertPanel,
                          AlertData{"Tips", "Network error.\nPlease check your network connection.", nullptr, nullptr});
      !s)
    return s;
  ModuleManager::Instance().Show(ModuleType::LoadingPanel, true);
  t.Run(0.3f);
  if (auto s = t.Shot("LoadingPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::LoadingPanel);
  PopMessageUtil::Instance().ShowSimpleItem("Advertising is not ready yet!", POPTYPE::normal, 1.5f);
  t.Run(0.4f);
  if (auto s = t.Shot("PopItem"); !s) return s;
  t.Run(1.5f);
  RewardAlertData reward;
  reward.content = "You have finished 2 offer wall mission.";
  reward.coinCount = 120;
  if (auto s = ShowDialog(t, ModuleType::RewardAlertPanel, reward); !s) return s;
  if (auto s = ShowDialog(t, ModuleType::LoginAlertPanel, {}); !s) return s;
  // The reward animation half-way through its clip (coins fly to their counter).
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, RewardAnimationType::COIN);
  t.Run(0.8f);
  if (!Shown(ModuleType::RewardAnimationPanel)) return engine::Error{"the reward animation did not play"};
  if (auto s = t.Shot("RewardAnimationPanel"); !s) return s;
  if (!t.WaitFor([] { return !Shown(ModuleType::RewardAnimationPanel); }))
    return engine::Error{"the reward animation stayed"};
  return engine::Status::Ok();
}

engine::Status AdSteps(Tour& t) {
  // An interstitial between questions, as the quiz shows it.
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Intquiz, AdType::game_level_int, true, true);
  if (!t.WaitFor([] { return HostPanel("InterstitialAd") != nullptr; }, 10)) return engine::Error{"no interstitial"};
  t.Run(0.3f);
  if (auto s = t.Shot("Interstitial"); !s) return s;
  if (!t.WaitFor([] { return HostPanel("InterstitialAd") == nullptr; }, 15)) return engine::Error{"the interstitial stayed"};
  // A rewarded video, as the free-coins banner plays it.
  AdMananger::Instance().ShowAd(AdName::PellumoGame_FreeCoins, AdType::reward, true, true);
  if (!t.WaitFor([] { return HostPanel("RewardedVideo") != nullptr; }, 15)) return engine::Error{"no rewarded video"};
  t.Run(0.3f);
  if (auto s = t.Shot("RewardedVideo"); !s) return s;
  if (!t.WaitFor([] { return HostPanel("RewardedVideo") == nullptr; }, 20)) return engine::Error{"the video stayed"};
  t.Run(1.0f);
  // The offer wall, then back.
  OfferWallUtil::Instance().ShowOfferWall();
  if (!t.WaitFor([] { return HostPanel("OfferWall") != nullptr; }, 10)) return engine::Error{"no offer wall"};
  t.Run(0.5f);
  if (auto s = t.Shot("OfferWall"); !s) return s;
  if (auto s = t.driver().Tap(HostPanel("OfferWall")->Path().substr(std::string("Canvas/").size()) + "/Header/CloseBtn"); !s) return s;
  t.Run(0.5f);
  return engine::Status::Ok();
}

}  // namespace tour

std::vector<Tour::NamedStep> Tour::Steps() {
  return {
      {"startup", tour::StartupSteps}, {"hub", tour::HubSteps},       {"shop", tour::ShopSteps},
      {"sign-in", tour::SignInSteps},  {"quiz", tour::QuizSteps},     {"slot", tour::SlotSteps},
      {"dialogs", tour::DialogSteps},  {"top-ups", tour::TopUpSteps}, {"ads", tour::AdSteps},
      {"cash-out", tour::CashOutSteps}, {"side menu and mail", tour::MenuMailSteps},
      {"teaser", tour::TeaserSteps},
      {"battle", tour::BattleSteps},
      // Last: it moves the server's clock on by hours.
      {"draw", tour::DrawSteps},
  };
}

}  // namespace pellumo
