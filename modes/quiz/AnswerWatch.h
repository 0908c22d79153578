#pragma once

#include <functional>
#include <memory>

#include "protocol/wire/CmdEnum.h"

namespace engine {
class Component;
}

namespace pellumo {

using wire::CmdEnum;

// Watches a command that was just sent for the answer event that should follow it.
//
// The request pipeline raises no bus event after an error answer: it shows the server's text in
// the alert dialog and stops (a network failure ends in NETWORK_ERROR once that alert is closed,
// after which the hub starts over). A screen waiting for the answer would wait for ever. The
// watch hears the pipeline's "this answer will not come" for its command
// (HttpManager::SendFailed), waits until the alert dialog is closed, and then runs `onMissed`, or
// `onReset` when the alert ended in the network-error reset. Answered() ends the watch.
//
// One command at a time: Start replaces a watch under way. The work runs as a routine on `owner`
// and ends with it. Main thread only.
class AnswerWatch {
 public:
  AnswerWatch() = default;
  ~AnswerWatch();
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  void Start(CmdEnum command, engine::Component* owner, std::function<void()> onMissed,
             std::function<void()> onReset = {});
  // The answer arrived: nothing more happens.
  void Answered() { Cancel(); }
  void Cancel();
  bool IsWatching() const;

  struct State;  // shared with the watching routine

 private:
  std::shared_ptr<State> state_;
};

}  // namespace pellumo
