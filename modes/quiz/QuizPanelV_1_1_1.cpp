/*
 * Runs the question screen around gameStatus: a QUIZ event draws a question, the end of its intro
 * opens it for input, and a pick, a lantern request or a confirmed leave closes it again. A pick
 * comes from CHOOSE_ANSWER or from the answer to a reveal request; ShowPick marks it, and one
 * second later OnPickTimer either opens the revive offer or passes chooseValue to QuizController.
 * The QUIZ after that runs ChangeOver, which clears the old question away before DrawQuestion
 * replaces topic_. chooseValue, isReborn and withoutWrongAnswers hold for one question and start
 * afresh in ResetQuestionState.
 */
#include "modes/quiz/QuizPanelV_1_1_1.h"

#include <algorithm>
#include <string>

#include "core/panels/AlertData.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/boot/SetTimeout.h"
#include "core/util/SoundManager.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/routine/Wait.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "core/widgets/ChoiceItem.h"
#include "modes/quiz/QuizController.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// Used both as the length of the fades and as the wait after them, so ChangeOver redraws when the
// old question has just faded out. Change the two together.
constexpr float kFadeSeconds = 0.5f;
constexpr float kPickSeconds = 1.0f;  // a pick stays on screen this long before it goes on

EventListener Listener(QuizPanelV_1_1_1* self, void (QuizPanelV_1_1_1::*handler)(const BaseEvent&)) {
  return EventListener::Of(self, handler);
}

// Ad events carry the placement's description as a string; an event without such a payload matches
// no placement.
bool IsPlacement(const BaseEvent& evt, AdName name) {
  const auto* text = evt.Get<std::string>();
  return text && *text == CommonUtil::ToDescription(name);
}

}  // namespace

void QuizPanelV_1_1_1::OnAwake() {
  AppModule::OnAwake();
  closeBtn_ = Part<engine::Button>("TopBar/CloseBtn");
  lanternText_ = Part<engine::Text>("TopBar/LanternGroup/Value");
  for (int i = 0; i < 5; ++i)
    if (auto* star = Part<engine::Image>("Question/Stars/Star" + std::to_string(i))) stars_[i] = star->node();
  questionText_ = Part<engine::Text>("Question/TextGroup/Text");
  // The group is found through its text, so a missing text part leaves both null and DrawQuestion
  // skips both.
  textGroup_ = questionText_ ? questionText_->node()->parent() : nullptr;
  pictureGroup_ = Part<engine::CanvasGroup>("Question/PictureGroup");
  pictureNode_ = pictureGroup_ ? pictureGroup_->node() : nullptr;
  picture_ = Part<engine::Image>("Question/PictureGroup/Frame/Picture");
  caption_ = Part<engine::Text>("Question/PictureGroup/Caption");
  for (int i = 0; i < 4; ++i)
    choices_[i] = Part<ChoiceItem>("Choices/Items/Choice" + std::to_string(i));
  // The choice group, which scales in and out as a whole, holds the choices.
  choiceGroup_ = choices_[0] ? choices_[0]->node()->parent() : nullptr;
  removeBtn_ = Part<engine::Button>("Props/RemoveBtn");
  revealBtn_ = Part<engine::Button>("Props/RevealBtn");
  adBtn_ = Part<engine::Button>("Props/AdBtn");
  adRewardText_ = Part<engine::Text>("Props/AdBtn/Cost/N");
  counterText_ = node()->FindComponent<engine::Text>("Question/Counter");
  removeCostText_ = Part<engine::Text>("Props/RemoveBtn/Cost/N");
  revealCostText_ = Part<engine::Text>("Props/RevealBtn/Cost/N");
  helpBtn_ = Part<engine::Button>("Props/HelpBtn");
  flash_ = Part<engine::CanvasGroup>("Flash");
}

void QuizPanelV_1_1_1::Wire(engine::Button* button, void (QuizPanelV_1_1_1::*handler)()) {
  listeners.OnClick(button, [this, handler] { (this->*handler)(); });
}

void QuizPanelV_1_1_1::OnShow() {
  AppModule::OnShow();
  RefreshLanterns();
  if (adRewardText_) {
    const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
    adRewardText_->SetText(std::to_string(config ? config->ad_prop_reward.max_reward : 0));
  }
  if (removeCostText_) removeCostText_->SetText(std::to_string(RemoveCost()));
  if (revealCostText_) revealCostText_->SetText(std::to_string(RevealCost()));
  if (flash_) flash_->SetAlpha(0);
  // The count starts at zero for each game, and isFirst makes the first QUIZ draw at once, as
  // there is no old question to fade out.
  topicIndex = 0;
  // Any state but READY keeps the controls inert, here until the first question's intro has ended.
  gameStatus = GameStatus::RESPONSE;
  isFirst = true;

  AdMananger& ads = AdMananger::Instance();
  ads.PreloadAd(AdName::PellumoGame_Intquiz, AdType::game_level_int);
  ads.PreloadAd(AdName::PellumoGame_Answeraccount, AdType::result_card);
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);

  GlobalDispatcher& global = GlobalDispatcher::Instance();
  listeners.Listen(global, EventType::QUIZ, Listener(this, &QuizPanelV_1_1_1::OnQuiz));
  listeners.Listen(global, EventType::CHOOSE_ANSWER, Listener(this, &QuizPanelV_1_1_1::OnChooseAnswer));
  listeners.Listen(global, EventType::REBORN, Listener(this, &QuizPanelV_1_1_1::OnReborn));
  HttpManager& http = HttpManager::Instance();
  listeners.Listen(http, EventType::USE_LANTERN, Listener(this, &QuizPanelV_1_1_1::OnUseLantern));
  listeners.Listen(http, EventType::UPDATE_LANTERN, Listener(this, &QuizPanelV_1_1_1::OnUpdateLantern));
  listeners.Listen(ads, EventType::AD_DISPLAY_SUCCESS, Listener(this, &QuizPanelV_1_1_1::OnAdDisplaySuccess));

  Wire(removeBtn_, &QuizPanelV_1_1_1::OnRemoveClick);
  Wire(revealBtn_, &QuizPanelV_1_1_1::OnRevealClick);
  Wire(adBtn_, &QuizPanelV_1_1_1::OnAdClick);
  Wire(helpBtn_, &QuizPanelV_1_1_1::OnHelpClick);
  Wire(closeBtn_, &QuizPanelV_1_1_1::OnCloseClick);
}

void QuizPanelV_1_1_1::OnHide() {
  AppModule::OnHide();
  // A pick timer left running would open the revive offer or send an answer after the screen has
  // gone. Clear has to be given the same object and method as Start.
  SetTimeout::Clear(Action::Of(this, &QuizPanelV_1_1_1::OnPickTimer));
  questionRoutine_.Stop();
  lanternWatch_.Cancel();
}

// ---- Questions ----

void QuizPanelV_1_1_1::OnQuiz(const BaseEvent& evt) {
  const auto* next = evt.Get<wire::QuizTopic>();
  if (!next) return;
  // Reported before the increment, so the first question is sent as 0 while its counter on the
  // card reads 1.
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_gamepage_question, ReportEventType::tab,
                                         topicIndex);
  ++topicIndex;
  // A routine still running belongs to the question before; left alone it could draw that one over
  // the new question or open input too early.
  questionRoutine_.Stop();
  if (isFirst) {
    isFirst = false;
    DrawQuestion(*next);
  } else {
    questionRoutine_ = engine::StartRoutine(this, ChangeOver(*next));
  }
}

// `next` is taken by value: the routine draws it only after its waits, when the event's payload
// may be gone, and a coroutine keeps its value parameters in its frame. The old question stays for
// 1 s and fades for 0.5 s; Intro then takes 2 s, so input opens about 3.5 s after QUIZ, against 2
// s for the first question.
engine::Routine QuizPanelV_1_1_1::ChangeOver(wire::QuizTopic next) {
  co_await engine::WaitForSeconds(1);
  // pictureShown_ still describes the old question here, because DrawQuestion has not run yet.
  if (pictureShown_) {
    if (pictureGroup_) engine::tween::Fade(pictureGroup_, 0, kFadeSeconds);
  } else if (questionText_) {
    engine::tween::Fade(questionText_, 0, kFadeSeconds);
  }
  if (choiceGroup_) engine::tween::Scale(choiceGroup_, 0.0f, kFadeSeconds).SetEase(engine::Ease::kOutCubic);
  co_await engine::WaitForSeconds(kFadeSeconds);
  DrawQuestion(next);
}

void QuizPanelV_1_1_1::DrawQuestion(const wire::QuizTopic& next) {
  topic_ = next;
  // Which question of the game this is, counted from 1.
  if (counterText_) counterText_->SetText("Question " + std::to_string(topicIndex));
  // A difficulty of 3 lights Star0 to Star2; 0 lights none, and 5 or more lights all five.
  for (int i = 0; i < 5; ++i)
    if (stars_[i]) stars_[i]->SetActive(i < topic_.difficulty);

  if (questionText_) questionText_->SetText("");
  if (caption_) caption_->SetText("");
  // Every type other than TEXT is laid out as a picture with a caption.
  pictureShown_ = topic_.question_type != static_cast<int>(wire::QuestionType::TEXT);
  if (textGroup_) textGroup_->SetActive(!pictureShown_);
  if (pictureNode_) pictureNode_->SetActive(pictureShown_);
  if (!pictureShown_) {
    if (questionText_) {
      questionText_->SetText(topic_.desc);
      questionText_->SetAlpha(0);
      // A fade left over from the previous question would go on changing the same alpha, so it is
      // ended before the new one starts.
      engine::tween::KillAll(questionText_->node());
      engine::tween::Fade(questionText_, 1, kFadeSeconds);
    }
  } else {
    if (picture_) picture_->SetSprite(CommonUtil::LoadTopicImage(topic_.image));
    if (caption_) CommonUtil::SetTextWithEllipsis(caption_, topic_.desc);
    if (pictureGroup_) {
      pictureGroup_->SetAlpha(0);
      engine::tween::KillAll(pictureNode_);
      engine::tween::Fade(pictureGroup_, 1, kFadeSeconds);
    }
  }

  // The screen has four choice places; a question with fewer choices leaves the rest empty.
  for (int i = 0; i < 4; ++i) {
    if (!choices_[i]) continue;
    // With three entries in the list, places 0 to 2 are filled and place 3 is hidden; entries
    // after the fourth have no place.
    const bool present = i < static_cast<int>(topic_.list.size());
    choices_[i]->node()->SetActive(present);
    if (present) {
      // Ends animations left from the previous question before the place is filled again.
      engine::tween::KillAll(choices_[i]->node());
      choices_[i]->SetInfo(topic_.list[i], i);
    }
  }
  // The handle now stands for the intro, so the next QUIZ or OnHide stops it too.
  questionRoutine_ = engine::StartRoutine(this, Intro());
}

// Keeps the choices scaled to nothing for 1.5 s while the question is read, then grows them for
// 0.5 s. Input opens only after that, so no choice can be picked while still growing.
engine::Routine QuizPanelV_1_1_1::Intro() {
  if (choiceGroup_) {
    engine::tween::KillAll(choiceGroup_);
    choiceGroup_->SetLocalScale({0, 0});
  }
  co_await engine::WaitForSeconds(1.5f);
  if (choiceGroup_) engine::tween::Scale(choiceGroup_, 1.0f, kFadeSeconds).SetEase(engine::Ease::kOutBack);
  co_await engine::WaitForSeconds(kFadeSeconds);
  ResetQuestionState();
}

void QuizPanelV_1_1_1::ResetQuestionState() {
  chooseValue = -1;
  gameStatus = GameStatus::READY;
  withoutWrongAnswers.clear();
  // RemoveOneWrongChoice may have disabled the button during the previous question.
  if (removeBtn_) removeBtn_->SetInteractable(true);
  isReborn = false;
}

// ---- Picking ----

void QuizPanelV_1_1_1::OnChooseAnswer(const BaseEvent& evt) {
  const int* value = evt.Get<int>();
  // -1 means that nothing is picked. Together with READY this drops further taps in the second
  // before OnPickTimer runs.
  if (!value || chooseValue != -1 || gameStatus != GameStatus::READY) return;
  chooseValue = *value;
  ShowPick();
  SetTimeout::Start(Action::Of(this, &QuizPanelV_1_1_1::OnPickTimer), kPickSeconds, true);
}

// Expects chooseValue to be set by the caller, and leaves READY so that nothing else can be
// pressed while the pick is on show. Taps and the reveal prop both come through here.
void QuizPanelV_1_1_1::ShowPick() {
  gameStatus = GameStatus::RESULT;
  const bool right = chooseValue == topic_.answer;
  if (!right) {
    if (flash_) {
      engine::tween::KillAll(flash_->node());
      flash_->SetAlpha(1);
      engine::tween::Fade(flash_, 0, 0.2f);
    }
    NativeCallUtil::Instance().Shock();
  }
  SoundManager::Instance().PlaySound(right ? "right" : "wrong");
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_gamepage_answer, ReportEventType::task,
                                         right ? WayType::right : WayType::wrong);
  // Marks the picked choice alone. After a wrong pick the right choice is not given away, so the
  // question can still be played after a revive.
  for (ChoiceItem* item : choices_)
    if (item && item->node()->activeSelf() && item->value == chooseValue) item->ShowResult(right, true, true, true);
}

// isReborn is set when the offer is made, so each question gets one offer at most. With answer 2,
// a first pick of 0 opens RebornPanel; if the player is revived and then picks 1, that 1 goes to
// the controller. A right pick goes there directly.
void QuizPanelV_1_1_1::OnPickTimer() {
  if (!isReborn && chooseValue != topic_.answer) {
    isReborn = true;
    ModuleManager::Instance().Show(ModuleType::RebornPanel);
  } else {
    QuizController::Instance().ChooseResult(chooseValue);
  }
}

void QuizPanelV_1_1_1::OnReborn(const BaseEvent& evt) {
  const bool* revived = evt.Get<bool>();
  if (!revived) return;
  if (*revived) {
    // The wrong pick stays marked and inert; the player picks again among the others.
    chooseValue = -1;
    gameStatus = GameStatus::READY;
  } else {
    // chooseValue still holds the wrong pick, which now becomes the final answer.
    QuizController::Instance().ChooseResult(chooseValue);
  }
}

// ---- Lanterns ----

int QuizPanelV_1_1_1::RemoveCost() {
  // Until the server's rules are there, the record's own default applies. Button label and click
  // check both call this function, so they use the same rule.
  const wire::AdBannerGameConfig* rules = HttpManager::Instance().AdBannerGameConfig();
  return rules ? rules->remove_prop_cost : wire::AdBannerGameConfig{}.remove_prop_cost;
}

int QuizPanelV_1_1_1::RevealCost() {
  const wire::AdBannerGameConfig* rules = HttpManager::Instance().AdBannerGameConfig();
  return rules ? rules->reveal_prop_cost : wire::AdBannerGameConfig{}.reveal_prop_cost;
}

void QuizPanelV_1_1_1::OnRemoveClick() {
  if (gameStatus != GameStatus::READY) return;
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // A missing configuration counts as too few lanterns. With a cost of 3, holding 3 is enough and
  // holding 2 opens the alert; gameStatus stays READY, so the question goes on afterwards.
  if (!config || config->prop < RemoveCost()) {
    ModuleManager::Instance().Show(ModuleType::LanternAlertPanel);
    return;
  }
  UseLantern(0);
}

void QuizPanelV_1_1_1::OnRevealClick() {
  if (gameStatus != GameStatus::READY) return;
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  if (!config || config->prop < RevealCost()) {
    ModuleManager::Instance().Show(ModuleType::LanternAlertPanel);
    return;
  }
  UseLantern(1);
}

void QuizPanelV_1_1_1::UseLantern(int useType) {
  // Set before the request goes out, so a second press cannot send another one while the answer is
  // awaited. useType 0 removes a wrong choice, 1 reveals the answer.
  gameStatus = GameStatus::USE_ITEM;
  HttpManager::Instance().RequestUseLantern(useType, topic_.question_id);
  // An error answer (the server's text is shown) gives the question back, lanterns unchanged.
  lanternWatch_.Start(CmdEnum::USE_LANTERN, this, [this] {
    // Only a question still waiting for this request is given back; a state set in the meantime is
    // kept.
    if (gameStatus == GameStatus::USE_ITEM) gameStatus = GameStatus::READY;
  });
}

void QuizPanelV_1_1_1::OnUseLantern(const BaseEvent& evt) {
  const auto* used = evt.Get<wire::UseLantern>();
  if (!used) return;
  // Tells the watch that the request was answered, so its error path does not run for it.
  lanternWatch_.Answered();
  // Final for a removal. For a reveal, ShowPick replaces it with RESULT straight away.
  gameStatus = GameStatus::READY;
  if (used->use_type != 0) {
    // The revealed answer is played like the player's own pick, with the same marking and delay;
    // as it equals topic_.answer, OnPickTimer sends it without a revive offer.
    chooseValue = used->answer;
    ShowPick();
    SetTimeout::Start(Action::Of(this, &QuizPanelV_1_1_1::OnPickTimer), kPickSeconds, true);
  } else {
    RemoveOneWrongChoice(used->answer);
  }
}

void QuizPanelV_1_1_1::RemoveOneWrongChoice(int answer) {
  // Wrong choices still on offer: not the answer, not removed before, and not already marked
  // (a wrong pick that was revived is known to be wrong, removing it again would waste the lantern).
  std::vector<ChoiceItem*> candidates;
  for (ChoiceItem* item : choices_) {
    // With values 0 to 3, answer 2 and a revived wrong pick of 0, the candidates are 1 and 3.
    if (!item || !item->node()->activeSelf() || item->value == answer || item->isShowResult) continue;
    if (std::find(withoutWrongAnswers.begin(), withoutWrongAnswers.end(), item->value) != withoutWrongAnswers.end())
      continue;
    candidates.push_back(item);
  }
  if (!candidates.empty()) {
    // The result indexes the vector, so it has to stay below size().
    ChoiceItem* removed = candidates[CommonUtil::GetRandomNum(0, static_cast<int>(candidates.size()), false)];
    removed->ShowResult(false, false, true, true);
    if (removed->group()) engine::tween::Fade(removed->group(), 0, kFadeSeconds);
    // A removed choice fades out but its node stays active, so this list is what keeps it from
    // being drawn again.
    withoutWrongAnswers.push_back(removed->value);
  }
  // OnRemoveClick does not count removals; disabling the button holds the limit until
  // ResetQuestionState enables it for the next question.
  if (static_cast<int>(withoutWrongAnswers.size()) >= kMaxRemoved && removeBtn_) removeBtn_->SetInteractable(false);
}

void QuizPanelV_1_1_1::OnUpdateLantern(const BaseEvent&) { RefreshLanterns(); }

void QuizPanelV_1_1_1::RefreshLanterns() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // Without a configuration the number shown before stays.
  if (lanternText_ && config) lanternText_->SetText(std::to_string(config->prop));
}

void QuizPanelV_1_1_1::OnAdClick() {
  if (gameStatus != GameStatus::READY) return;
  // The server pays no lanterns for an ad once the day's are used up: no ad that cannot pay.
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // Only a known count of zero or less stops the ad; without a configuration it is played.
  if (config && config->ad_prop_reward.reward_count <= 0) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::AD_BANNER_LIMIT_TIP, POPTYPE::normal, 1.5f);
    return;
  }
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Buyhits, AdType::reward, true, true);
}

void QuizPanelV_1_1_1::OnAdDisplaySuccess(const BaseEvent& evt) {
  // Ads of other placements raise the same event, and only this one is paid in lanterns.
  if (!IsPlacement(evt, AdName::PellumoGame_Buyhits)) return;
  HttpManager::Instance().RequestAdBannerReward(RewardTypeSend::LANTERN_REWARD);
}

void QuizPanelV_1_1_1::OnHelpClick() {
  if (gameStatus != GameStatus::READY) return;
  ModuleManager::Instance().Show(ModuleType::LanternHelpPanel);
}

// ---- Leaving ----

void QuizPanelV_1_1_1::OnCloseClick() {
  // The question stays READY behind the alert, so cancelling has no state to restore.
  if (gameStatus != GameStatus::READY) return;
  AlertData alert;
  alert.title = "Tips";
  alert.msg = Constant::CONFIRM_LEAVE_QUIZ;
  alert.onOK = Action::Of(this, &QuizPanelV_1_1_1::OnConfirmLeave);
  alert.onClose = Action::Of(this, &QuizPanelV_1_1_1::OnCancelLeave);
  ModuleManager::Instance().Show(ModuleType::AlertPanel, alert);
  AdMananger::Instance().ShowAd(AdName::PellumoGame_tipsnative, AdType::exittip_card, false, false);
}

void QuizPanelV_1_1_1::OnConfirmLeave() {
  // Keeps the controls inert while the controller handles the leave.
  gameStatus = GameStatus::REQUEST;
  // While a question is READY chooseValue is -1, which tells the controller that the player leaves
  // without choosing.
  QuizController::Instance().ChooseResult(chooseValue);
  AdMananger::Instance().HideAd(AdName::PellumoGame_tipsnative, AdType::exittip_card);
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_gamepage_back, ReportEventType::tab);
}

// Hides the ad that was shown together with the alert, as OnConfirmLeave does on the other way
// out.
void QuizPanelV_1_1_1::OnCancelLeave() {
  AdMananger::Instance().HideAd(AdName::PellumoGame_tipsnative, AdType::exittip_card);
}

}  // namespace pellumo
