// wss against the reference server with certificates made for the test: trusted and matching
// certificates connect (with SNI), a host-name mismatch or an untrusted certificate is refused.
#include "engine/net/SocketIoServer.h"
#include "tests/interop/ClientProbe.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace interop {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary directory with two self-signed certificates. It runs the
// openssl command-line tool, which must be on the path.
class TlsInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // creates.
    char pattern[] = "/tmp/pellumo-tls-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // "good" covers both ways the tests address the server, by name and by address; "other" covers
    // neither and serves for the mismatches.
    MakeCertificate("good", "subjectAltName=DNS:localhost,IP:127.0.0.1");
    MakeCertificate("other", "subjectAltName=DNS:other.pellumo.test");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A self-signed P-256 certificate valid for the given names, as <name>.key and <name>.pem.
  void MakeCertificate(const std::string& name, const std::string& san) {
    // The command goes through the shell, so `san` stands in single quotes and the names must not
    // contain any.
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                            "-subj /CN=pellumo-test -addext '" + san + "' -keyout " + dir_ + "/" + name +
                            ".key -out " + dir_ + "/" + name + ".pem 2>/dev/null";
    // The tool's own messages are discarded, so the command is printed for running it by hand.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  std::string dir_;
};

TEST_F(TlsInterop, VerifiesTheCertificateAndTheHostName) {
  struct Case {
    std::string what;
    std::string serverCert;  // the certificate the server presents
    std::string host;        // what the client connects to
    // When false, the client is given no CA file, so nothing vouches for the self-signed
    // certificate.
    bool trust;              // whether the client trusts the server's certificate
    bool connects;
  };
  const std::vector<Case> cases = {
      {"trusted, by name", "good", "localhost", true, true},
      {"trusted, by address", "good", "127.0.0.1", true, true},
      {"trusted but for another host", "other", "localhost", true, false},
      {"matching but untrusted", "good", "localhost", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = dir_ + "/" + c.serverCert;
    auto server = PeerProcess::Node("ref_server.js", {"--tls", base + ".key", base + ".pem"});
    const int port = PortOf(server);
    engine::net::SocketIoClientOptions o;
    o.url = "wss://" + c.host + ":" + std::to_string(port);
    // Without this a refused connection would be tried again, and the "close" expected below would
    // not be the end of it.
    o.reconnection = false;
    // A self-signed certificate is its own issuer, so the file the server presents also serves as
    // the client's CA file.
    if (c.trust) o.caFile = base + ".pem";
    ClientProbe probe(o, {"welcome"});
    if (c.connects) {
      ASSERT_TRUE(probe.WaitFor("open", 5s));
      EXPECT_TRUE(probe.WaitFor("welcome", 5s));
      auto hello = server.WaitForKey("servername", 5s);
      ASSERT_TRUE(hello);
      // SNI carries a host name, never an address.
      EXPECT_EQ((*hello)["servername"], c.host == "localhost" ? "localhost" : "");
    } else {
      auto error = probe.WaitFor("error", 5s);
      ASSERT_TRUE(error);
      // A wrong host and an untrusted issuer both fail inside certificate verification, so one
      // text fits both cases.
      EXPECT_NE((*error)["message"].get<std::string>().find("certificate verify failed"), std::string::npos)
          << (*error)["message"];
      EXPECT_TRUE(probe.WaitFor("close", 5s));
      // `seen` also keeps the events that the waits above passed over, so an "open" at any moment
      // would show up here.
      for (const auto& [name, payload] : probe.seen) EXPECT_NE(name, "open");
    }
  }
}

TEST_F(TlsInterop, OurServerServesWssToTheReferenceClientAndToOurs) {
  // Both clients trust the presented certificate in each case, so the host name alone decides
  // whether they connect.
  struct Case {
    std::string what;
    std::string serverCert;
    bool connects;
  };
  const std::vector<Case> cases = {
      {"certificate for the host", "good", true},
      {"certificate for another host", "other", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::net::SocketIoServerOptions options;
    options.tlsCertificateFile = dir_ + "/" + c.serverCert + ".pem";
    options.tlsPrivateKeyFile = dir_ + "/" + c.serverCert + ".key";
    engine::net::SocketIoServer server(options);
    server.Of("/").OnConnection([](const std::shared_ptr<engine::net::ServerSocket>& s) {
      engine::net::ServerSocket* raw = s.get();
      s->On("echo", [raw](const Json& args, const engine::net::ServerSocket::Ack&) { raw->Emit("echo-back", args); });
    });
    const auto port = server.Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    const std::string url = "https://localhost:" + std::to_string(*port);

    auto reference = PeerProcess::Node("ref_client.js", {url, "--ca", options.tlsCertificateFile});
    // Either outcome ends the wait, so a refusal is noticed at once and compared with `connects`
    // below.
    auto first = reference.WaitFor([](const Json& j) { return j.contains("connect") || j.contains("connect_error"); }, 10s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->contains("connect"), c.connects) << first->dump();

    engine::net::SocketIoClientOptions o;
    o.url = url;
    o.reconnection = false;
    o.caFile = options.tlsCertificateFile;
    // Built for both outcomes: its constructor connects, and the branches then wait for "open" or
    // "error".
    ClientProbe ours(o, {"echo-back"});
    if (c.connects) {
      reference.Send(Json{{"emit", "echo"}, {"args", Json::array({"über"})}});
      auto back = reference.WaitFor([](const Json& j) { return j.value("event", "") == "echo-back"; }, 5s);
      ASSERT_TRUE(back);
      EXPECT_EQ((*back)["args"], Json::array({"über"}));
      ASSERT_TRUE(ours.WaitFor("open", 5s));
      ours.client.Emit("echo", Json{{"secure", true}});
      auto echoed = ours.WaitFor("echo-back", 5s);
      ASSERT_TRUE(echoed);
      // A single argument reaches the handler as the value itself, not inside a list, unlike the
      // reference client's "args" above.
      EXPECT_EQ(*echoed, (Json{{"secure", true}}));
    } else {
      auto error = ours.WaitFor("error", 5s);
      ASSERT_TRUE(error);
      // The CA file is accepted here, so this failure comes from the host name.
      EXPECT_NE((*error)["message"].get<std::string>().find("certificate verify failed"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace interop
