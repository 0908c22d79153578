// An HTTP server of its own (as the game server has) that serves /healthz and passes Socket.IO
// upgrade requests over to a SocketIoServer, so both share one port.
#include "engine/net/SocketIoUpgrade.h"
#include "tests/net/LoopbackFixture.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <thread>

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// A one-thread HTTP host: /healthz answers "ok", targets the Socket.IO server handles go to it.
class HttpHost {
 public:
  explicit HttpHost(SocketIoServer& sio) : sio_(sio), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~HttpHost() {
    io_.stop();
    thread_.join();
  }
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

 private:
  void Accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      auto buffer = std::make_shared<beast::flat_buffer>();
      auto req = std::make_shared<http::request<http::string_body>>();
      auto s = std::make_shared<tcp::socket>(std::move(socket));
      http::async_read(*s, *buffer, *req, [this, buffer, req, s](beast::error_code rec, std::size_t) {
        if (rec) return;
        const std::string_view target(req->target().data(), req->target().size());
        if (sio_.Handles(target)) return HandOffUpgrade(sio_, std::move(*s), std::move(*req));
        auto res = std::make_shared<http::response<http::string_body>>(http::status::ok, req->version());
        res->body() = target == "/healthz" ? "ok\n" : "elsewhere\n";
        res->prepare_payload();
        http::async_write(*s, *res, [s, res](beast::error_code, std::size_t) {});
      });
      Accept();
    });
  }

  SocketIoServer& sio_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

std::string Get(std::uint16_t port, const std::string& target) {
  asio::io_context io;
  tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), port});
  http::request<http::empty_body> req(http::verb::get, target, 11);
  req.set(http::field::host, "127.0.0.1");
  http::write(s, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(s, buffer, res);
  return res.body();
}

TEST(HandOffUpgrade, SocketIoSharesThePortOfAnExistingHttpServer) {
  SocketIoServer sio;
  sio.Of("/").OnConnection([](const std::shared_ptr<ServerSocket>& s) {
    ServerSocket* raw = s.get();
    s->On("ping", [raw](const Json& args, const ServerSocket::Ack&) { raw->Emit("pong", args); });
  });
  HttpHost host(sio);
  EXPECT_FALSE(sio.Handles("/healthz"));
  EXPECT_TRUE(sio.Handles("/socket.io/?EIO=4&transport=websocket"));
  EXPECT_EQ(Get(host.Port(), "/healthz"), "ok\n");

  RecordingClient c(ClientTo(host.Port()), {"pong"});
  c.client.Connect();
  ASSERT_TRUE(c.WaitFor("open", 5s));
  c.client.Emit("ping", Json{{"n", 7}});
  auto pong = c.WaitFor("pong", 5s);
  ASSERT_TRUE(pong);
  EXPECT_EQ(*pong, (Json{{"n", 7}}));
  EXPECT_EQ(sio.SessionCount(), 1u);
  // The host keeps serving its own requests beside the Socket.IO session.
  EXPECT_EQ(Get(host.Port(), "/healthz"), "ok\n");
}

}  // namespace
}  // namespace engine::net
