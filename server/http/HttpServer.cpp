// The only translation unit of the server that includes Boost.Beast (it is heavy to compile).
#include "server/http/HttpServer.h"

#include "engine/net/SocketIoUpgrade.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace pellumo::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

struct HttpServer::Impl {
  class Session;

  Options options;
  Handler handler;
  std::atomic<bool> stopping{false};
  bool started = false;
  bool stopped = false;

  // Declared before the io_context: sessions still queued in it when it is destroyed report
  // their end through these.
  std::mutex sessionsMutex;
  std::condition_variable sessionsDone;
  std::list<std::weak_ptr<Session>> sessions;
  int liveSessions = 0;

  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  tcp::acceptor acceptor{io};
  std::vector<std::thread> threads;

  Impl(Options o, Handler h) : options(std::move(o)), handler(std::move(h)) {}

  void Accept();
  void SessionEnded() {
    std::lock_guard lock(sessionsMutex);
    --liveSessions;
    sessionsDone.notify_all();
  }
};

class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Impl& server) : stream_(std::move(socket)), server_(server) {
    beast::error_code ec;
    const auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) remote_ = endpoint.address().to_string();
  }
  ~Session() { server_.SessionEnded(); }

  void Run() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
  }

  // Called from Stop: an idle connection is closed now, a busy one after its answer is written.
  void CloseIfIdle() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->busy_) self->Close();
    });
  }

 private:
  void Read() {
    if (server_.stopping) return Close();
    parser_.emplace();
    parser_->body_limit(server_.options.max_body_bytes);
    parser_->header_limit(16 * 1024);
    stream_.expires_after(std::chrono::seconds(server_.options.idle_timeout_seconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    HttpRequest request;
    bool closeAfter = false;
    if (ec == http::error::body_limit) {
      // The rest of the body is still on the wire: answer and close the connection.
      request.body_too_large = true;
      closeAfter = true;
    } else if (ec) {
      return Close();
    }
    if (!ec && server_.options.socketio) {
      const auto& head = parser_->get();
      if (server_.options.socketio->Handles(std::string_view(head.target().data(), head.target().size()))) {
        // The Socket.IO server answers this request and owns the connection from now on.
        stream_.expires_never();
        engine::net::HandOffUpgrade(*server_.options.socketio, stream_.release_socket(), parser_->release());
        return;
      }
    }
    busy_ = true;
    const auto& message = parser_->get();
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const auto question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    for (const auto& field : message) {
      const auto name = field.name_string();
      request.headers.emplace_back(Lower(std::string_view(name.data(), name.size())),
                                   std::string(field.value().data(), field.value().size()));
    }
    if (!request.body_too_large) request.body = message.body();
    request.remote_address = remote_;
    const bool keepAlive = message.keep_alive() && !closeAfter;
    const unsigned version = message.version();

    HttpResponse answer;
    try {
      answer = server_.handler(request);
    } catch (...) {
      answer.status = 500;
      answer.content_type = "text/plain";
      answer.body = "internal error\n";
    }

    response_.emplace();
    response_->version(version);
    response_->result(static_cast<http::status>(answer.status));
    response_->set(http::field::server, "pellumo-server");
    response_->set(http::field::content_type, answer.content_type);
    response_->body() = std::move(answer.body);
    response_->keep_alive(keepAlive && !server_.stopping);
    response_->prepare_payload();
    stream_.expires_after(std::chrono::seconds(30));
    http::async_write(stream_, *response_, [self = shared_from_this()](beast::error_code writeError, std::size_t) {
      self->busy_ = false;
      if (writeError || !self->response_->keep_alive()) return self->Close();
      self->Read();
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  std::string remote_;
  bool busy_ = false;
};

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    } else if (!stopping) {
      socket.set_option(tcp::no_delay(true), ec);
      auto session = std::make_shared<Session>(std::move(socket), *this);
      {
        std::lock_guard lock(sessionsMutex);
        ++liveSessions;
        sessions.remove_if([](const std::weak_ptr<Session>& s) { return s.expired(); });
        sessions.push_back(session);
      }
      session->Run();
    }
    if (!stopping) Accept();
  });
}

HttpServer::HttpServer(Options options, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::string& error) {
  auto& s = *impl_;
  beast::error_code ec;
  const auto address = asio::ip::make_address(s.options.address, ec);
  if (ec) {
    error = "bad listen address " + s.options.address;
    return false;
  }
  const tcp::endpoint endpoint(address, s.options.port);
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + s.options.address + ":" + std::to_string(s.options.port) + ": " + ec.message();
    return false;
  }
  s.work.emplace(s.io.get_executor());
  s.Accept();
  const int count = std::max(1, s.options.threads);
  for (int i = 0; i < count; ++i) s.threads.emplace_back([&s] { s.io.run(); });
  s.started = true;
  return true;
}

unsigned short HttpServer::port() const {
  beast::error_code ec;
  const auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpServer::Stop(int grace_seconds) {
  auto& s = *impl_;
  if (!s.started || s.stopped) return;
  s.stopped = true;
  s.stopping = true;
  asio::post(s.io, [&s] {
    beast::error_code ignored;
    s.acceptor.close(ignored);
  });
  std::vector<std::shared_ptr<Impl::Session>> open;
  {
    std::lock_guard lock(s.sessionsMutex);
    for (auto& weak : s.sessions)
      if (auto session = weak.lock()) open.push_back(std::move(session));
  }
  for (auto& session : open) session->CloseIfIdle();
  open.clear();  // outside the lock: dropping the last reference ends the session
  {
    std::unique_lock lock(s.sessionsMutex);
    s.sessionsDone.wait_for(lock, std::chrono::seconds(grace_seconds), [&s] { return s.liveSessions == 0; });
  }
  s.work.reset();
  s.io.stop();
  for (auto& thread : s.threads) thread.join();
  s.threads.clear();
}

}  // namespace pellumo::server
