#pragma once
// The load generators' client side of a WebSocket, written by hand on a raw TCP socket so that it
// costs far less than the servers it drives: the opening handshake, then text frames with a zero
// mask key (the payload goes as it is) and the server's unmasked frames parsed in place. A derived
// class answers each message from the server in OnMessage and sends with Send. Everything runs
// on the socket's executor (one io_context per load thread).

#include <boost/asio.hpp>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class RawWsClient : public std::enable_shared_from_this<RawWsClient> {
 public:
  using tcp = boost::asio::ip::tcp;

  explicit RawWsClient(boost::asio::io_context& io) : socket_(io) {}
  virtual ~RawWsClient() = default;

  void Start(const tcp::endpoint& at, std::string target = "/socket.io/?EIO=4&transport=websocket") {
    socket_.async_connect(at, [self = shared_from_this(), target = std::move(target)](boost::system::error_code ec) {
      if (ec) return self->Fail("connect", ec);
      self->socket_.set_option(tcp::no_delay(true));
      self->Raw("GET " + target +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
      self->Read();
    });
  }

  // Closes the connection from its own executor.
  void Stop() {
    boost::asio::post(socket_.get_executor(), [self = shared_from_this()] {
      self->stopped_ = true;
      self->OnStop();
      boost::system::error_code ignored;
      self->socket_.close(ignored);
    });
  }

 protected:
  virtual void OnMessage(std::string_view message) = 0;
  virtual void OnStop() {}

  bool stopped() const { return stopped_; }
  boost::asio::any_io_executor executor() { return socket_.get_executor(); }

  // One text frame.
  void Send(std::string_view text) {
    char header[8];
    std::size_t h = 0;
    header[h++] = static_cast<char>(0x81);
    if (text.size() < 126) {
      header[h++] = static_cast<char>(0x80 | text.size());
    } else {
      header[h++] = static_cast<char>(0x80 | 126);
      header[h++] = static_cast<char>(text.size() >> 8);
      header[h++] = static_cast<char>(text.size() & 0xff);
    }
    pending_.append(header, h);
    pending_.append(4, '\0');  // the mask key
    pending_.append(text);
    if (!writing_) Write();
  }

 private:
  void Fail(const char* what, boost::system::error_code ec) {
    if (!stopped_) std::cerr << "load client: " << what << ": " << ec.message() << "\n";
    stopped_ = true;
  }

  void Raw(std::string_view bytes) {
    pending_.append(bytes);
    if (!writing_) Write();
  }

  void Write() {
    if (pending_.empty() || stopped_) {
      writing_ = false;
      return;
    }
    writing_ = true;
    std::swap(out_, pending_);
    pending_.clear();
    boost::asio::async_write(socket_, boost::asio::buffer(out_), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) return self->Fail("write", ec);
      self->Write();
    });
  }

  void Read() {
    if (in_.size() - have_ < 4096) in_.resize(std::max<std::size_t>(in_.size() * 2, 8192));
    socket_.async_read_some(boost::asio::buffer(in_.data() + have_, in_.size() - have_),
                            [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
                              if (ec) return self->Fail("read", ec);
                              self->have_ += n;
                              self->Parse();
                              if (!self->stopped_) self->Read();
                            });
  }

  void Parse() {
    std::size_t at = 0;
    if (!upgraded_) {
      const std::string_view text(in_.data(), have_);
      const std::size_t end = text.find("\r\n\r\n");
      if (end == std::string_view::npos) return;
      if (text.rfind("HTTP/1.1 101", 0) != 0) {
        std::cerr << "load client: handshake refused: " << text.substr(0, text.find('\r')) << "\n";
        stopped_ = true;
        return;
      }
      upgraded_ = true;
      at = end + 4;
    }
    while (have_ - at >= 2 && !stopped_) {
      const auto* p = reinterpret_cast<const unsigned char*>(in_.data() + at);
      std::size_t length = p[1] & 0x7f;
      std::size_t header = 2;
      if (length == 126) {
        if (have_ - at < 4) break;
        length = (std::size_t{p[2]} << 8) | p[3];
        header = 4;
      } else if (length == 127) {
        if (have_ - at < 10) break;
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | p[i];
        header = 10;
      }
      if (have_ - at < header + length) break;
      const int opcode = p[0] & 0x0f;
      if (opcode == 8) {
        stopped_ = true;
        return;
      }
      OnMessage(std::string_view(in_.data() + at + header, length));
      at += header + length;
    }
    std::memmove(in_.data(), in_.data() + at, have_ - at);
    have_ -= at;
  }

  tcp::socket socket_;
  std::vector<char> in_;
  std::size_t have_ = 0;
  std::string out_, pending_;
  bool upgraded_ = false;
  bool writing_ = false;
  bool stopped_ = false;
};

}  // namespace bench
