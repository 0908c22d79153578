// The quiz screens one at a time, played against the real game server: picture questions, the
// energy and lantern top-ups, the revive countdown, the interstitial spacing and the energy widget.

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "QuizClientFixture.h"
#include "core/util/Constant.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "host/AdMananger.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "core/widgets/ChoiceItem.h"
#include "hub/rewards/EnergyComponent.h"
#include "modes/quiz/QuizController.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "modes/quiz/QuizResultPanelV_1_1_1.h"
#include "protocol/RewardTypes.h"

namespace quiztest {
namespace {

using pellumo::GameStatus;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::QuizController;

// Steps shared by the tests. A round runs WaitForReady, Pick, WaitForVerdict, Claim, in that
// order, since each step acts on what the one before it brought to the screen. shownAds_ stays
// empty until RecordAds has been called.
class QuizScreensTest : public QuizClientFixture {
 protected:
  // Runs on for 0.3 seconds once the panel is visible, so that a Claim straight after it does not
  // tap a panel that has only just appeared.
  void WaitForVerdict() {
    WaitFor([this] { return Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the verdict");
    driver_->RunSeconds(0.3f);
  }
  // From a verdict on screen to the claim's answer, with the win group's next or the lose
  // group's confirm, or with the multiplier ad.
  void Claim(bool withAd = false) {
    // The verdict picks the group first, so withAd has no effect after a wrong answer: Claim(true)
    // then still taps ConfirmBtn.
    const char* button = controllerRight() ? (withAd ? "WinGroup/WatchAdBtn" : "WinGroup/NextBtn") : "LoseGroup/ConfirmBtn";
    Tap(std::string(kResult) + "/baseUI/Content/" + button);
    WaitFor([this] { return !Visible(ModuleType::QuizResultPanelV_1_1_1); }, "the claim");
    driver_->RunSeconds(0.3f);
  }
  // A result_type of 1 counts as right. The value belongs to the latest verdict, so read it after
  // WaitForVerdict has returned.
  bool controllerRight() const { return QuizController::Instance().balanceQuizInfo.result_type == 1; }
  // Leaving is judged as a wrong answer, so the confirmation is followed by a normal verdict and
  // Claim takes the lose group's button. The last wait matters because the claim's panel can be
  // gone before the controller stops playing.
  void LeaveTheGame() {
    Tap(std::string(kQuiz) + "/TopBar/CloseBtn");
    TapAlert(true);
    WaitForVerdict();
    Claim();
    WaitFor([] { return !QuizController::Instance().IsPlaying(); }, "the end of the game");
  }
  std::vector<std::string> Shown() const { return shownAds_; }
  void RecordAds() {
    pellumo::AdMananger::Instance().AddEventListener(
        pellumo::EventType::AD_DISPLAY_SUCCESS, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) {
          // Get gives a pointer, so an event that carries no string is passed over rather than
          // recorded.
          if (const auto* name = e.Get<std::string>()) shownAds_.push_back(*name);
        }));
  }
  int Count(const std::string& placement) const {
    return static_cast<int>(std::count(shownAds_.begin(), shownAds_.end(), placement));
  }
  std::vector<std::string> shownAds_;
};

TEST_F(QuizScreensTest, PictureQuestionsShowTheirPictureAndCaptionAndFadeIn) {
  Boot(Json::object(), std::filesystem::path(PELLUMO_TEST_DATA) / "picture_questions.json");
  PressQuizButton();
  // Being visible is not enough: a question_id of 0 means that no topic has been filled in yet.
  WaitFor([this] { return Visible(ModuleType::QuizPanelV_1_1_1) && Quiz()->topic().question_id != 0; }, "the screen");
  const std::string picture = std::string(kQuiz) + "/Question/PictureGroup";
  // Just three frames, because the alpha check below has to catch the fade while it is under way.
  // After WaitForReady the same group is expected at 1.
  driver_->RunFrames(3);
  EXPECT_TRUE(driver_->Find(picture)->activeSelf());
  EXPECT_FALSE(driver_->Find(std::string(kQuiz) + "/Question/TextGroup")->activeSelf());
  auto* group = driver_->Find(picture)->GetComponent<engine::CanvasGroup>();
  EXPECT_LT(group->alpha(), 0.5f) << "fading in";

  std::vector<int> seen;
  for (int question = 0; question < 2; ++question) {
    WaitForReady();
    // Fetched again on each pass, because the Claim at the end of the loop brings the next
    // question.
    const auto& topic = Quiz()->topic();
    seen.push_back(topic.question_id);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_EQ(driver_->Find(picture + "/Frame/Picture")->GetComponent<engine::Image>()->spriteName(), "Topic/" + topic.image);
    // The name check shows which picture was asked for; this one shows that a sprite was really
    // found under that name.
    EXPECT_NE(driver_->Find(picture + "/Frame/Picture")->GetComponent<engine::Image>()->sprite(), nullptr)
        << "the picture " << topic.image << " exists";
    EXPECT_EQ(TextOf(picture + "/Caption"), topic.desc);
    EXPECT_TRUE(driver_->Find(std::string(kQuiz) + "/Question/Stars/Star0")->activeSelf());
    EXPECT_FALSE(driver_->Find(std::string(kQuiz) + "/Question/Stars/Star1")->activeSelf());
    // The counter starts at 1 while the loop starts at 0, so the first pass expects "Question 1".
    EXPECT_EQ(TextOf(std::string(kQuiz) + "/Question/Counter"), "Question " + std::to_string(question + 1));
    if (question == 0) Screenshot("quiz-picture-question");
    Pick(topic.answer);
    WaitForVerdict();
    Claim();
  }
  EXPECT_NE(seen[0], seen[1]) << "the second question replaced the first";
}

TEST_F(QuizScreensTest, TheEnergyDialogTopsUpAndRunsTheQuizButtonOnceMore) {
  Boot({{"player", {{"start_energy", 2}}}});
  RecordAds();
  PressQuizButton();
  EXPECT_TRUE(QuizController::Instance().IsPlaying()) << "exactly the energy of a game starts one";
  WaitForReady();
  // A game costs 2 energy and takes it at the start: 2 - 2 = 0, before any question is answered.
  EXPECT_EQ(config().energy.energy, 0);

  // Leaving before a pick: the confirmation, then -1 is sent as the choice.
  Tap(std::string(kQuiz) + "/TopBar/CloseBtn");
  // Done step by step rather than with LeaveTheGame, so that the alert's texts can be read between
  // the close tap and the confirmation.
  WaitFor([this] { return Visible(ModuleType::AlertPanel); }, "the leave confirmation");
  auto* alert = ModuleManager::Instance().GetModule(ModuleType::AlertPanel);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(TextOf(std::string(kAlert) + "/baseUI/Content/Message"), pellumo::Constant::CONFIRM_LEAVE_QUIZ);
  EXPECT_EQ(TextOf(std::string(kAlert) + "/baseUI/Ribbon/Title"), "Tips");
  TapAlert(true);
  // Checked with no wait in between: confirming puts the panel in REQUEST while the server's
  // verdict is still to come.
  EXPECT_EQ(Quiz()->gameStatus, GameStatus::REQUEST);
  WaitForVerdict();
  // Searched from the end of the log, so the match is the latest answer request.
  const auto sent = std::find_if(logLines_.rbegin(), logLines_.rend(),
                                 [](const std::string& l) { return l.find("/game/answer/question?data=") != std::string::npos; });
  ASSERT_NE(sent, logLines_.rend());
  EXPECT_NE(sent->find("\"choice_value\":-1"), std::string::npos) << *sent;
  EXPECT_FALSE(controllerRight()) << "leaving is judged wrong";
  Claim();
  WaitFor([] { return !QuizController::Instance().IsPlaying(); }, "the end of the game");
  driver_->RunSeconds(0.5f);

  // One energy short: the dialog instead of a game.
  PressQuizButton();
  EXPECT_FALSE(QuizController::Instance().IsPlaying());
  ASSERT_TRUE(Visible(ModuleType::EnergyAlertPanel));
  driver_->RunSeconds(1.3f);
  const std::string dialog = "Main/UICanvas/EnergyAlertPanel/baseUI/Content/";
  EXPECT_EQ(TextOf(dialog + "Status/Value"), "0");
  // How far the countdown has run by now is not fixed, so only its form is checked: anything from
  // 00:00 to 05:59 passes.
  EXPECT_TRUE(std::regex_match(TextOf(dialog + "Status/Cd"), std::regex("0[0-5]:[0-5][0-9]"))) << TextOf(dialog + "Status/Cd");
  // The expected text is built from the configuration the client received, so it follows the
  // server's setting.
  EXPECT_EQ(TextOf(dialog + "PackText"), "+" + std::to_string(http().AdBannerConfig()->energy_coin_ad_count));
  EXPECT_EQ(TextOf(dialog + "Buttons/BuyBtn/Label"), "300");
  Screenshot("energy-dialog");

  Tap(dialog + "Buttons/WatchBtn");
  WaitFor([this] { return !Visible(ModuleType::EnergyAlertPanel); }, "the energy of the ad");
  EXPECT_EQ(Count("PellumoGame_Buyenergy"), 1);
  // The first press started a game, the second opened this dialog, and the ad's success action
  // made the third run.
  EXPECT_EQ(quizButtonRuns_, 3) << "the success action ran the quiz button once";
  EXPECT_TRUE(QuizController::Instance().IsPlaying());
  WaitForReady();
  // The balance was 0, the ad added max_reward, and the game that started at once took its 2.
  EXPECT_EQ(config().energy.energy, http().AdBannerConfig()->ad_energy_reward.max_reward - 2);
  // Two more seconds give a repeated success action time to show up as a fourth run.
  driver_->RunSeconds(2);
  EXPECT_EQ(quizButtonRuns_, 3);
}

TEST_F(QuizScreensTest, WithoutLanternAdsLeftTheLanternDialogSellsThePack) {
  // No lanterns, so the reveal cannot be paid for, and a reward_count of 0, so no ad can supply
  // them. The 1000 coins leave buying as the way out.
  Boot({{"player", {{"start_prop", 0}, {"start_coin", 1000}}},
        {"ad_config", {{"not_enough_prop_reward", {{"reward_count", 0}}}}}});
  PressQuizButton();
  WaitForReady();
  Tap(std::string(kQuiz) + "/Props/RevealBtn");
  ASSERT_TRUE(Visible(ModuleType::LanternAlertPanel));
  EXPECT_EQ(Quiz()->gameStatus, GameStatus::READY) << "the question is untouched";
  driver_->RunSeconds(0.3f);
  const std::string dialog = "Main/UICanvas/LanternAlertPanel/baseUI/Content/";
  EXPECT_FALSE(driver_->Find(dialog + "Buttons/WatchBtn")->activeSelf());
  EXPECT_EQ(TextOf(dialog + "Buttons/BuyBtn/Label"), "300");
  Tap(dialog + "Buttons/BuyBtn");
  WaitFor([this] { return !Visible(ModuleType::LanternAlertPanel); }, "the bought lanterns");
  // The pack turns 300 coins into 10 lanterns: 0 + 10 = 10 and 1000 - 300 = 700.
  EXPECT_EQ(config().prop, 10);
  EXPECT_EQ(config().coin, 700);
  auto* animation = ModuleManager::Instance().GetModule(ModuleType::RewardAnimationPanel);
  ASSERT_NE(animation, nullptr);
  // The pointer form of any_cast returns null on a type mismatch instead of throwing, so a wrong
  // payload fails here and the cast by value below is not reached.
  ASSERT_NE(std::any_cast<pellumo::RewardAnimationType>(&animation->data), nullptr);
  EXPECT_EQ(std::any_cast<pellumo::RewardAnimationType>(animation->data), pellumo::RewardAnimationType::LANTERN);
  // The configuration already holds 10; the label on the quiz screen is read only after the reward
  // animation has had time to run.
  driver_->RunSeconds(3);
  EXPECT_EQ(TextOf(std::string(kQuiz) + "/TopBar/LanternGroup/Value"), "10");
  Tap(std::string(kQuiz) + "/Props/RevealBtn");
  WaitFor([this] { return Quiz()->gameStatus == GameStatus::RESULT; }, "the revealed answer");
  // A reveal costs 3 lanterns here: 10 - 3 = 7.
  EXPECT_EQ(config().prop, 7);
}

TEST_F(QuizScreensTest, TheReviveCountdownRunsFiveSecondsAndStandsStillDuringTheAd) {
  Boot();
  // One entry for each REBORN event that carries a bool. Both offers in this test end without a
  // revive, so each adds false.
  std::vector<bool> outcomes;
  pellumo::GlobalDispatcher::Instance().AddEventListener(
      pellumo::EventType::REBORN, pellumo::EventListener::Keyed(this, [&](const pellumo::BaseEvent& e) {
        if (const bool* b = e.Get<bool>()) outcomes.push_back(*b);
      }));
  const std::string label = std::string(kReborn) + "/baseUI/Content/Countdown/CDText";

  // Without a tap: 5, 4, 3, 2, 1, then the dialog closes and the wrong pick goes on.
  PressQuizButton();
  WaitForReady();
  Pick(WrongValue());
  WaitFor([this] { return Visible(ModuleType::RebornPanel); }, "the revive offer");
  // Half a second of offset puts each reading in the middle of a displayed second: 5 is read at
  // 0.5 s, 4 at 1.5 s and 1 at 4.5 s. After the loop the time is 5.5 s, past the end of the
  // countdown.
  driver_->RunSeconds(0.5f);
  for (int left = 5; left >= 1; --left) {
    EXPECT_EQ(TextOf(label), std::to_string(left));
    driver_->RunSeconds(1);
  }
  EXPECT_FALSE(Visible(ModuleType::RebornPanel));
  EXPECT_EQ(outcomes, std::vector<bool>{false});
  WaitForVerdict();
  EXPECT_FALSE(controllerRight());
  Claim();

  // A revive ad that fails to show with 2 seconds left: the countdown waits, then resumes at 2.
  PressQuizButton();
  WaitForReady();
  Pick(WrongValue());
  WaitFor([this] { return Visible(ModuleType::RebornPanel); }, "the revive offer");
  // By the same reckoning the label reads 2 at 3.5 s, with 1.5 seconds of the countdown left.
  driver_->RunSeconds(3.5f);
  ASSERT_EQ(TextOf(label), "2");
  // Has to be set before the tap, since the tap is what requests the ad.
  engine_->System<pellumo::RewardedVideoSimulator>().ScriptDisplayFailures(1);
  Tap(std::string(kReborn) + "/baseUI/Content/ReviveBtn");
  // Six seconds is far more than the 1.5 left, so a countdown that kept running would have closed
  // the dialog by now.
  driver_->RunSeconds(6);
  EXPECT_EQ(TextOf(label), "2") << "no time passes while the ad is being shown";
  // The wait covers both the report of the failed ad and the rest of the countdown, hence the
  // larger limit.
  WaitFor([&] { return !Visible(ModuleType::RebornPanel); }, "the countdown to resume and end", 30);
  EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
}

TEST_F(QuizScreensTest, AFailedMultiplierAdGivesTheButtonsBackForOnePlainClaim) {
  Boot();
  PressQuizButton();
  WaitForReady();
  // The right answer is needed to get the win group, which holds the multiplier button.
  Pick(Quiz()->topic().answer);
  WaitForVerdict();
  engine_->System<pellumo::RewardedVideoSimulator>().ScriptDisplayFailures(1);
  Tap(std::string(kResult) + "/baseUI/Content/WinGroup/WatchAdBtn");
  // btnType is 1 while the ad is pending and goes back to -1 once the buttons can be used again,
  // which the wait below relies on.
  EXPECT_EQ(ModuleManager::Instance().Get<pellumo::QuizResultPanelV_1_1_1>(ModuleType::QuizResultPanelV_1_1_1)->btnType, 1);
  // The ad manager gives up on the ad after its time-out and reports the failure.
  WaitFor([this] { return ModuleManager::Instance().Get<pellumo::QuizResultPanelV_1_1_1>(
                              ModuleType::QuizResultPanelV_1_1_1)->btnType == -1; },
          "the buttons back", 30);
  EXPECT_TRUE(Visible(ModuleType::QuizResultPanelV_1_1_1));
  Claim();
  // The failed ad must not have sent a claim of its own, so the plain one is the single request.
  EXPECT_EQ(RequestsTo("/game/reward/new"), 1);
  const auto sent = std::find_if(logLines_.rbegin(), logLines_.rend(),
                                 [](const std::string& l) { return l.find("/game/reward/new?data=") != std::string::npos; });
  ASSERT_NE(sent, logLines_.rend());
  EXPECT_NE(sent->find("\"is_watch_ad\":0"), std::string::npos) << *sent;
  EXPECT_TRUE(QuizController::Instance().needShowAD);
}

TEST_F(QuizScreensTest, TheInterstitialFollowsEveryNthPlainClaimOfAGame) {
  // With every = 2, plain claims 2 and 4 of the four bring an ad, giving 2. The other rows expect
  // none: an interval of 0, claims made through the multiplier ad, and interstitials switched off.
  const struct {
    int every;
    bool multiplied;
    int isOpenIntAd;
    int expectedAds;  // after four right answers
  } rows[] = {{0, false, 1, 0}, {2, false, 1, 2}, {2, true, 1, 0}, {2, false, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "every " << row.every << (row.multiplied ? ", multiplied" : ", plain")
                                    << ", interstitials " << (row.isOpenIntAd ? "on" : "off"));
    Boot({{"ad_config", {{"quiz_showad_count", row.every}, {"isOpenIntAd", row.isOpenIntAd}}}});
    // The fixture lives through all the rows, so without this the two ads of the second row would
    // be counted again in the third, which expects none.
    shownAds_.clear();
    RecordAds();
    PressQuizButton();
    for (int claim = 1; claim <= 4; ++claim) {
      WaitForReady();
      Pick(Quiz()->topic().answer);
      WaitForVerdict();
      Claim(row.multiplied);
    }
    WaitForReady();  // the question after the last claim came, through the ad if one was due
    // Counted before LeaveTheGame, because leaving makes a further claim that is not one of the
    // four.
    EXPECT_EQ(Count("PellumoGame_Intquiz"), row.expectedAds);
    LeaveTheGame();
  }
}

TEST_F(QuizScreensTest, TheHelpPropOpensTheLanternPage) {
  Boot();
  PressQuizButton();
  WaitForReady();
  Tap(std::string(kQuiz) + "/Props/HelpBtn");
  ASSERT_TRUE(Visible(ModuleType::LanternHelpPanel));
  driver_->RunSeconds(0.3f);
  Screenshot("lantern-help");
  Tap("Main/UICanvas/LanternHelpPanel/baseUI/Content/OkBtn");
  EXPECT_FALSE(Visible(ModuleType::LanternHelpPanel));
  // Opening and closing the page leaves the question open for an answer.
  EXPECT_EQ(Quiz()->gameStatus, GameStatus::READY);
}

TEST_F(QuizScreensTest, TheMainEnergyWidgetRegeneratesAndOthersOnlyShow) {
  Boot();
  // Two counters from the same template, differing in isMain alone, so any difference in behaviour
  // comes from that flag.
  auto tree = Json::parse(R"({"name": "Widgets", "rect": {"anchor": "stretch"}, "children": [
      {"template": "Component/EnergyCounter", "name": "Main", "rect": {"pos": [0, 100]},
       "overrides": [{"path": "", "type": "EnergyComponent", "isMain": true}]},
      {"template": "Component/EnergyCounter", "name": "Other", "rect": {"pos": [0, -100]}}]})");
  auto booted = driver_->Boot(tree, "energy widgets");
  ASSERT_TRUE(booted) << booted.error().message;
  const int max = config().energy.max_energy;
  // Each row sets energy and cd, lets the given number of one-second ticks pass and lists what
  // must result. In the second row, cd 1 runs out on the first tick, energy goes from max - 2 to
  // max - 1, and cd restarts at 300, shown as 05:00. The third row starts with cd already below
  // zero, which still earns a single point.
  const struct {
    int energy, cd, ticks;
    int energyAfter, cdAfter;
    const char* shown;
  } rows[] = {
      {max - 1, 3, 3, max, -1, ""},           // the last point: the countdown empties and stops
      {max - 2, 1, 1, max - 1, 300, "05:00"},  // a point below the cap: the next one in 5 minutes
      {max - 3, -4, 1, max - 2, 300, "05:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.energy << " energy, cd " << row.cd);
    // Both widgets read this shared state. Writing it directly sends no event, so UPDATE_ENEYGY is
    // dispatched by hand to make them redraw.
    config().energy = {row.energy, max, row.cd};
    http().DispatchEvent(pellumo::EventType::UPDATE_ENEYGY);
    EXPECT_EQ(TextOf("Widgets/Main/Value"), std::to_string(row.energy));
    // The extra half second lands past the last expected tick but short of the next, which would
    // already turn 300 into 299.
    driver_->RunSeconds(row.ticks + 0.5f);
    EXPECT_EQ(config().energy.energy, row.energyAfter);
    EXPECT_EQ(config().energy.cd, row.cdAfter);
    for (const char* widget : {"Widgets/Main", "Widgets/Other"}) {
      EXPECT_EQ(TextOf(std::string(widget) + "/Value"), std::to_string(row.energyAfter)) << widget;
      EXPECT_EQ(TextOf(std::string(widget) + "/Cd"), row.shown) << widget;
    }
    // A cd of -1 means that no countdown is running, so further time must not push energy over the
    // cap.
    if (row.cdAfter == -1) {
      driver_->RunSeconds(2);
      EXPECT_EQ(config().energy.energy, max) << "no regeneration at the cap";
    }
  }
}

}  // namespace
}  // namespace quiztest

namespace quiztest {
namespace {

// The prop buttons cost what the server's rules say, and the ad button knows when the day's
// lantern ads are used up.
TEST_F(QuizScreensTest, PropsCostWhatTheServerSaysAndTheAdButtonStopsAtTheDaysLimit) {
  // Three lanterns lie between the two prices: too few for the reveal at 4, enough for the removal
  // at 2, which leaves 3 - 2 = 1. A reward_count of 1 allows one paying ad.
  Boot({{"quiz", {{"remove_cost", 2}, {"reveal_cost", 4}}},
        {"player", {{"start_prop", 3}}},
        {"ad_config", {{"ad_prop_reward", {{"reward_count", 1}}}}}});
  RecordAds();
  PressQuizButton();
  WaitForReady();
  EXPECT_EQ(TextOf(std::string(kQuiz) + "/Props/RemoveBtn/Cost/N"), "2");
  EXPECT_EQ(TextOf(std::string(kQuiz) + "/Props/RevealBtn/Cost/N"), "4");
  // Three lanterns do not pay for a reveal at 4: the lantern dialog, nothing sent.
  Tap(std::string(kQuiz) + "/Props/RevealBtn");
  EXPECT_TRUE(Visible(ModuleType::LanternAlertPanel));
  EXPECT_EQ(RequestsTo("/game/useprop"), 0);
  ModuleManager::Instance().Hide(ModuleType::LanternAlertPanel);
  driver_->RunSeconds(0.3f);
  // They pay for a removal at 2.
  Tap(std::string(kQuiz) + "/Props/RemoveBtn");
  WaitFor([this] { return Quiz()->withoutWrongAnswers.size() == 1; }, "a removed choice");
  EXPECT_EQ(config().prop, 1);

  // The day's one lantern ad pays; after it the button says the limit is reached, with no ad.
  Tap(std::string(kQuiz) + "/Props/AdBtn");
  // The removal left 1 lantern, so any higher balance must come from the ad.
  WaitFor([this] { return config().prop > 1; }, "the lanterns of the ad");
  EXPECT_EQ(http().AdBannerConfig()->ad_prop_reward.reward_count, 0);
  driver_->RunSeconds(2);
  // Taken after the paying ad, so the comparison below sees only what the second tap adds.
  const size_t ads = Shown().size();
  Tap(std::string(kQuiz) + "/Props/AdBtn");
  driver_->RunSeconds(1);
  EXPECT_EQ(Shown().size(), ads) << "no ad that could not pay";
  // Other messages may still be showing, so only the newest is compared.
  EXPECT_EQ(pellumo::PopMessageUtil::Instance().showingTexts().back(), pellumo::Constant::AD_BANNER_LIMIT_TIP);
  EXPECT_FALSE(Visible(ModuleType::AlertPanel));
}

}  // namespace
}  // namespace quiztest
