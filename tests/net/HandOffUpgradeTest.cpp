// An HTTP server of its own (as the game server has) that serves /healthz and passes Socket.IO
// requests over to a SocketIoServer, so both share one port; plain, or TLS that the host
// terminates itself.
#include "engine/net/SocketIoUpgrade.h"
#include "tests/net/LoopbackFixture.h"
#include "tests/net/TestCertificate.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <thread>

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;

// A one-thread HTTP host: /healthz answers "ok", targets the Socket.IO server handles go to it.
// With a certificate it does the TLS handshake itself and hands over the TLS stream. Made before
// the SocketIoServer and destroyed after it, as handed-over TLS streams require.
class HttpHost {
 public:
  explicit HttpHost(const TestCertificate* identity = nullptr)
      : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    if (identity) {
      tls_.emplace(ssl::context::tls_server);
      tls_->use_certificate_chain_file(identity->CertificateFile());
      tls_->use_private_key_file(identity->KeyFile(), ssl::context::pem);
    }
  }
  ~HttpHost() {
    io_.stop();
    if (thread_.joinable()) thread_.join();
  }
  void Serve(SocketIoServer& sio) {
    sio_ = &sio;
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

 private:
  void Accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      if (!tls_) {
        ReadRequest(std::make_shared<tcp::socket>(std::move(socket)));
      } else {
        auto stream = std::make_shared<ssl::stream<tcp::socket>>(std::move(socket), *tls_);
        stream->async_handshake(ssl::stream_base::server, [this, stream](beast::error_code hec) {
          if (!hec) ReadRequest(stream);
        });
      }
      Accept();
    });
  }

  template <class Stream>
  void ReadRequest(const std::shared_ptr<Stream>& s) {
    auto buffer = std::make_shared<beast::flat_buffer>();
    auto req = std::make_shared<Request>();
    http::async_read(*s, *buffer, *req, [this, buffer, req, s](beast::error_code ec, std::size_t) {
      if (ec) return;
      const std::string_view target(req->target().data(), req->target().size());
      if (sio_->Handles(target)) return HandOffUpgrade(*sio_, std::move(*s), std::move(*req));
      auto res = std::make_shared<http::response<http::string_body>>(http::status::ok, req->version());
      res->body() = target == "/healthz" ? "ok\n" : "elsewhere\n";
      res->prepare_payload();
      http::async_write(*s, *res, [s, res](beast::error_code, std::size_t) {});
    });
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::optional<ssl::context> tls_;
  SocketIoServer* sio_ = nullptr;
  std::thread thread_;
};

// One GET on a fresh connection, over TLS when `caFile` is given; returns the body.
std::string Get(std::uint16_t port, const std::string& target, const std::string& caFile = "") {
  asio::io_context io;
  tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), port});
  http::request<http::empty_body> req(http::verb::get, target, 11);
  req.set(http::field::host, "127.0.0.1");
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  if (caFile.empty()) {
    http::write(s, req);
    http::read(s, buffer, res);
    return res.body();
  }
  ssl::context trust(ssl::context::tls_client);
  trust.load_verify_file(caFile);
  ssl::stream<tcp::socket> secure(std::move(s), trust);
  secure.set_verify_mode(ssl::verify_peer);
  secure.handshake(ssl::stream_base::client);
  http::write(secure, req);
  http::read(secure, buffer, res);
  return res.body();
}

// Both hosts: the same Socket.IO server behind plain TCP and behind the host's own TLS.
TEST(HandOffUpgrade, SocketIoSharesThePortOfAnExistingHttpServer) {
  TestCertificate identity;
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS" : "plain");
    const std::string caFile = tls ? identity.CertificateFile() : "";
    HttpHost host(tls ? &identity : nullptr);
    SocketIoServer sio;
    sio.Of("/").OnConnection([](const std::shared_ptr<ServerSocket>& s) {
      ServerSocket* raw = s.get();
      s->On("ping", [raw](const Json& args, const ServerSocket::Ack&) { raw->Emit("pong", args); });
    });
    host.Serve(sio);
    EXPECT_FALSE(sio.Handles("/healthz"));
    EXPECT_TRUE(sio.Handles("/socket.io/?EIO=4&transport=websocket"));
    EXPECT_EQ(Get(host.Port(), "/healthz", caFile), "ok\n");

    auto options = ClientTo(host.Port());
    if (tls) {
      options.url = "https://127.0.0.1:" + std::to_string(host.Port());
      options.caFile = caFile;
    }
    RecordingClient c(options, {"pong"});
    c.client.Connect();
    ASSERT_TRUE(c.WaitFor("open", 5s));
    c.client.Emit("ping", Json{{"n", 7}});
    auto pong = c.WaitFor("pong", 5s);
    ASSERT_TRUE(pong);
    EXPECT_EQ(*pong, (Json{{"n", 7}}));
    EXPECT_EQ(sio.SessionCount(), 1u);
    // The host keeps serving its own requests beside the Socket.IO session.
    EXPECT_EQ(Get(host.Port(), "/healthz", caFile), "ok\n");

    // Long-polling comes through as well; on TLS it is offered no upgrade.
    const std::string open = Get(host.Port(), "/socket.io/?EIO=4&transport=polling", caFile);
    ASSERT_EQ(open.rfind("0{", 0), 0u) << open;
    EXPECT_EQ(Json::parse(open.substr(1))["upgrades"], tls ? Json::array() : Json::array({"websocket"}));
  }
}

}  // namespace
}  // namespace engine::net
