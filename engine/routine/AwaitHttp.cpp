/*
 * Parks a routine on a condition that rechecks the transfer at each routine stage, then turns the
 * outcome into a response.
 */
#include "engine/routine/AwaitHttp.h"

namespace engine {

void HttpTransferAwaiter::await_suspend(Routine::CoHandle h) const {
  detail::RoutineWait w;
  w.kind = detail::RoutineWait::Kind::kCondition;
  w.condition = [t = transfer_] { return Settled(t); };
  detail::SuspendRoutine(h, std::move(w));
}

HttpResponse HttpTransferAwaiter::await_resume() const {
  // Done is tested before anything else, so a delivered response wins over the failure texts.
  if (transfer_.Done()) return transfer_.Response();
  HttpResponse failed;
  failed.networkError = true;
  failed.error = transfer_.Valid() ? "the transfer was cancelled" : "no transfer was started";
  return failed;
}

}  // namespace engine
