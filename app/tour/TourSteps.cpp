// The tour's walk through the game, one step per area, in the order a player meets them.
#include <string>

#include "app/tour/Tour.h"
#include "core/AlertData.h"
#include "core/ModuleManager.h"
#include "core/PopMessageUtil.h"
#include "engine/testing/TestDriver.h"

namespace pellumo {

namespace {

bool Shown(ModuleType type) { return ModuleManager::Instance().ModuleIsShow(type); }

engine::Status Expect(bool ok, const std::string& what) {
  if (ok) return engine::Status::Ok();
  return engine::Error{what};
}

engine::Status Startup(Tour& t) {
  // The startup screen with its bar part-way.
  t.Run(0.5f);
  if (!Shown(ModuleType::LoginPanel)) return engine::Error{"the startup screen did not show"};
  if (auto s = t.Shot("LoginPanel"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::MainPanel); }))
    return engine::Error{"the hub did not open after the start-up chain"};
  return engine::Status::Ok();
}

engine::Status Hub(Tour& t) {
  t.Run(1.0f);  // the pop-ins and counters settle
  return t.Shot("MainPanel");
}

engine::Status Shop(Tour& t) {
  if (auto tapped = t.driver().Tap("Main/UICanvas/MainPanel/Body/Buttons/Shop"); !tapped) return tapped;
  if (!t.WaitFor([] { return Shown(ModuleType::ShopPanel); })) return engine::Error{"the shop did not open"};
  t.Run(0.5f);
  if (auto s = t.Shot("ShopPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::ShopPanel);
  t.Run(0.3f);
  return engine::Status::Ok();
}

engine::Status Dialogs(Tour& t) {
  ModuleManager::Instance().Show(ModuleType::AlertPanel,
                                 AlertData{"Tips", "Network error.\nPlease check your network connection.", nullptr, nullptr});
  t.Run(0.4f);
  if (auto s = t.Shot("AlertPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::AlertPanel);
  t.Run(0.2f);
  ModuleManager::Instance().Show(ModuleType::LoadingPanel, true);
  t.Run(0.3f);
  if (auto s = t.Shot("LoadingPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::LoadingPanel);
  PopMessageUtil::Instance().ShowSimpleItem("Advertising is not ready yet!", POPTYPE::normal, 1.5f);
  t.Run(0.4f);
  if (auto s = t.Shot("PopItem"); !s) return s;
  t.Run(1.5f);
  return Expect(!Shown(ModuleType::AlertPanel), "the alert stayed open");
}

}  // namespace

std::vector<Tour::NamedStep> Tour::Steps() {
  return {
      {"startup", Startup},
      {"hub", Hub},
      {"shop", Shop},
      {"dialogs", Dialogs},
  };
}

}  // namespace pellumo
