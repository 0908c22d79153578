#pragma once

#include "engine/services/HttpResponse.h"
#include "engine/services/HttpTransfer.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// HTTP(S) transfers driven from the frame loop. Send() starts a transfer (it is on the wire when
// Send returns, as far as it can go without waiting) and returns at once; Poll(), called once per
// frame on the main thread, moves every transfer along without waiting and delivers the finished
// ones' callbacks, in the order the transfers finished, on the polling thread. Any number may be
// in flight; connections to a host are reused.
//
// Certificates and host names are always verified. There is no overall time limit unless
// one is set; the connect time-out bounds only the connection set-up.
//
// Not thread-safe: call everything from the thread that polls. Do not destroy the client
// from inside one of its callbacks; transfers still in flight when it goes are cancelled.
class HttpClient {
 public:
  struct Options {
    // Longest wait for a connection (TCP and TLS set-up); 0 keeps libcurl's default, 300 s.
    std::chrono::milliseconds connectTimeout{0};
    // Longest a whole transfer may take; 0 means no limit.
    std::chrono::milliseconds transferTimeout{0};
    // A PEM file of certificate authorities to trust instead of the system's; empty for the
    // system's store.
    std::string caFile;
    std::string userAgent = "Pellumo";
  };

  HttpClient();
  explicit HttpClient(Options options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Replaces the options for transfers sent from now on (those in flight keep theirs).
  void SetOptions(Options options);
  const Options& options() const;

  // Starts `request`; `onDone` (may be empty) runs from a later Poll() with the response.
  // A request that cannot even be started (bad header, unsupported scheme) completes with
  // a network error at the next Poll(), like any other failure.
  HttpTransfer Send(HttpRequest request, HttpTransfer::Callback onDone = {});
  HttpTransfer Post(std::string url, std::string body,
                    std::vector<std::pair<std::string, std::string>> headers,
                    HttpTransfer::Callback onDone = {});
  HttpTransfer Get(std::string url, HttpTransfer::Callback onDone = {});

  // Advances every transfer without blocking and runs the callbacks of those that finished.
  // Callbacks may send and cancel transfers (those they send start at once and are delivered by
  // a later Poll()), but must not call Poll() themselves.
  void Poll();

  // Spends up to `seconds` moving the transfers in flight (waiting on their sockets and libcurl's
  // timers), and returns as soon as one of them ended, so the next Poll() delivers it at once
  // (at once when one ended already). False at once when nothing is in flight. Not from inside a
  // callback.
  bool WaitForActivity(double seconds);

  // Sees every request as Send() takes it, before it goes out (a benchmark records the start-up
  // requests this way to replay them without the game around them). Empty: none.
  void SetSendObserver(std::function<void(const HttpRequest&)> observer);

  // Transfers sent and neither delivered nor cancelled yet.
  std::size_t InFlight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
