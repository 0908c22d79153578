/*
 * Carries a teaser level from its creation to its verdict. Awake fills in the title and subscribes
 * to answer reports, and OnChooseAnswer routes each report by the answers mode to ChooseRight,
 * ChooseWrong or the delaying block. Both judgements are gated by status, which leaves READY on
 * the first right answer and so closes the level to further ones. Marks are templates instantiated
 * under the level's node, so their positions are in its space.
 */
#include "modes/teaser/BaseTeaserTopic.h"

#include "core/boot/Debug.h"
#include "core/boot/SetTimeout.h"
#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/util/AssetPathUtil.h"
#include "engine/render/Text.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/blocks/TeaserDelayedRight.h"
#include "modes/teaser/blocks/TeaserRetryReset.h"

namespace pellumo {

void BaseTeaserTopic::Deserialize(engine::FieldReader& reader) {
  reader.ReadEnum("answers", answers,
                  {{"judge", Answers::judge},
                   {"rightOnly", Answers::rightOnly},
                   {"delayedRight", Answers::delayedRight},
                   {"none", Answers::none}});
}

void BaseTeaserTopic::Awake() {
  status = TeaserStatus::READY;
  TeaserController& controller = TeaserController::Instance();
  level_ = controller.level;
  engine::Node* title = node()->Find("TeaserTitle");
  if (!title) title = node()->Find("title/TeaserTitle");
  teaserTitle = title ? title->GetComponent<engine::Text>() : nullptr;
  if (teaserTitle) {
    teaserTitle->SetText(controller.GetLevelTitle());
  } else {
    Debug::LogWarning("teaser level " + std::to_string(level_) + ">>>>>> the template has no TeaserTitle");
  }
  // In "none" mode nothing is subscribed, so the matching case in OnChooseAnswer is reached only
  // by a direct call.
  if (answers != Answers::none) {
    listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_CHOOSE_ANSWER,
                     EventListener::Of(this, &BaseTeaserTopic::OnChooseAnswer));
  }
  // Comes last so that a derived script finds the level number, the title and the listener already
  // in place.
  OnCreate();
}

// The dispatcher is global and outlives the level, so a listener left on it would call into a
// destroyed object.
void BaseTeaserTopic::OnDestroy() { listeners.Release(); }

void BaseTeaserTopic::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  // An event that carries no choose-result data is ignored rather than judged.
  if (!data) return;
  switch (answers) {
    case Answers::judge:
      if (data->isRight) {
        ChooseRight(data->vector2);
      } else {
        ChooseWrong(data->vector2);
      }
      break;
    case Answers::rightOnly:
      if (data->isRight) ChooseRight(data->vector2);
      break;
    case Answers::delayedRight:
      if (!data->isRight) {
        ChooseWrong(data->vector2);
      } else if (auto* delayed = node()->GetComponent<TeaserDelayedRight>()) {
        delayed->Trigger(data->vector2);
      } else {
        Debug::LogError("teaser level " + std::to_string(level_) + ">>>>>> answers is delayedRight without a TeaserDelayedRight");
        // Without the block there is nothing to delay the answer, so it is judged at once and the
        // level can still be won.
        ChooseRight(data->vector2);
      }
      break;
    case Answers::none:
      break;
  }
}

void BaseTeaserTopic::ChooseRight(engine::Vec2 vector2) {
  if (status != TeaserStatus::READY) return;
  // Set before the mark, the timer and the report, so a second right answer cannot show the result
  // panel or report twice.
  status = TeaserStatus::DONE;
  solved_ = true;
  ShowMark("TeaserRight", vector2);
  // Not tied to the level: the result dialog comes even if the level screen closes meanwhile.
  SetTimeout::Start(Action([] { ModuleManager::Instance().Show(ModuleType::TeaserResultPanel); }), 1.0f, true);
  NativeCallUtil::Instance().ReportEvent(Category::funnyquiz, EventName::ga_game_answers_click, ReportEventType::task,
                                         WayType::right, ReportValue(level_));
}

void BaseTeaserTopic::ChooseWrong(engine::Vec2 vector2) {
  if (status != TeaserStatus::READY) return;
  // The block takes over the whole wrong try, including whether MarkWrong is called; carrying on
  // below as well could show and report the same try twice.
  if (auto* reset = node()->GetComponent<TeaserRetryReset>()) {
    reset->Begin(*this, vector2);
    return;
  }
  MarkWrong(vector2);
}

// Neither checks nor changes status: callers decide whether a wrong try counts, and the level
// stays open for another one.
void BaseTeaserTopic::MarkWrong(engine::Vec2 vector2) {
  GlobalDispatcher::Instance().DispatchEvent(EventType::TEASER_CHOOSE_WRONG);
  ShowMark("TeaserWrong", vector2);
  NativeCallUtil::Instance().ReportEvent(Category::funnyquiz, EventName::ga_game_answers_click, ReportEventType::task,
                                         WayType::wrong, ReportValue(level_));
}

void BaseTeaserTopic::ShowMark(const char* templateName, engine::Vec2 at) {
  auto mark = engine::Engine::Get().templates().Instantiate(AssetPathUtil::GetComponent(templateName), node());
  // A mark that cannot be made is only logged; the judgement and its report go ahead without it.
  if (!mark) {
    Debug::LogError("teaser mark>>>>>> " + mark.error().message);
    return;
  }
  mark.value()->SetAnchoredPosition(at);
}

engine::Tween BaseTeaserTopic::Delay(float seconds, std::function<void()> action) {
  // The tween serves purely as a timer: its running value is discarded and only its completion
  // matters. Being bound to the node, it does not outlast the level.
  return engine::tween::Value(node(), 0, 1, seconds, [](float) {}).SetUnscaled().OnComplete(std::move(action));
}

engine::Vec2 BaseTeaserTopic::LevelPosition(const engine::Node* n) const {
  if (!n) return {};
  return node()->InverseTransformPoint(n->worldPosition());
}

}  // namespace pellumo
