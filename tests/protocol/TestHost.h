// The host application as the tests script it: the request cipher and the "tk" signature with
// the embedded server's keys, the debug flag and the install referrer the test chooses, and a
// record of every other host call.
#pragma once

#include <string>
#include <vector>

#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlatformServices.h"
#include "protocol/wire/KeyFile.h"

namespace protocoltest {

class TestHost : public pellumo::IHostActivity {
 public:
  explicit TestHost(const pellumo::wire::KeySet& keys) : cipher_(keys.body_key), signer_(keys.tk_key) {}

  bool debug = false;
  std::string referrer;
  std::vector<std::string> otherCalls;  // method names of calls not answered above

  pellumo::HostValue Call(std::string_view method, const std::vector<pellumo::HostValue>& args) override {
    if (method == "encryption") return cipher_.Encrypt(std::get<std::string>(args.at(0)));
    if (method == "getTKString") return signer_.Sign(pellumo::PlatformServices::Get().DeviceId());
    if (method == "isDebug") return debug;
    if (method == "getReferrers") return referrer;
    otherCalls.emplace_back(method);
    return {};
  }

 private:
  pellumo::wire::BodyCipher cipher_;
  pellumo::wire::TkSigner signer_;
};

}  // namespace protocoltest
