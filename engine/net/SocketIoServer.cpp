// The server's network side: HTTP upgrade handling and Engine.IO sessions over Beast WebSockets.
// One of the two translation units of engine/net that include Beast (the other is the client).
#include "engine/net/SocketIoServer.h"

#include "engine/net/EnginePacket.h"
#include "engine/net/SocketIoUpgrade.h"
#include "engine/net/SocketPacket.h"
#include "engine/net/detail/EventRate.h"
#include "engine/net/detail/Frames.h"
#include "engine/net/detail/HttpText.h"
#include "engine/net/detail/SendQueue.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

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
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
// Sessions use a concrete strand type rather than the type-erased executor: cheaper per operation.
using Strand = asio::strand<asio::io_context::executor_type>;
using StrandSocket = asio::basic_stream_socket<tcp, Strand>;
namespace ssl = asio::ssl;
// TLS connections, ours and those a host hands over, are Asio SSL streams over a socket whose
// executor is a strand of our pool; a WebSocket on them writes through a flat_stream, which joins
// each frame's header and payload into one TLS record.
using SslStream = ssl::stream<tcp::socket>;
using PlainWs = websocket::stream<StrandSocket>;
using TlsWs = websocket::stream<beast::flat_stream<SslStream>>;

// The strand a connection's handlers run on.
Strand StrandOf(StrandSocket& s) { return s.get_executor(); }
Strand StrandOf(SslStream& s) {
  const auto executor = s.next_layer().get_executor();
  const Strand* strand = executor.target<Strand>();
  assert(strand && "TLS sockets of the pool are made on one of its strands");
  return *strand;
}

// One HTTP request being read, with a limit on how long the peer may take (TLS handshake
// included).
template <class Stream>
struct HttpReader {
  std::shared_ptr<ConnectionHold> hold;  // the host's, for a connection it handed over
  Stream stream;
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> parser;  // one per request
  asio::steady_timer timer;
  unsigned version = 11;   // of the request being answered
  bool keepAlive = false;  // whether to read another request after the answer
  template <class... Args>
  explicit HttpReader(Args&&... args) : stream(std::forward<Args>(args)...), timer(stream.get_executor()) {}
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
    auto it = bySid_.find(std::string(sid));
    return it == bySid_.end() ? nullptr : it->second.lock();
  }

  void Register(const std::shared_ptr<Session>& s);
  void Unregister(const Session* s, const std::string& sid) {
    std::lock_guard lock(sessionsMutex_);
    sessions_.erase(s);
    bySid_.erase(sid);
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
    acceptor.async_accept(asio::make_strand(NextIo()), [this, &acceptor](boost::system::error_code ec, StrandSocket s) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) ReadRequest(std::move(s));
      Accept(acceptor);
    });
  }

  void ReadRequest(StrandSocket socket) {
    if (!sslContext_) return ReadHttp(std::make_shared<HttpReader<StrandSocket>>(std::move(socket)));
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
  std::unordered_map<const Session*, std::weak_ptr<Session>> sessions_;
  std::unordered_map<std::string, std::weak_ptr<Session>> bySid_;  // Engine.IO sid
};

namespace {

// One Engine.IO session over one WebSocket, carrying Socket.IO (or plain Engine.IO messages).
// Everything below runs on the session's strand unless a comment says otherwise.
constexpr std::string_view kProbeAnswer = "3probe";

// Our WebSocket settings: Engine.IO has its own heartbeat, so Beast's idle pings stay off.
template <class Ws>
void Configure(Ws& ws, std::size_t maxPayload) {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(10);
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws.set_option(timeouts);
  ws.read_message_max(maxPayload);
  ws.auto_fragment(false);
}

// A WebSocket that carries a session's sid but may not join it (the session has upgraded, is
// upgrading, or is closing): the handshake completes, then a close frame without a status ends it,
// as peers of the reference server expect. A host's hold goes when it is over.
void RefuseWebSocket(StrandSocket socket, const Request& request, std::size_t maxPayload,
                     std::shared_ptr<ConnectionHold> hold) {
  auto ws = std::make_shared<PlainWs>(std::move(socket));
  Configure(*ws, maxPayload);
  if (hold) hold->SetCloser(nullptr);  // it closes by itself in a moment
  ws->async_accept(request, [ws, hold](boost::system::error_code ec) {
    if (!ec) ws->async_close(websocket::close_code::none, [ws, hold](boost::system::error_code) {});
  });
}

class Session final : public detail::SessionLink, public std::enable_shared_from_this<Session> {
 public:
  Session(SocketIoServer::Impl& server, StrandSocket socket, bool raw) : Session(server, socket.get_executor(), raw) {
    plain_ = std::make_unique<PlainWs>(std::move(socket));
  }
  Session(SocketIoServer::Impl& server, SslStream stream, bool raw) : Session(server, StrandOf(stream), raw) {
    tls_ = std::make_unique<TlsWs>(std::move(stream));
  }
  // A long-polling session; it may later upgrade to a WebSocket on the same strand.
  Session(SocketIoServer::Impl& server, Strand strand, bool raw, bool upgradable) : Session(server, std::move(strand), raw) {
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
      if (auto self = weak.lock()) asio::post(self->strand_, [self] { self->Close("forced close", false); });
    });
  }

  void Start(Request request) {
    With([&](auto& ws) {
      Configure(ws, server_.options_.maxPayload);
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
      for (auto& f : frames) self->Queue(std::move(f));
      self->AfterQueue();
    });
  }

  void Post(std::function<void()> fn) override { asio::post(strand_, std::move(fn)); }

  const std::string& Sid() const { return sid_; }
  const Strand& GetStrand() const { return strand_; }
  bool Polling() const { return polling_; }

  // --- long polling (on the strand) ---------------------------------------------------------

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
    Flush();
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
  void BeginUpgrade(StrandSocket socket, Request request, std::shared_ptr<ConnectionHold> hold) {
    if (closed_ || !polling_ || plain_) {
      return RefuseWebSocket(std::move(socket), request, server_.options_.maxPayload, std::move(hold));
    }
    plain_ = std::make_unique<PlainWs>(std::move(socket));
    Adopt(std::move(hold));
    Configure(*plain_, server_.options_.maxPayload);
    plain_->async_accept(request, [self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return self->Close("transport error", false);
      self->ReadProbe();
    });
  }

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
    server_.Unregister(this, sid_);
    if (polling_) {
      // The waiting poll (if any) carries the close packet; later requests find no session.
      if (!graceful) outbox_.Clear();
      upgrading_ = false;
      outbox_.Push({std::make_shared<const std::string>(EncodeEngineText(EnginePacketType::CLOSE)), false});
      Flush();
      outbox_.Clear();
      if (plain_) CloseSocket();
      return;
    }
    if (graceful && open_) {
      closeAfterSend_ = true;
      if (!writing_) SendCloseFrame();
    } else {
      CloseSocket();
    }
  }

 private:
  Session(SocketIoServer::Impl& server, Strand strand, bool raw)
      : server_(server),
        strand_(std::move(strand)),
        timer_(strand_),
        connectTimer_(strand_),
        raw_(raw),
        sid_(detail::RandomId()),
        eventRate_(server.options_.maxEventsPerSecond) {}

  void ReadProbe() {
    plain_->async_read(buffer_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (self->closed_) return;
      if (ec) return self->Close("transport error", false);
      if (self->hold_) self->hold_->Heard();
      const std::string frame = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (frame == "2probe") {
        self->probeWriting_ = true;
        self->upgrading_ = true;
        self->plain_->text(true);
        self->plain_->async_write(asio::buffer(kProbeAnswer), [self](boost::system::error_code wec, std::size_t) {
          self->probeWriting_ = false;
          if (wec) return self->Close("transport error", false);
          if (!self->polling_ && !self->writing_) self->WriteNext();
        });
        // Release the waiting poll so that the client can pause polling.
        self->AnswerPollWithNoop();
        return self->ReadProbe();
      }
      if (frame != "5") return self->Close("parse error", false);
      self->polling_ = false;
      self->upgrading_ = false;
      self->AnswerPollWithNoop();
      if (!self->probeWriting_) self->WriteNext();
      self->ReadNext();
    });
  }

  // Answers the waiting poll with everything queued.
  void Flush() {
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
    if (!raw_) {
      connectTimer_.expires_after(o.connectTimeout);
      connectTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (!ec && !self->everConnected_) self->Close("connect timeout", true);
      });
    }
    SchedulePing();
    if (!polling_) ReadNext();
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
        if (self->hold_) self->hold_->Heard();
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
    Queue({std::make_shared<const std::string>(std::move(text)), false});
    AfterQueue();
  }

  void Queue(detail::OutFrame frame) {
    if (!overflowed_) outbox_.Push(std::move(frame));
  }

  // Starts writing, or closes the session when the queue has grown past its limit. The close
  // runs from a handler of its own: Send may be called under a namespace's lock, which closing
  // takes as well. Frames of a write in progress stay queued until that write ends.
  void AfterQueue() {
    if (outbox_.Bytes() > server_.options_.maxSendQueueBytes) {
      if (overflowed_) return;
      overflowed_ = true;
      asio::post(strand_, [self = shared_from_this()] { self->Close("send queue full", false); });
      return;
    }
    if (!writing_) WriteNext();
  }

  void WriteNext() {
    if (polling_) return Flush();
    if (outbox_.Empty()) {
      writing_ = false;
      if (closeAfterSend_) SendCloseFrame();
      return;
    }
    writing_ = true;
    With([&](auto& ws) {
      ws.text(!outbox_.Front().binary);
      ws.async_write(asio::buffer(*outbox_.Front().data), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
        if (ec || (self->closed_ && !self->closeAfterSend_)) {
          self->outbox_.Clear();
          self->writing_ = false;
          return self->Close("transport error", false);
        }
        self->outbox_.PopFront();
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
    hold_.reset();  // the host's count goes down as the connection does
  }

  template <class F>
  void With(F&& f) {
    if (plain_) {
      f(*plain_);
    } else if (tls_) {
      f(*tls_);
    }
  }

  SocketIoServer::Impl& server_;
  Strand strand_;
  std::unique_ptr<PlainWs> plain_;  // one of the two is set
  std::unique_ptr<TlsWs> tls_;
  std::shared_ptr<ConnectionHold> hold_;  // the host's, when it handed the WebSocket's connection over
  asio::steady_timer timer_;  // next ping, then the pong deadline
  asio::steady_timer connectTimer_;
  const bool raw_;
  const std::string sid_;
  beast::flat_buffer buffer_;
  detail::SendQueue outbox_;  // a write in progress keeps its frame at the front until it ends
  bool overflowed_ = false;   // past maxSendQueueBytes: closing, nothing more is queued
  detail::EventRate eventRate_;
  bool writing_ = false;
  bool open_ = false;
  bool closed_ = false;
  bool closeAfterSend_ = false;
  bool awaitingPong_ = false;
  bool everConnected_ = false;
  bool polling_ = false;      // long-polling until an upgrade completes
  bool upgradable_ = false;   // whether the open packet offers the WebSocket upgrade
  bool probeWriting_ = false;
  bool upgrading_ = false;    // the probe is answered: polls get a noop, packets wait for the upgrade
  Responder pendingGet_;      // the poll waiting for packets
  std::map<std::string, std::shared_ptr<ServerSocket>> sockets_;
  std::optional<SocketPacket> binaryPacket_;
  std::vector<std::string> binaryBuffers_;
};

template <class Stream>
void WriteError(const std::shared_ptr<HttpReader<Stream>>& r, http::status status, int code, const char* message) {
  auto res = std::make_shared<http::response<http::string_body>>(status, r->version);
  res->keep_alive(false);
  res->set(http::field::content_type, "application/json");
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
  sessions_[s.get()] = s;
  bySid_[s->Sid()] = s;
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
void SocketIoServer::Impl::Respond(const std::shared_ptr<HttpReader<Stream>>& r, http::status status, std::string body) {
  asio::dispatch(r->stream.get_executor(), [this, r, status, body = std::move(body)]() mutable {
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
      constexpr bool upgradable = std::is_same_v<Stream, StrandSocket>;
      auto session = std::make_shared<Session>(*this, asio::make_strand(NextIo()), engine, upgradable);
      Register(session);
      return asio::post(session->GetStrand(), [session, responder] { session->StartPolling(responder); });
    }
    if (request.method() == http::verb::get) {
      return asio::post(existing->GetStrand(), [existing, responder] { existing->OnPoll(responder); });
    }
    if (request.method() == http::verb::post) {
      return asio::post(existing->GetStrand(), [existing, responder, body = std::move(request.body())] {
        existing->OnPost(body, responder);
      });
    }
    return WriteError(r, http::status::bad_request, 3, "Bad request");
  }
  if (transport != std::string_view("websocket")) {
    return WriteError(r, http::status::bad_request, 0, "Transport unknown");
  }
  if (!websocket::is_upgrade(request)) return WriteError(r, http::status::bad_request, 3, "Bad request");
  boost::system::error_code ec;
  beast::get_lowest_layer(r->stream).set_option(tcp::no_delay(true), ec);
  if (existing) {
    if constexpr (std::is_same_v<Stream, StrandSocket>) {
      // Move the connection onto the session's strand, where the probe and the switch happen.
      const auto protocol = r->stream.local_endpoint(ec).protocol();
      StrandSocket moved(existing->GetStrand());
      if (!ec) moved.assign(protocol, r->stream.release(ec), ec);
      if (ec) return;
      return asio::post(existing->GetStrand(), [existing, s = std::make_shared<StrandSocket>(std::move(moved)),
                                                req = std::make_shared<Request>(std::move(request)),
                                                hold = std::move(r->hold)]() mutable {
        existing->BeginUpgrade(std::move(*s), std::move(*req), std::move(hold));
      });
    } else {
      return WriteError(r, http::status::bad_request, 3, "Bad request");
    }
  }
  auto session = std::make_shared<Session>(*this, std::move(r->stream), engine);
  Register(session);
  session->Adopt(std::move(r->hold));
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

namespace {

// The connection of `socket`, now on a new strand of the pool; nothing when it cannot be moved
// (the descriptor is closed then).
template <class Socket>
std::optional<StrandSocket> MoveOntoPool(asio::io_context& io, Socket& socket) {
  boost::system::error_code ec;
  const auto protocol = socket.local_endpoint(ec).protocol();
  if (ec) return std::nullopt;
  const int fd = socket.release(ec);
  if (ec) return std::nullopt;
  StrandSocket mine(asio::make_strand(io));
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
    reader->hold->SetCloser([weak, strand = StrandOf(reader->stream)] {
      asio::post(strand, [weak] {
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
  const Strand strand = StrandOf(reader->stream);
  asio::post(strand, [&impl, reader, r = std::make_shared<Request>(std::move(request))]() mutable {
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
  DispatchHandedOff(impl, std::make_shared<HttpReader<StrandSocket>>(std::move(*mine)), std::move(request),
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
