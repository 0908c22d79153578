/*
 * Forwards named calls to the installed host and returns its answer.
 */
#include "core/NativeCallUtil.h"

#include "core/SingletonInstance.h"

namespace pellumo {

NativeCallUtil& NativeCallUtil::Instance() { return SingletonInstance<NativeCallUtil>::Instance(); }

HostValue NativeCallUtil::Call(std::string_view method, const std::vector<HostValue>& args) {
  if (!host_) return {};
  return host_->Call(method, args);
}

bool NativeCallUtil::IsDebug() {
  // Without a host the result holds no bool, so this gives false, as does an int 1.
  HostValue v = Call("isDebug");
  return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

}  // namespace pellumo
