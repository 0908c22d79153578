// The server's network side: HTTP upgrade handling and Engine.IO sessions over Beast WebSockets.
// One of the two translation units of engine/net that include Beast (the other is the client).
#include "engine/net/SocketIoServer.h"

#include "engine/net/EnginePacket.h"
#include "engine/net/SocketIoUpgrade.h"
#include "engine/net/SocketPacket.h"
#include "engine/net/detail/Frames.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <cassert>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
// Sessions use a concrete strand type rather than the type-erased executor: cheaper per operation.
using Strand = asio::strand<asio::io_context::executor_type>;
using StrandSocket = asio::basic_stream_socket<tcp, Strand>;
using SslStream = beast::ssl_stream<StrandSocket>;
using PlainWs = websocket::stream<StrandSocket>;
using TlsWs = websocket::stream<SslStream>;
namespace ssl = asio::ssl;

// One HTTP request being read, with a limit on how long the peer may take (TLS handshake
// included).
template <class Stream>
struct HttpReader {
  Stream stream;
  beast::flat_buffer buffer;
  http::request_parser<http::string_body> parser;
  asio::steady_timer timer;
  template <class... Args>
  explicit HttpReader(Args&&... args) : stream(std::forward<Args>(args)...), timer(stream.get_executor()) {}
};

// The value of `key` in a query string, or nothing.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    const std::size_t eq = part.find('=');
    if (part.substr(0, eq) == key) return eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
  }
  return std::nullopt;
}

std::pair<std::string_view, std::string_view> SplitTarget(std::string_view target) {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return {target, {}};
  return {target.substr(0, q), target.substr(q + 1)};
}

// Closes that a reconnecting client may recover from; namespace disconnects and protocol errors
// are final.
bool Recoverable(const std::string& reason) { return reason != "parse error" && reason != "invalid state"; }

class Session;

}  // namespace

class SocketIoServer::Impl {
 public:
  explicit Impl(SocketIoServerOptions options)
      : options_(std::move(options)), io_(std::max(1, options_.threads)), sweepTimer_(io_) {}

  ~Impl() { Stop(); }

  void Start() {
    std::lock_guard lock(startMutex_);
    if (started_) return;
    started_ = true;
    guard_.emplace(io_.get_executor());
    if (options_.recovery.enabled) ScheduleSweep();
    const int n = std::max(1, options_.threads);
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { io_.run(); });
  }

  std::optional<std::uint16_t> Listen(const std::string& address, std::uint16_t port, std::string* error) {
    boost::system::error_code ec;
    if (!options_.tlsCertificateFile.empty() && !sslContext_) {
      auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
      context->use_certificate_chain_file(options_.tlsCertificateFile, ec);
      if (!ec) context->use_private_key_file(options_.tlsPrivateKeyFile, ssl::context::pem, ec);
      if (ec) {
        if (error) *error = "TLS certificate or key: " + ec.message();
        return std::nullopt;
      }
      sslContext_ = std::move(context);
    }
    const auto addr = asio::ip::make_address(address, ec);
    if (ec) {
      if (error) *error = "bad address " + address;
      return std::nullopt;
    }
    auto acceptor = std::make_unique<tcp::acceptor>(io_);
    const tcp::endpoint endpoint(addr, port);
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      if (error) *error = ec.message();
      return std::nullopt;
    }
    const std::uint16_t bound = acceptor->local_endpoint().port();
    tcp::acceptor* raw = acceptor.get();
    {
      std::lock_guard lock(acceptorMutex_);
      acceptors_.push_back(std::move(acceptor));
    }
    Start();
    asio::post(io_, [this, raw] { Accept(*raw); });
    return bound;
  }

  void Stop() {
    {
      std::lock_guard lock(startMutex_);
      if (!started_ || stopped_) return;
      stopped_ = true;
    }
    asio::post(io_, [this] {
      std::lock_guard lock(acceptorMutex_);
      for (auto& a : acceptors_) {
        boost::system::error_code ignored;
        a->close(ignored);
      }
      sweepTimer_.cancel();
    });
    CloseAllSessions();
    guard_.reset();
    // Sessions say goodbye; whatever has not finished after a second is cut short.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (SessionCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    io_.stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
    // The posted close may not have run before the stop; with no thread left this is safe, and
    // it makes sure nothing is accepted into a backlog that nobody serves.
    std::lock_guard lock(acceptorMutex_);
    for (auto& a : acceptors_) {
      boost::system::error_code ignored;
      a->close(ignored);
    }
    acceptors_.clear();
  }

  // Serves one HTTP request read by us or by a host server, on a socket of our pool.
  template <class Stream>
  void Dispatch(Stream stream, Request request);

  void Register(const std::shared_ptr<Session>& s);
  void Unregister(const Session* s) {
    std::lock_guard lock(sessionsMutex_);
    sessions_.erase(s);
  }
  std::size_t SessionCount() const {
    std::lock_guard lock(sessionsMutex_);
    return sessions_.size();
  }
  void CloseAllSessions();

  Namespace* Find(const std::string& name) {
    std::lock_guard lock(nspMutex_);
    auto it = namespaces_.find(name);
    return it == namespaces_.end() ? nullptr : it->second.get();
  }
  Namespace& Of(const std::string& name) {
    std::lock_guard lock(nspMutex_);
    auto& slot = namespaces_[name];
    if (!slot) slot = std::make_unique<Namespace>(name, options_.recovery);
    return *slot;
  }

  bool Handles(std::string_view target) const {
    const auto path = SplitTarget(target).first;
    return path == options_.path || (!options_.enginePath.empty() && path == options_.enginePath);
  }

  asio::io_context& Io() { return io_; }
  const SocketIoServerOptions options_;
  EngineMessageHandler engineHandler_;

 private:
  void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept(asio::make_strand(io_), [this, &acceptor](boost::system::error_code ec, StrandSocket s) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) ReadRequest(std::move(s));
      Accept(acceptor);
    });
  }

  void ReadRequest(StrandSocket socket) {
    if (!sslContext_) return ReadHttp(std::make_shared<HttpReader<StrandSocket>>(std::move(socket)));
    auto r = std::make_shared<HttpReader<SslStream>>(std::move(socket), *sslContext_);
    ArmReadLimit(r);
    r->stream.async_handshake(ssl::stream_base::server, [this, r](boost::system::error_code ec) {
      if (!ec) ReadHttp(r);
    });
  }

  template <class Stream>
  void ArmReadLimit(const std::shared_ptr<HttpReader<Stream>>& r) {
    r->timer.expires_after(std::chrono::seconds(10));
    r->timer.async_wait([r](boost::system::error_code ec) {
      boost::system::error_code ignored;
      if (!ec) beast::get_lowest_layer(r->stream).close(ignored);
    });
  }

  template <class Stream>
  void ReadHttp(const std::shared_ptr<HttpReader<Stream>>& r) {
    r->parser.body_limit(64 * 1024);
    ArmReadLimit(r);
    http::async_read(r->stream, r->buffer, r->parser, [this, r](boost::system::error_code ec, std::size_t) {
      r->timer.cancel();
      if (ec) return;
      Dispatch(std::move(r->stream), r->parser.release());
    });
  }

  void ScheduleSweep() {
    sweepTimer_.expires_after(std::chrono::seconds(1));
    sweepTimer_.async_wait([this](boost::system::error_code ec) {
      if (ec) return;
      {
        std::lock_guard lock(nspMutex_);
        for (auto& [name, nsp] : namespaces_) nsp->Sweep();
      }
      ScheduleSweep();
    });
  }

  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard_;
  std::vector<std::thread> threads_;
  std::mutex startMutex_;
  bool started_ = false;
  bool stopped_ = false;
  std::mutex acceptorMutex_;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors_;
  std::unique_ptr<ssl::context> sslContext_;  // set when the listener serves TLS
  asio::steady_timer sweepTimer_;
  std::mutex nspMutex_;
  std::map<std::string, std::unique_ptr<Namespace>> namespaces_;
  mutable std::mutex sessionsMutex_;
  std::unordered_map<const Session*, std::weak_ptr<Session>> sessions_;
};

namespace {

// One Engine.IO session over one WebSocket, carrying Socket.IO (or plain Engine.IO messages).
// Everything below runs on the session's strand unless a comment says otherwise.
class Session final : public detail::SessionLink, public std::enable_shared_from_this<Session> {
 public:
  Session(SocketIoServer::Impl& server, StrandSocket socket, bool raw)
      : server_(server),
        strand_(socket.get_executor()),
        plain_(std::make_unique<PlainWs>(std::move(socket))),
        timer_(strand_),
        connectTimer_(strand_),
        raw_(raw),
        sid_(detail::RandomId()) {}
  Session(SocketIoServer::Impl& server, SslStream stream, bool raw)
      : server_(server),
        strand_(stream.get_executor()),
        tls_(std::make_unique<TlsWs>(std::move(stream))),
        timer_(strand_),
        connectTimer_(strand_),
        raw_(raw),
        sid_(detail::RandomId()) {}

  void Start(Request request) {
    const auto& o = server_.options_;
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(10);
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    With([&](auto& ws) {
      ws.set_option(timeouts);
      ws.read_message_max(o.maxPayload);
      ws.auto_fragment(false);
      ws.async_accept(request, [self = shared_from_this()](boost::system::error_code ec) {
        if (ec) return self->Close("transport error", false);
        self->open_ = true;
        self->OnOpen();
      });
    });
  }

  // --- SessionLink (any thread) -------------------------------------------------------------

  void Send(detail::OutFrames frames) override {
    // dispatch: a reply sent from one of this session's own callbacks is queued at once.
    asio::dispatch(strand_, [self = shared_from_this(), frames = std::move(frames)]() mutable {
      if (self->closed_) return;
      for (auto& f : frames) self->outbox_.push_back(std::move(f));
      if (!self->writing_) self->WriteNext();
    });
  }

  void Post(std::function<void()> fn) override { asio::post(strand_, std::move(fn)); }

  void SocketLeft(const std::string& nsp) override { sockets_.erase(nsp); }

  void CloseTransport(const std::string& reason) override {
    asio::post(strand_, [self = shared_from_this(), reason] { self->Close(reason, true); });
  }

  // Closes the session. With `graceful`, queued frames go out first and a close frame follows.
  void Close(const std::string& reason, bool graceful) {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    connectTimer_.cancel();
    auto sockets = std::move(sockets_);
    sockets_.clear();
    for (auto& [nsp, socket] : sockets) socket->Gone(reason, Recoverable(reason));
    server_.Unregister(this);
    if (graceful && open_) {
      closeAfterSend_ = true;
      if (!writing_) SendCloseFrame();
    } else {
      CloseSocket();
    }
  }

 private:
  void OnOpen() {
    const auto& o = server_.options_;
    Json open{{"sid", sid_},
              {"upgrades", Json::array()},
              {"pingInterval", o.pingInterval.count()},
              {"pingTimeout", o.pingTimeout.count()},
              {"maxPayload", o.maxPayload}};
    SendNow(EncodeEngineText(EnginePacketType::OPEN, open.dump()));
    if (!raw_) {
      connectTimer_.expires_after(o.connectTimeout);
      connectTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (!ec && !self->everConnected_) self->Close("connect timeout", true);
      });
    }
    SchedulePing();
    ReadNext();
  }

  // --- heartbeat ------------------------------------------------------------------------------

  void SchedulePing() {
    awaitingPong_ = false;
    timer_.expires_after(server_.options_.pingInterval);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (ec || self->closed_) return;
      self->SendNow(EncodeEngineText(EnginePacketType::PING));
      self->awaitingPong_ = true;
      self->timer_.expires_after(self->server_.options_.pingTimeout);
      self->timer_.async_wait([self](boost::system::error_code ec2) {
        if (!ec2 && self->awaitingPong_) self->Close("ping timeout", false);
      });
    });
  }

  // --- reading --------------------------------------------------------------------------------

  void ReadNext() {
    With([&](auto& ws) {
      ws.async_read(buffer_, [self = shared_from_this(), &ws](boost::system::error_code ec, std::size_t) {
        if (self->closed_) return;
        if (ec) return self->Close(ec == websocket::error::closed ? "transport close" : "transport error", false);
        std::string frame = beast::buffers_to_string(self->buffer_.data());
        self->buffer_.consume(self->buffer_.size());
        self->OnFrame(std::move(frame), !ws.got_text());
        if (!self->closed_) self->ReadNext();
      });
    });
  }

  void OnFrame(std::string frame, bool binary) {
    auto packet = DecodeEnginePacket(frame, binary);
    if (!packet) return Close("parse error", false);
    switch (packet->type) {
      case EnginePacketType::PONG:
        if (awaitingPong_) SchedulePing();
        return;
      case EnginePacketType::PING:
        // Only the probe of a transport upgrade is answered; a v4 client never pings otherwise.
        if (packet->data == "probe") return SendNow(EncodeEngineText(EnginePacketType::PONG, "probe"));
        return Close("parse error", false);
      case EnginePacketType::CLOSE:
        return Close("transport close", false);
      case EnginePacketType::MESSAGE:
        return raw_ ? OnEngineMessage(std::move(packet->data), packet->binary)
                    : OnSocketData(std::move(packet->data), packet->binary);
      case EnginePacketType::OPEN:
        return Close("parse error", false);
      default:
        return;  // upgrade and noop carry nothing on a WebSocket session
    }
  }

  void OnEngineMessage(std::string data, bool binary) {
    if (!server_.engineHandler_) return;
    std::weak_ptr<Session> weak = shared_from_this();
    server_.engineHandler_(data, binary, [weak](std::string reply, bool replyBinary) {
      auto self = weak.lock();
      if (!self) return;
      detail::OutFrames frames;
      frames.push_back({std::make_shared<const std::string>(
                            replyBinary ? std::move(reply) : EncodeEngineText(EnginePacketType::MESSAGE, reply)),
                        replyBinary});
      self->Send(std::move(frames));
    });
  }

  void OnSocketData(std::string data, bool binary) {
    if (binary) {
      if (!binaryPacket_) return Close("parse error", false);
      binaryBuffers_.push_back(std::move(data));
      if (static_cast<int>(binaryBuffers_.size()) < binaryPacket_->attachments) return;
      SocketPacket p = std::move(*binaryPacket_);
      binaryPacket_.reset();
      if (!ReconstructBinary(*p.data, binaryBuffers_)) return Close("parse error", false);
      binaryBuffers_.clear();
      p.type = p.type == SocketPacketType::BINARY_EVENT ? SocketPacketType::EVENT : SocketPacketType::ACK;
      return OnSocketPacket(std::move(p));
    }
    if (binaryPacket_) return Close("parse error", false);  // attachments were expected
    auto packet = DecodeSocketPacket(data);
    if (!packet) return Close("parse error", false);
    if (packet->type == SocketPacketType::BINARY_EVENT || packet->type == SocketPacketType::BINARY_ACK) {
      binaryPacket_ = std::move(packet);
      binaryBuffers_.clear();
      return;
    }
    OnSocketPacket(std::move(*packet));
  }

  void OnSocketPacket(SocketPacket packet) {
    auto it = sockets_.find(packet.nsp);
    if (packet.type == SocketPacketType::CONNECT) {
      if (it != sockets_.end()) return;  // one CONNECT per namespace; a repeat is ignored
      Namespace* nsp = server_.Find(packet.nsp);
      if (!nsp) {
        SocketPacket no;
        no.type = SocketPacketType::CONNECT_ERROR;
        no.nsp = packet.nsp;
        no.data = Json{{"message", "Invalid namespace"}};
        return Send(detail::EncodeFrames(std::move(no)));
      }
      auto socket = nsp->Connect(shared_from_this(), packet.data ? *packet.data : Json());
      if (!socket) return;
      if (closed_) return socket->Gone("transport close", true);  // the connection handler closed us
      if (!socket->Connected()) return;  // it disconnected the socket at once
      everConnected_ = true;
      connectTimer_.cancel();
      sockets_[packet.nsp] = std::move(socket);
      return;
    }
    if (it == sockets_.end() || packet.type == SocketPacketType::CONNECT_ERROR) {
      return Close("invalid state", false);  // nothing may precede the CONNECT of its namespace
    }
    if (packet.type == SocketPacketType::DISCONNECT) {
      auto socket = std::move(it->second);
      sockets_.erase(it);
      return socket->Gone("client namespace disconnect", false);
    }
    auto socket = it->second;  // the handler may disconnect it
    socket->HandlePacket(std::move(packet));
  }

  // --- writing --------------------------------------------------------------------------------

  void SendNow(std::string text) {
    if (closed_ && !closeAfterSend_) return;
    outbox_.push_back({std::make_shared<const std::string>(std::move(text)), false});
    if (!writing_) WriteNext();
  }

  void WriteNext() {
    if (outbox_.empty()) {
      writing_ = false;
      if (closeAfterSend_) SendCloseFrame();
      return;
    }
    writing_ = true;
    With([&](auto& ws) {
      ws.text(!outbox_.front().binary);
      ws.async_write(asio::buffer(*outbox_.front().data), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
        if (ec) {
          self->outbox_.clear();
          self->writing_ = false;
          return self->Close("transport error", false);
        }
        self->outbox_.pop_front();
        self->WriteNext();
      });
    });
  }

  void SendCloseFrame() {
    closeAfterSend_ = false;
    With([&](auto& ws) {
      ws.async_close(websocket::close_code::normal,
                     [self = shared_from_this()](boost::system::error_code) { self->CloseSocket(); });
    });
  }

  void CloseSocket() {
    With([](auto& ws) {
      boost::system::error_code ignored;
      beast::get_lowest_layer(ws).close(ignored);
    });
  }

  template <class F>
  void With(F&& f) {
    if (plain_) {
      f(*plain_);
    } else {
      f(*tls_);
    }
  }

  SocketIoServer::Impl& server_;
  Strand strand_;
  std::unique_ptr<PlainWs> plain_;  // one of the two is set
  std::unique_ptr<TlsWs> tls_;
  asio::steady_timer timer_;  // next ping, then the pong deadline
  asio::steady_timer connectTimer_;
  const bool raw_;
  const std::string sid_;
  beast::flat_buffer buffer_;
  std::deque<detail::OutFrame> outbox_;
  bool writing_ = false;
  bool open_ = false;
  bool closed_ = false;
  bool closeAfterSend_ = false;
  bool awaitingPong_ = false;
  bool everConnected_ = false;
  std::map<std::string, std::shared_ptr<ServerSocket>> sockets_;
  std::optional<SocketPacket> binaryPacket_;
  std::vector<std::string> binaryBuffers_;
};

template <class Stream>
void WriteError(Stream stream, unsigned version, http::status status, int code, const char* message) {
  struct Writer {
    Stream stream;
    http::response<http::string_body> res;
  };
  auto w = std::make_shared<Writer>(Writer{std::move(stream), {}});
  w->res.version(version);
  w->res.result(status);
  w->res.keep_alive(false);
  w->res.set(http::field::content_type, "application/json");
  if (code >= 0) w->res.body() = Json{{"code", code}, {"message", message}}.dump();
  w->res.prepare_payload();
  http::async_write(w->stream, w->res, [w](boost::system::error_code, std::size_t) {
    boost::system::error_code ignored;
    beast::get_lowest_layer(w->stream).shutdown(tcp::socket::shutdown_send, ignored);
  });
}

}  // namespace

void SocketIoServer::Impl::Register(const std::shared_ptr<Session>& s) {
  std::lock_guard lock(sessionsMutex_);
  sessions_[s.get()] = s;
}

void SocketIoServer::Impl::CloseAllSessions() {
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(sessionsMutex_);
    for (auto& [p, w] : sessions_) {
      if (auto s = w.lock()) all.push_back(std::move(s));
    }
  }
  for (auto& s : all) s->CloseTransport("server shutting down");
}

template <class Stream>
void SocketIoServer::Impl::Dispatch(Stream socket, Request request) {
  const auto [path, query] = SplitTarget(std::string_view(request.target().data(), request.target().size()));
  const unsigned version = request.version();
  const bool socketIo = path == options_.path;
  const bool engine = !options_.enginePath.empty() && path == options_.enginePath;
  if (!socketIo && !engine) return WriteError(std::move(socket), version, http::status::not_found, -1, "");
  if (QueryValue(query, "EIO") != std::string_view("4")) {
    return WriteError(std::move(socket), version, http::status::bad_request, 5, "Unsupported protocol version");
  }
  if (QueryValue(query, "transport") != std::string_view("websocket")) {
    return WriteError(std::move(socket), version, http::status::bad_request, 0, "Transport unknown");
  }
  if (QueryValue(query, "sid")) {
    return WriteError(std::move(socket), version, http::status::bad_request, 1, "Session ID unknown");
  }
  if (!websocket::is_upgrade(request)) {
    return WriteError(std::move(socket), version, http::status::bad_request, 3, "Bad request");
  }
  boost::system::error_code ignored;
  beast::get_lowest_layer(socket).set_option(tcp::no_delay(true), ignored);
  auto session = std::make_shared<Session>(*this, std::move(socket), engine);
  Register(session);
  session->Start(std::move(request));
}

SocketIoServer::SocketIoServer(SocketIoServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
SocketIoServer::~SocketIoServer() { impl_->Stop(); }

Namespace& SocketIoServer::Of(const std::string& name) { return impl_->Of(name); }
void SocketIoServer::OnEngineMessage(EngineMessageHandler handler) { impl_->engineHandler_ = std::move(handler); }
void SocketIoServer::Start() { impl_->Start(); }
std::optional<std::uint16_t> SocketIoServer::Listen(const std::string& address, std::uint16_t port, std::string* error) {
  return impl_->Listen(address, port, error);
}
bool SocketIoServer::Handles(std::string_view target) const { return impl_->Handles(target); }
void SocketIoServer::Stop() { impl_->Stop(); }
std::size_t SocketIoServer::SessionCount() const { return impl_->SessionCount(); }
const SocketIoServerOptions& SocketIoServer::Options() const { return impl_->options_; }

void HandOffUpgrade(SocketIoServer& server, tcp::socket socket, http::request<http::string_body> request) {
  auto& impl = server.GetImpl();
  impl.Start();
  boost::system::error_code ec;
  const auto protocol = socket.local_endpoint(ec).protocol();
  if (ec) return;
  const int fd = socket.release(ec);
  if (ec) return;
  StrandSocket mine(asio::make_strand(impl.Io()));
  mine.assign(protocol, fd, ec);
  if (ec) return;
  asio::post(mine.get_executor(), [&impl, s = std::make_shared<StrandSocket>(std::move(mine)),
                                   r = std::make_shared<Request>(std::move(request))]() mutable {
    impl.Dispatch(std::move(*s), std::move(*r));
  });
}

}  // namespace engine::net
