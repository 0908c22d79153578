// A quiz game played through the screens, against the real game server: picks, lantern props,
// the revive, both claims, the quiz interstitial and the game's end.

#include <algorithm>
#include <string>
#include <vector>

#include "QuizClientFixture.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "host/desktop/DesktopAdService.h"
#include "core/widgets/ChoiceItem.h"
#include "modes/quiz/QuizController.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "modes/quiz/QuizResultPanelV_1_1_1.h"

namespace quiztest {
namespace {

using pellumo::ChoiceItem;
using pellumo::GameStatus;
using pellumo::ModuleType;
using pellumo::QuizController;

// Boots the game for each test and records the placement name of each ad reported as displayed, so
// that a test can count ads by name.
class QuizGameTest : public QuizClientFixture {
 protected:
  void SetUp() override {
    QuizClientFixture::SetUp();
    Boot();
    // A fatal failure inside Boot returns only from Boot, so it has to be checked here before the
    // client is used.
    if (HasFatalFailure()) return;
    pellumo::AdMananger::Instance().AddEventListener(
        pellumo::EventType::AD_DISPLAY_SUCCESS, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) {
          if (const auto* name = e.Get<std::string>()) shownAds_.push_back(*name);
        }));
  }

  int Shown(const std::string& placement) const {
    return static_cast<int>(std::count(shownAds_.begin(), shownAds_.end(), placement));
  }
  // Returns null when no choice has the value, so callers pass values taken from the current
  // topic.
  ChoiceItem* ChoiceOf(int value) const {
    for (int i = 0; i < 4; ++i)
      if (Quiz()->choice(i)->value == value) return Quiz()->choice(i);
    return nullptr;
  }
  void WaitForVerdict() {
    WaitFor([this] { return Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the verdict");
    driver_->RunSeconds(0.3f);  // the dialog's pop-in
  }
  // A right pick claimed plainly, from a playable question to the next one (or the interstitial).
  void AnswerRightAndTakeThePlainReward() {
    WaitForReady();
    Pick(Quiz()->topic().answer);
    WaitForVerdict();
    Tap(std::string(kResult) + "/baseUI/Content/WinGroup/NextBtn");
    WaitFor([this] { return !Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the claim");
  }
  std::string LanternLabel() { return TextOf(std::string(kQuiz) + "/TopBar/LanternGroup/Value"); }
  std::string Prop(const char* name) { return std::string(kQuiz) + "/Props/" + name; }

  std::vector<std::string> shownAds_;
};

// One long game in which each part relies on what the last one left. The lanterns go from 5 to 0
// through two removals at 1 each and a reveal at 3, and playTime counts the plain claims toward
// the interstitial. Adding, dropping or moving a claim or a prop changes the numbers expected
// further down.
TEST_F(QuizGameTest, AGameFromItsFirstQuestionToTheWrongVerdictThatEndsIt) {
  auto& controller = QuizController::Instance();
  auto* ads = engine_->FindSystem<pellumo::DesktopAdService>();
  ASSERT_NE(ads, nullptr);
  const int coinsAtStart = config().coin;

  // ---- The first question: drawn as the server sent it ----
  PressQuizButton();
  WaitForReady();
  // A copy, because the panel's topic is replaced by the next question while this one's answer and
  // id are still compared.
  const pellumo::wire::QuizTopic first = Quiz()->topic();
  EXPECT_EQ(first, controller.topicInfo);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(driver_->Find(std::string(kQuiz) + "/Question/Stars/Star" + std::to_string(i))->activeSelf(),
              i < first.difficulty);
  // Nothing stands in for the stars not earned: the row shows exactly the difficulty.
  const engine::Node* stars = driver_->Find(std::string(kQuiz) + "/Question/Stars");
  int drawn = 0;
  for (size_t i = 0; i < stars->childCount(); ++i) drawn += stars->child(i)->activeSelf();
  EXPECT_EQ(drawn, first.difficulty);
  EXPECT_EQ(TextOf(std::string(kQuiz) + "/Question/Counter"), "Question 1");
  // The choices keep the order of the server's list, and the letters A to D follow the position,
  // not the value.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Quiz()->choice(i)->value, first.list[i].value);
    EXPECT_EQ(Quiz()->choice(i)->letterText()->text(), std::string(1, static_cast<char>('A' + i)));
  }
  EXPECT_EQ(LanternLabel(), std::to_string(config().prop));
  EXPECT_EQ(TextOf(Prop("AdBtn/Cost/N")), std::to_string(http().AdBannerConfig()->ad_prop_reward.max_reward));
  Screenshot("quiz-question-before-pick");

  // ---- A right pick, claimed with the multiplier ad ----
  Pick(first.answer);
  // Status and colour are checked straight after the tap, before the verdict dialog is waited for.
  EXPECT_EQ(Quiz()->gameStatus, GameStatus::RESULT);
  EXPECT_EQ(ChoiceOf(first.answer)->background()->color(), ChoiceItem::kRightColor);
  driver_->RunSeconds(0.3f);
  Screenshot("quiz-question-after-pick");
  WaitForVerdict();
  // Copied so that the amounts of this verdict stay at hand after the claim has moved the game on.
  const auto verdict = controller.balanceQuizInfo;
  EXPECT_EQ(verdict.result_type, 1);
  EXPECT_TRUE(driver_->Find(std::string(kResult) + "/baseUI/Content/WinGroup")->activeSelf());
  EXPECT_FALSE(driver_->Find(std::string(kResult) + "/baseUI/Content/LoseGroup")->activeSelf());
  EXPECT_EQ(TextOf(std::string(kResult) + "/baseUI/Content/WinGroup/RewardText"), "x" + std::to_string(verdict.question_coin));
  EXPECT_EQ(TextOf(std::string(kResult) + "/baseUI/Content/WinGroup/WatchAdBtn/Label"),
            "Rewardx" + std::to_string(verdict.ad_multiple));
  Screenshot("quiz-result-win");
  Tap(std::string(kResult) + "/baseUI/Content/WinGroup/WatchAdBtn");
  WaitFor([this] { return Shown("PellumoGame_RewardX") == 1; }, "the multiplier ad");
  // A new question id is the sign that the claim went through and the next question arrived.
  WaitFor([&] { return controller.topicInfo.question_id != first.question_id; }, "the multiplied claim");
  // The multiplier covers the whole reward and nothing is added on top: 10 coins with a multiplier
  // of 3 would add 30, not 40.
  EXPECT_EQ(config().coin, coinsAtStart + verdict.question_coin * verdict.ad_multiple);
  EXPECT_FALSE(controller.needShowAD);
  EXPECT_EQ(controller.playTime, 0) << "a claim with the ad does not count toward the interstitial";

  // ---- Removing wrong choices: twice, then the prop is grey and does nothing ----
  WaitForReady();
  const int lanterns = config().prop;
  // Two removals at 1 lantern and one reveal at 3 make the 5 needed here.
  ASSERT_GE(lanterns, 5) << "the test account starts with enough lanterns for both props";
  for (int use = 1; use <= 2; ++use) {
    Tap(Prop("RemoveBtn"));
    // The list grows by one with each removal, so its size tells that this use has been answered.
    WaitFor([&] { return static_cast<int>(Quiz()->withoutWrongAnswers.size()) == use; }, "a removed choice");
    EXPECT_EQ(config().prop, lanterns - use);
    EXPECT_EQ(LanternLabel(), std::to_string(lanterns - use));
    const int removed = Quiz()->withoutWrongAnswers.back();
    EXPECT_NE(removed, Quiz()->topic().answer);
    EXPECT_TRUE(ChoiceOf(removed)->isShowResult);
    EXPECT_EQ(ChoiceOf(removed)->background()->color(), ChoiceItem::kWrongColor);
  }
  // Leaves time for the removed choices to fade out; alpha is expected to have reached 0.
  driver_->RunSeconds(0.6f);
  for (int removed : Quiz()->withoutWrongAnswers) EXPECT_FLOAT_EQ(ChoiceOf(removed)->group()->alpha(), 0);
  auto* removeButton = driver_->Find(Prop("RemoveBtn"))->GetComponent<engine::Button>();
  EXPECT_FALSE(removeButton->interactable());
  const int removeRequests = RequestsTo("/game/useprop");
  Tap(Prop("RemoveBtn"));
  driver_->RunSeconds(0.5f);
  EXPECT_EQ(RequestsTo("/game/useprop"), removeRequests) << "the grey prop sends nothing";
  EXPECT_EQ(Quiz()->withoutWrongAnswers.size(), 2u);
  EXPECT_EQ(Quiz()->gameStatus, GameStatus::READY);

  // A removed choice cannot be picked; the right one can. Next, tapped twice, claims once.
  Pick(Quiz()->withoutWrongAnswers.front());
  // A chooseValue of -1 means that nothing is picked, so the tap on the removed choice had no
  // effect.
  EXPECT_EQ(Quiz()->chooseValue, -1);
  Pick(Quiz()->topic().answer);
  WaitForVerdict();
  // Counted before the two taps, as the log also holds whatever was sent earlier in the test.
  const int claims = RequestsTo("/game/reward/new");
  Tap(std::string(kResult) + "/baseUI/Content/WinGroup/NextBtn");
  Tap(std::string(kResult) + "/baseUI/Content/WinGroup/NextBtn");
  WaitFor([this] { return !Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the plain claim");
  EXPECT_EQ(RequestsTo("/game/reward/new"), claims + 1);
  EXPECT_EQ(controller.playTime, 1);

  // ---- The next question starts fresh: the remove prop is back ----
  WaitForReady();
  // This is the button found during the previous question: the panel and its nodes are kept from
  // one question to the next.
  EXPECT_TRUE(removeButton->interactable());
  EXPECT_TRUE(Quiz()->withoutWrongAnswers.empty());

  // ---- Revealing: shown as a right pick and sent as the answer ----
  Tap(Prop("RevealBtn"));
  WaitFor([this] { return Quiz()->gameStatus == GameStatus::RESULT; }, "the revealed answer");
  EXPECT_EQ(Quiz()->chooseValue, Quiz()->topic().answer);
  EXPECT_EQ(ChoiceOf(Quiz()->topic().answer)->background()->color(), ChoiceItem::kRightColor);
  // lanterns was read before the removals, so the 5 is their 2 plus the reveal's 3.
  EXPECT_EQ(config().prop, lanterns - 5);
  WaitForVerdict();
  EXPECT_EQ(controller.balanceQuizInfo.result_type, 1);
  Tap(std::string(kResult) + "/baseUI/Content/WinGroup/NextBtn");
  WaitFor([this] { return !Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the claim");
  EXPECT_EQ(controller.playTime, 2);

  // ---- Out of lanterns: the lantern dialog's free pack, then the screen's own ad ----
  WaitForReady();
  // The dialog opens only when the lanterns do not cover the prop, so the account must have
  // started with exactly 5, not just the minimum asserted earlier.
  ASSERT_EQ(config().prop, 0) << "the test account started with 5 lanterns";
  Tap(Prop("RemoveBtn"));
  EXPECT_TRUE(Visible(ModuleType::LanternAlertPanel));
  driver_->RunSeconds(0.3f);
  Screenshot("lantern-dialog");
  Tap("Main/UICanvas/LanternAlertPanel/baseUI/Content/Buttons/WatchBtn");
  WaitFor([this] { return !Visible(ModuleType::LanternAlertPanel); }, "the lanterns of the dialog's ad");
  // The dialog's ad and the screen's own ad pay from separate entries of the configuration. The
  // count was 0, so the total here is the dialog's reward alone.
  EXPECT_EQ(config().prop, http().AdBannerConfig()->not_enough_prop_reward.max_reward);
  driver_->RunSeconds(0.3f);  // the dialog's pop-out
  Tap(Prop("AdBtn"));
  const int afterDialog = config().prop;
  WaitFor([&] { return config().prop > afterDialog; }, "the lanterns of the screen's ad");
  EXPECT_EQ(config().prop, afterDialog + http().AdBannerConfig()->ad_prop_reward.max_reward);
  // The label is read from the screen, so it gets two frames to follow the new count.
  driver_->RunFrames(2);
  EXPECT_EQ(LanternLabel(), std::to_string(config().prop));
  EXPECT_TRUE(Quiz()->withoutWrongAnswers.empty()) << "topping up used no prop";

  // ---- Plain claims: the interstitial comes after the fifth since the game began, then every fifth ----
  Pick(Quiz()->topic().answer);
  WaitForVerdict();
  Tap(std::string(kResult) + "/baseUI/Content/WinGroup/NextBtn");
  WaitFor([this] { return !Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the claim");
  // Starts at 4 because three plain claims are already made: after the removals, after the reveal
  // and the one just above. The claim with the multiplier ad is not among them.
  for (int plain = 4; plain <= 10; ++plain) {
    AnswerRightAndTakeThePlainReward();
    if (HasFatalFailure()) return;
    // After 5 plain claims one interstitial is expected and playTime is 0 again; after 7 it is
    // still one, with playTime 2; after 10 there are two, with playTime 0.
    const int expected = plain / 5;
    // Only a multiple of five has an ad to wait for. After the other claims the count is read at
    // once, which catches an ad that came too early.
    if (plain % 5 == 0) WaitFor([&] { return Shown("PellumoGame_Intquiz") == expected; }, "the interstitial");
    EXPECT_EQ(Shown("PellumoGame_Intquiz"), expected) << "after " << plain << " plain claims";
    EXPECT_EQ(controller.playTime, plain % 5);
  }

  // ---- A wrong pick: the revive ad gives a second try; a second wrong pick has none ----
  WaitForReady();
  const int firstWrong = WrongValue();
  Pick(firstWrong);
  EXPECT_EQ(ChoiceOf(firstWrong)->background()->color(), ChoiceItem::kWrongColor);
  EXPECT_EQ(ChoiceOf(firstWrong)->resultIcon()->spriteName(), "Texture/topic_wrong");
  EXPECT_NE(ChoiceOf(Quiz()->topic().answer)->background()->color(), ChoiceItem::kRightColor)
      << "the right choice is not shown after a wrong pick";
  WaitFor([this] { return Visible(ModuleType::RebornPanel); }, "the revive offer");
  driver_->RunSeconds(0.3f);
  // Read 0.3 s after the offer appears, while the countdown still shows its first number.
  EXPECT_EQ(TextOf(std::string(kReborn) + "/baseUI/Content/Countdown/CDText"), "5");
  Screenshot("quiz-revive-dialog");
  // Taken while the offer is open, to show that the wrong pick is held back: the count is the same
  // after the revive and one higher after the second wrong pick.
  const int verdicts = RequestsTo("/game/answer/question");
  Tap(std::string(kReborn) + "/baseUI/Content/ReviveBtn");
  WaitFor([this] { return Shown("PellumoGame_Revive") == 1; }, "the revive ad");
  WaitFor([this] { return !Visible(ModuleType::RebornPanel); }, "the revive dialog to close");
  driver_->RunSeconds(0.3f);  // its pop-out
  EXPECT_EQ(Quiz()->gameStatus, GameStatus::READY);
  EXPECT_EQ(Quiz()->chooseValue, -1);
  EXPECT_EQ(RequestsTo("/game/answer/question"), verdicts) << "a revived pick is not sent";
  Pick(firstWrong);
  EXPECT_EQ(Quiz()->chooseValue, -1) << "the marked pick stays inert";
  // Excludes the first wrong value as well as the right answer, since the marked choice no longer
  // reacts.
  Pick(WrongValue({firstWrong}));
  // Gives a second offer time to appear before its absence is checked; the wait for the verdict
  // comes only afterwards.
  driver_->RunSeconds(1.5f);
  EXPECT_FALSE(Visible(ModuleType::RebornPanel)) << "one revive per question";
  WaitForVerdict();
  EXPECT_EQ(RequestsTo("/game/answer/question"), verdicts + 1);

  // ---- The wrong verdict: the lose group, and confirming ends the game ----
  const auto lost = controller.balanceQuizInfo;
  EXPECT_NE(lost.result_type, 1);
  EXPECT_FALSE(driver_->Find(std::string(kResult) + "/baseUI/Content/WinGroup")->activeSelf());
  EXPECT_TRUE(driver_->Find(std::string(kResult) + "/baseUI/Content/LoseGroup")->activeSelf());
  // A lost question still pays its question_coin, which the claim below adds without a multiplier.
  EXPECT_EQ(TextOf(std::string(kResult) + "/baseUI/Content/LoseGroup/RewardText"), "x" + std::to_string(lost.question_coin));
  Screenshot("quiz-result-lose");
  // Read while the verdict is open, before confirming claims the reward, so the difference is this
  // claim alone.
  const int coins = config().coin;
  Tap(std::string(kResult) + "/baseUI/Content/LoseGroup/ConfirmBtn");
  WaitFor([&] { return !controller.IsPlaying(); }, "the end of the game");
  EXPECT_EQ(config().coin, coins + lost.question_coin);
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Visible(ModuleType::QuizPanelV_1_1_1));
  EXPECT_FALSE(Visible(ModuleType::QuizResultPanelV_1_1_1));
  // The home card is awaited, as it may come up some time after the quiz panels have closed.
  WaitFor([ads] { return ads->cardAd() == "PellumoGame_Homepage"; }, "the home card");
  EXPECT_EQ(Shown("PellumoGame_Intquiz"), 2) << "the losing claim was the first of a new count";
  EXPECT_EQ(controller.playTime, 1);
}

}  // namespace
}  // namespace quiztest
