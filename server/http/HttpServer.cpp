// The only translation unit of the server that includes Boost.Beast and its TLS stream (both are
// heavy to compile).
#include "server/http/HttpServer.h"

#include "engine/net/ConnectionHold.h"
#include "engine/net/SocketIoUpgrade.h"
#include "server/http/ClientAddress.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace pellumo::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Descriptors kept free for the database, the log and the key file when the connection cap is
// fitted under the process's limit.
constexpr int kReservedDescriptors = 64;
constexpr auto kWriteTimeout = std::chrono::seconds(30);
constexpr auto kDescriptorBackOff = std::chrono::milliseconds(50);

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The only transfer coding a request may use here is plain "chunked"; anything else (gzip, a
// list) is refused rather than guessed at, since a body whose end is misread lets bytes slip
// into the next request.
bool IsPlainChunked(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return beast::iequals(beast::string_view(value.data(), value.size()), "chunked");
}

int DescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT32_MAX;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT32_MAX));
}

}  // namespace

struct HttpServer::Impl {
  class Connection;
  template <class Stream>
  class Session;
  class HandedOff;

  Options options;
  Handler handler;
  std::atomic<bool> stopping{false};
  bool started = false;
  bool stopped = false;
  int cap = 1;

  // Declared before the io_context: sessions still queued in it when it is destroyed report
  // their end through these. A session may end (and count itself out under countsMutex) while
  // sessionsMutex is held, so the two are separate and never held together.
  std::mutex sessionsMutex;
  std::list<std::weak_ptr<Connection>> sessions;
  mutable std::mutex countsMutex;
  std::condition_variable sessionsDone;
  std::unordered_map<std::string, int> perAddress;
  int liveSessions = 0;  // every open connection, handed-over ones included
  int handedOff = 0;     // of those, the ones the Socket.IO server owns

  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  // The acceptor, its back-off timer and Stop's closing of them run on one strand.
  asio::strand<asio::io_context::executor_type> acceptStrand{asio::make_strand(io)};
  tcp::acceptor acceptor{acceptStrand};
  asio::steady_timer backOff{acceptStrand};
  std::optional<asio::ssl::context> tls;
  std::vector<std::thread> threads;

  Impl(Options o, Handler h) : options(std::move(o)), handler(std::move(h)) {}

  void Accept();
  void Admit(tcp::socket socket);
  std::shared_ptr<Connection> LongestIdleLocked();
  void SessionEnded(const std::string& address, bool wasHandedOff) {
    std::lock_guard lock(countsMutex);
    --liveSessions;
    if (wasHandedOff) --handedOff;
    if (auto it = perAddress.find(address); it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    sessionsDone.notify_all();
  }
  void Track(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(sessionsMutex);
    sessions.remove_if([](const std::weak_ptr<Connection>& s) { return s.expired(); });
    sessions.push_back(connection);
  }
  void Refused(std::string_view reason) {
    if (options.on_refused) options.on_refused(reason);
  }
};

// What the connection table needs of a session, whatever its stream.
class HttpServer::Impl::Connection {
 public:
  explicit Connection(std::string address) : address_(std::move(address)), activity_(SteadyMs()) {}
  virtual ~Connection() = default;
  // Closes the connection unless it is handling a request (checked on its own strand).
  virtual void CloseIfIdle() = 0;
  bool busy() const { return busy_; }
  // Steady-clock milliseconds of the last request begun or answered (handed over: last heard).
  virtual std::int64_t activity() const { return activity_; }
  // Chosen to make room: not chosen again while its close is on the way.
  bool MarkEvicted() { return !evicted_.exchange(true); }
  bool evicted() const { return evicted_; }

 protected:
  void SetBusy(bool busy) {
    busy_ = busy;
    activity_ = SteadyMs();
  }
  std::string address_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> evicted_{false};
  std::atomic<std::int64_t> activity_;
};

// A connection the Socket.IO server has taken over: it keeps its place in the counts (and in
// the table, where it can be chosen to make room) until that server lets go of it.
class HttpServer::Impl::HandedOff final : public Connection, public engine::net::ConnectionHold {
 public:
  HandedOff(Impl& server, std::string address) : Connection(std::move(address)), server_(server) {}
  ~HandedOff() override { server_.SessionEnded(address_, true); }
  void CloseIfIdle() override { Close(); }
  std::int64_t activity() const override { return LastHeard(); }

 private:
  Impl& server_;
};

// One connection: plain (a TCP socket) or TLS (an Asio SSL stream over one, the stream the
// Socket.IO server takes over). Every step runs under a deadline that closes the connection.
template <class Stream>
class HttpServer::Impl::Session : public Connection, public std::enable_shared_from_this<Session<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

  // `group` is what the per-address cap counted, `remote` the peer's address as it is.
  template <class... StreamArgs>
  Session(Impl& server, std::string group, std::string remote, StreamArgs&&... args)
      : Connection(std::move(group)),
        stream_(std::forward<StreamArgs>(args)...),
        deadline_(stream_.get_executor()),
        server_(server),
        remote_(std::move(remote)) {}
  ~Session() override {
    if (!handedOff_) server_.SessionEnded(address_, false);
  }

  void Run() {
    asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
      if constexpr (kTls) {
        self->Deadline(std::chrono::seconds(self->server_.options.header_timeout_seconds));
        self->stream_.async_handshake(asio::ssl::stream_base::server, [self](beast::error_code ec) {
          if (ec) return self->Close();
          self->ReadHeader();
        });
      } else {
        self->ReadHeader();
      }
    });
  }

  void CloseIfIdle() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
      if (!self->busy_) {
        self->Close();
      } else {
        self->evicted_ = false;  // it took a request meanwhile: it stays
      }
    });
  }

 private:
  tcp::socket& Lowest() { return beast::get_lowest_layer(stream_); }

  // Closes the connection when the step about to start has not ended within `limit`; each call
  // replaces the previous deadline. The pending wait does not keep the session alive.
  void Deadline(std::chrono::steady_clock::duration limit) {
    expired_ = false;
    const unsigned generation = ++deadlineGeneration_;
    deadline_.expires_after(limit);
    deadline_.async_wait([weak = this->weak_from_this(), generation](beast::error_code ec) {
      auto self = weak.lock();
      // A wait that expired just as a newer deadline was set is stale.
      if (ec || !self || generation != self->deadlineGeneration_) return;
      self->expired_ = true;
      self->Close();
    });
  }
  void NoDeadline() {
    ++deadlineGeneration_;
    deadline_.cancel();
  }

  // Between keep-alive requests: up to idle_timeout for the next request's first byte.
  void WaitForNext() {
    if (server_.stopping) return Close();
    if (buffer_.size() > 0) return ReadHeader();  // pipelined: the next request is already here
    Deadline(std::chrono::seconds(server_.options.idle_timeout_seconds));
    stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->Close();
      self->buffer_.commit(n);
      self->ReadHeader();
    });
  }

  // From the request's first byte (the connection's start for the first one): the headers must be
  // complete within header_timeout, however slowly they trickle in.
  void ReadHeader() {
    if (server_.stopping) return Close();
    parser_.emplace();
    parser_->body_limit(server_.options.max_body_bytes);
    parser_->header_limit(16 * 1024);
    Deadline(std::chrono::seconds(server_.options.header_timeout_seconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == http::error::body_limit) return Answer(ReadRequest(true), true);
    if (ec && expired_) server_.Refused("header_timeout");
    if (ec) return Close();
    const auto& message = parser_->get();
    if (const auto te = message[http::field::transfer_encoding];
        !te.empty() && !IsPlainChunked(std::string_view(te.data(), te.size()))) {
      server_.Refused("bad_transfer_encoding");
      HttpResponse refusal{400, "text/plain", "unsupported transfer encoding\n"};
      return Respond(std::move(refusal), message.version(), false);
    }
    Deadline(std::chrono::seconds(server_.options.idle_timeout_seconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code readError, std::size_t) {
                       if (readError == http::error::body_limit) return self->Answer(self->ReadRequest(true), true);
                       if (readError) return self->Close();
                       if (self->HandOff()) return;
                       self->Answer(self->ReadRequest(false), false);
                     });
  }

  // A request for the Socket.IO server: it answers it and owns the connection (and its TLS
  // state) from now on. The connection stays counted, through its hold, until that server is
  // done with it.
  bool HandOff() {
    engine::net::SocketIoServer* io = server_.options.socketio;
    if (!io) return false;
    const auto& head = parser_->get();
    if (!io->Handles(std::string_view(head.target().data(), head.target().size()))) return false;
    NoDeadline();
    auto hold = std::make_shared<HandedOff>(server_, address_);
    {
      std::lock_guard counts(server_.countsMutex);
      ++server_.handedOff;
    }
    handedOff_ = true;  // the hold now answers for this connection's place in the counts
    server_.Track(hold);
    engine::net::HandOffUpgrade(*io, std::move(stream_), parser_->release(), std::move(hold));
    return true;
  }

  HttpRequest ReadRequest(bool tooLarge) {
    HttpRequest request;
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
    request.body_too_large = tooLarge;
    if (!tooLarge) request.body = message.body();
    request.remote_address = remote_;
    return request;
  }

  // Runs the handler. A body over the limit is still on the wire: answer, then close.
  void Answer(HttpRequest request, bool closeAfter) {
    SetBusy(true);
    const auto& message = parser_->get();
    const bool keepAlive = message.keep_alive() && !closeAfter;
    const unsigned version = message.version();
    HttpResponse answer;
    try {
      answer = server_.handler(request);
    } catch (...) {
      answer = HttpResponse{500, "text/plain", "internal error\n"};
    }
    Respond(std::move(answer), version, keepAlive);
  }

  void Respond(HttpResponse answer, unsigned version, bool keepAlive) {
    SetBusy(true);
    response_.emplace();
    response_->version(version);
    response_->result(static_cast<http::status>(answer.status));
    response_->set(http::field::server, "pellumo-server");
    response_->set(http::field::content_type, answer.content_type);
    for (const auto& [name, value] : answer.headers) response_->insert(name, value);
    response_->body() = std::move(answer.body);
    response_->keep_alive(keepAlive && !server_.stopping);
    response_->prepare_payload();
    Deadline(kWriteTimeout);
    http::async_write(stream_, *response_, [self = this->shared_from_this()](beast::error_code writeError, std::size_t) {
      self->SetBusy(false);
      if (writeError || !self->response_->keep_alive()) return self->Close();
      self->WaitForNext();
    });
  }

  void Close() {
    NoDeadline();
    beast::error_code ignored;
    Lowest().shutdown(tcp::socket::shutdown_send, ignored);
    Lowest().close(ignored);
  }

  Stream stream_;
  asio::steady_timer deadline_;
  unsigned deadlineGeneration_ = 0;
  bool expired_ = false;    // the last deadline passed (and closed the connection)
  bool handedOff_ = false;  // the Socket.IO server has the connection
  Impl& server_;
  std::string remote_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
};

// The connection idle longest (not handling a request, not already on its way out), marked as
// evicted; nullptr when there is none.
std::shared_ptr<HttpServer::Impl::Connection> HttpServer::Impl::LongestIdleLocked() {
  std::shared_ptr<Connection> chosen;
  for (const auto& weak : sessions) {
    auto session = weak.lock();
    if (!session || session->busy() || session->evicted()) continue;
    if (!chosen || session->activity() < chosen->activity()) chosen = std::move(session);
  }
  if (chosen) chosen->MarkEvicted();
  return chosen;
}

void HttpServer::Impl::Admit(tcp::socket socket) {
  beast::error_code ec;
  const auto endpoint = socket.remote_endpoint(ec);
  if (ec) return;  // already gone
  std::string remote = endpoint.address().to_string();
  std::string address = AddressGroup(remote);  // what the per-address cap counts
  std::shared_ptr<Connection> evicted;
  const char* refusal = nullptr;
  bool atCap = false;
  {
    std::lock_guard counts(countsMutex);
    const auto existing = perAddress.find(address);
    if (options.max_connections_per_address > 0 && existing != perAddress.end() &&
        existing->second >= options.max_connections_per_address)
      refusal = "address_cap";
    atCap = liveSessions >= cap;
  }
  if (!refusal && atCap) {
    std::lock_guard lock(sessionsMutex);
    evicted = LongestIdleLocked();
    if (!evicted) refusal = "connection_cap";
  }
  if (!refusal) {
    std::lock_guard counts(countsMutex);
    ++liveSessions;
    ++perAddress[address];
  }
  if (refusal) {
    socket.close(ec);
    Refused(refusal);
    return;
  }
  if (evicted) {
    evicted->CloseIfIdle();
    Refused("connection_evicted");
  }
  socket.set_option(tcp::no_delay(true), ec);
  std::shared_ptr<Connection> connection;
  if (tls) {
    auto session = std::make_shared<Session<asio::ssl::stream<tcp::socket>>>(*this, address, remote, std::move(socket), *tls);
    session->Run();
    connection = std::move(session);
  } else {
    auto session = std::make_shared<Session<tcp::socket>>(*this, address, remote, std::move(socket));
    session->Run();
    connection = std::move(session);
  }
  Track(connection);
}

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec == asio::error::no_descriptors || ec == beast::errc::too_many_files_open_in_system) {
        // Out of descriptors: accepting again at once would fail again at once. Free the
        // longest idle connection and try again a little later.
        Refused("descriptors");
        std::shared_ptr<Connection> idle;
        {
          std::lock_guard lock(sessionsMutex);
          idle = LongestIdleLocked();
        }
        if (idle) idle->CloseIfIdle();
        idle.reset();
        backOff.expires_after(kDescriptorBackOff);
        backOff.async_wait([this](beast::error_code waitError) {
          if (!waitError && !stopping) Accept();
        });
        return;
      }
    } else if (!stopping) {
      Admit(std::move(socket));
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
  if (!s.options.tls_cert_file.empty() || !s.options.tls_key_file.empty()) {
    if (s.options.tls_cert_file.empty() || s.options.tls_key_file.empty()) {
      error = "TLS needs both a certificate and a key";
      return false;
    }
    s.tls.emplace(asio::ssl::context::tls_server);
    s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                       asio::ssl::context::single_dh_use);
    s.tls->use_certificate_chain_file(s.options.tls_cert_file, ec);
    if (ec) {
      error = "cannot load the TLS certificate " + s.options.tls_cert_file + ": " + ec.message();
      return false;
    }
    s.tls->use_private_key_file(s.options.tls_key_file, asio::ssl::context::pem, ec);
    if (ec) {
      error = "cannot load the TLS key " + s.options.tls_key_file + ": " + ec.message();
      return false;
    }
  }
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
  s.cap = std::max(1, std::min(s.options.max_connections, DescriptorLimit() - kReservedDescriptors));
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

bool HttpServer::tls() const { return impl_->tls.has_value(); }

int HttpServer::connection_cap() const { return impl_->cap; }

int HttpServer::connections() const {
  std::lock_guard lock(impl_->countsMutex);
  return impl_->liveSessions;
}

void HttpServer::Stop(int grace_seconds) {
  auto& s = *impl_;
  if (!s.started || s.stopped) return;
  s.stopped = true;
  s.stopping = true;
  asio::post(s.acceptStrand, [&s] {
    beast::error_code ignored;
    s.acceptor.close(ignored);
    s.backOff.cancel();
  });
  std::vector<std::shared_ptr<Impl::Connection>> open;
  {
    std::lock_guard lock(s.sessionsMutex);
    for (auto& weak : s.sessions)
      if (auto session = weak.lock()) open.push_back(std::move(session));
  }
  for (auto& session : open) session->CloseIfIdle();
  open.clear();  // outside the lock: dropping the last reference ends the session
  // Handed-over connections are the Socket.IO server's to end (it stops first); only the
  // requests this server is answering are waited for.
  {
    std::unique_lock lock(s.countsMutex);
    s.sessionsDone.wait_for(lock, std::chrono::seconds(grace_seconds),
                            [&s] { return s.liveSessions - s.handedOff == 0; });
  }
  s.work.reset();
  s.io.stop();
  for (auto& thread : s.threads) thread.join();
  s.threads.clear();
}

}  // namespace pellumo::server
