// Requests that must be refused: no or wrong token, a tk that does not match the device, another
// player's user_id, bodies that do not decipher or parse, fields of the wrong type or size, an
// oversized body, too many requests; and hostile strings that must be stored and returned as sent.
#include "ServerFixture.h"

namespace pellumo::server::test {
namespace {

constexpr int kUnauthorized = 9001;

class ProtocolSecurity : public BackendTest {};
INSTANTIATE_BACKENDS(ProtocolSecurity);

TEST_P(ProtocolSecurity, IdentityIsTheTokenWithItsDeviceAndUserId) {
  ServerFixture fixture;
  Player alice(fixture);
  Player bob(fixture);
  const std::string body = fixture.cipher().Encrypt(alice.Form({{"device_id", ""}}).dump());
  const std::string aliceTk = fixture.signer().Sign(alice.device_id());
  struct Case {
    const char* name;
    LoopbackClient::Headers headers;
    std::string body;
  };
  const Case cases[] = {
      {"no token", {{"tk", aliceTk}}, body},
      {"empty token", {{"Authorization", ""}, {"tk", aliceTk}}, body},
      {"wrong token", {{"Authorization", std::string(64, 'a')}, {"tk", aliceTk}}, body},
      {"no tk", {{"Authorization", alice.token()}}, body},
      {"tk of another device", {{"Authorization", alice.token()}, {"tk", fixture.signer().Sign(bob.device_id())}}, body},
      {"bob's token with alice's user_id", {{"Authorization", bob.token()}, {"tk", fixture.signer().Sign(bob.device_id())}},
       body},
  };
  for (const auto& c : cases) {
    const Answer answer = alice.CallRaw(CmdEnum::CONFIG, c.body, c.headers);
    EXPECT_EQ(answer.code(), kUnauthorized) << c.name;
    EXPECT_EQ(answer.json["data"], Json::object()) << c.name;
  }
  // The same request with the right headers passes, so the refusals above are the headers' doing.
  EXPECT_EQ(alice.CallRaw(CmdEnum::CONFIG, body, alice.Headers()).code(), 0);

  // A registration whose tk does not sign its device id is refused too.
  Player carol(fixture);
  Json form = carol.Form({{"device_id", "someone-else"}, {"platform", 1}});
  EXPECT_EQ(carol.CallRaw(CmdEnum::REGISTER, fixture.cipher().Encrypt(form.dump()), carol.Headers()).code(), kUnauthorized);
}

TEST_P(ProtocolSecurity, ANewTokenRetiresTheOldOne) {
  ServerFixture fixture;
  Player first(fixture, "shared-device");
  const std::string oldToken = first.token();
  // Used, so verified (and remembered) before it is replaced.
  EXPECT_EQ(first.Call(CmdEnum::CONFIG).code(), 0);
  Player again(fixture, "shared-device");
  EXPECT_EQ(again.user_id(), first.user_id());
  first.set_token(oldToken);
  EXPECT_EQ(first.Call(CmdEnum::CONFIG).code(), kUnauthorized);
  EXPECT_EQ(again.Call(CmdEnum::CONFIG).code(), 0);
}

TEST_P(ProtocolSecurity, BrokenBodiesAreRefusedWithTheirCode) {
  ServerFixture fixture;
  Player player(fixture);
  const auto& cipher = fixture.cipher();
  wire::Key32 otherKey = TestKeys().body_key;
  otherKey[5] ^= 0x40;
  std::string tampered = cipher.Encrypt(player.Form({}).dump());
  tampered[40] = tampered[40] == 'x' ? 'y' : 'x';
  struct Case {
    const char* name;
    std::string body;
    int code;
  };
  const Case cases[] = {
      {"plain JSON, not enciphered", player.Form({}).dump(), 9002},
      {"not base64", "%%%%", 9002},
      {"empty", "", 9002},
      {"tampered", tampered, 9002},
      {"another key", wire::BodyCipher(otherKey).Encrypt(player.Form({}).dump()), 9002},
      {"not JSON", cipher.Encrypt("{\"version_code\":6,"), 9003},
      {"a JSON array", cipher.Encrypt("[1,2]"), 9003},
      {"a JSON string", cipher.Encrypt("\"hello\""), 9003},
      {"invalid UTF-8", cipher.Encrypt("{\"referrer\":\"\xff\xfe\"}"), 9003},
      {"user_id as text", cipher.Encrypt(R"({"version_code":6,"user_id":"1","time":0})"), 9004},
      {"time as a float", cipher.Encrypt(R"({"version_code":6,"user_id":1,"time":1.5})"), 9004},
  };
  for (const auto& c : cases) {
    const Answer answer = player.CallRaw(CmdEnum::USERSTATUS, c.body, player.Headers());
    EXPECT_EQ(answer.status, 200) << c.name;
    EXPECT_EQ(answer.code(), c.code) << c.name << ": " << answer.json.dump();
    EXPECT_FALSE(answer.json.value("error", "").empty()) << c.name;
  }
}

TEST_P(ProtocolSecurity, FieldsAreCheckedForTypeRangeAndLength) {
  ServerFixture fixture;
  Player player(fixture);
  struct Case {
    CmdEnum cmd;
    Json fields;
  };
  const Case cases[] = {
      {CmdEnum::SIGN_REWARD, {{"day", 8}, {"ad_mutiple", 0}}},
      {CmdEnum::SIGN_REWARD, {{"day", 1}, {"ad_mutiple", 5}}},
      {CmdEnum::SIGN_REWARD, {{"day", "1"}}},
      {CmdEnum::SLOT_SUBMIT, {{"type", 3}, {"box_index", 0}}},
      {CmdEnum::SLOT_SUBMIT, {{"type", 2}, {"box_index", -1}}},
      {CmdEnum::MESSAGE, {{"page_name", 0}, {"page_size", 12}}},
      {CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 1000}}},
      {CmdEnum::AD_BANNER_REWARD, {{"reward_key", "free_money"}}},
      {CmdEnum::BALANCE_QUIZ, {{"question_id", 1}, {"choice_value", 7}}},
      {CmdEnum::USE_LANTERN, {{"use_type", 2}, {"question_id", 1}}},
      {CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 2}}},
      {CmdEnum::RECEIVE_SLOT_REWARD, {{"rand_string", std::string(65, 'a')}, {"is_double", 0}}},
      {CmdEnum::OFFERWALLRECEIVE, {{"platform_id", 1}, {"transaction_id", "a1,b 2"}}},
      {CmdEnum::LOGIN, {{"facebook_nickname", std::string(300, 'n')}}},
      {CmdEnum::APP_REPORT, {{"referrer", Json::array()}}},
      {CmdEnum::BUY_SHOP_ITEM, {{"product_id", ""}}},
  };
  for (const auto& c : cases) {
    const Answer answer = player.Call(c.cmd, c.fields);
    EXPECT_EQ(answer.code(), 9004) << wire::MemberName(c.cmd) << " " << c.fields.dump() << " -> " << answer.json.dump();
  }
}

TEST_P(ProtocolSecurity, OversizedBodiesAreRefusedBeforeTheyAreRead) {
  GameConfig config = TestConfig();
  config.server.max_body_bytes = 4096;
  ServerFixture fixture(config);
  Player player(fixture);
  const Answer big = player.CallRaw(CmdEnum::APP_REPORT, std::string(8192, 'A'), player.Headers());
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(big.code(), 9005);
  // Just under the limit is served (and the connection is usable again after the 413).
  Player again(fixture);
  EXPECT_EQ(again.Call(CmdEnum::APP_REPORT, {{"referrer", std::string(1500, 'r')}}).code(), 0);
}

TEST_P(ProtocolSecurity, TooManyRequestsFromOneTokenAreRateLimited) {
  GameConfig config = TestConfig();
  config.server.rate_limit_per_second = 1;
  config.server.rate_limit_burst = 5;
  ServerFixture fixture(config);
  Player player(fixture);  // the registration came from the address, not the token
  int limited = 0;
  int served = 0;
  for (int i = 0; i < 12; ++i) {
    const int code = player.Call(CmdEnum::USERSTATUS).code();
    if (code == 9006) ++limited;
    if (code == 0) ++served;
  }
  EXPECT_GE(served, 5);
  EXPECT_LE(served, 7);  // the burst, plus what one second can refill during the loop
  EXPECT_EQ(served + limited, 12);
  // Another player has a bucket of its own.
  Player other(fixture);
  EXPECT_EQ(other.Call(CmdEnum::USERSTATUS).code(), 0);
}

TEST_P(ProtocolSecurity, HostileStringsAreStoredAndReturnedLiterally) {
  ServerFixture fixture;
  Player player(fixture);
  const std::string names[] = {
      "Robert'); DROP TABLE users;--",
      "\"quoted\" \\backslash\\ 'single'",
      "1 OR 1=1; SELECT * FROM users WHERE ''=''",
      "漢字 émoji 🙂 <b>tag</b> %s %n",
  };
  for (const auto& name : names) {
    ASSERT_EQ(player.Call(CmdEnum::LOGIN, {{"facebook_id", 12345}, {"facebook_nickname", name},
                                           {"facebook_avatar", name + "/pic"}})
                  .code(),
              0);
    const Answer config = player.Call(CmdEnum::CONFIG);
    EXPECT_EQ(config.data()["user_name"], name);
    EXPECT_EQ(config.data()["avatar"], name + "/pic");
    const Answer rank = player.Call(CmdEnum::RANK);
    EXPECT_EQ(rank.data()["self"]["name"], name);
  }
  // A hostile device id registers like any other and keeps working.
  Player odd(fixture, "x' OR '1'='1");
  EXPECT_EQ(odd.Call(CmdEnum::CONFIG).code(), 0);
  EXPECT_NE(odd.user_id(), player.user_id());
  // And the table the name tried to drop is still there.
  EXPECT_EQ(player.Call(CmdEnum::CONFIG).code(), 0);
}

}  // namespace
}  // namespace pellumo::server::test
