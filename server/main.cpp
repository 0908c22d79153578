// pellumo-server: the local game server. For now it answers GET /healthz.
#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include "engine/net/ConformanceServer.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

int main(int argc, char** argv) {
  unsigned short port = 8080;
  bool socketioConformance = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << "usage: pellumo-server [--port N] [--socketio-conformance]\n";
      return 0;
    }
    if (arg == "--port" && i + 1 < argc) port = static_cast<unsigned short>(std::atoi(argv[++i]));
    if (arg == "--socketio-conformance") socketioConformance = true;
  }
  if (socketioConformance) return engine::net::RunConformanceServer(port);
  boost::asio::io_context io;
  tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), port});
  std::cout << "listening on 127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
  for (;;) {
    tcp::socket socket(io);
    acceptor.accept(socket);
    beast::flat_buffer buffer;
    http::request<http::string_body> req;
    beast::error_code ec;
    http::read(socket, buffer, req, ec);
    if (ec) continue;
    http::response<http::string_body> res;
    res.version(req.version());
    if (req.target() == "/healthz") {
      res.result(http::status::ok);
      res.body() = "ok\n";
    } else {
      res.result(http::status::not_found);
    }
    res.prepare_payload();
    http::write(socket, res, ec);
  }
}
