/*
 * Plays one battle by tapping scene paths and running frames until the game's panels reach the
 * expected state, with a time cap on each wait. The calls follow the battle: start the match, wait
 * for the battle, then answer and wait for the close once per question, then wait for the result
 * and leave it. The index of the last question taken is the only state kept between calls.
 * Failures come back as errors with a text, so a test and a separate process can both use them.
 */
#include "tests/support/BattlePlayer.h"

#include "core/panels/ModuleManager.h"
#include "core/widgets/ChoiceItem.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattlePanel.h"
#include "modes/battle/BattleResultPanel.h"

namespace testsupport {

using pellumo::BattleController;
using pellumo::ModuleManager;
using pellumo::ModuleType;

namespace {

constexpr const char* kStart = "Main/UICanvas/BattleStartPanel";
constexpr const char* kBattle = "Main/UICanvas/BattlePanel";
constexpr const char* kResult = "Main/UICanvas/BattleResultPanel";

bool Shown(ModuleType type) { return ModuleManager::Instance().ModuleIsShow(type); }

// The wait itself runs in the caller's argument; this only turns its outcome into a status. `what`
// ends the sentence, as in "waited in vain for the battle screen".
engine::Status Waited(bool ok, const std::string& what) {
  if (ok) return engine::Status::Ok();
  return engine::Error{"waited in vain for " + what};
}

pellumo::BattleResultPanel* Result() {
  return ModuleManager::Instance().Get<pellumo::BattleResultPanel>(ModuleType::BattleResultPanel);
}

}  // namespace

// The match is exact, so "Right" or the empty name between two commas gives no answer.
std::optional<BattlePlayer::Answer> BattlePlayer::AnswerFromName(const std::string& name) {
  if (name == "right") return Answer::kRight;
  if (name == "wrong") return Answer::kWrong;
  if (name == "none") return Answer::kNone;
  if (name == "aid") return Answer::kAid;
  return std::nullopt;
}

// Looked up afresh on each call and possibly null, which the polling conditions check for.
pellumo::BattlePanel* BattlePlayer::Battle() {
  return ModuleManager::Instance().Get<pellumo::BattlePanel>(ModuleType::BattlePanel);
}

// Inactive slots are passed over even when their value matches. A value in the third slot gives a
// path ending in "Choice2".
std::string BattlePlayer::ChoicePath(int value) {
  pellumo::BattlePanel* b = Battle();
  for (int i = 0; b && i < 4; ++i)
    if (b->choice(i)->node()->activeSelf() && b->choice(i)->value == value)
      return std::string(kBattle) + "/Choices/Items/Choice" + std::to_string(i);
  return "";
}

engine::Status BattlePlayer::StartFreeMatch(double cap) {
  // A player already on the start screen, as after LeaveResult, skips the hub's card.
  if (!Shown(ModuleType::BattleStartPanel)) {
    if (auto s = driver_.Tap("Main/UICanvas/MainPanel/Body/BattleCard"); !s) return s;
    if (auto s = Waited(driver_.RunUntil([] { return Shown(ModuleType::BattleStartPanel); }, cap), "the start screen"); !s)
      return s;
  }
  driver_.RunSeconds(0.3f);
  if (auto s = driver_.Tap(std::string(kStart) + "/FreeCard"); !s) return s;
  return Waited(driver_.RunUntil([] { return Shown(ModuleType::BattleMatchPanel); }, cap), "the match screen");
}

engine::Status BattlePlayer::WaitForBattle(double cap) {
  // Without this reset, a former battle that ended on question 5 would make Play reject question 1
  // of the next, since 1 > 5 fails.
  lastIndex_ = 0;
  return Waited(driver_.RunUntil([] { return Shown(ModuleType::BattlePanel); }, cap), "the battle screen");
}

engine::Result<int> BattlePlayer::Play(Answer answer, double cap) {
  const int last = lastIndex_;
  const bool open = driver_.RunUntil(
      [last] {
        pellumo::BattlePanel* b = Battle();
        // The index must pass the last one taken, so a second call while question 2 is still open
        // waits (2 > 2 fails) and does not answer it twice.
        return b && !b->IsHide() && b->allowQuiz && BattleController::Instance().topicInfo.current_topic_index > last;
      },
      cap);
  if (!open) return engine::Error{"question " + std::to_string(last + 1) + " did not open"};
  BattleController& battle = BattleController::Instance();
  lastIndex_ = battle.topicInfo.current_topic_index;
  const int right = battle.GetTopicAnswer();
  std::string path;
  switch (answer) {
    case Answer::kRight:
      path = ChoicePath(right);
      break;
    // Takes the first listed value that differs from the right one: with 3 right and the list 3,
    // 1, 2 it taps 1.
    case Answer::kWrong:
      for (const auto& c : battle.topicInfo.question.list)
        if (c.value != right) {
          path = ChoicePath(c.value);
          break;
        }
      break;
    case Answer::kAid:
      path = std::string(kBattle) + "/AidBtn";
      break;
    case Answer::kNone:
      break;
  }
  // With no answer to give, the index is returned at once and the question stays open for
  // WaitClosed to wait out.
  if (answer != Answer::kNone) {
    if (path.empty()) return engine::Error{"no choice to tap on question " + std::to_string(lastIndex_)};
    if (auto s = driver_.Tap(path); !s) return s.error();
  }
  return lastIndex_;
}

engine::Status BattlePlayer::WaitClosed(double cap) {
  return Waited(driver_.RunUntil([] { return Battle() && Battle()->showResult; }, cap), "the question to close");
}

engine::Result<pellumo::wire::BalanceInfo> BattlePlayer::WaitForResult(double cap) {
  const bool shown = driver_.RunUntil(
      [] {
        pellumo::BattleResultPanel* r = Result();
        if (!r || r->IsHide()) return false;
        engine::Node* root = r->node();
        engine::Node* receive = root->Find("ReceiveBtn");
        engine::Node* again = root->Find("PlayAgainBtn");
        // The panel can be up before its buttons are, so either active button ends the wait;
        // LeaveResult picks between the two.
        return (receive && receive->activeSelf()) || (again && again->activeSelf());
      },
      cap);
  if (!shown) return engine::Error{"waited in vain for the result and its button"};
  return Result()->info();
}

// Call it after WaitForResult has succeeded, because the result panel must exist here. Only an
// `is_win` of 1 leads to the receive button; other values lead to playing again.
engine::Status BattlePlayer::LeaveResult() {
  const bool won = Result()->info().is_win == 1;
  if (auto s = driver_.Tap(std::string(kResult) + (won ? "/ReceiveBtn" : "/PlayAgainBtn")); !s) return s;
  return Waited(driver_.RunUntil([] { return Shown(ModuleType::BattleStartPanel) && !Shown(ModuleType::BattleResultPanel); }, 20),
                "the start screen again");
}

}  // namespace testsupport
