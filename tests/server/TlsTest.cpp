// The game API over HTTPS (--tls-cert / --tls-key) with a certificate made for the test, spoken
// to by the client's own HTTP stack with its certificate and host name checks on; battles over
// wss on the same port, and Socket.IO long-polling there.
#include "BattleFixture.h"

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
  // The field counts from 0, so 2 stands for X.509 version 3, the version that allows the
  // extensions added below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
  // Valid from an hour ago, so a small clock difference does not make it "not yet valid", until a
  // day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("pellumo server test"), -1,
                             -1, 0);
  // Issuer and subject are the same name, and the certificate is signed below with its own key:
  // that makes it self-signed.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Comes after all fields and extensions are set: the signature covers them, and a later change
  // would make it invalid.
  X509_sign(cert, key, EVP_sha256());
  FILE* c = std::fopen((dir + "/cert.pem").c_str(), "w");
  PEM_write_X509(c, cert);
  std::fclose(c);
  FILE* k = std::fopen((dir + "/key.pem").c_str(), "w");
  // No cipher and no passphrase: the key is written unencrypted, so the server can load it without
  // asking for one.
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  // The certificate holds its own reference to the key, so both are released here.
  X509_free(cert);
  EVP_PKEY_free(key);
}

// The transfer moves forward when the client is polled, so this loop drives it until it is done.
// The 20 seconds are a last resort: the clients here time out after 10, and then the response
// carries their own error instead of "test gave up". A request given up on comes back as a network
// error with status 0, so callers need no separate check.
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

// A started server on HTTPS with the certificate of `dir` (WriteCertificate); nullptr after a
// failed test assertion.
std::unique_ptr<GameServer> StartTls(const TempDir& dir, GameConfig config) {
  // The server's data goes into a subfolder next to the PEM files. `dir` belongs to the caller and
  // has to outlive the server, which is why the tests declare it first.
  ServerOptions options;
  options.data_dir = dir.path() + "/data";
  options.config = std::move(config);
  options.keys = TestKeys();
  options.questions_path = std::string(PELLUMO_TEST_DATA) + "/questions.json";
  options.log_level = LogLevel::OFF;
  options.tls_cert_file = dir.path() + "/cert.pem";
  options.tls_key_file = dir.path() + "/key.pem";
  std::string error;
  auto server = GameServer::Create(std::move(options), error);
  if (!server || !server->Start(error)) {
    ADD_FAILURE() << "server did not start: " << error;
    return nullptr;
  }
  return server;
}

// A player on HTTPS, as the game sends its commands: registers first, then each call carries
// the form fields, token and tk.
class HttpsPlayer {
 public:
  // The members with default initializers are ready before this body runs, so Call can already
  // encipher and sign. If registration fails, token_ stays empty and the later calls go out
  // without an Authorization header.
  HttpsPlayer(std::string base, const std::string& caFile) : base_(std::move(base)), client_(ClientOptions(caFile)) {
    const Json answer = Call(CmdEnum::REGISTER, {{"device_id", device_}, {"platform", 1}});
    EXPECT_EQ(answer.value("code", -1), 0) << answer.dump();
    if (answer.value("code", -1) != 0) return;
    token_ = answer["data"]["token"].get<std::string>();
    userId_ = answer["data"]["user_id"].get<int>();
  }

  Json Call(CmdEnum cmd, const Json& fields) {
    // The time is the real one, because StartTls gives the server no test clock.
    Json form = {{"version_code", 6}, {"user_id", userId_}, {"time", std::time(nullptr)}};
    for (const auto& item : fields.items()) form[item.key()] = item.value();
    std::vector<std::pair<std::string, std::string>> headers{
        {"tk", wire::TkSigner(TestKeys().tk_key).Sign(device_)}, {"cid", "pellumo"}, {"platform", "1"}};
    if (!token_.empty()) headers.emplace_back("Authorization", token_);
    const engine::HttpResponse response =
        PostNow(client_, base_ + std::string(wire::DisplayText(cmd)), cipher_.Encrypt(form.dump()), std::move(headers));
    return Json::parse(response.body, nullptr, false);
  }

 private:
  static engine::HttpClient::Options ClientOptions(const std::string& caFile) {
    engine::HttpClient::Options o;
    o.caFile = caFile;
    // Shorter than the 20 seconds of PostNow and GetNow, so a stuck transfer ends with the
    // client's own error.
    o.transferTimeout = std::chrono::seconds(10);
    return o;
  }
  std::string base_;
  engine::HttpClient client_;
  const wire::BodyCipher cipher_{TestKeys().body_key};
  std::string device_ = NewDeviceId();
  std::string token_;
  int userId_ = 0;
};

// Drives a GET by polling, with the same limit and the same give-up response as PostNow.
engine::HttpResponse GetNow(engine::HttpClient& client, const std::string& url) {
  engine::HttpTransfer t = client.Get(url);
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
  auto server = StartTls(dir, TestConfig());
  ASSERT_TRUE(server);
  const std::string base = server->base_url();
  // The address must be the one named in the certificate, or the verifying client below would
  // refuse it.
  EXPECT_EQ(base.rfind("https://127.0.0.1:", 0), 0u) << base;

  const std::string device = "tls-device";
  const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", std::time(nullptr)}, {"device_id", device}, {"platform", 1}};
  const wire::BodyCipher cipher(TestKeys().body_key);
  const std::vector<std::pair<std::string, std::string>> headers{{"tk", wire::TkSigner(TestKeys().tk_key).Sign(device)}};
  struct Case {
    const char* name;
    std::string caFile;
    std::string url;
    // Whether a 200 is expected. In the other cases the transfer has to fail or bring another
    // status.
    bool answered;
  };
  // Each refusal changes one thing from the first case: no trusted certificate, a host name the
  // certificate does not list, or no TLS at all. The port stays the same, so the refusals do not
  // come from a server that is not listening.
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
    // A new client for each case, so no connection opened under one trust setting can serve the
    // next.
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

TEST(Tls, BattlesRunOverWssOnTheSamePortToAClientThatVerifiesIt) {
  TempDir dir;
  WriteCertificate(dir.path());
  GameConfig config = BattleConfig();
  // No second player joins in this test, so after 200 ms the robot fills the seat and the battle
  // can start.
  config.battle.match_wait_ms = 200;  // the server's robot takes the other seat
  auto server = StartTls(dir, config);
  ASSERT_TRUE(server);
  const std::string base = server->base_url();
  const std::string trusted = dir.path() + "/cert.pem";
  // Registration and the match request go over HTTPS; the session id they yield is what the battle
  // sockets below present.
  HttpsPlayer player(base, trusted);
  const Json match = player.Call(CmdEnum::BATTLE_MATCH, {{"scene", 0}});
  ASSERT_EQ(match.value("code", -1), 0) << match.dump();
  const std::string session = match["data"]["session_id"].get<std::string>();

  auto wss = [&](const std::string& caFile) {
    engine::net::SocketIoClientOptions options;
    options.url = "wss://127.0.0.1:" + std::to_string(server->port());
    options.caFile = caFile;
    // Without reconnection a failed handshake is reported as an error at once and is not tried
    // again in the background while the test goes on.
    options.reconnection = false;
    options.connectTimeout = 3s;
    return std::make_unique<BattleClient>(options, session);
  };
  {
    // Lives in a scope of its own, so this client is gone before the trusted one connects with the
    // same session.
    auto stranger = wss("");
    EXPECT_TRUE(stranger->Next("error")) << "a client that does not trust the certificate does not connect";
    // The error alone could also follow a connection that had opened; the count shows that none
    // did.
    EXPECT_EQ(stranger->CountAfter("open", 0ms), 0);
  }
  // The session is still unbound: the client that trusts the certificate is matched with it.
  auto client = wss(trusted);
  ASSERT_TRUE(client->Next("open"));
  const auto matched = client->Next("matchOver");  // the answer to its "matching"
  ASSERT_TRUE(matched);
  EXPECT_EQ(Opponent(*matched, session)["is_robot"], 1);
  // The first question is awaited after this call, so the test covers messages in both directions
  // over wss and not just the handshake.
  client->Ready(0);
  const auto question = client->Next("sendQuestion");
  ASSERT_TRUE(question);
  EXPECT_EQ((*question)["current_topic_index"], 1);

  // Long-polling comes through on TLS as well, without the upgrade: the handshake, a CONNECT
  // posted, and its answer collected by the next poll.
  engine::HttpClient::Options pollOptions;
  pollOptions.caFile = trusted;
  pollOptions.transferTimeout = std::chrono::seconds(10);
  engine::HttpClient poller(pollOptions);
  const std::string endpoint = base + "/socket.io/?EIO=4&transport=polling";
  const engine::HttpResponse open = GetNow(poller, endpoint);
  ASSERT_EQ(open.status, 200) << open.error;
  // In Engine.IO a leading "0" marks the open packet, and its JSON follows directly; substr(1)
  // below cuts the digit off before parsing.
  ASSERT_EQ(open.body.rfind("0{", 0), 0u) << open.body;
  const Json handshake = Json::parse(open.body.substr(1));
  // An empty list tells the client to stay on polling, as no switch to WebSocket is offered.
  EXPECT_EQ(handshake["upgrades"], Json::array());
  // The later polls and posts must carry this sid, since each is a separate HTTP request and
  // nothing else ties it to the session.
  const std::string withSid = endpoint + "&sid=" + handshake["sid"].get<std::string>();
  // "4" is an Engine.IO message and "0" the Socket.IO CONNECT inside it. The post is answered with
  // a bare "ok"; the reply to the CONNECT waits for the next GET.
  EXPECT_EQ(PostNow(poller, withSid, "40", {}).body, "ok");
  const engine::HttpResponse connected = GetNow(poller, withSid);
  // The same "40" prefix, now from the server and with a sid for the Socket.IO connection.
  EXPECT_EQ(connected.body.rfind("40{\"sid\":", 0), 0u) << connected.body;
  // Plain HTTP routes still answer on this port, through the same client that has just been
  // polling.
  EXPECT_EQ(GetNow(poller, base + "/healthz").body, "ok\n");
  server->Stop();  // with a wss and a polling session still open
}

TEST(Tls, AMissingOrHalfGivenCertificateStopsTheStart) {
  TempDir dir;
  WriteCertificate(dir.path());
  struct Case {
    std::string cert;
    std::string key;
    // A word the start error must contain, so that each case is seen to fail for its own reason.
    const char* needle;
  };
  // In turn: a certificate without a key, a certificate file that does not exist, and a key file
  // that holds a certificate and no private key.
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
    // Create succeeds even with these files; the certificate and key are judged by Start, which
    // returns false and fills `error`.
    ASSERT_TRUE(server) << error;
    EXPECT_FALSE(server->Start(error));
    EXPECT_NE(error.find(c.needle), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace pellumo::server::test
