#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pellumo {

// A value crossing the host boundary: an argument of a host method or its result.
using HostValue = std::variant<std::monostate, bool, int, int64_t, double, std::string>;

// The host application the game runs in, called by method name. The desktop host implements it
// in host/; tests install their own.
class IHostActivity {
 public:
  virtual ~IHostActivity() = default;
  virtual HostValue Call(std::string_view method, const std::vector<HostValue>& args) = 0;
};

// Where the game's ads go and how a share is sent, as the host's callbacks report them.
enum class ShareChannel { App = 0, Facebook = 1, Twitter = 2, Whatsapp = 3, Messenger = 4, System = 5 };

// Calls methods of the host by name and returns their results synchronously. Asynchronous
// answers come back as messages to Main (OnAdCallback, OnAdLoadSuccessCallback, OnSkipSplashAd).
class NativeCallUtil {
 public:
  static NativeCallUtil& Instance();

  void SetHost(std::shared_ptr<IHostActivity> host) { host_ = std::move(host); }
  IHostActivity* host() const { return host_.get(); }

  // Calls `method` with `args`; without a host nothing happens and the result is empty.
  HostValue Call(std::string_view method, const std::vector<HostValue>& args = {});

  bool IsDebug();

 private:
  std::shared_ptr<IHostActivity> host_;
};

}  // namespace pellumo
