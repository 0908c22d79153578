// What the player gets after the server refuses a quiz command, or the network fails: a lantern
// request gives the question back; a refused verdict or claim asks whether to send it again or to
// leave, and leaving ends the game; a network failure ends the game on the reset to the hub.

#include <string>

#include "QuizClientFixture.h"
#include "core/util/Constant.h"
#include "core/panels/ModuleManager.h"
#include "modes/quiz/QuizController.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"

namespace quiztest {
namespace {

using pellumo::GameStatus;
using pellumo::ModuleType;
using pellumo::QuizController;

class QuizRecoveryTest : public QuizClientFixture {
 protected:
  std::string AlertMessage() { return TextOf(std::string(kAlert) + "/baseUI/Content/Message"); }
  void WaitForAlert(const std::string& message) {
    WaitFor([this] { return Visible(ModuleType::AlertPanel); }, "an alert");
    EXPECT_EQ(AlertMessage(), message);
  }
  void ExpectTheGameEnded() {
    WaitFor([] { return !QuizController::Instance().IsPlaying(); }, "the end of the game");
    driver_->RunSeconds(0.5f);
    EXPECT_FALSE(Visible(ModuleType::QuizPanelV_1_1_1));
    EXPECT_FALSE(Visible(ModuleType::QuizResultPanelV_1_1_1));
    EXPECT_FALSE(Visible(ModuleType::AlertPanel));
  }
};

TEST_F(QuizRecoveryTest, ARefusedLanternGivesTheQuestionBack) {
  Boot({{"player", {{"start_prop", 2}}}});
  PressQuizButton();
  WaitForReady();
  config().prop = 3;  // the mirror is out of step: the server holds 2, the reveal needs 3
  Tap(std::string(kQuiz) + "/Props/RevealBtn");
  WaitForAlert("Not enough lanterns.");
  EXPECT_EQ(Quiz()->gameStatus, GameStatus::USE_ITEM) << "inert while the server's text is shown";
  TapAlert(true);
  WaitFor([this] { return Quiz()->gameStatus == GameStatus::READY; }, "the question back");
  EXPECT_EQ(config().prop, 3) << "nothing was spent";
  Pick(Quiz()->topic().answer);
  WaitFor([this] { return Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the verdict");
  EXPECT_EQ(QuizController::Instance().balanceQuizInfo.result_type, 1);
}

TEST_F(QuizRecoveryTest, ARefusedVerdictIsSentAgainOnOkAndLeftOnClose) {
  Boot();
  PressQuizButton();
  WaitForReady();
  Pick(Quiz()->topic().answer);
  WaitFor([this] { return Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the verdict");
  // A second verdict for the judged question is refused by the server.
  const int sent = RequestsTo("/game/answer/question");
  QuizController::Instance().ChooseResult(Quiz()->topic().answer);
  WaitForAlert("This question has already been answered.");
  TapAlert(true);
  WaitForAlert(QuizController::ANSWER_NOT_JUDGED);
  EXPECT_TRUE(QuizController::Instance().IsPlaying());
  TapAlert(true);  // send it again: refused again
  EXPECT_EQ(RequestsTo("/game/answer/question"), sent + 2);
  WaitForAlert("This question has already been answered.");
  TapAlert(false);
  WaitForAlert(QuizController::ANSWER_NOT_JUDGED);
  TapAlert(false);  // leave
  ExpectTheGameEnded();
  EXPECT_EQ(RequestsTo("/game/answer/question"), sent + 2);
}

TEST_F(QuizRecoveryTest, ARefusedClaimIsClaimedAgainOnOkAndLeftOnClose) {
  Boot();
  PressQuizButton();
  WaitForReady();
  // A claim before the verdict is refused by the server.
  QuizController::Instance().ReceiveReward(false);
  WaitForAlert("This reward has already been claimed.");
  TapAlert(false);
  WaitForAlert(QuizController::REWARD_NOT_CLAIMED);
  const int claims = RequestsTo("/game/reward/new");
  TapAlert(true);
  EXPECT_EQ(RequestsTo("/game/reward/new"), claims + 1);
  WaitForAlert("This reward has already been claimed.");
  TapAlert(true);
  WaitForAlert(QuizController::REWARD_NOT_CLAIMED);
  TapAlert(false);
  ExpectTheGameEnded();
}

TEST_F(QuizRecoveryTest, ANetworkFailureEndsTheGameOnTheReset) {
  Boot();
  PressQuizButton();
  WaitForReady();
  Pick(Quiz()->topic().answer);
  server_->Stop();  // before the pick is sent, a second later
  WaitForAlert(pellumo::Constant::NETWORK_ERROR_TIP);
  TapAlert(true);
  ExpectTheGameEnded();
}

}  // namespace
}  // namespace quiztest
