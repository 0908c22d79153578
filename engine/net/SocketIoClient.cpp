// The client's network side. This is one of the two translation units of engine/net that include
// Boost.Beast (the other is the server); keep it that way, they are slow to compile.
#include "engine/net/SocketIoClient.h"

#include "engine/net/EnginePacket.h"
#include "engine/net/SocketPacket.h"
#include "engine/net/SocketUrl.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <cassert>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// One connection attempt's WebSocket, plain or TLS, with its read buffer and write queue.
struct Transport {
  // Attempt sets exactly one of plain and tls, according to the URL; With and Lowest take a null
  // plain to mean TLS.
  std::unique_ptr<PlainWs> plain;
  std::unique_ptr<TlsWs> tls;
  beast::flat_buffer buffer;
  // The front string is the one being written. A deque keeps it in place while Send appends more
  // behind it, which the pending write's buffer relies on.
  std::deque<std::string> outbox;
  // True from the first write until the outbox is drained, since a Beast stream allows only one
  // outstanding write.
  bool writing = false;
  bool open = false;          // WebSocket handshake done
  bool closeWhenSent = false;  // Close(): send a close frame once the outbox is empty

  template <class F>
  void With(F&& f) {
    if (plain) {
      f(*plain);
    } else {
      f(*tls);
    }
  }
  // The TCP stream under either kind, for connecting, socket options and closing.
  beast::tcp_stream& Lowest() {
    return plain ? beast::get_lowest_layer(*plain) : beast::get_lowest_layer(*tls);
  }
};

bool IsIpLiteral(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

}  // namespace

// Runs the connection on its own thread, which owns the transport, the timers and the session
// state without locks. Other threads reach that state by posting to io_, and events come back
// through queue_ under queueMutex_. An attempt goes through resolve, connect, optional TLS, the
// WebSocket handshake, the Engine.IO open packet and the Socket.IO CONNECT; a failure on the way
// ends in Lost, a final answer from the server in Finish.
class SocketIoClient::Impl {
 public:
  struct Item {
    std::string event;
    Json payload;
  };

  Impl(SocketIoClientOptions options, SocketUrl url)
      : options_(std::move(options)),
        url_(std::move(url)),
        sslContext_(ssl::context::tls_client),
        resolver_(io_),
        attemptTimer_(io_),
        pingTimer_(io_),
        reconnectTimer_(io_) {
    sslContext_.set_default_verify_paths();
    // The CA file adds to the system's default roots and does not replace them. A file that fails
    // to load makes the constructor throw.
    if (!options_.caFile.empty()) {
      boost::system::error_code ec;
      sslContext_.load_verify_file(options_.caFile, ec);
      if (ec) throw std::runtime_error("cannot load CA file " + options_.caFile + ": " + ec.message());
    }
    sslContext_.set_verify_mode(ssl::verify_peer);
  }

  ~Impl() { Stop(); }

  void Start() {
    // Posted before the thread starts, because io_.run() returns at once when it has no work.
    asio::post(io_, [this] { Attempt(); });
    thread_ = std::thread([this] {
      io_.run();
      // std::thread has no join with a time limit, so Stop waits on this flag instead.
      std::lock_guard lock(threadMutex_);
      threadDone_ = true;
      threadCv_.notify_all();
    });
  }

  void Emit(std::string text) {
    asio::post(io_, [this, text = std::move(text)]() mutable {
      // Checked on the network thread when the text gets its turn. Text for a connection that has
      // dropped meanwhile is discarded, not saved for the next one.
      if (state_ == State::CONNECTED) Send(std::move(text));
    });
  }

  // Ends everything and joins the network thread; safe to call twice.
  void Stop() {
    {
      std::lock_guard lock(queueMutex_);
      if (stopped_) return;
      // From here on Push drops its events, so the "close" left in the queue is the last one the
      // client sees.
      stopped_ = true;
      // Only a "close" survives: the one already queued (say, after the server's disconnect), or
      // ours.
      std::erase_if(queue_, [](const Item& item) { return item.event != "close"; });
      if (queue_.empty()) queue_.push_back({"close", Json{{"reason", "io client disconnect"}}});
      closeQueued_ = true;
    }
    queueCv_.notify_all();
    // A client that was never started has no thread to end, but its "close" is queued all the
    // same.
    if (!thread_.joinable()) return;
    asio::post(io_, [this] { Shutdown(); });
    std::unique_lock lock(threadMutex_);
    // Shutdown gives its goodbye 500 ms, so this second is normally enough for the thread to run
    // out of work.
    if (!threadCv_.wait_for(lock, std::chrono::seconds(1), [this] { return threadDone_; })) {
      io_.stop();  // a goodbye or a resolve that would not finish: cut it short
    }
    lock.unlock();
    thread_.join();
  }

  // Empties the queue in one swap, so handlers later run without the lock and may cause new events
  // to be queued. A wait of zero returns at once, possibly with nothing.
  std::deque<Item> TakeAll(std::chrono::milliseconds wait) {
    std::unique_lock lock(queueMutex_);
    if (wait.count() > 0) queueCv_.wait_for(lock, wait, [this] { return !queue_.empty(); });
    std::deque<Item> out;
    out.swap(queue_);
    return out;
  }

 private:
  // CONNECTING lasts until the server accepts the CONNECT, not just until the socket opens.
  // WAITING means the reconnect timer is running, and DONE that no further attempt follows.
  enum class State { CONNECTING, CONNECTED, WAITING, DONE };

  void Push(std::string event, Json payload) {
    {
      std::lock_guard lock(queueMutex_);
      if (stopped_) return;
      if (event == "close") closeQueued_ = true;
      queue_.push_back({std::move(event), std::move(payload)});
    }
    queueCv_.notify_all();
  }

  // --- connection attempt -------------------------------------------------------------------

  void Attempt() {
    if (stopping_) return;
    // Raises generation_, so the number copied below belongs to this attempt alone. The first
    // attempt runs as 1; if it times out, teardown makes it 2 and the retry runs as 3, so a late
    // resolve result still holding 1 is ignored.
    TearDown();
    state_ = State::CONNECTING;
    const std::uint64_t g = generation_;
    auto t = std::make_shared<Transport>();
    if (url_.secure) {
      t->tls = std::make_unique<TlsWs>(io_, sslContext_);
    } else {
      t->plain = std::make_unique<PlainWs>(io_);
    }
    transport_ = t;
    // One limit for the whole attempt, from the name lookup to the CONNECT answer; OnConnected
    // cancels it.
    attemptTimer_.expires_after(options_.connectTimeout);
    attemptTimer_.async_wait([this, g](boost::system::error_code ec) {
      if (!ec && g == generation_) Lost("connect timeout");
    });
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            [this, g, t](boost::system::error_code ec, tcp::resolver::results_type r) {
                              if (g != generation_) return;
                              if (ec) return Lost("resolve: " + ec.message());
                              // Tries the resolved addresses in turn until one connects. The
                              // handlers hold t, so the transport outlives a teardown until they
                              // have run.
                              t->Lowest().async_connect(r, [this, g, t](boost::system::error_code ec2,
                                                                        const tcp::endpoint&) {
                                if (g != generation_) return;
                                if (ec2) return Lost("connect: " + ec2.message());
                                OnTcpConnected(g, t);
                              });
                            });
  }

  void OnTcpConnected(std::uint64_t g, const std::shared_ptr<Transport>& t) {
    // Turns off Nagle's algorithm, which could hold back small packets while earlier data is
    // unacknowledged.
    t->Lowest().socket().set_option(tcp::no_delay(true));
    if (!t->tls) return WebSocketHandshake(g, t);
    auto& stream = t->tls->next_layer();
    // The server name extension carries host names, not addresses, so an IP literal skips it.
    if (!IsIpLiteral(url_.host) &&
        // SSL_set_tlsext_host_name, written out: the macro casts in the old style.
        SSL_ctrl(stream.native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char*>(url_.host.c_str())) != 1) {
      return Lost("TLS: cannot set the server name");
    }
    stream.set_verify_mode(ssl::verify_peer);
    // verify_peer checks the certificate chain; this also ties the certificate to the host, as a
    // valid one issued for another name would otherwise pass.
    stream.set_verify_callback(ssl::host_name_verification(url_.host));
    stream.async_handshake(ssl::stream_base::client, [this, g, t](boost::system::error_code ec) {
      if (g != generation_) return;
      if (ec) return Lost("TLS: " + ec.message());
      WebSocketHandshake(g, t);
    });
  }

  void WebSocketHandshake(std::uint64_t g, const std::shared_ptr<Transport>& t) {
    t->With([&](auto& ws) {
      // Engine.IO has its own heartbeat; Beast's idle pings stay off.
      websocket::stream_base::timeout timeouts{};
      timeouts.handshake_timeout = options_.connectTimeout;
      timeouts.idle_timeout = websocket::stream_base::none();
      timeouts.keep_alive_pings = false;
      ws.set_option(timeouts);
      ws.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
        req.set(beast::http::field::user_agent, "pellumo-net");
      }));
      ws.async_handshake(url_.HostHeader(), url_.Target(), [this, g, t](boost::system::error_code ec) {
        if (g != generation_) return;
        if (ec) return Lost("WebSocket handshake: " + ec.message());
        t->open = true;
        ReadNext(g, t);
      });
    });
  }

  // --- reading ------------------------------------------------------------------------------

  void ReadNext(std::uint64_t g, const std::shared_ptr<Transport>& t) {
    t->With([&](auto& ws) {
      // The captured ws reference stays valid because t, captured beside it, owns the stream.
      ws.async_read(t->buffer, [this, g, t, &ws](boost::system::error_code ec, std::size_t) {
        if (g != generation_) return;
        if (ec) return Lost(ec == websocket::error::closed ? "transport close" : "transport error: " + ec.message());
        std::string frame = beast::buffers_to_string(t->buffer.data());
        // Beast appends to the buffer, so without this the next frame would arrive behind the old
        // one.
        t->buffer.consume(t->buffer.size());
        OnFrame(frame, !ws.got_text());
        // OnFrame may have torn the connection down; the generation then differs and reading ends
        // here.
        if (g == generation_) ReadNext(g, t);
      });
    });
  }

  void OnFrame(const std::string& frame, bool binary) {
    auto packet = DecodeEnginePacket(frame, binary);
    if (!packet) return Lost("parse error");
    switch (packet->type) {
      case EnginePacketType::OPEN:
        return OnEngineOpen(packet->data);
      case EnginePacketType::PING:
        // The pong carries the ping's data back unchanged.
        Send(EncodeEngineText(EnginePacketType::PONG, packet->data));
        return ArmPingDeadline();
      case EnginePacketType::CLOSE:
        return Lost("transport close");
      case EnginePacketType::MESSAGE:
        return packet->binary ? OnBinary(std::move(packet->data)) : OnSocketText(packet->data);
      default:
        return;  // pong, upgrade and noop mean nothing to a WebSocket-only client
    }
  }

  void OnEngineOpen(const std::string& data) {
    const std::optional<Json> open = ParsePeerJson(data);
    if (!open || !open->is_object() || !open->contains("sid")) return Lost("parse error: bad open packet");
    // A value of the wrong type is a malformed packet, not a reason to use a default.
    for (const char* key : {"pingInterval", "pingTimeout"}) {
      // A missing key passes and gets its default below, while the string "25000" or the number -1
      // is refused.
      if (open->contains(key) && !(*open)[key].is_number_unsigned()) return Lost("parse error: bad open packet");
    }
    pingInterval_ = std::chrono::milliseconds(open->value("pingInterval", std::uint64_t{25000}));
    pingTimeout_ = std::chrono::milliseconds(open->value("pingTimeout", std::uint64_t{20000}));
    ArmPingDeadline();
    // Auth that is not an object is left out. Working on a copy keeps the pid and offset out of
    // options_, so a retry starts from the caller's auth again.
    Json payload = options_.auth.is_object() ? options_.auth : Json();
    // A pid kept from an earlier connection asks the server to restore that session, and the
    // offset tells it which event arrived last.
    if (!pid_.empty()) {
      if (!payload.is_object()) payload = Json::object();
      payload["pid"] = pid_;
      if (!lastOffset_.empty()) payload["offset"] = lastOffset_;
    }
    SocketPacket connect;
    connect.type = SocketPacketType::CONNECT;
    connect.nsp = options_.nsp;
    if (payload.is_object()) connect.data = payload;
    Send(EncodeEngineText(EnginePacketType::MESSAGE, EncodeSocketPacket(connect)));
  }

  // The server pings; the deadline moves only when a ping arrives, never on our own sends.
  void ArmPingDeadline() {
    const std::uint64_t g = generation_;
    // Setting a new expiry cancels the wait before it, whose handler then sees an error and does
    // nothing. With the defaults of 25000 and 20000 ms, 45 seconds without a ping end the
    // connection.
    pingTimer_.expires_after(pingInterval_ + pingTimeout_);
    pingTimer_.async_wait([this, g](boost::system::error_code ec) {
      if (!ec && g == generation_) Lost("ping timeout");
    });
  }

  void OnSocketText(const std::string& text) {
    std::string why;
    auto packet = DecodeSocketPacket(text, &why);
    if (!packet) return Lost("parse error: " + why);
    // Packets for another namespace are ignored, not treated as errors.
    if (packet->nsp != options_.nsp) return;
    switch (packet->type) {
      case SocketPacketType::CONNECT:
        return OnConnected(*packet);
      case SocketPacketType::CONNECT_ERROR: {
        const Json& d = *packet->data;
        const bool hasMessage = d.is_object() && d.contains("message") && d["message"].is_string();
        // Accepts a plain string or an object with a "message" string; anything else is reported
        // as "connect error".
        std::string message = d.is_string() ? d.get<std::string>()
                                            : hasMessage ? d["message"].get<std::string>() : "connect error";
        return Finish(message, "connect error");
      }
      case SocketPacketType::DISCONNECT:
        return Finish("", "io server disconnect");
      case SocketPacketType::EVENT:
        return OnEvent(std::move(*packet->data));
      case SocketPacketType::BINARY_EVENT:
        // Only the header has arrived. It waits here while OnBinary collects the attachments from
        // the frames that follow.
        binaryPacket_ = std::move(packet);
        binaryBuffers_.clear();
        return;
      default:
        return;  // acknowledgements: this client never asks for one
    }
  }

  void OnBinary(std::string bytes) {
    // A binary frame makes sense only while a binary event is waiting for it.
    if (!binaryPacket_) return Lost("parse error: unexpected binary frame");
    binaryBuffers_.push_back(std::move(bytes));
    // With two attachments the first frame returns here and the second completes the event.
    if (static_cast<int>(binaryBuffers_.size()) < binaryPacket_->attachments) return;
    Json data = std::move(*binaryPacket_->data);
    binaryPacket_.reset();
    if (!ReconstructBinary(data, binaryBuffers_)) return Lost("parse error: bad placeholder");
    OnEvent(std::move(data));
  }

  void OnConnected(const SocketPacket& packet) {
    if (!packet.data || !packet.data->is_object() || !packet.data->contains("sid") ||
        !(*packet.data)["sid"].is_string()) {
      return Finish("the server speaks an older Socket.IO protocol", "connect error");
    }
    const Json& d = *packet.data;
    const std::string pid = d.contains("pid") && d["pid"].is_string() ? d["pid"].get<std::string>() : "";
    // The server confirms a restored session by answering with the pid the client sent; a
    // different pid, or none, means a new session.
    const bool recovered = !pid.empty() && pid == pid_;
    pid_ = pid;
    // The old offset belongs to a session that was not restored, so it must not be sent with the
    // new pid.
    if (!recovered) lastOffset_.clear();
    attemptTimer_.cancel();
    state_ = State::CONNECTED;
    // Queued before the early events, so handlers see "open" first and the replayed events after
    // it.
    Push("open", Json{{"sid", d["sid"]}, {"recovered", recovered}});
    for (auto& early : early_) Deliver(std::move(early));
    early_.clear();
  }

  void OnEvent(Json data) {
    // With state recovery each event carries its offset as the last argument.
    if (!pid_.empty() && !data.empty() && data.back().is_string()) {
      lastOffset_ = data.back().get<std::string>();
    }
    // A recovering server replays missed events before it answers the CONNECT.
    if (state_ != State::CONNECTED) {
      early_.push_back(std::move(data));
      return;
    }
    Deliver(std::move(data));
  }

  void Deliver(Json data) {
    if (!data.front().is_string()) return;  // numeric event names are not subscribable here
    // Handlers take a single payload, so only the first argument is passed on: ["move", 5, 6]
    // delivers 5.
    Json first = data.size() > 1 ? std::move(data[1]) : Json();
    Push(data.front().get<std::string>(), std::move(first));
  }

  // --- writing ------------------------------------------------------------------------------

  void Send(std::string text) {
    const auto& t = transport_;
    // Text sent before the WebSocket handshake is done, or after teardown, is dropped.
    if (!t || !t->open) return;
    t->outbox.push_back(std::move(text));
    // When a write is already running, its completion picks this text up.
    if (!t->writing) WriteNext(generation_, t);
  }

  void WriteNext(std::uint64_t g, const std::shared_ptr<Transport>& t) {
    if (t->outbox.empty()) {
      t->writing = false;
      if (t->closeWhenSent) CloseGracefully(g, t);
      return;
    }
    t->writing = true;
    t->With([&](auto& ws) {
      ws.text(true);
      ws.async_write(asio::buffer(t->outbox.front()), [this, g, t](boost::system::error_code ec, std::size_t) {
        if (g != generation_) return;
        if (ec) return Lost("transport error: " + ec.message());
        // Removed only after the write has finished, because the buffer points into the string
        // without copying it.
        t->outbox.pop_front();
        WriteNext(g, t);
      });
    });
  }

  void CloseGracefully(std::uint64_t g, const std::shared_ptr<Transport>& t) {
    t->With([&](auto& ws) {
      ws.async_close(websocket::close_code::normal, [this, g, t](boost::system::error_code) {
        // Teardown cancels the timers and closes the socket, which leaves io_ without work and
        // lets the thread end.
        if (g == generation_) TearDown();
      });
    });
  }

  // --- endings ------------------------------------------------------------------------------

  // The connection (or the attempt) is gone; retry unless the client is closing.
  void Lost(const std::string& why) {
    if (stopping_ || state_ == State::DONE) return;
    // Read before state_ changes below; it decides how both events are worded.
    const bool wasConnected = state_ == State::CONNECTED;
    TearDown();
    // Each failed attempt reports an "error". A "close" follows only when no retry will be made.
    Push("error", Json{{"message", wasConnected ? why : "connect failed: " + why}});
    if (!options_.reconnection) {
      state_ = State::DONE;
      Push("close", Json{{"reason", wasConnected ? why : "connect failed"}});
      return;
    }
    state_ = State::WAITING;
    // The delay is the same for every retry, and the number of retries has no limit.
    reconnectTimer_.expires_after(options_.reconnectionDelay);
    reconnectTimer_.async_wait([this](boost::system::error_code ec) {
      if (!ec && state_ == State::WAITING) Attempt();
    });
  }

  // The server ended the session (disconnect packet or refused CONNECT): no reconnection.
  void Finish(const std::string& error, const std::string& reason) {
    TearDown();
    state_ = State::DONE;
    pid_.clear();
    // A plain server disconnect passes an empty error, so only "close" is reported for it.
    if (!error.empty()) Push("error", Json{{"message", error}});
    Push("close", Json{{"reason", reason}});
  }

  // Runs on the network thread, posted by Stop. Setting stopping_ first makes Lost and Attempt
  // return early, so an operation that fails from now on starts no reconnection.
  void Shutdown() {
    stopping_ = true;
    reconnectTimer_.cancel();
    resolver_.cancel();
    const auto t = transport_;
    if (state_ == State::CONNECTED && t && t->open) {
      // Say goodbye: the disconnect packet, then a WebSocket close, with a short limit.
      SocketPacket bye;
      bye.type = SocketPacketType::DISCONNECT;
      bye.nsp = options_.nsp;
      // WriteNext looks at this flag once the outbox is empty, so text queued earlier and the
      // disconnect packet both leave before the close frame.
      t->closeWhenSent = true;
      Send(EncodeEngineText(EnginePacketType::MESSAGE, EncodeSocketPacket(bye)));
      pingTimer_.cancel();
      // Reuses the attempt timer, idle since OnConnected. If the peer does not finish the close in
      // time, teardown cuts it off.
      attemptTimer_.expires_after(std::chrono::milliseconds(500));
      attemptTimer_.async_wait([this](boost::system::error_code ec) {
        if (!ec) TearDown();
      });
    } else {
      TearDown();
    }
    // Also makes Emit calls posted later drop their text.
    state_ = State::DONE;
  }

  void TearDown() {
    // Raised before the socket closes, so completions of the aborted operations find a different
    // number and do nothing.
    ++generation_;
    attemptTimer_.cancel();
    pingTimer_.cancel();
    early_.clear();
    binaryPacket_.reset();
    if (transport_) {
      boost::system::error_code ignored;
      transport_->Lowest().socket().close(ignored);
      // Drops this reference only; pending handlers hold their own until they complete.
      transport_.reset();
    }
  }

  const SocketIoClientOptions options_;
  const SocketUrl url_;

  // Declared ahead of the resolver, timers and transport that use it, so it is destroyed after
  // them.
  asio::io_context io_;
  ssl::context sslContext_;
  tcp::resolver resolver_;
  asio::steady_timer attemptTimer_;
  asio::steady_timer pingTimer_;
  asio::steady_timer reconnectTimer_;

  // Network-thread state.
  State state_ = State::CONNECTING;
  bool stopping_ = false;
  std::uint64_t generation_ = 0;  // bumped on every teardown; stale completions compare unequal
  std::shared_ptr<Transport> transport_;
  std::chrono::milliseconds pingInterval_{25000};
  std::chrono::milliseconds pingTimeout_{20000};
  // pid_ and lastOffset_ survive TearDown on purpose: the next attempt needs them to ask for
  // recovery.
  std::string pid_;
  std::string lastOffset_;
  // Events received before the CONNECT answer, delivered by OnConnected or discarded on teardown.
  std::vector<Json> early_;
  std::optional<SocketPacket> binaryPacket_;
  std::vector<std::string> binaryBuffers_;

  // Shared with the main thread.
  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<Item> queue_;
  bool stopped_ = false;
  bool closeQueued_ = false;

  std::thread thread_;
  std::mutex threadMutex_;
  std::condition_variable threadCv_;
  bool threadDone_ = false;
};

SocketIoClient::SocketIoClient(SocketIoClientOptions options)
    : alive_(std::make_shared<bool>(true)), nsp_(options.nsp) {
  std::string why;
  // A bad URL throws here, before any Impl exists.
  auto url = ParseSocketUrl(options.url, &why);
  if (!url) throw std::invalid_argument("bad Socket.IO URL \"" + options.url + "\": " + why);
  impl_ = std::make_shared<Impl>(std::move(options), std::move(*url));
}

// May run inside one of the client's own handlers. Deliver and PollFor keep their own copies of
// alive_, so they can read the flag after this object is gone.
SocketIoClient::~SocketIoClient() {
  *alive_ = false;
  impl_->Stop();
}

// Handlers for one event add up and run in the order they were registered.
void SocketIoClient::On(std::string event, Handler handler) {
  handlers_[std::move(event)].push_back(std::move(handler));
}

void SocketIoClient::Connect() {
  assert(!started_ && "SocketIoClient::Connect runs once per client");
  if (started_ || closed_) return;
  started_ = true;
  impl_->Start();
}

void SocketIoClient::Emit(std::string_view event, Json payload) {
  // connected_ turns true only when Poll delivers "open", so events emitted before that are
  // dropped.
  if (closed_ || !connected_) return;
  Json args = Json::array();
  args.push_back(std::move(payload));
  SocketPacket packet = MakeEventPacket("/", event, std::move(args));
  packet.nsp = nsp_;
  impl_->Emit(EncodeEngineText(EnginePacketType::MESSAGE, EncodeSocketPacket(packet)));
}

void SocketIoClient::Close() {
  if (closed_) return;
  // Takes effect here at once, while the "close" event that Stop leaves in the queue still reaches
  // handlers through a later Poll.
  closed_ = true;
  connected_ = false;
  sessionId_.clear();
  impl_->Stop();
}

std::size_t SocketIoClient::Poll() { return PollFor(std::chrono::milliseconds(0)); }

// Runs the handlers on the calling thread. The timeout limits only the wait for a first event, not
// the time the handlers take.
std::size_t SocketIoClient::PollFor(std::chrono::milliseconds timeout) {
  auto items = impl_->TakeAll(timeout);
  const std::shared_ptr<bool> alive = alive_;
  // A client closed before this call still gets its queued "close"; only a Close made during the
  // loop cuts the loop short.
  const bool wasClosed = closed_;
  std::size_t delivered = 0;
  for (auto& item : items) {
    Deliver(item.event, item.payload);
    ++delivered;
    if (!*alive) break;                  // a handler destroyed this client
    if (!wasClosed && closed_) break;    // a handler closed it: the rest is dropped
  }
  return delivered;
}

void SocketIoClient::Deliver(const std::string& event, const Json& payload) {
  // Updates the connection state before any handler runs, so a handler for "open" can already
  // emit.
  if (event == "open") {
    connected_ = true;
    sessionId_ = payload.value("sid", "");
  } else if (event == "error" || event == "close") {
    connected_ = false;
    sessionId_.clear();
  }
  auto it = handlers_.find(event);
  if (it == handlers_.end()) return;
  const std::vector<Handler> copy = it->second;  // a handler may subscribe, close or destroy
  const std::shared_ptr<bool> alive = alive_;
  for (const auto& h : copy) {
    h(payload);
    // Returns without touching a member, since the client no longer exists.
    if (!*alive) return;
  }
}

}  // namespace engine::net
