/*
 * Runs an embedded game server and a desktop host on one data directory and checks that they
 * understand each other's keys. Records are enciphered through NativeCallUtil, which passes calls
 * to the installed host, and handed to the server's Handle without a network connection. The tests
 * cover the cipher, the tk signature that ties a request to a device, and the absence of secrets
 * from the log and the analytics file. SetUp must finish first, as the helpers need both the
 * running server and the installed host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostFixture.h"
#include "core/GamesManager.h"
#include "core/NativeCallUtil.h"
#include "engine/base/Log.h"
#include "host/DesktopHost.h"
#include "protocol/wire/AccountRecords.h"
#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/CmdEnum.h"
#include "server/GameServer.h"

using pellumo::DesktopHost;
using pellumo::NativeCallUtil;
using Json = nlohmann::ordered_json;
namespace server = pellumo::server;
namespace wire = pellumo::wire;

namespace {

// The desktop host against the game server it embeds: both find their keys in the same key
// file of the user data directory.
class HostServerTest : public hosttest::HostFixture {
 protected:
  // The base class goes first because it creates the engine and points the platform services at
  // the data directory. Server and host then get that same directory, which is how they come to
  // share keys.
  void SetUp() override {
    HostFixture::SetUp();
    server::ServerOptions o;
    o.data_dir = DataDir().string();
    o.read_environment = false;
    serverLog_ = std::tmpfile();
    o.log_file = serverLog_;
    std::string error;
    server_ = server::GameServer::Create(o, error);
    ASSERT_TRUE(server_) << error;
    ASSERT_TRUE(server_->Start(error)) << error;
    auto made = DesktopHost::Create(pellumo::AppSettings{}, DataDir(), false);
    ASSERT_TRUE(made) << made.error().message;
    host_ = made.value();
    NativeCallUtil::Instance().SetHost(host_);
  }
  // gtest calls this even when an ASSERT ended SetUp early, so the server and the log may still be
  // null. The server goes before its log is closed, because it was given that FILE pointer.
  void TearDown() override {
    if (server_) server_->Stop();
    server_.reset();
    if (serverLog_) std::fclose(serverLog_);
    HostFixture::TearDown();
  }

  // Sends `record` as the client does: enciphered by the host, with the host's tk header.
  Json Send(wire::CmdEnum cmd, const Json& record, const std::string& token = "", std::string tk = "") {
    server::HttpRequest request;
    request.method = "POST";
    request.path = std::string(wire::DisplayText(cmd));
    request.body = NativeCallUtil::Instance().Encryption(record.dump());
    // An empty tk means the host's own; a test passes another to pose as a different device.
    if (tk.empty()) tk = NativeCallUtil::Instance().GetTKString();
    request.headers = {{"authorization", token}, {"tk", tk}, {"cid", "pellumo"}, {"platform", "1"}};
    request.remote_address = "127.0.0.1";
    const server::HttpResponse response = server_->Handle(request);
    // A refused command also answers 200 and carries its refusal in the record's code. EXPECT is
    // used because gtest's fatal assertions need a function that returns void.
    EXPECT_EQ(response.status, 200) << response.body;
    return Json::parse(response.body);
  }

  std::FILE* serverLog_ = nullptr;
  std::unique_ptr<server::GameServer> server_;
  std::shared_ptr<DesktopHost> host_;
};

TEST_F(HostServerTest, TheServerDeciphersWhatTheHostEnciphers) {
  const std::string json = R"({"version_code":6,"user_id":0,"time":1700000000,"text":"Grüße 🍎"})";
  const std::string body = NativeCallUtil::Instance().Encryption(json);
  const wire::BodyCipher serverCipher(server_->keys().body_key);
  EXPECT_EQ(serverCipher.Decrypt(body), json);
  // Standard padded base64 of a 24-byte nonce, the ciphertext and its 16-byte tag.
  const size_t raw = 24 + json.size() + 16;
  // Base64 turns each started group of three bytes into four characters. The JSON is 70 bytes,
  // since ü and ß take two bytes and the apple four, so raw is 110 and the body has 4 * 37 = 148
  // characters.
  EXPECT_EQ(body.size(), 4 * ((raw + 2) / 3));
  EXPECT_NE(NativeCallUtil::Instance().Encryption(json), body) << "a fresh nonce every time";
  EXPECT_FALSE(wire::BodyCipher(wire::RandomKey()).Decrypt(body)) << "another key cannot read it";
}

TEST_F(HostServerTest, RegistrationAndLaterCommandsPassTheTkCheck) {
  const std::string deviceId = pellumo::PlatformServices::Get().DeviceId();
  const std::string tk = NativeCallUtil::Instance().GetTKString();
  // isxdigit accepts capitals too, hence the second condition. An empty string would pass all_of;
  // the size check below rules that out.
  EXPECT_TRUE(std::all_of(tk.begin(), tk.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
  EXPECT_EQ(tk.size(), 64u);
  EXPECT_TRUE(wire::TkSigner(server_->keys().tk_key).Verify(deviceId, tk));

  wire::RegisterForm form;
  form.device_id = deviceId;
  form.time = std::time(nullptr);  // the server refuses bodies far from its clock
  const Json registered = Send(wire::CmdEnum::REGISTER, wire::ToJson(form));
  ASSERT_EQ(registered["code"], 0) << registered.dump();
  const auto data = wire::FromJson<wire::RegisterData>(registered["data"]);
  EXPECT_GT(data.user_id, 0);

  wire::SendForm status;
  status.user_id = data.user_id;
  status.time = std::time(nullptr);
  const Json ok = Send(wire::CmdEnum::USERSTATUS, wire::ToJson(status), data.token);
  EXPECT_EQ(ok["code"], 0) << ok.dump();
  // Body and token are the same as in the accepted request, so the changed tk alone accounts for
  // the refusal.
  const Json forged = Send(wire::CmdEnum::USERSTATUS, wire::ToJson(status), data.token,
                           wire::TkSigner(server_->keys().tk_key).Sign("another-device"));
  EXPECT_EQ(forged["code"], 9001) << "the tk of another device is refused";
}

TEST_F(HostServerTest, NeitherTheTokenNorAKeyReachesALogOrTheAnalyticsFile) {
  const std::string token = "9f3c1e77d0a54b21b6c8e2f4a1d09e5c7b3a6f8e2d1c0b9a8f7e6d5c4b3a2910";
  const std::vector<std::string> secrets = {token, wire::KeyToHex(server_->keys().body_key),
                                            wire::KeyToHex(server_->keys().tk_key)};
  std::vector<std::string> lines;
  auto previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  pellumo::GamesManager::Instance().IsOpenLog = true;
  NativeCallUtil& native = NativeCallUtil::Instance();
  // The token travels inside the plaintext, so logging the argument of this call would expose it.
  native.Encryption(R"({"user_id":3,"token":")" + token + R"("})");
  native.GetTKString();
  native.ReportEvent("app_pellumo", "ga_login", "type=success");
  native.InitAttributionSDK(3);
  native.ShowAd("Hub_Ad", "card");
  native.ContactUs(3, "help@pellumo.example");
  // The sink writes to a local vector by reference, so it is replaced before the test ends.
  engine::Log::SetSink(previous);

  // Without captured lines the search below would pass while checking nothing.
  ASSERT_GE(lines.size(), 4u) << "the host logs its calls while logging is open";
  std::ifstream in(host_->AnalyticsFile());
  std::stringstream analytics;
  analytics << in.rdbuf();
  for (const std::string& secret : secrets) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(analytics.str().find(secret), std::string::npos);
  }
}

}  // namespace
