// The server's network side: HTTP requests (Beast), the WebSocket wire (our own, detail/WsCodec)
// and Engine.IO sessions. One of the two translation units of engine/net that include Beast (the
// other is the client).
#include "engine/net/SocketIoServer.h"

#include "engine/net/EnginePacket.h"
#include "engine/net/SocketIoUpgrade.h"
#include "engine/net/SocketPacket.h"
#include "engine/net/detail/EventRate.h"
#include "engine/net/detail/Frames.h"
#include "engine/net/detail/HttpText.h"
#include "engine/net/detail/SendQueue.h"
#include "engine/net/detail/WsCodec.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include <unistd.h>

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
// Every io_context of the pool is run by one thread, and a connection stays on the one it was
// given: its handlers never overlap without a strand. The concrete executor type is cheaper per
// operation than the type-erased one.
using Executor = asio::io_context::executor_type;
using PoolSocket = asio::basic_stream_socket<tcp, Executor>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock, asio::wait_traits<std::chrono::steady_clock>, Executor>;
namespace ssl = asio::ssl;
// TLS connections, ours and those a host hands over, are Asio SSL streams over a socket of our pool.
using SslStream = ssl::stream<tcp::socket>;
using Clock = std::chrono::steady_clock;

// The executor a connection's handlers run on.
Executor ExecutorOf(PoolSocket& s) { return s.get_executor(); }
Executor ExecutorOf(SslStream& s) {
  const auto executor = s.next_layer().get_executor();
  const Executor* mine = executor.target<Executor>();
  assert(mine && "TLS sockets of the pool are made on one of its io_contexts");
  return *mine;
}

// One HTTP request being read, with a limit on how long the peer may take (TLS handshake
// included).
template <class Stream>
struct HttpReader {
  std::shared_ptr<ConnectionHold> hold;  // the host's, for a connection it handed over
  Stream stream;
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> parser;  // one per request
  Timer timer;
  unsigned version = 11;   // of the request being answered
  bool keepAlive = false;  // whether to read another request after the answer
  template <class... Args>
  explicit HttpReader(Args&&... args) : stream(std::forward<Args>(args)...), timer(ExecutorOf(stream)) {}
  // Bytes the peer sent after the request (a WebSocket frame that did not wait for the answer).
  std::string Leftover() const { return beast::buffers_to_string(buffer.data()); }
};

// Long-polling payloads: packets joined by the record separator, binary ones as "b" + base64.
constexpr char kRecordSeparator = '\x1e';
using detail::Base64Decode;
using detail::QueryValue;
using detail::SplitTarget;

// Closes that a reconnecting client may recover from; namespace disconnects, protocol errors and
// limits are final.
bool Recoverable(const std::string& reason) {
  return reason != "parse error" && reason != "invalid state" && reason != "send queue full" &&
         reason != "event rate exceeded";
}

// A WebSocket opening handshake: the 101 answer, or why the request is refused.
struct UpgradeCheck {
  bool ok = false;
  std::string answer;  // the 101 response
  http::status status = http::status::bad_request;
};

UpgradeCheck CheckUpgrade(const Request& request) {
  UpgradeCheck check;
  if (!beast::websocket::is_upgrade(request)) return check;
  const auto version = request[http::field::sec_websocket_version];
  if (version.empty()) return check;
  if (version != "13") {
    check.status = http::status::upgrade_required;
    return check;
  }
  const auto key = request[http::field::sec_websocket_key];
  const std::string_view keyText(key.data(), key.size());
  if (!detail::WsValidClientKey(keyText)) return check;
  check.ok = true;
  check.answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                 detail::WsAcceptKey(keyText) + "\r\n\r\n";
  return check;
}

class Session;

}  // namespace

class SocketIoServer::Impl {
 public:
  // One io_context per thread: a connection stays on the thread it was given, and the threads
  // share no handler queue (one shared queue made them wait on each other under load).
  explicit Impl(SocketIoServerOptions options) : options_(std::move(options)), sweepTimer_(io_) {
    for (int i = 1; i < std::max(1, options_.threads); ++i) more_.push_back(std::make_unique<asio::io_context>(1));
  }

  ~Impl() { Stop(); }

  void Start() {
    std::lock_guard lock(startMutex_);
    if (started_) return;
    started_ = true;
    if (options_.recovery.enabled) ScheduleSweep();
    running_ = static_cast<int>(more_.size()) + 1;
    for (std::size_t i = 0; i <= more_.size(); ++i) {
      asio::io_context& io = i == 0 ? io_ : *more_[i - 1];
      guards_.emplace_back(io.get_executor());
      threads_.emplace_back([this, &io] {
        io.run();
        std::lock_guard done(startMutex_);
        --running_;
        runningCv_.notify_all();
      });
    }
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
    guards_.clear();
    // Sessions say goodbye (their close frames go out and the threads run out of work);
    // whatever has not finished after a second is cut short.
    {
      std::unique_lock lock(startMutex_);
      runningCv_.wait_for(lock, std::chrono::seconds(1), [this] { return running_ == 0; });
    }
    io_.stop();
    for (auto& io : more_) io->stop();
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
  void Dispatch(const std::shared_ptr<HttpReader<Stream>>& r, Request request);
  // Answers a long-polling request on its connection, then reads the next one (keep-alive).
  template <class Stream>
  void Respond(const std::shared_ptr<HttpReader<Stream>>& r, http::status status, std::string body);
  std::shared_ptr<Session> FindSession(std::string_view sid) const {
    std::lock_guard lock(sessionsMutex_);
    auto it = sessions_.find(std::string(sid));
    return it == sessions_.end() ? nullptr : it->second.lock();
  }

  void Register(const std::shared_ptr<Session>& s);
  void Unregister(const std::string& sid) {
    std::lock_guard lock(sessionsMutex_);
    sessions_.erase(sid);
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

  // The io_context of the next connection, in turn.
  asio::io_context& NextIo() {
    const std::size_t i = nextIo_++ % (more_.size() + 1);
    return i == 0 ? io_ : *more_[i - 1];
  }
  const SocketIoServerOptions options_;
  EngineMessageHandler engineHandler_;

 private:
  void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept(NextIo().get_executor(), [this, &acceptor](boost::system::error_code ec, PoolSocket s) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) ReadRequest(std::move(s));
      Accept(acceptor);
    });
  }

  void ReadRequest(PoolSocket socket) {
    if (!sslContext_) return ReadHttp(std::make_shared<HttpReader<PoolSocket>>(std::move(socket)));
    auto r = std::make_shared<HttpReader<SslStream>>(tcp::socket(std::move(socket)), *sslContext_);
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
    r->parser.emplace();
    r->parser->body_limit(std::max<std::size_t>(64 * 1024, options_.maxPayload));
    ArmReadLimit(r);
    http::async_read(r->stream, r->buffer, *r->parser, [this, r](boost::system::error_code ec, std::size_t) {
      r->timer.cancel();
      if (ec) return;
      Request request = r->parser->release();
      r->version = request.version();
      r->keepAlive = request.keep_alive();
      Dispatch(r, std::move(request));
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

  asio::io_context io_{1};  // acceptors, the sweep, and connections in turn with the others
  std::vector<std::unique_ptr<asio::io_context>> more_;
  std::atomic<std::size_t> nextIo_{0};
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
  std::vector<std::thread> threads_;
  std::mutex startMutex_;
  std::condition_variable runningCv_;
  int running_ = 0;  // pool threads still in io_.run()
  bool started_ = false;
  bool stopped_ = false;
  std::mutex acceptorMutex_;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors_;
  std::unique_ptr<ssl::context> sslContext_;  // set when the listener serves TLS
  asio::steady_timer sweepTimer_;
  std::mutex nspMutex_;
  std::map<std::string, std::unique_ptr<Namespace>> namespaces_;
  mutable std::mutex sessionsMutex_;
  std::unordered_map<std::string, std::weak_ptr<Session>> sessions_;  // by Engine.IO sid
};

namespace {

constexpr std::string_view kProbeAnswer = "3probe";
// How long a closing WebSocket waits for the peer's close frame (or the end of its stream).
constexpr auto kCloseLinger = std::chrono::seconds(1);

// The bytes of one queued frame on the wire: its header (none for raw bytes), then its data.
std::size_t FrameHeader(const detail::OutFrame& f, std::uint8_t* out) {
  using Kind = detail::OutFrame::Kind;
  switch (f.kind) {
    case Kind::kRaw: return 0;
    case Kind::kPong: return detail::WsFrameHeader(out, detail::WsOpcode::kPong, f.data->size());
    case Kind::kClose: return detail::WsFrameHeader(out, detail::WsOpcode::kClose, f.data->size());
    case Kind::kMessage: break;
  }
  return detail::WsFrameHeader(out, f.binary ? detail::WsOpcode::kBinary : detail::WsOpcode::kText, f.data->size());
}

// The payload of a close frame: the code, or nothing for "no status".
std::string ClosePayload(std::uint16_t code) {
  if (code == 0) return {};
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
}

// A WebSocket that carries a session's sid but may not join it (the session has upgraded, is
// upgrading, or is closing): the handshake completes, then a close frame without a status ends it,
// as peers of the reference server expect. The connection closes once the peer has closed its
// side (or after a moment). A host's hold goes when it is over.
class RefusedWebSocket : public std::enable_shared_from_this<RefusedWebSocket> {
 public:
  RefusedWebSocket(PoolSocket socket, std::shared_ptr<ConnectionHold> hold)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), hold_(std::move(hold)) {
    if (hold_) hold_->SetCloser(nullptr);  // it closes by itself in a moment
  }

  void Run(std::string answer) {
    out_ = std::move(answer) + std::string("\x88\x00", 2);  // a close frame without a status
    timer_.expires_after(std::chrono::seconds(2));
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->Finish();
    });
    asio::async_write(socket_, asio::buffer(out_), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) return self->Finish();
      self->Drain();
    });
  }

 private:
  void Drain() {
    socket_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) return self->Finish();
      self->Drain();
    });
  }
  void Finish() {
    boost::system::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
  }

  PoolSocket socket_;
  Timer timer_;
  std::shared_ptr<ConnectionHold> hold_;
  std::string out_;
  std::array<char, 256> discard_{};
};

// One Engine.IO session over one WebSocket (or long-polling requests, until an upgrade), carrying
// Socket.IO (or plain Engine.IO messages). Everything below runs on the session's io_context
// unless a comment says otherwise.
//
// The session keeps little while it waits: no read buffer (a plain connection is read, once it
// is readable, into a buffer of the thread; only a frame cut short by the network is kept), one
// timer for the heartbeat and the CONNECT deadline, and a send queue that allocates nothing until
// something is queued. Every frame queued until the write begins goes out in one gathered write.
class Session final : public detail::SessionLink, public std::enable_shared_from_this<Session> {
 public:
  Session(SocketIoServer::Impl& server, PoolSocket socket, bool raw) : Session(server, socket.get_executor(), raw) {
    plain_.emplace(std::move(socket));
    boost::system::error_code ignored;
    plain_->non_blocking(true, ignored);
  }
  Session(SocketIoServer::Impl& server, SslStream stream, bool raw) : Session(server, ExecutorOf(stream), raw) {
    tls_ = std::make_unique<SslStream>(std::move(stream));
  }
  // A long-polling session; it may later upgrade to a WebSocket on the same io_context.
  Session(SocketIoServer::Impl& server, Executor executor, bool raw, bool upgradable) : Session(server, executor, raw) {
    polling_ = true;
    upgradable_ = upgradable;
  }

  // Takes the host's hold on the connection this session now owns; Close() on it ends the
  // session ("forced close").
  void Adopt(std::shared_ptr<ConnectionHold> hold) {
    hold_ = std::move(hold);
    if (!hold_) return;
    std::weak_ptr<Session> weak = shared_from_this();
    hold_->SetCloser([weak] {
      if (auto self = weak.lock()) asio::post(self->executor_, [self] { self->Close("forced close", false); });
    });
  }

  // Answers the upgrade request (`answer` is the 101 response) and opens the session; `early`
  // holds bytes the peer sent behind its request.
  void StartWebSocket(std::string answer, std::string early) {
    Queue({std::make_shared<const std::string>(std::move(answer)), false, detail::OutFrame::Kind::kRaw});
    open_ = true;
    OnOpen();
    if (!early.empty()) Consume(early.data(), early.size());
    if (!socketClosed_) ReadNext();
  }

  // --- SessionLink (any thread) -------------------------------------------------------------

  void Send(detail::OutFrames frames) override {
    // dispatch: a reply sent from a callback on this session's thread is queued at once.
    asio::dispatch(executor_, [self = shared_from_this(), frames = std::move(frames)]() mutable {
      if (self->closed_) return;
      for (auto& f : frames) self->Queue(std::move(f));
      self->AfterQueue();
    });
  }

  void Post(std::function<void()> fn) override { asio::post(executor_, std::move(fn)); }

  const std::string& Sid() const { return sid_; }
  const Executor& GetExecutor() const { return executor_; }

  // --- long polling -------------------------------------------------------------------------

  using Responder = std::function<void(http::status, std::string body)>;

  // The handshake GET: its answer is the open packet.
  void StartPolling(Responder first) {
    open_ = true;
    pendingGet_ = std::move(first);
    OnOpen();
  }

  void OnPoll(Responder respond) {
    if (closed_ || !polling_) return respond(http::status::bad_request, "");
    if (pendingGet_) {
      // Two polls at once break the protocol: both are refused and the session ends.
      respond(http::status::bad_request, "");
      return Close("transport error", false);
    }
    // Once the probe is answered, a poll only ends the polling cycle; the packets wait for the
    // WebSocket.
    if (upgrading_) return respond(http::status::ok, "6");
    pendingGet_ = std::move(respond);
    FlushPoll();
  }

  void OnPost(const std::string& body, const Responder& respond) {
    if (closed_ || !polling_) return respond(http::status::bad_request, "");
    std::string_view rest = body;
    while (!closed_) {
      const std::size_t sep = rest.find(kRecordSeparator);
      const std::string_view part = rest.substr(0, sep);
      if (!part.empty() && part.front() == 'b') {
        auto bytes = Base64Decode(part.substr(1));
        if (!bytes) {
          Close("parse error", false);
          break;
        }
        OnFrame(std::move(*bytes), true);
      } else {
        OnFrame(std::string(part), false);
      }
      if (sep == std::string_view::npos) break;
      rest = rest.substr(sep + 1);
    }
    respond(http::status::ok, "ok");
  }

  // A WebSocket request with this session's sid: probe, then switch on the client's upgrade
  // packet. Until then packets keep flowing over polling.
  void BeginUpgrade(PoolSocket socket, std::string answer, std::shared_ptr<ConnectionHold> hold) {
    if (closed_ || !polling_ || plain_) {
      return std::make_shared<RefusedWebSocket>(std::move(socket), std::move(hold))->Run(std::move(answer));
    }
    plain_.emplace(std::move(socket));
    boost::system::error_code ignored;
    plain_->non_blocking(true, ignored);
    Adopt(std::move(hold));
    WriteDirect(std::move(answer));
    ReadNext();
  }

  void SocketLeft(const std::string& nsp) override { sockets_.erase(nsp); }

  void CloseTransport(const std::string& reason) override {
    asio::post(executor_, [self = shared_from_this(), reason] { self->Close(reason, true); });
  }

  // Closes the session. With `graceful`, queued frames go out first, then a close frame, and the
  // connection closes once the peer has answered it; otherwise the connection closes at once,
  // after a close frame with `closeCode` when one is given (the peer's own close, answered, or a
  // breach of the WebSocket protocol).
  void Close(const std::string& reason, bool graceful, std::optional<std::uint16_t> closeCode = std::nullopt) {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    auto sockets = std::move(sockets_);
    sockets_.clear();
    for (auto& [nsp, socket] : sockets) socket->Gone(reason, Recoverable(reason));
    server_.Unregister(sid_);
    if (polling_) {
      // The waiting poll (if any) carries the close packet; later requests find no session.
      if (!graceful) outbox_.Clear();
      upgrading_ = false;
      outbox_.Push({std::make_shared<const std::string>(EncodeEngineText(EnginePacketType::CLOSE)), false});
      FlushPoll();
      outbox_.Clear();
      if (plain_) CloseSocket();
      return;
    }
    if (!open_ || socketClosed_) return CloseSocket();
    if (graceful) {
      lingerAfterClose_ = true;
      QueueClose(detail::kWsCloseNormal);
      return;
    }
    if (!closeCode || frontOffset_ > 0 || writing_) return CloseSocket();  // mid-frame: nothing more can follow
    outbox_.Clear();
    QueueClose(*closeCode);
  }

 private:
  Session(SocketIoServer::Impl& server, Executor executor, bool raw)
      : server_(server),
        executor_(executor),
        timer_(executor),
        raw_(raw),
        sid_(detail::RandomId()),
        reader_(server.options_.maxPayload),
        eventRate_(server.options_.maxEventsPerSecond) {}

  // Answers the waiting poll with everything queued.
  void FlushPoll() {
    if (!pendingGet_ || outbox_.Empty() || upgrading_) return;
    std::exchange(pendingGet_, nullptr)(http::status::ok, outbox_.TakePayload());
  }

  void AnswerPollWithNoop() {
    if (pendingGet_) std::exchange(pendingGet_, nullptr)(http::status::ok, "6");
  }

  void OnOpen() {
    const auto& o = server_.options_;
    Json open{{"sid", sid_},
              {"upgrades", upgradable_ ? Json::array({"websocket"}) : Json::array()},
              {"pingInterval", o.pingInterval.count()},
              {"pingTimeout", o.pingTimeout.count()},
              {"maxPayload", o.maxPayload}};
    SendNow(EncodeEngineText(EnginePacketType::OPEN, open.dump()));
    const auto now = Clock::now();
    nextPing_ = now + o.pingInterval;
    connectDeadline_ = now + o.connectTimeout;
    ArmTimer();
  }

  // --- heartbeat and the CONNECT deadline -----------------------------------------------------

  // One wait at a time, for the earliest of: the next ping, the pong's deadline, the CONNECT's.
  // Deadlines only ever move later than the wait in progress, which re-arms when it fires.
  void ArmTimer() {
    Clock::time_point at = awaitingPong_ ? pongDeadline_ : nextPing_;
    if (!raw_ && !everConnected_) at = std::min(at, connectDeadline_);
    timer_.expires_at(at);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->OnTimer();
    });
  }

  void OnTimer() {
    if (closed_) return;
    const auto now = Clock::now();
    if (!raw_ && !everConnected_ && now >= connectDeadline_) return Close("connect timeout", true);
    if (awaitingPong_) {
      if (now >= pongDeadline_) return Close("ping timeout", false);
    } else if (now >= nextPing_) {
      SendNow(EncodeEngineText(EnginePacketType::PING));
      awaitingPong_ = true;
      pongDeadline_ = now + server_.options_.pingTimeout;
    }
    ArmTimer();
  }

  // --- reading --------------------------------------------------------------------------------

  void ReadNext() {
    if (socketClosed_) return;
    if (plain_) {
      plain_->async_wait(tcp::socket::wait_read, [self = shared_from_this()](boost::system::error_code ec) {
        if (self->socketClosed_) return;
        if (ec) return self->OnReadError(ec);
        self->ReadReady();
      });
      return;
    }
    if (!tls_) return;
    // TLS keeps records inside the stream: this connection reads into a buffer of its own.
    constexpr std::size_t kChunk = 4096;
    const std::size_t held = pending_.size();
    pending_.resize(held + kChunk);
    tls_->async_read_some(asio::buffer(pending_.data() + held, kChunk),
                          [self = shared_from_this(), held](boost::system::error_code ec, std::size_t n) {
                            if (self->socketClosed_) return;
                            self->pending_.resize(held + n);
                            if (ec) return self->OnReadError(ec);
                            self->ConsumePending();
                            self->ReadNext();
                          });
  }

  // The plain connection is readable: what has arrived is read into the thread's buffer.
  void ReadReady() {
    thread_local std::array<char, 64 * 1024> chunk;
    boost::system::error_code ec;
    const std::size_t n = plain_->read_some(asio::buffer(chunk), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) return ReadNext();
    if (ec) return OnReadError(ec);
    Consume(chunk.data(), n);
    ReadNext();
  }

  void OnReadError(boost::system::error_code ec) {
    if (lingerAfterClose_ || closed_) return CloseSocket();
    Close(ec == asio::error::eof ? "transport close" : "transport error", false);
  }

  // Frames from `data` (the bytes just read), after any held from before.
  void Consume(char* data, std::size_t size) {
    if (!pending_.empty()) {
      pending_.append(data, size);
      return ConsumePending();
    }
    ReadSink sink{*this};
    const std::size_t used = reader_.Feed(data, size, sink);
    if (used < size && !reader_.stopped()) pending_.assign(data + used, size - used);
  }

  void ConsumePending() {
    ReadSink sink{*this};
    const std::size_t used = reader_.Feed(pending_.data(), pending_.size(), sink);
    if (reader_.stopped() || used == pending_.size()) {
      std::string().swap(pending_);  // nothing is held while the session waits
    } else {
      pending_.erase(0, used);
    }
  }

  struct ReadSink {
    Session& s;
    void OnMessage(std::string&& data, bool binary) { s.OnWsMessage(std::move(data), binary); }
    void OnPing(std::string_view payload) {
      if (s.closed_ || s.polling_) return;
      s.Queue({std::make_shared<const std::string>(payload), false, detail::OutFrame::Kind::kPong});
      s.AfterQueue();
    }
    void OnClose(std::uint16_t code) {
      if (s.lingerAfterClose_ || s.closed_) return s.CloseSocket();
      s.Close("transport close", false, code);
    }
    void OnFailure(std::uint16_t code) {
      if (s.closed_) return s.CloseSocket();
      s.Close("transport error", false, code);
    }
  };

  void OnWsMessage(std::string data, bool binary) {
    if (closed_) return;  // closing: what the peer still sends goes nowhere
    if (hold_) hold_->Heard();
    if (polling_) return OnUpgradeFrame(data);
    OnFrame(std::move(data), binary);
  }

  // On the WebSocket of a polling session that is upgrading: the probe, then the switch.
  void OnUpgradeFrame(const std::string& frame) {
    if (frame == "2probe") {
      upgrading_ = true;
      std::uint8_t header[detail::kWsMaxHeader];
      const std::size_t h = detail::WsFrameHeader(header, detail::WsOpcode::kText, kProbeAnswer.size());
      WriteDirect(std::string(reinterpret_cast<const char*>(header), h) + std::string(kProbeAnswer));
      // Release the waiting poll so that the client can pause polling.
      return AnswerPollWithNoop();
    }
    if (frame != "5") return Close("parse error", false);
    polling_ = false;
    upgrading_ = false;
    AnswerPollWithNoop();
    if (directWrites_ == 0) ScheduleWrite();
  }

  void OnFrame(std::string frame, bool binary) {
    auto packet = DecodeEnginePacket(frame, binary);
    if (!packet) return Close("parse error", false);
    switch (packet->type) {
      case EnginePacketType::PONG:
        if (awaitingPong_) {
          awaitingPong_ = false;
          nextPing_ = Clock::now() + server_.options_.pingInterval;  // the wait in progress re-arms for it
        }
        return;
      case EnginePacketType::PING:
        // Only the probe of a transport upgrade is answered; a v4 client never pings otherwise.
        if (packet->data == "probe") return SendNow(EncodeEngineText(EnginePacketType::PONG, "probe"));
        return Close("parse error", false);
      case EnginePacketType::CLOSE:
        // A poll that waits when the client closes gets a noop; the next one finds no session.
        AnswerPollWithNoop();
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
    const bool event = packet->type == SocketPacketType::EVENT || packet->type == SocketPacketType::BINARY_EVENT;
    if (event && !eventRate_.Take()) return Close("event rate exceeded", false);
    if (packet->type == SocketPacketType::BINARY_EVENT || packet->type == SocketPacketType::BINARY_ACK) {
      binaryPacket_ = std::make_unique<SocketPacket>(std::move(*packet));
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
    if (closed_) return;
    Queue({std::make_shared<const std::string>(std::move(text)), false});
    AfterQueue();
  }

  void Queue(detail::OutFrame frame) {
    if (!overflowed_ && !closeQueued_) outbox_.Push(std::move(frame));
  }

  void QueueClose(std::uint16_t code) {
    Queue({std::make_shared<const std::string>(ClosePayload(code)), false, detail::OutFrame::Kind::kClose});
    closeQueued_ = true;
    ScheduleWrite();
  }

  // Starts writing, or closes the session when the queue has grown past its limit. The close
  // runs from a handler of its own: Send may be called under a namespace's lock, which closing
  // takes as well.
  void AfterQueue() {
    if (outbox_.Bytes() > server_.options_.maxSendQueueBytes) {
      if (overflowed_) return;
      overflowed_ = true;
      asio::post(executor_, [self = shared_from_this()] { self->Close("send queue full", false); });
      return;
    }
    ScheduleWrite();
  }

  // The write starts from a handler of its own, so that everything queued until then (the
  // replies of the callback running now, sends from other threads) goes out together.
  void ScheduleWrite() {
    if (polling_) return FlushPoll();
    if (writing_ || writePosted_ || socketClosed_) return;
    writePosted_ = true;
    asio::post(executor_, [self = shared_from_this()] {
      self->writePosted_ = false;
      self->Write();
    });
  }

  void Write() {
    if (writing_ || socketClosed_ || polling_ || directWrites_ > 0 || outbox_.Empty()) return;
    if (plain_) return WritePlain();
    if (tls_) WriteTls();
  }

  // As much of the queue as the socket takes now, in one gathered write per round; the rest
  // when the socket can take more.
  void WritePlain() {
    constexpr std::size_t kFramesPerWrite = 32;
    thread_local std::vector<asio::const_buffer> buffers;
    std::array<std::uint8_t, kFramesPerWrite * detail::kWsMaxHeader> headers;
    while (!outbox_.Empty()) {
      buffers.clear();
      std::size_t total = 0;
      const std::size_t frames = std::min(outbox_.Size(), kFramesPerWrite);
      for (std::size_t i = 0; i < frames; ++i) {
        const detail::OutFrame& f = outbox_.At(i);
        std::uint8_t* header = headers.data() + i * detail::kWsMaxHeader;
        const std::size_t h = FrameHeader(f, header);
        std::size_t skip = i == 0 ? frontOffset_ : 0;
        if (skip < h) {
          buffers.emplace_back(header + skip, h - skip);
          total += h - skip;
          skip = 0;
        } else {
          skip -= h;
        }
        if (skip < f.data->size()) {
          buffers.emplace_back(f.data->data() + skip, f.data->size() - skip);
          total += f.data->size() - skip;
        }
      }
      boost::system::error_code ec;
      const std::size_t n = total == 0 ? 0 : plain_->write_some(buffers, ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) return WaitWritable();
      if (ec) return OnWriteError();
      Advance(n);
      if (n < total) return WaitWritable();  // the socket's buffer is full
    }
    AfterWritten();
  }

  void WaitWritable() {
    writing_ = true;
    plain_->async_wait(tcp::socket::wait_write, [self = shared_from_this()](boost::system::error_code ec) {
      self->writing_ = false;
      if (self->socketClosed_) return;
      if (ec) return self->OnWriteError();
      self->WritePlain();
    });
  }

  // `n` more bytes of the queue are on the wire.
  void Advance(std::size_t n) {
    std::uint8_t header[detail::kWsMaxHeader];
    while (n > 0 && !outbox_.Empty()) {
      const detail::OutFrame& f = outbox_.Front();
      const std::size_t left = FrameHeader(f, header) + f.data->size() - frontOffset_;
      if (n < left) {
        frontOffset_ += n;
        return;
      }
      n -= left;
      frontOffset_ = 0;
      if (f.kind == detail::OutFrame::Kind::kClose) closeSent_ = true;
      outbox_.PopFront();
    }
  }

  void WriteTls() {
    constexpr std::size_t kMaxBatch = 64 * 1024;
    std::uint8_t header[detail::kWsMaxHeader];
    tlsFrames_ = 0;
    for (std::size_t i = 0; i < outbox_.Size() && (i == 0 || tlsOut_.size() < kMaxBatch); ++i) {
      const detail::OutFrame& f = outbox_.At(i);
      tlsOut_.append(reinterpret_cast<const char*>(header), FrameHeader(f, header));
      tlsOut_.append(*f.data);
      ++tlsFrames_;
    }
    if (tlsFrames_ == 0) return AfterWritten();
    writing_ = true;
    asio::async_write(*tls_, asio::buffer(tlsOut_), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      self->writing_ = false;
      std::string().swap(self->tlsOut_);
      if (self->socketClosed_) return;
      if (ec) return self->OnWriteError();
      for (; self->tlsFrames_ > 0; --self->tlsFrames_) {
        if (self->outbox_.Front().kind == detail::OutFrame::Kind::kClose) self->closeSent_ = true;
        self->outbox_.PopFront();
      }
      if (self->outbox_.Empty()) return self->AfterWritten();
      self->WriteTls();
    });
  }

  void OnWriteError() {
    outbox_.Clear();
    frontOffset_ = 0;
    if (closed_) return CloseSocket();
    Close("transport error", false);
  }

  // Everything queued is on the wire. After our close frame: the end, at once when it answered
  // the peer's (or a breach), else once the peer answers or the linger runs out.
  void AfterWritten() {
    if (!closeSent_) return;
    if (!lingerAfterClose_) return CloseSocket();
    timer_.expires_after(kCloseLinger);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->CloseSocket();
    });
  }

  // Bytes written as they are, ahead of the queue: the upgrade's answer and its probe, while the
  // packets still go to the polls.
  void WriteDirect(std::string bytes) {
    ++directWrites_;
    auto owned = std::make_shared<std::string>(std::move(bytes));
    asio::async_write(*plain_, asio::buffer(*owned), [self = shared_from_this(), owned](boost::system::error_code ec, std::size_t) {
      --self->directWrites_;
      if (self->socketClosed_) return;
      if (ec) return self->Close("transport error", false);
      if (!self->polling_ && self->directWrites_ == 0) self->ScheduleWrite();
    });
  }

  void CloseSocket() {
    if (socketClosed_) return;
    socketClosed_ = true;
    timer_.cancel();
    reader_.Stop();
    boost::system::error_code ignored;
    if (plain_) {
      std::string().swap(pending_);  // (a TLS read may still be writing into it until it is cancelled)
      plain_->shutdown(tcp::socket::shutdown_both, ignored);
      plain_->close(ignored);
    }
    if (tls_) beast::get_lowest_layer(*tls_).close(ignored);
    hold_.reset();  // the host's count goes down as the connection does
  }

  SocketIoServer::Impl& server_;
  Executor executor_;
  std::optional<PoolSocket> plain_;  // the connection: one of the two, or neither while polling
  std::unique_ptr<SslStream> tls_;
  std::shared_ptr<ConnectionHold> hold_;  // the host's, when it handed the WebSocket's connection over
  Timer timer_;  // heartbeat and the CONNECT deadline; the linger after our close frame
  const bool raw_;
  const std::string sid_;
  detail::WsReader reader_;
  std::string pending_;  // bytes of a frame not yet complete (with TLS: the read in progress too)
  detail::SendQueue outbox_;  // frames written keep their place at the front until done
  std::size_t frontOffset_ = 0;  // bytes of the front frame already written
  std::string tlsOut_;    // TLS: the bytes of the write in progress
  std::size_t tlsFrames_ = 0;  // the frames they hold
  detail::EventRate eventRate_;
  Clock::time_point nextPing_, pongDeadline_, connectDeadline_;
  int directWrites_ = 0;
  bool writing_ = false;      // a write waits for the socket
  bool writePosted_ = false;
  bool overflowed_ = false;   // past maxSendQueueBytes: closing, nothing more is queued
  bool open_ = false;
  bool closed_ = false;       // the session; the connection may still be saying goodbye
  bool closeQueued_ = false;  // our close frame is queued: nothing may follow it
  bool closeSent_ = false;
  bool lingerAfterClose_ = false;  // we closed first: wait for the peer's answer
  bool socketClosed_ = false;
  bool awaitingPong_ = false;
  bool everConnected_ = false;
  bool polling_ = false;      // long-polling until an upgrade completes
  bool upgradable_ = false;   // whether the open packet offers the WebSocket upgrade
  bool upgrading_ = false;    // the probe is answered: polls get a noop, packets wait for the upgrade
  Responder pendingGet_;      // the poll waiting for packets
  std::map<std::string, std::shared_ptr<ServerSocket>> sockets_;
  std::unique_ptr<SocketPacket> binaryPacket_;
  std::vector<std::string> binaryBuffers_;
};

template <class Stream>
void WriteError(const std::shared_ptr<HttpReader<Stream>>& r, http::status status, int code, const char* message) {
  auto res = std::make_shared<http::response<http::string_body>>(status, r->version);
  res->keep_alive(false);
  res->set(http::field::content_type, "application/json");
  if (status == http::status::upgrade_required) res->set(http::field::sec_websocket_version, "13");
  if (code >= 0) res->body() = Json{{"code", code}, {"message", message}}.dump();
  res->prepare_payload();
  http::async_write(r->stream, *res, [r, res](boost::system::error_code, std::size_t) {
    boost::system::error_code ignored;
    beast::get_lowest_layer(r->stream).shutdown(tcp::socket::shutdown_send, ignored);
  });
}

}  // namespace

void SocketIoServer::Impl::Register(const std::shared_ptr<Session>& s) {
  std::lock_guard lock(sessionsMutex_);
  sessions_[s->Sid()] = s;
}

void SocketIoServer::Impl::CloseAllSessions() {
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(sessionsMutex_);
    for (auto& [sid, w] : sessions_) {
      if (auto s = w.lock()) all.push_back(std::move(s));
    }
  }
  for (auto& s : all) s->CloseTransport("server shutting down");
}

template <class Stream>
void SocketIoServer::Impl::Respond(const std::shared_ptr<HttpReader<Stream>>& r, http::status status, std::string body) {
  asio::dispatch(ExecutorOf(r->stream), [this, r, status, body = std::move(body)]() mutable {
    auto res = std::make_shared<http::response<http::string_body>>(status, r->version);
    res->keep_alive(r->keepAlive && status == http::status::ok);
    res->set(http::field::content_type, "text/plain; charset=UTF-8");
    res->body() = std::move(body);
    res->prepare_payload();
    http::async_write(r->stream, *res, [this, r, res](boost::system::error_code ec, std::size_t) {
      if (!ec && res->keep_alive()) return ReadHttp(r);
      boost::system::error_code ignored;
      beast::get_lowest_layer(r->stream).shutdown(tcp::socket::shutdown_send, ignored);
    });
  });
}

template <class Stream>
void SocketIoServer::Impl::Dispatch(const std::shared_ptr<HttpReader<Stream>>& r, Request request) {
  const auto [path, query] = SplitTarget(std::string_view(request.target().data(), request.target().size()));
  const bool socketIo = path == options_.path;
  const bool engine = !options_.enginePath.empty() && path == options_.enginePath;
  if (!socketIo && !engine) return WriteError(r, http::status::not_found, -1, "");
  if (QueryValue(query, "EIO") != std::string_view("4")) {
    return WriteError(r, http::status::bad_request, 5, "Unsupported protocol version");
  }
  const auto transport = QueryValue(query, "transport");
  const auto sid = QueryValue(query, "sid");
  std::shared_ptr<Session> existing;
  if (sid) {
    existing = FindSession(*sid);
    if (!existing) return WriteError(r, http::status::bad_request, 1, "Session ID unknown");
  }
  auto responder = [this, r](http::status status, std::string body) { Respond(r, status, std::move(body)); };

  if (transport == std::string_view("polling")) {
    if (!existing) {
      if (request.method() != http::verb::get) return WriteError(r, http::status::bad_request, 2, "Bad handshake method");
      // Sessions that start on TLS connections poll without the upgrade.
      constexpr bool upgradable = std::is_same_v<Stream, PoolSocket>;
      auto session = std::make_shared<Session>(*this, NextIo().get_executor(), engine, upgradable);
      Register(session);
      return asio::post(session->GetExecutor(), [session, responder] { session->StartPolling(responder); });
    }
    if (request.method() == http::verb::get) {
      return asio::post(existing->GetExecutor(), [existing, responder] { existing->OnPoll(responder); });
    }
    if (request.method() == http::verb::post) {
      return asio::post(existing->GetExecutor(), [existing, responder, body = std::move(request.body())] {
        existing->OnPost(body, responder);
      });
    }
    return WriteError(r, http::status::bad_request, 3, "Bad request");
  }
  if (transport != std::string_view("websocket")) {
    return WriteError(r, http::status::bad_request, 0, "Transport unknown");
  }
  UpgradeCheck upgrade = CheckUpgrade(request);
  if (!upgrade.ok) return WriteError(r, upgrade.status, 3, "Bad request");
  boost::system::error_code ec;
  beast::get_lowest_layer(r->stream).set_option(tcp::no_delay(true), ec);
  if (existing) {
    if constexpr (std::is_same_v<Stream, PoolSocket>) {
      // Move the connection onto the session's io_context, where the probe and the switch happen.
      const auto protocol = r->stream.local_endpoint(ec).protocol();
      PoolSocket moved(existing->GetExecutor());
      if (!ec) moved.assign(protocol, r->stream.release(ec), ec);
      if (ec) return;
      return asio::post(existing->GetExecutor(), [existing, s = std::make_shared<PoolSocket>(std::move(moved)),
                                                  answer = std::move(upgrade.answer), hold = std::move(r->hold)]() mutable {
        existing->BeginUpgrade(std::move(*s), std::move(answer), std::move(hold));
      });
    } else {
      return WriteError(r, http::status::bad_request, 3, "Bad request");
    }
  }
  std::string early = r->Leftover();
  auto session = std::make_shared<Session>(*this, std::move(r->stream), engine);
  Register(session);
  session->Adopt(std::move(r->hold));
  session->StartWebSocket(std::move(upgrade.answer), std::move(early));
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

namespace {

// The connection of `socket`, now on an io_context of the pool; nothing when it cannot be moved
// (the descriptor is closed then).
template <class Socket>
std::optional<PoolSocket> MoveOntoPool(asio::io_context& io, Socket& socket) {
  boost::system::error_code ec;
  const auto protocol = socket.local_endpoint(ec).protocol();
  if (ec) return std::nullopt;
  const int fd = socket.release(ec);
  if (ec) return std::nullopt;
  PoolSocket mine(io.get_executor());
  mine.assign(protocol, fd, ec);
  if (ec) {
    ::close(fd);
    return std::nullopt;
  }
  return mine;
}

template <class Stream>
void DispatchHandedOff(SocketIoServer::Impl& impl, std::shared_ptr<HttpReader<Stream>> reader, Request request,
                       std::shared_ptr<ConnectionHold> hold) {
  if (hold) {
    // Until a WebSocket session takes the hold over, closing it closes the connection of the
    // requests being read. (A close asked for in the instant the hold changes hands is lost.)
    reader->hold = std::move(hold);
    std::weak_ptr<HttpReader<Stream>> weak = reader;
    reader->hold->SetCloser([weak, executor = ExecutorOf(reader->stream)] {
      asio::post(executor, [weak] {
        auto r = weak.lock();
        if (!r || !r->hold) return;
        boost::system::error_code ignored;
        beast::get_lowest_layer(r->stream).close(ignored);
        r->hold.reset();
      });
    });
  }
  reader->version = request.version();
  // One request per handed-over connection: the host's client may send its next request, which
  // need not be ours, on a connection it keeps alive, and that request belongs to the host.
  reader->keepAlive = false;
  const Executor executor = ExecutorOf(reader->stream);
  asio::post(executor, [&impl, reader, r = std::make_shared<Request>(std::move(request))]() mutable {
    impl.Dispatch(reader, std::move(*r));
  });
}

}  // namespace

void HandOffUpgrade(SocketIoServer& server, tcp::socket socket, http::request<http::string_body> request,
                    std::shared_ptr<ConnectionHold> hold) {
  auto& impl = server.GetImpl();
  impl.Start();
  auto mine = MoveOntoPool(impl.NextIo(), socket);
  if (!mine) return;
  DispatchHandedOff(impl, std::make_shared<HttpReader<PoolSocket>>(std::move(*mine)), std::move(request),
                    std::move(hold));
}

void HandOffUpgrade(SocketIoServer& server, SslStream stream, http::request<http::string_body> request,
                    std::shared_ptr<ConnectionHold> hold) {
  auto& impl = server.GetImpl();
  impl.Start();
  // The TLS state stays in the stream; only the socket under it changes hands.
  auto mine = MoveOntoPool(impl.NextIo(), stream.next_layer());
  if (!mine) return;
  stream.next_layer() = tcp::socket(std::move(*mine));
  DispatchHandedOff(impl, std::make_shared<HttpReader<SslStream>>(std::move(stream)), std::move(request),
                    std::move(hold));
}

}  // namespace engine::net
