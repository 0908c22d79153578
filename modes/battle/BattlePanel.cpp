/*
 * Plays a battle one question at a time: QUIZ resets the turn and draws the question, the intro
 * coroutine opens answering, ticks and results lead to CloseQuestion, and the closing coroutine
 * reports readiness for the next one. allowQuiz gates the player's input, a chooseValue of -1
 * means no answer yet, and showResult marks a question already closed. Intro and closing share one
 * routine handle, so the running one is stopped before another starts. The right answer is asked
 * of BattleController, which must hold the question before QUIZ arrives.
 */
#include "modes/battle/BattlePanel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/boot/SetTimeout.h"
#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/util/SoundManager.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/routine/Wait.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattleReadyPlayerComponent.h"
#include "modes/battle/RobotPlanner.h"
#include "core/widgets/ChoiceItem.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

constexpr float kFadeSeconds = 0.5f;
// Where the double-score badge appears and where it lands (its parent's units).
constexpr engine::Vec2 kBadgeStart{0, -60};
constexpr float kBadgeLandY = -315;

// A missing config gives 0 seconds: OnUpdate then leaves the bar alone and the first tick closes
// the question.
int AnswerSeconds() {
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  return config ? config->battle_answer_second : 0;
}

EventListener Listener(BattlePanel* self, void (BattlePanel::*handler)(const BaseEvent&)) {
  return EventListener::Of(self, handler);
}

}  // namespace

// A part missing from the template leaves its pointer null; the text, image and node pointers are
// therefore tested before use.
void BattlePanel::OnAwake() {
  AppModule::OnAwake();
  closeBtn_ = Part<engine::Button>("TopBar/CloseBtn");
  lanternText_ = Part<engine::Text>("TopBar/LanternGroup/Value");
  selfCard_ = Part<BattleReadyPlayerComponent>("Players/Self");
  otherCard_ = Part<BattleReadyPlayerComponent>("Players/Other");
  selfScore_ = Part<engine::Text>("Players/Self/Score");
  otherScore_ = Part<engine::Text>("Players/Other/Score");
  bar_ = Part<engine::Image>("Players/Countdown/Bar");
  cdText_ = Part<engine::Text>("Players/Countdown/Number");
  numberText_ = Part<engine::Text>("Question/Number");
  for (int i = 0; i < 5; ++i)
    if (auto* star = Part<engine::Image>("Question/Stars/Star" + std::to_string(i))) stars_[static_cast<size_t>(i)] = star->node();
  questionText_ = Part<engine::Text>("Question/TextGroup/Text");
  textGroup_ = questionText_ ? questionText_->node()->parent() : nullptr;
  pictureGroup_ = Part<engine::CanvasGroup>("Question/PictureGroup");
  pictureNode_ = pictureGroup_ ? pictureGroup_->node() : nullptr;
  picture_ = Part<engine::Image>("Question/PictureGroup/Frame/Picture");
  caption_ = Part<engine::Text>("Question/PictureGroup/Caption");
  for (int i = 0; i < 4; ++i) choices_[static_cast<size_t>(i)] = Part<ChoiceItem>("Choices/Items/Choice" + std::to_string(i));
  // The group is reached through Choice0, so without that part the choices are neither shrunk nor
  // grown in.
  choiceGroup_ = choices_[0] ? choices_[0]->node()->parent() : nullptr;
  aidBtn_ = Part<engine::Button>("AidBtn");
  if (auto* badge = Part<engine::Image>("DoubleScore/Badge")) badge_ = badge->node();
}

void BattlePanel::OnShow() {
  AppModule::OnShow();
  const int* level = DataAs<int>();
  // No opening data counts as a human opponent, for whom no answer is planned.
  robotLevel = level ? *level : 0;
  ResetTurn();
  RefreshLanterns();
  if (badge_) badge_->SetActive(false);
  BattleController& battle = BattleController::Instance();
  if (selfCard_) selfCard_->RenderDisplay(battle.GetMyInfo());
  if (otherCard_) otherCard_->RenderDisplay(battle.GetOtherInfo());
  for (engine::Text* score : {selfScore_, otherScore_}) {
    if (!score) continue;
    // Tweens still attached to the score stop before 0 is written. Roll later reads this text back
    // as the number to count from.
    engine::tween::KillAll(score->node());
    score->SetText("0");
  }
  listeners.OnClick(closeBtn_, [this] { OnCloseClick(); });
  listeners.OnClick(aidBtn_, [this] { OnAidClick(); });
  GlobalDispatcher& global = GlobalDispatcher::Instance();
  listeners.Listen(global, EventType::QUIZ, Listener(this, &BattlePanel::OnQuiz));
  listeners.Listen(global, EventType::CHOOSE_ANSWER, Listener(this, &BattlePanel::OnChooseAnswer));
  listeners.Listen(global, EventType::SHOW_RESULT, Listener(this, &BattlePanel::OnShowResult));
  listeners.Listen(global, EventType::ABANDON_BATTLE, Listener(this, &BattlePanel::OnAbandon));
  AdMananger& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_fightnative, AdType::pkhome_card);
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
}

void BattlePanel::OnHide() {
  AppModule::OnHide();
  // Interval and coroutine both have to stop here, or a tick or a delayed step could still send an
  // answer or readyToGo for a screen that is gone.
  StopCountdown();
  sequence_.Stop();
}

// Runs when the screen opens and again for each question drawn. If otherAnswered_ survived, the
// opponent's last result would keep OpenQuestion from planning the robot's next answer.
void BattlePanel::ResetTurn() {
  allowQuiz = false;
  chooseValue = -1;
  otherChooseValue = -1;
  cd = 0;
  robotThinkTime = -1;
  startUpdateCD = false;
  animCD = 0;
  showResult = false;
  otherAnswered_ = false;
}

// A missing config counts as no lanterns. With 2 lanterns the aid turns grey, with 3 it does not.
void BattlePanel::RefreshLanterns() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  const int prop = config ? config->prop : 0;
  if (lanternText_) lanternText_->SetText(std::to_string(prop));
  // Grey, but still tappable: a tap without lanterns says why nothing happens.
  if (aidBtn_) CommonUtil::SetGray(aidBtn_->node(), prop < kAidCost, true);
}

bool BattlePanel::sequenceRunning() const { return sequence_.IsRunning(); }

ChoiceItem* BattlePanel::ChoiceOf(int value) const {
  // Inactive entries are skipped because DrawQuestion does not refresh them, so they may still
  // carry a value from an earlier question that equals the one sought.
  for (ChoiceItem* item : choices_)
    if (item && item->node()->activeSelf() && item->value == value) return item;
  return nullptr;
}

// ---- A question ----

void BattlePanel::OnQuiz(const BaseEvent& evt) {
  const auto* topic = evt.Get<wire::TopicInfo>();
  if (!topic) return;
  // Leftover steps of the previous question end before drawing; otherwise its closing or countdown
  // could act on the new one.
  sequence_.Stop();
  StopCountdown();
  DrawQuestion(*topic);
  sequence_ = engine::StartRoutine(this, Intro());
}

void BattlePanel::DrawQuestion(const wire::TopicInfo& topic) {
  topic_ = topic;
  // ResetTurn zeroes cd and animCD, so it has to come before both are filled with the answer time.
  ResetTurn();
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  if (numberText_)
    numberText_->SetText("<color=#000000><size=37>" + std::to_string(topic.current_topic_index) + "</size></color>/" +
                         std::to_string(config ? config->battle_max_question_num : 0));
  cd = AnswerSeconds();
  animCD = static_cast<float>(cd);
  if (cdText_) cdText_->SetText(std::to_string(cd));
  if (bar_) bar_->SetFillAmount(1);

  const wire::QuizTopic& q = topic.question;
  // A difficulty of 3 lights Star0 to Star2 and hides the other two.
  for (int i = 0; i < 5; ++i)
    if (stars_[static_cast<size_t>(i)]) stars_[static_cast<size_t>(i)]->SetActive(i < q.difficulty);
  // Any type other than TEXT uses the picture layout. Closing reads this flag again to fade out
  // the part that was faded in.
  pictureShown_ = q.question_type != static_cast<int>(wire::QuestionType::TEXT);
  if (textGroup_) textGroup_->SetActive(!pictureShown_);
  if (pictureNode_) pictureNode_->SetActive(pictureShown_);
  if (questionText_) questionText_->SetText("");
  if (caption_) caption_->SetText("");
  if (!pictureShown_) {
    if (questionText_) {
      // A fade-out from the previous question may still be running and would fight the fade-in.
      engine::tween::KillAll(questionText_->node());
      questionText_->SetText(q.desc);
      questionText_->SetAlpha(0);
      engine::tween::Fade(questionText_, 1, kFadeSeconds);
    }
  } else {
    if (picture_) picture_->SetSprite(CommonUtil::LoadTopicImage(q.image));
    if (caption_) CommonUtil::SetTextWithEllipsis(caption_, q.desc);
    if (pictureGroup_) {
      engine::tween::KillAll(pictureNode_);
      pictureGroup_->SetAlpha(0);
      engine::tween::Fade(pictureGroup_, 1, kFadeSeconds);
    }
  }
  for (int i = 0; i < 4; ++i) {
    ChoiceItem* item = choices_[static_cast<size_t>(i)];
    if (!item) continue;
    // With three choices the fourth entry is hidden; choices beyond the fourth are not drawn.
    const bool present = i < static_cast<int>(q.list.size());
    item->node()->SetActive(present);
    if (present) item->SetInfo(q.list[static_cast<size_t>(i)], i);
  }
  if (choiceGroup_) {
    engine::tween::KillAll(choiceGroup_);
    // The choices are filled in at scale 0, which keeps them out of sight until Intro grows the
    // group.
    choiceGroup_->SetLocalScale({0, 0});
  }
}

engine::Routine BattlePanel::Intro() {
  co_await engine::WaitForSeconds(0.5f);
  if (BattleController::Instance().IsDoubleScore() && badge_) {
    engine::tween::KillAll(badge_);
    badge_->SetActive(true);
    badge_->SetAnchoredPosition(kBadgeStart);
    badge_->SetLocalScale({1, 1});
    // The badge doubles in size while it drops, then shrinks back. The two 0.5 s waits add up to
    // the 1 s pause of the other branch, so changing one side alone would make answering open at
    // different times.
    engine::tween::Scale(badge_, 2.0f, 0.5f);
    engine::tween::MoveY(badge_, kBadgeLandY, 0.5f).SetEase(engine::Ease::kOutBounce);
    co_await engine::WaitForSeconds(0.5f);
    engine::tween::Scale(badge_, 1.0f, 0.5f);
    co_await engine::WaitForSeconds(0.5f);
  } else {
    co_await engine::WaitForSeconds(1.0f);
  }
  if (choiceGroup_) engine::tween::Scale(choiceGroup_, 1.0f, kFadeSeconds).SetEase(engine::Ease::kOutBack);
  co_await engine::WaitForSeconds(kFadeSeconds);
  OpenQuestion();
}

void BattlePanel::OpenQuestion() {
  allowQuiz = true;
  chooseValue = -1;
  // An opponent quicker than this screen's intro has answered already; its answer stays.
  if (!otherAnswered_) {
    otherChooseValue = -1;
    if (robotLevel != 0) {
      if (const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig()) {
        // The plan fixes the robot's value and moment together, once, when answering opens; Tick
        // only sends it.
        const RobotPlan plan = RobotPlanner::Plan(*config, robotLevel, topic_.question);
        otherChooseValue = plan.chooseValue;
        robotThinkTime = plan.thinkTime;
      }
    }
  }
  SetInterval::Start(Action::Of(this, &BattlePanel::Tick), 1.0f, true);
  startUpdateCD = true;
  showResult = false;
}

void BattlePanel::OnUpdate() {
  AppModule::OnUpdate();
  if (!startUpdateCD) return;
  // Unscaled time keeps the bar in step with the real-time ticks even when game time is slowed or
  // paused.
  animCD -= engine::Engine::Get().time().unscaledDeltaTime;
  const int seconds = AnswerSeconds();
  // With 7.5 of 10 seconds left the bar is three quarters full. The test on seconds prevents a
  // division by zero, and the maximum holds the bar at empty once animCD drops below 0.
  if (bar_ && seconds > 0) bar_->SetFillAmount(std::max(animCD / static_cast<float>(seconds), 0.0f));
}

void BattlePanel::Tick() {
  cd -= 1;
  if (cdText_) cdText_->SetText(std::to_string(std::max(cd, 0)));
  if (cd <= 0) {
    StopCountdown();
    // A tap or the aid has already set chooseValue and cleared allowQuiz, so a player who answered
    // does not send a second answer here.
    if (chooseValue == -1 && allowQuiz) {
      allowQuiz = false;
      BattleController::Instance().ChooseAnswer(true, -1, 0);
    }
    // A final result may have closed the question already, in which case its closing sequence must
    // not start over.
    if (!showResult) CloseQuestion();
  }
  // The thinking time is compared with the seconds left, not those gone by: with 10 seconds and a
  // time of 4, the robot answers on the sixth tick. The check stands outside the time-up block, so
  // a time of 0 is still sent on the closing tick.
  if (cd == robotThinkTime && robotLevel != 0)
    BattleController::Instance().ChooseAnswer(false, otherChooseValue, 0);
}

void BattlePanel::StopCountdown() {
  SetInterval::Clear(Action::Of(this, &BattlePanel::Tick));
  startUpdateCD = false;
}

// ---- Answers ----

void BattlePanel::OnChooseAnswer(const BaseEvent& evt) {
  const int* value = evt.Get<int>();
  // Taps during the intro, after an answer or after closing are dropped here.
  if (!value || !allowQuiz || chooseValue != -1) return;
  // Locking and recording come before the send, so a further tap cannot produce another answer.
  allowQuiz = false;
  chooseValue = *value;
  BattleController& battle = BattleController::Instance();
  battle.ChooseAnswer(true, chooseValue, 0);
  NativeCallUtil::Instance().ReportEvent(Category::PkGame, EventName::ga_pkgame_answer, ReportEventType::task,
                                         battle.IsRightAnswer(chooseValue) ? WayType::right : WayType::wrong);
}

void BattlePanel::OnAidClick() {
  if (!allowQuiz || chooseValue != -1) return;
  wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // Too few lanterns, or no config, only shows the warning; the turn stays open and the player can
  // still tap a choice.
  if (!config || config->prop < kAidCost) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::ENOUGH_LANTERN, POPTYPE::warning, 1.5f);
    return;
  }
  // Taken at once here; the server's count comes back with the battle result.
  config->prop -= kAidCost;
  RefreshLanterns();
  // The aid uses up the turn as a tap does, which also keeps Tick from sending -1 when time runs
  // out.
  allowQuiz = false;
  BattleController& battle = BattleController::Instance();
  chooseValue = battle.GetTopicAnswer();
  battle.ChooseAnswer(true, chooseValue, 1);
}

void BattlePanel::OnShowResult(const BaseEvent& evt) {
  const auto* result = evt.Get<wire::GetResult>();
  if (!result) return;
  const bool end = result->end == 1;
  if (BattleController::Instance().IsSelf(result->session_id)) {
    Roll(selfScore_, result->scores);
    MarkOwn(result->choice_value);
    // If the opponent's result came first with end 0, its choice was marked with changeColor
    // false; the mark is now repeated with true.
    if (end) MarkOther(otherChooseValue, true);
  } else {
    otherAnswered_ = true;
    otherChooseValue = result->choice_value;
    Roll(otherScore_, result->scores);
    MarkOther(result->choice_value, end);
  }
  // When the countdown has closed the question already, a second CloseQuestion would restart the
  // 1.5 s wait and delay readyToGo.
  if (end && !showResult) CloseQuestion();
}

void BattlePanel::MarkOwn(int value) {
  BattleController& battle = BattleController::Instance();
  const bool right = battle.IsRightAnswer(value);
  SoundManager::Instance().PlaySound(right ? "right" : "wrong");
  if (!right) NativeCallUtil::Instance().Shock();
  // A value that matches no visible choice, such as the -1 of a timeout, has no entry to mark, so
  // the right answer is marked in its place.
  if (ChoiceItem* item = ChoiceOf(value)) {
    item->ShowResult(right, true, true, true);
  } else if (ChoiceItem* answer = ChoiceOf(battle.GetTopicAnswer())) {
    answer->ShowResult(true, false, true, true);
  }
}

void BattlePanel::MarkOther(int value, bool changeColor) {
  BattleController& battle = BattleController::Instance();
  ChoiceItem* item = ChoiceOf(value);
  const bool known = item != nullptr;
  if (!item) item = ChoiceOf(battle.GetTopicAnswer());
  if (!item) return;
  // Read before ShowResult, because the restore below must not free a choice that was inert before
  // this mark.
  const bool wasInert = item->isShowResult;
  item->ShowResult(known ? battle.IsRightAnswer(value) : true, known, changeColor, false);
  // The opponent's mark does not take the choice from a player who has yet to answer.
  if (!wasInert && allowQuiz && chooseValue == -1) item->isShowResult = false;
}

// The target is the new total, not the gain: with 20 on screen and 50 given, the text rolls from
// 20 to 50. Text without a leading number parses as 0.
void BattlePanel::Roll(engine::Text* score, int to) {
  if (!score) return;
  const long long shown = std::strtoll(score->text().c_str(), nullptr, 10);
  CommonUtil::RollNumTextAni(score, shown, to, 0.5f);
}

// ---- Closing ----

void BattlePanel::CloseQuestion() {
  showResult = true;
  StopCountdown();
  allowQuiz = false;
  if (ChoiceItem* answer = ChoiceOf(BattleController::Instance().GetTopicAnswer())) answer->ShowRight();
  // A final result can arrive while the intro still runs; stopping it keeps OpenQuestion from
  // allowing answers again.
  sequence_.Stop();
  sequence_ = engine::StartRoutine(this, Closing());
}

engine::Routine BattlePanel::Closing() {
  co_await engine::WaitForSeconds(1.5f);
  BattleController& battle = BattleController::Instance();
  // The last question stays on screen and reports after 1.5 s; the others take 2 s, because the
  // fade-out comes first.
  if (!battle.IsLastOneTopic()) {
    if (pictureShown_) {
      if (pictureGroup_) engine::tween::Fade(pictureGroup_, 0, kFadeSeconds);
    } else if (questionText_) {
      engine::tween::Fade(questionText_, 0, kFadeSeconds);
    }
    if (choiceGroup_) engine::tween::Scale(choiceGroup_, 0.0f, kFadeSeconds).SetEase(engine::Ease::kOutCubic);
    co_await engine::WaitForSeconds(kFadeSeconds);
    if (badge_) badge_->SetActive(false);
  }
  // The controller replaces -1 with the index of the question just closed.
  battle.SendReadyEvent(-1);
}

// ---- Leaving ----

void BattlePanel::OnCloseClick() {
  // The exit question opens only while an answer is awaited, so not during the intro, after
  // answering or while closing.
  if (!allowQuiz) return;
  ModuleManager::Instance().Show(ModuleType::BattleExitConfirmPanel);
}

void BattlePanel::OnAbandon(const BaseEvent&) {
  // Stopping the countdown keeps a time-up answer from following the abandon message. The screen
  // is not closed here; BackToStart hides it.
  StopCountdown();
  allowQuiz = false;
  BattleController::Instance().AbandonBattle();
}

}  // namespace pellumo
