// Test support: the one host application of the client tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/hostcalls/NativeCallUtil.h"
#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/KeyFile.h"

namespace testsupport {

// A host activity that writes down every call and answers from a table of results by method
// name (empty when absent). Made with the game server's keys it also does the host's part of a
// request, as the real host does: "encryption" enciphers the body and "getTKString" signs the
// device identifier (those two are answered, not written down). "isDebug" answers `debug` and
// "getReferrers" `referrer` unless the table says otherwise.
class RecordingHost : public pellumo::IHostActivity {
 public:
  struct Received {
    std::string method;
    std::vector<pellumo::HostValue> args;
  };
  // An analytics report: "reportEvent" with its three texts.
  struct Report {
    std::string category, eventName, param;
    bool operator==(const Report&) const = default;
  };

  RecordingHost() = default;
  explicit RecordingHost(const pellumo::wire::KeySet& keys);

  pellumo::HostValue Call(std::string_view method, const std::vector<pellumo::HostValue>& args) override;

  // The calls of one method as "method(arg, arg)", in order.
  std::vector<std::string> CallsOf(std::string_view method) const;
  std::vector<Report> Reports() const;
  // A value as the call lines write it.
  static std::string Text(const pellumo::HostValue& v);

  std::vector<std::string> calls;  // every call written down, as "method(arg, arg)"
  std::vector<Received> received;  // the same calls with their arguments as sent
  std::map<std::string, pellumo::HostValue> results;
  bool debug = false;
  std::string referrer;

 private:
  struct Cipher {
    pellumo::wire::BodyCipher cipher;
    pellumo::wire::TkSigner signer;
  };
  std::optional<Cipher> cipher_;
};

}  // namespace testsupport
