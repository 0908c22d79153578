// The second player of the end-to-end battle tests: the whole game headless in a process of its
// own (the game's managers are single instances, one game per process), against the server it is
// given, playing one battle from the hub through the screens and printing what it sees as JSON
// lines on standard output.
//
//   pellumo_battle_peer --server URL --data DIR --answers right,wrong,none,aid,...
//
// Lines: {"hub": user id}, {"matching": true}, {"battle": opponent}, {"question": index,
// "double": bool} and {"closed": index} per answer, {"result": BalanceInfo, "shown": the rank the
// badge ended on}, {"done": true}; {"error": text} on a failure (exit status 1).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "engine/runtime/Engine.h"
#include "engine/testing/TestDriver.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattleResultPanel.h"
#include "modes/battle/DanComponent.h"
#include "protocol/HttpManager.h"
#include "tests/support/BattlePlayer.h"
#include "tests/support/TestClient.h"

namespace {

using Json = nlohmann::ordered_json;

void Say(const Json& line) {
  std::fputs((line.dump() + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int Fail(const std::string& why) {
  Say({{"error", why}});
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server, data, answers;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--server") server = argv[i + 1];
    if (key == "--data") data = argv[i + 1];
    if (key == "--answers") answers = argv[i + 1];
  }
  if (server.empty() || data.empty()) return Fail("usage: --server URL --data DIR --answers right,wrong,...");
  std::vector<testsupport::BattlePlayer::Answer> plan;
  std::stringstream list(answers);
  for (std::string name; std::getline(list, name, ',');) {
    auto answer = testsupport::BattlePlayer::AnswerFromName(name);
    if (!answer) return Fail("unknown answer " + name);
    plan.push_back(*answer);
  }

  testsupport::TestClient client;
  // Videos and interstitials play in real time.
  client.AddBusy([] {
    auto* e = engine::Engine::TryGet();
    auto* video = e ? e->FindSystem<pellumo::RewardedVideoSimulator>() : nullptr;
    if (video && (video->isLoading() || video->isPlaying())) return true;
    auto* ads = e ? e->FindSystem<pellumo::DesktopAdService>() : nullptr;
    return ads && !ads->fullScreenAd().empty();
  });
  pellumo::GameApp::Options o;
  o.headless = true;
  o.dataDir = data;
  o.serverUrl = server;
  if (auto launched = client.Launch(o); !launched) return Fail(launched.error().message);
  engine::TestDriver& driver = client.driver();
  using pellumo::ModuleType;
  if (!driver.RunUntil([] { return pellumo::ModuleManager::Instance().ModuleIsShow(ModuleType::MainPanel); }, 60))
    return Fail("the hub did not open");
  driver.RunSeconds(1.0f);
  Say({{"hub", pellumo::PlayerStateManager::Instance().UserId()}});

  testsupport::BattlePlayer player(driver);
  if (auto s = player.StartFreeMatch(); !s) return Fail(s.error().message);
  Say({{"matching", true}});
  if (auto s = player.WaitForBattle(90); !s) return Fail(s.error().message);
  pellumo::BattleController& battle = pellumo::BattleController::Instance();
  Say({{"battle", pellumo::wire::ToJson(battle.GetOtherInfo())}});
  for (auto answer : plan) {
    auto index = player.Play(answer);
    if (!index) return Fail(index.error().message);
    Say({{"question", index.value()}, {"double", battle.IsDoubleScore()}});
    if (auto s = player.WaitClosed(); !s) return Fail(s.error().message);
    Say({{"closed", index.value()}});
  }
  auto result = player.WaitForResult(60);
  if (!result) return Fail(result.error().message);
  auto* panel = pellumo::ModuleManager::Instance().Get<pellumo::BattleResultPanel>(ModuleType::BattleResultPanel);
  Say({{"result", pellumo::wire::ToJson(result.value())}, {"shown", pellumo::wire::ToJson(panel->dan()->dan)},
       {"animation", static_cast<int>(panel->dan()->lastAnimation())}});
  if (auto s = player.LeaveResult(); !s) return Fail(s.error().message);
  Say({{"done", true}});
  client.Quit();
  return 0;
}
