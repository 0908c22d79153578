#include "engine/services/HttpClient.h"

#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>

#include <cctype>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

using testsupport::LoopbackHttpServer;
using testsupport::Reply;
using testsupport::SeenRequest;

// Polls like the frame loop does, a frame every millisecond, until `done` or a generous cap
// of real time (the cap only keeps a broken build from hanging; nothing here is timed).
bool PollUntil(HttpClient& client, const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Holds answers back until the test opens the gate of their name.
class Gates {
 public:
  void WaitFor(const std::string& name) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_.count(name) > 0; });
  }
  void Open(const std::string& name) {
    std::lock_guard lock(mutex_);
    open_[name] = true;
    changed_.notify_all();
  }
  void AwaitWaiting(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ >= n; });
  }
  int Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, bool> open_;
  int waiting_ = 0;
};

std::string AllByteValues() {
  std::string s;
  for (int rep = 0; rep < 3; ++rep) {
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  }
  return s;
}

TEST(HttpClient, PostDeliversTheRawBodyAndEveryHeaderIntact) {
  LoopbackHttpServer server([](const SeenRequest& r) { return Reply{200, "echo:" + r.body, {}}; });
  HttpClient client;
  const std::string body = AllByteValues();
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Authorization", ""},  // an empty token is still sent, with an empty value
      {"tk", "9b1c0ffee0ddf00d"},
      {"cid", "pellumo"},
      {"platform", "1"},
      {"X-Spaces", "a value with  spaces"}};
  HttpResponse got;
  bool called = false;
  client.Post(server.Url("/user/login"), body, headers, [&](const HttpResponse& r) {
    got = r;
    called = true;
  });
  ASSERT_TRUE(PollUntil(client, [&] { return called; }));

  EXPECT_FALSE(got.networkError) << got.error;
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.Text(), "echo:" + body);
  ASSERT_EQ(got.Bytes().size(), body.size() + 5);
  EXPECT_EQ(got.Bytes()[5 + 255], 255);

  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/user/login");
  EXPECT_EQ(seen[0].body, body);
  for (const auto& [name, value] : headers) {
    const std::string* v = seen[0].Header(name);
    ASSERT_NE(v, nullptr) << name << " was not sent";
    EXPECT_EQ(*v, value) << name;
  }
  EXPECT_EQ(seen[0].Header("Content-Type"), nullptr) << "no content type unless the caller gives one";
  EXPECT_EQ(seen[0].Header("Expect"), nullptr);
}

TEST(HttpClient, GetReturnsTheBytesOfAPicture) {
  std::string picture(300000, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7 + i / 256);
  LoopbackHttpServer server([&](const SeenRequest& r) {
    if (r.target == "/moved") return Reply{302, "", {{"Location", "/avatar.png"}}};
    return Reply{200, picture, {{"Content-Type", "image/png"}}};
  });
  HttpClient client;
  for (const char* target : {"/avatar.png", "/moved"}) {
    HttpTransfer t = client.Get(server.Url(target));
    ASSERT_TRUE(PollUntil(client, [&] { return t.Done(); })) << target;
    EXPECT_FALSE(t.Response().networkError) << t.Response().error;
    EXPECT_EQ(t.Response().status, 200) << target;
    EXPECT_EQ(t.Response().body, picture) << target;
  }
  EXPECT_EQ(server.Requests().front().method, "GET");
}

// A port that refuses connections: bound to get a free number, then closed.
std::uint16_t ClosedPort() {
  LoopbackHttpServer probe([](const SeenRequest&) { return Reply{}; });
  return probe.Port();
}

TEST(HttpClient, NetworkFailuresAndHttpStatusesAreToldApart) {
  LoopbackHttpServer server([](const SeenRequest& r) {
    if (r.target == "/boom") return Reply{500, "{\"code\":1}", {}};
    if (r.target == "/missing") return Reply{404, "nothing here", {}};
    if (r.target == "/hang-up") return Reply{200, "", {}, true};
    return Reply{200, "fine", {}};
  });
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/user/login";
  struct Case {
    const char* name;
    HttpRequest request;
    bool networkError;
    int status;
    std::string body;
  };
  auto post = [](std::string url, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return HttpRequest{HttpRequest::Method::Post, std::move(url), std::move(headers), "{}"};
  };
  const std::vector<Case> cases = {
      {"connection refused", post(refused), true, 0, ""},
      {"server error", post(server.Url("/boom")), false, 500, "{\"code\":1}"},
      {"not found", post(server.Url("/missing")), false, 404, "nothing here"},
      {"closed without answer", post(server.Url("/hang-up")), true, 0, ""},
      {"header with a line break", post(server.Url("/ok"), {{"tk", "a\r\nX-Injected: 1"}}), true, 0, ""},
      {"unsupported scheme", post("file:///etc/passwd"), true, 0, ""},
      {"plain success", post(server.Url("/ok")), false, 200, "fine"},
  };
  HttpClient client;
  std::vector<HttpTransfer> transfers;
  for (const auto& c : cases) transfers.push_back(client.Send(c.request));
  ASSERT_TRUE(PollUntil(client, [&] {
    for (const auto& t : transfers) if (!t.Done()) return false;
    return true;
  }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const HttpResponse& r = transfers[i].Response();
    EXPECT_EQ(r.networkError, cases[i].networkError) << cases[i].name << ": " << r.error;
    EXPECT_EQ(r.error.empty(), !cases[i].networkError) << cases[i].name << ": " << r.error;
    EXPECT_EQ(r.status, cases[i].status) << cases[i].name;
    EXPECT_EQ(r.body, cases[i].body) << cases[i].name;
  }
  for (const auto& seen : server.Requests()) {
    EXPECT_EQ(seen.Header("X-Injected"), nullptr) << "a refused header must never reach the server";
  }
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, TheConnectTimeOutEndsAConnectionThatNeverCompletes) {
  // A listener with a full accept queue: the kernel drops further connection attempts, so a
  // connection to it never completes.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // connect() returns once the handshake is done on the client's side; wait until the kernel has
  // queued the filler on the listener too, or the next attempt could still take the free slot.
  pollfd queued{listener, POLLIN, 0};
  ASSERT_EQ(::poll(&queued, 1, 5000), 1) << "the filler connection never reached the accept queue";

  HttpClient::Options options;
  options.connectTimeout = std::chrono::milliseconds(300);
  HttpClient client(options);
  HttpTransfer t = client.Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  ASSERT_TRUE(PollUntil(client, [&] { return t.Done(); }));
  EXPECT_TRUE(t.Response().networkError);
  // curl words it several ways: "Timeout was reached", "Connection timed out after 300
  // milliseconds", "Connection timeout after 300 ms".
  std::string error = t.Response().error;
  for (char& c : error) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(error.find("timeout") != std::string::npos || error.find("timed out") != std::string::npos)
      << t.Response().error;
  ::close(filler);
  ::close(listener);
}

TEST(HttpClient, CallbacksArriveInTheOrderTransfersFinishOnThePollingThread) {
  Gates gates;
  LoopbackHttpServer server([&](const SeenRequest& r) {
    gates.WaitFor(r.target);
    return Reply{200, r.target, {}};
  });
  HttpClient client;
  std::vector<std::string> order;
  const auto pollingThread = std::this_thread::get_id();
  auto record = [&](const HttpResponse& r) {
    EXPECT_EQ(std::this_thread::get_id(), pollingThread);
    order.push_back(r.body);
  };
  HttpTransfer first = client.Post(server.Url("/first"), "1", {}, record);
  HttpTransfer second = client.Post(server.Url("/second"), "2", {}, record);
  EXPECT_EQ(client.InFlight(), 2u);

  // Both requests reach the server while no answer has come back.
  ASSERT_TRUE(PollUntil(client, [&] { return gates.Waiting() == 2; }));
  gates.Open("/second");
  ASSERT_TRUE(PollUntil(client, [&] { return second.Done(); }));
  EXPECT_FALSE(first.Done());
  gates.Open("/first");
  ASSERT_TRUE(PollUntil(client, [&] { return first.Done(); }));
  EXPECT_EQ(order, (std::vector<std::string>{"/second", "/first"}));
}

TEST(HttpClient, ManyTransfersInFlightEachGetTheirOwnAnswer) {
  Gates gates;
  LoopbackHttpServer server([&](const SeenRequest& r) {
    gates.WaitFor("all");
    return Reply{200, "answer to " + r.body, {}};
  });
  HttpClient client;
  constexpr int kCount = 24;
  std::map<int, std::string> answers;
  for (int i = 0; i < kCount; ++i) {
    client.Post(server.Url("/n"), std::to_string(i), {}, [&answers, i](const HttpResponse& r) { answers[i] = r.body; });
  }
  // Every request must be at the server at once for the gate to open: nothing is queued
  // behind another transfer.
  std::thread waiter([&] {
    gates.AwaitWaiting(kCount);
    gates.Open("all");
  });
  const bool finished = PollUntil(client, [&] { return answers.size() == kCount; });
  gates.Open("all");
  waiter.join();
  ASSERT_TRUE(finished);
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(answers[i], "answer to " + std::to_string(i));
}

TEST(HttpClient, ACancelledTransferNeverCallsBack) {
  Gates gates;
  LoopbackHttpServer server([&](const SeenRequest& r) {
    if (r.target != "/other") gates.WaitFor(r.target);
    return Reply{200, r.target, {}};
  });
  int calls = 0;
  {
    HttpClient client;
    HttpTransfer held = client.Get(server.Url("/held"), [&](const HttpResponse&) { ++calls; });
    HttpTransfer other = client.Get(server.Url("/other"), [&](const HttpResponse&) { ++calls; });
    // A callback may cancel a transfer that is still running.
    other.OnDone([&](const HttpResponse&) { held.Cancel(); });
    ASSERT_TRUE(PollUntil(client, [&] { return other.Done(); }));
    EXPECT_TRUE(held.Cancelled());
    EXPECT_EQ(client.InFlight(), 0u);
    gates.Open("/held");
    for (int i = 0; i < 50; ++i) client.Poll();

    // A transfer still in flight when its client goes away is cancelled too.
    HttpTransfer orphan = client.Get(server.Url("/orphan"), [&](const HttpResponse&) { ++calls; });
    ASSERT_TRUE(PollUntil(client, [&] { return gates.Waiting() == 2; }));
  }
  gates.Open("/orphan");
  EXPECT_EQ(calls, 1) << "only /other called back";
}

TEST(HttpClient, ASentRequestGoesOutWithoutAPollAndTheIdleWaitEndsWithItsAnswer) {
  Gates gates;
  LoopbackHttpServer server([&](const SeenRequest& r) {
    if (r.target != "/open") gates.WaitFor(r.target);
    return Reply{200, "answer of " + r.target, {}};
  });
  HttpClient client;
  HttpTransfer opening = client.Get(server.Url("/open"));
  ASSERT_TRUE(PollUntil(client, [&] { return opening.Done(); }));

  // On the kept connection the request reaches the server from Send alone: no Poll in between.
  HttpTransfer held = client.Get(server.Url("/held"));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (gates.Waiting() < 1 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(gates.Waiting(), 1) << "the server never saw the request";
  EXPECT_FALSE(held.Done());

  // The idle wait moves the transfer itself and returns once it ended: one Poll then delivers it.
  gates.Open("/held");
  EXPECT_TRUE(client.WaitForActivity(20.0));
  client.Poll();
  ASSERT_TRUE(held.Done());
  EXPECT_EQ(held.Response().body, "answer of /held");
  EXPECT_FALSE(client.WaitForActivity(20.0)) << "nothing in flight: nothing to wait for";
}

TEST(HttpClient, TheHandleServesAnAwaitingRoutine) {
  LoopbackHttpServer server([](const SeenRequest&) { return Reply{200, "late", {}}; });
  HttpClient client;
  HttpTransfer t = client.Get(server.Url("/x"));
  std::vector<std::string> seen;
  t.OnDone([&](const HttpResponse& r) { seen.push_back("before:" + r.body); });
  EXPECT_FALSE(t.Done());
  ASSERT_TRUE(PollUntil(client, [&] { return t.Done(); }));
  // A routine that looks only after completion must still get the answer, at once.
  t.OnDone([&](const HttpResponse& r) { seen.push_back("after:" + r.body); });
  EXPECT_EQ(seen, (std::vector<std::string>{"before:late", "after:late"}));
  EXPECT_EQ(HttpTransfer().Valid(), false);
}

}  // namespace
}  // namespace engine
