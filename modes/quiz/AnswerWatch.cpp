#include "modes/quiz/AnswerWatch.h"

#include "core/bus/EventDispatcher.h"
#include "core/boot/GamesManager.h"
#include "core/panels/ModuleManager.h"
#include "engine/routine/Wait.h"
#include "protocol/HttpManager.h"

namespace pellumo {

struct AnswerWatch::State {
  std::function<void()> onMissed;
  std::function<void()> onReset;
  engine::ScopedConnection failure;  // the command's "this answer will not come"
  bool done = false;
  bool failed = false;
  bool reset = false;

  EventListener ResetListener() {
    return EventListener::Keyed(this, [this](const BaseEvent&) { reset = true; });
  }
  void Finish() {
    if (done) return;
    done = true;
    failure.Disconnect();
    GamesManager::Instance().RemoveEventListener(EventType::NETWORK_ERROR, ResetListener());
  }
};

namespace {

engine::Routine Watch(std::shared_ptr<AnswerWatch::State> state);

}  // namespace

AnswerWatch::~AnswerWatch() { Cancel(); }

void AnswerWatch::Cancel() {
  if (state_) state_->Finish();
  state_.reset();
}

bool AnswerWatch::IsWatching() const { return state_ && !state_->done; }

void AnswerWatch::Start(CmdEnum command, engine::Component* owner, std::function<void()> onMissed,
                        std::function<void()> onReset) {
  Cancel();
  state_ = std::make_shared<State>();
  state_->onMissed = std::move(onMissed);
  state_->onReset = std::move(onReset);
  State* state = state_.get();
  state_->failure = HttpManager::Instance().SendFailed(command).Add([state] { state->failed = true; });
  GamesManager::Instance().AddEventListener(EventType::NETWORK_ERROR, state_->ResetListener());
  if (owner) {
    engine::StartRoutine(owner, Watch(state_));
  } else {
    engine::StartRoutine(Watch(state_));
  }
}

namespace {

engine::Routine Watch(std::shared_ptr<AnswerWatch::State> state) {
  // Until the answer came (Answered) or the pipeline said it will not. (The waits are named
  // objects: a temporary holding a lambda inside a co_await expression is destroyed twice by
  // g++ 12.)
  const engine::WaitWhile waiting([state] { return !state->done && !state->failed; });
  co_await waiting;
  if (state->done) co_return;
  const engine::WaitWhile alertShown(
      [state] { return !state->done && ModuleManager::Instance().ModuleIsShow(ModuleType::AlertPanel); });
  co_await alertShown;
  // The alert's own action (the network-error reset) runs right after it closes.
  co_await engine::NextFrame();
  if (state->done) co_return;
  const bool reset = state->reset;
  auto action = reset ? state->onReset : state->onMissed;
  state->Finish();
  if (action) action();
}

}  // namespace

}  // namespace pellumo
