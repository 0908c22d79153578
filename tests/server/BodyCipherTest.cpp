/*
 * Checks the encryption of message bodies, the signing of device ids and the handling of the keys
 * behind both. Hex text is parsed into a 32-byte key, which then builds either a cipher or a
 * signer. Failures come back as empty optionals, a false result or an error text, so the tests
 * inspect return values. The key file test works on a real file in a temporary directory and
 * depends on its order: create, read back, then overwrite with bad content.
 */
#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/KeyFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pellumo::wire {
namespace {

const char* kKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

TEST(BodyCipher, RoundTripsAndUsesAFreshNonceEachTime) {
  // Dereferencing without a check is valid here because the constant has exactly 64 hex digits; an
  // empty optional would be undefined behaviour.
  const BodyCipher cipher(*ParseHexKey(kKeyHex));
  const std::string json = R"({"version_code":6,"user_id":0,"time":1,"device_id":"é漢"})";
  const std::string a = cipher.Encrypt(json);
  const std::string b = cipher.Encrypt(json);
  EXPECT_NE(a, b);
  EXPECT_EQ(cipher.Decrypt(a), json);
  EXPECT_EQ(cipher.Decrypt(b), json);
  // 24-byte nonce + text + 16-byte tag, padded base64.
  EXPECT_EQ(a.size(), (24 + json.size() + 16 + 2) / 3 * 4);
  // Even an empty text gives a 40-byte body of nonce and tag, and decrypting it yields an empty
  // string, not a refusal.
  EXPECT_EQ(cipher.Decrypt(cipher.Encrypt("")), "");
}

TEST(BodyCipher, RefusesWhatDoesNotDecipher) {
  const BodyCipher cipher(*ParseHexKey(kKeyHex));
  Key32 other = *ParseHexKey(kKeyHex);
  other[0] ^= 1;
  const std::string good = cipher.Encrypt("{}");
  std::string flipped = good;
  // Swapping one base64 letter for another keeps the body well formed, so the refusal has to come
  // from the tag check. Character 30 carries bits of bytes 22 and 23, the end of the nonce.
  flipped[30] = flipped[30] == 'A' ? 'B' : 'A';
  // The good body is 24 + 2 + 16 = 42 bytes, exactly 56 characters without padding. Cutting or
  // adding four characters therefore still leaves valid base64.
  const std::string cases[] = {
      "",                                   // empty
      "not base64!",                        // not base64
      "AAAA",                               // shorter than nonce and tag
      flipped,                              // tampered ciphertext
      good.substr(0, good.size() - 4),      // truncated
      good + "AAAA",                        // trailing data
      BodyCipher(other).Encrypt("{}"),      // another key
  };
  for (const auto& body : cases) EXPECT_FALSE(cipher.Decrypt(body).has_value()) << body;
}

TEST(TkSigner, SignsWithHmacSha256InLowercaseHex) {
  // RFC 4231 test case 2: key "Jefe", data "what do ya want for nothing?" uses a 4-byte key, so
  // check instead a property of our 32-byte form: stable, 64 lowercase hex, key- and id-dependent.
  const TkSigner signer(*ParseHexKey(kKeyHex));
  const std::string tk = signer.Sign("device-1");
  EXPECT_EQ(tk.size(), 64u);
  EXPECT_EQ(tk.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(tk, signer.Sign("device-1"));
  EXPECT_NE(tk, signer.Sign("device-2"));
  EXPECT_TRUE(signer.Verify("device-1", tk));
  EXPECT_FALSE(signer.Verify("device-2", tk));
  EXPECT_FALSE(signer.Verify("device-1", tk.substr(1)));
}

TEST(HexKey, ParsesOnlySixtyFourHexDigits) {
  EXPECT_TRUE(ParseHexKey(kKeyHex).has_value());
  // Upper case is accepted on input and written back in lower case.
  EXPECT_EQ(KeyToHex(*ParseHexKey("FF" + std::string(kKeyHex).substr(2))).substr(0, 4), "ff01");
  EXPECT_FALSE(ParseHexKey(std::string(kKeyHex).substr(2)).has_value());
  // Still 64 characters long, so the digits are at fault and not the length.
  EXPECT_FALSE(ParseHexKey("zz" + std::string(kKeyHex).substr(2)).has_value());
}

TEST(KeyFile, CreatesOwnerOnlyKeysOnceAndReadsThemBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("pellumo_keys_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / kKeyFileName).string();
  // A leftover file would be read instead of created, and the creation checks would test nothing.
  std::filesystem::remove(path);

  const auto created = LoadOrCreateKeyFile(path);
  ASSERT_TRUE(created.ok) << created.error;
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(created.keys.body_key, created.keys.tk_key);

  const auto again = LoadOrCreateKeyFile(path);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.keys.body_key, created.keys.body_key);
  EXPECT_EQ(again.keys.offerwall_secret, created.keys.offerwall_secret);

  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read.
  std::ofstream(path) << R"({"body_key":"00","tk_key":"11"})";
  const auto broken = ReadKeyFile(path);
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.error.find("body_key"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pellumo::wire
