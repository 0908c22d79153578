/*
 * Checks that the HTTP client verifies both the issuer and the host name of an HTTPS server. A
 * certificate is generated in memory, written to a temporary PEM file and handed to a small TLS
 * server running on its own thread. The test then sends one request per case, varying the CA file
 * and the host in the address, and compares the outcome. The certificate is declared before the
 * server, so it outlives it.
 */
#include "engine/services/HttpClient.h"

#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace engine {
namespace {

using testsupport::TempDir;

// A certificate made for this run only: self-signed, for the address 127.0.0.1.
struct SelfSignedCertificate {
  // Both pointers are owned here and freed in the destructor.
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;

  SelfSignedCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    // Versions are stored counting from zero, so 2 means X.509 version 3, the one that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago, so a clock that is slightly off doesn't make it look not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("pellumo test"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The alternative name is what the address check matches against; CA:TRUE lets the same
    // certificate act as the issuer listed in the CA file.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      // X509_add_ext stores a copy, so this one still has to be freed.
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers everything set above; a later change would
    // invalidate it.
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSignedCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }

  // Writes the certificate alone; the private key never leaves memory.
  void WritePem(const std::filesystem::path& file) const {
    FILE* f = std::fopen(file.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
};

// Answers every HTTPS request with 200 "secret", one connection at a time.
class TlsServer {
 public:
  explicit TlsServer(const SelfSignedCertificate& identity) {
    // OpenSSL writes with write(2): a client that hangs up mid-handshake must not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, identity.cert);
    SSL_CTX_use_PrivateKey(ctx_, identity.key);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // The order matters: the flag is set first, shutdown then wakes a thread blocked in accept4, and
  // the socket and context are released only after the join, when Run no longer uses them.
  ~TlsServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }
  std::string Url(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port_) + "/secret";
  }

 private:
  void Run() {
    while (!stopping_) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      // A client that rejects the certificate makes the handshake fail; the connection is then
      // dropped and the loop goes on to the next one.
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        int n;
        // A request may arrive in several pieces, so reading goes on until the blank line that
        // ends the headers, or until the client stops sending.
        while (request.find("\r\n\r\n") == std::string::npos && (n = SSL_read(ssl, buf, sizeof buf)) > 0) {
          request.append(buf, static_cast<std::size_t>(n));
        }
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(fd);
    }
  }

  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  // Written by the destructor's thread while Run reads it on its own, hence atomic.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Polls until the transfer is done, for at most 20 seconds. The answer made up on giving up has
// networkError set but no "SSL" in its text, so a hang can't pass for a refused certificate.
HttpResponse GetNow(HttpClient& client, const std::string& url) {
  HttpTransfer t = client.Get(url);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!t.Done() && std::chrono::steady_clock::now() < giveUp) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return t.Done() ? t.Response() : HttpResponse{true, "test gave up", 0, ""};
}

TEST(HttpClientTls, CertificatesAndHostNamesAreVerified) {
  TempDir dir;
  SelfSignedCertificate identity;
  identity.WritePem(dir / "ca.pem");
  TlsServer server(identity);

  struct Case {
    const char* name;
    std::string caFile;
    std::string host;
    bool networkError;
  };
  const Case cases[] = {
      {"an unknown issuer is refused", "", "127.0.0.1", true},
      {"a trusted certificate is accepted", (dir / "ca.pem").string(), "127.0.0.1", false},
      {"a trusted certificate for another name is refused", (dir / "ca.pem").string(), "localhost", true},
  };
  for (const auto& c : cases) {
    HttpClient::Options options;
    options.caFile = c.caFile;
    // The CA file is given at construction, so each case needs a client of its own.
    HttpClient client(options);
    const HttpResponse r = GetNow(client, server.Url(c.host));
    EXPECT_EQ(r.networkError, c.networkError) << c.name << ": " << r.error;
    if (c.networkError) {
      // Asks for the reason as well, since a refused connection would also set networkError.
      EXPECT_NE(r.error.find("SSL"), std::string::npos) << c.name << ": " << r.error;
    } else {
      EXPECT_EQ(r.status, 200) << c.name;
      EXPECT_EQ(r.body, "secret") << c.name;
    }
  }
}

}  // namespace
}  // namespace engine
