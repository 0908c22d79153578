// Test support: a battle played through the game's screens, tap by tap, as a player would: the
// hub's battle card, the free match (its video), the versus screen, the questions and the result.
// The end-to-end tests play one side with it and the second player's process the other.
#pragma once

#include <optional>
#include <string>

#include "engine/base/Result.h"
#include "protocol/wire/BattleRecords.h"

namespace engine {
class TestDriver;
}
namespace pellumo {
class BattlePanel;
}

namespace testsupport {

class BattlePlayer {
 public:
  // How to answer a question: the right choice, a wrong one, nothing until the countdown ends,
  // or the lantern aid.
  enum class Answer { kRight, kWrong, kNone, kAid };
  static std::optional<Answer> AnswerFromName(const std::string& name);  // "right", "wrong", "none", "aid"

  explicit BattlePlayer(engine::TestDriver& driver) : driver_(driver) {}

  // From the hub to the start screen, then the free match's video until the match screen.
  engine::Status StartFreeMatch(double cap = 30);
  // Until the battle screen opens (the opponent seated, the versus screen over).
  engine::Status WaitForBattle(double cap = 40);
  // Waits for the next question to open for answers and answers it; returns the question's index.
  engine::Result<int> Play(Answer answer, double cap = 40);
  // Until the current question has closed on the screen.
  engine::Status WaitClosed(double cap = 40);
  // Until the result screen shows its button (the rank animation over); the battle's result.
  engine::Result<pellumo::wire::BalanceInfo> WaitForResult(double cap = 40);
  // The result's button, back to the start screen.
  engine::Status LeaveResult();

  static pellumo::BattlePanel* Battle();
  // The path of the choice showing `value`; empty when none does.
  static std::string ChoicePath(int value);

 private:
  engine::TestDriver& driver_;
  int lastIndex_ = 0;
};

}  // namespace testsupport
