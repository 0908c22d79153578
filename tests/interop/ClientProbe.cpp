/*
 * Records the events a client delivers, under names subscribed before connecting, in two lists.
 * WaitFor takes entries off one and drops those that do not match, while CountDuring reads only
 * the other, so neither disturbs the other's view. Both poll the client themselves.
 */
#include "tests/interop/ClientProbe.h"

namespace interop {

ClientProbe::ClientProbe(engine::net::SocketIoClientOptions options, const std::vector<std::string>& events)
    : client(std::move(options)) {
  std::vector<std::string> all = {"open", "error", "close"};
  all.insert(all.end(), events.begin(), events.end());
  for (const auto& name : all) {
    // The handlers hold `this`, so the probe must stay where it was built.
    client.On(name, [this, name](const Json& payload) {
      unread.emplace_back(name, payload);
      seen.emplace_back(name, payload);
    });
  }
  client.Connect();
}

std::optional<Json> ClientProbe::WaitFor(const std::string& name, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Queued events are searched before the clock is read, so even a zero timeout finds one
    // already delivered.
    while (!unread.empty()) {
      auto [n, payload] = std::move(unread.front());
      unread.pop_front();
      if (n == name) return payload;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    client.PollFor(std::min(left, std::chrono::milliseconds(50)));
  }
}

int ClientProbe::CountDuring(const std::string& name, std::chrono::milliseconds duration) {
  const std::size_t before = seen.size();
  const auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) client.PollFor(std::chrono::milliseconds(20));
  int n = 0;
  for (std::size_t i = before; i < seen.size(); ++i) n += seen[i].first == name;
  return n;
}

}  // namespace interop
