// The game API over HTTPS (--tls-cert / --tls-key) with a certificate made for the test, spoken
// to by the client's own HTTP stack with its certificate and host name checks on.
#include "ServerFixture.h"

#include "engine/services/HttpClient.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace pellumo::server::test {
namespace {

// A self-signed certificate for 127.0.0.1, written with its key as PEM files into `dir`.
void WriteCertificate(const std::string& dir) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("pellumo server test"), -1,
                             -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert, key, EVP_sha256());
  FILE* c = std::fopen((dir + "/cert.pem").c_str(), "w");
  PEM_write_X509(c, cert);
  std::fclose(c);
  FILE* k = std::fopen((dir + "/key.pem").c_str(), "w");
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
}

engine::HttpResponse PostNow(engine::HttpClient& client, const std::string& url, const std::string& body,
                             std::vector<std::pair<std::string, std::string>> headers) {
  engine::HttpTransfer t = client.Post(url, body, std::move(headers));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!t.Done() && std::chrono::steady_clock::now() < giveUp) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return t.Done() ? t.Response() : engine::HttpResponse{true, "test gave up", 0, ""};
}

TEST(Tls, TheGameApiIsServedOverHttpsToAClientThatVerifiesIt) {
  TempDir dir;
  WriteCertificate(dir.path());
  ServerOptions options;
  options.data_dir = dir.path() + "/data";
  options.config = TestConfig();
  options.keys = TestKeys();
  options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
  options.log_level = LogLevel::OFF;
  options.tls_cert_file = dir.path() + "/cert.pem";
  options.tls_key_file = dir.path() + "/key.pem";
  std::string error;
  auto server = GameServer::Create(std::move(options), error);
  ASSERT_TRUE(server && server->Start(error)) << error;
  const std::string base = server->base_url();
  EXPECT_EQ(base.rfind("https://127.0.0.1:", 0), 0u) << base;

  const std::string device = "tls-device";
  const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", std::time(nullptr)}, {"device_id", device}, {"platform", 1}};
  const wire::BodyCipher cipher(TestKeys().body_key);
  const std::vector<std::pair<std::string, std::string>> headers{{"tk", wire::TkSigner(TestKeys().tk_key).Sign(device)}};
  struct Case {
    const char* name;
    std::string caFile;
    std::string url;
    bool answered;
  };
  const Case cases[] = {
      {"a client that trusts the certificate registers", dir.path() + "/cert.pem", base + "/user/register", true},
      {"a client that does not trust it refuses to talk", "", base + "/user/register", false},
      {"the certificate does not pass for another name", dir.path() + "/cert.pem",
       "https://localhost:" + std::to_string(server->port()) + "/user/register", false},
      {"plain HTTP gets no answer from the TLS port", "", "http://127.0.0.1:" + std::to_string(server->port()) + "/user/register",
       false},
  };
  for (const Case& c : cases) {
    engine::HttpClient::Options clientOptions;
    clientOptions.caFile = c.caFile;
    clientOptions.transferTimeout = std::chrono::seconds(10);
    engine::HttpClient client(clientOptions);
    const engine::HttpResponse response = PostNow(client, c.url, cipher.Encrypt(form.dump()), headers);
    EXPECT_EQ(!response.networkError && response.status == 200, c.answered) << c.name << ": " << response.error;
    if (c.answered) {
      const Json answer = Json::parse(response.body, nullptr, false);
      EXPECT_EQ(answer.value("code", -1), 0) << c.name << ": " << response.body;
    }
  }
  server->Stop();
}

TEST(Tls, AMissingOrHalfGivenCertificateStopsTheStart) {
  TempDir dir;
  WriteCertificate(dir.path());
  struct Case {
    std::string cert;
    std::string key;
    const char* needle;
  };
  const Case cases[] = {
      {dir.path() + "/cert.pem", "", "both"},
      {dir.path() + "/missing.pem", dir.path() + "/key.pem", "certificate"},
      {dir.path() + "/cert.pem", dir.path() + "/cert.pem", "key"},
  };
  for (const Case& c : cases) {
    ServerOptions options;
    options.data_dir = dir.path() + "/data";
    options.config = TestConfig();
    options.keys = TestKeys();
    options.log_level = LogLevel::OFF;
    options.tls_cert_file = c.cert;
    options.tls_key_file = c.key;
    std::string error;
    auto server = GameServer::Create(std::move(options), error);
    ASSERT_TRUE(server) << error;
    EXPECT_FALSE(server->Start(error));
    EXPECT_NE(error.find(c.needle), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace pellumo::server::test
