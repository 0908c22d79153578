/*
 * Checks how HostKeys::Load settles the body key and the tk key from environment variables, the
 * settings and a key file in the data directory. The fixture gives each test an empty directory
 * and clears both key variables, so a source takes part once the test supplies it. Load returns a
 * result that is tested before its value or error is read. Keys are compared with one another, as
 * hex text, or with the file read back by ReadKeyFile.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "HostFixture.h"
#include "host/desktop/HostKeys.h"
#include "protocol/wire/KeyFile.h"

using pellumo::AppSettings;
using pellumo::HostKeys;
using pellumo::wire::KeyToHex;

namespace {

class HostKeysTest : public hosttest::HostFixture {};

// 64 hex digits spell a whole 32-byte key, and two different letters show which source won.
const std::string kEnvKey(64, 'a');
const std::string kSettingsKey(64, 'b');

TEST_F(HostKeysTest, WithoutKeysElsewhereTheSharedKeyFileIsMadeOwnerOnlyAndReused) {
  auto first = HostKeys::Load(AppSettings{}, DataDir());
  ASSERT_TRUE(first) << first.error().message;
  const auto file = DataDir() / pellumo::wire::kKeyFileName;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const pellumo::wire::KeyFileResult onDisk = pellumo::wire::ReadKeyFile(file.string());
  ASSERT_TRUE(onDisk.ok) << onDisk.error;
  EXPECT_EQ(onDisk.keys.body_key, first.value().bodyKey) << "the embedded server reads the same keys";
  EXPECT_EQ(onDisk.keys.tk_key, first.value().tkKey);
  EXPECT_NE(first.value().bodyKey, first.value().tkKey);

  auto again = HostKeys::Load(AppSettings{}, DataDir());
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value().bodyKey, first.value().bodyKey);
}

TEST_F(HostKeysTest, TheEnvironmentBeatsTheSettingsWhichBeatTheKeyFile) {
  // This load creates the key file the cases fall back on. The two keys are settled separately: in
  // the second case the body key is the settings' b's while the tk key is still the file's.
  auto fromFile = HostKeys::Load(AppSettings{}, DataDir());
  ASSERT_TRUE(fromFile);
  const std::string fileBody = KeyToHex(fromFile.value().bodyKey), fileTk = KeyToHex(fromFile.value().tkKey);
  struct Case {
    const char* envBody;
    const char* settingsBody;
    const char* settingsTk;
    std::string body, tk;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, fileBody, fileTk},
      {nullptr, kSettingsKey.c_str(), nullptr, kSettingsKey, fileTk},
      {kEnvKey.c_str(), kSettingsKey.c_str(), kSettingsKey.c_str(), kEnvKey, kSettingsKey},
      {kEnvKey.c_str(), nullptr, nullptr, kEnvKey, fileTk},
  };
  for (const Case& c : cases) {
    hosttest::ScopedEnv env("PELLUMO_BODY_KEY", c.envBody);
    AppSettings settings;
    if (c.settingsBody) settings.bodyKey = c.settingsBody;
    if (c.settingsTk) settings.tkKey = c.settingsTk;
    auto keys = HostKeys::Load(settings, DataDir());
    ASSERT_TRUE(keys) << keys.error().message;
    EXPECT_EQ(KeyToHex(keys.value().bodyKey), c.body);
    EXPECT_EQ(KeyToHex(keys.value().tkKey), c.tk);
  }
}

TEST_F(HostKeysTest, AMalformedKeyIsAnErrorThatShowsNoKeyMaterial) {
  // The length of 64 is right; the final z, no hex digit, spoils the key.
  const std::string almost = std::string(63, 'c') + "z";
  {
    hosttest::ScopedEnv env("PELLUMO_TK_KEY", almost.c_str());
    auto keys = HostKeys::Load(AppSettings{}, DataDir());
    ASSERT_FALSE(keys);
    EXPECT_NE(keys.error().message.find("PELLUMO_TK_KEY"), std::string::npos) << keys.error().message;
    EXPECT_EQ(keys.error().message.find("ccc"), std::string::npos) << keys.error().message;
  }
  AppSettings settings;
  settings.bodyKey = almost;
  auto keys = HostKeys::Load(settings, DataDir());
  ASSERT_FALSE(keys);
  EXPECT_NE(keys.error().message.find("body_key"), std::string::npos) << keys.error().message;
  EXPECT_EQ(keys.error().message.find("ccc"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(DataDir() / pellumo::wire::kKeyFileName)) << "nothing made on an error";
}

}  // namespace
