/*
 * Checks how settings text is parsed, which errors it gives and what loading does to the file on
 * disk. The first two tests call Parse directly with a path that serves only for messages, while
 * the last one writes real files in a temporary directory and goes through Load.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "core/state/AppSettings.h"
#include "tests/support/TempDir.h"

using pellumo::AppSettings;

namespace {

TEST(AppSettings, ReadsEveryKeyAndKeepsDefaultsForTheRest) {
  auto s = AppSettings::Parse(R"({"debug": true, "referrers": "utm_source=shelf",
      "support_email": "help@pellumo.example", "store_page_url": "https://store.example/p",
      "body_key": "00ff", "tk_key": null, "base_url": "later", "http_timeout_seconds": 2.5})",
                              "settings.json");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_TRUE(s.value().debug);
  EXPECT_EQ(s.value().referrers, "utm_source=shelf");
  EXPECT_EQ(s.value().supportEmail, "help@pellumo.example");
  EXPECT_EQ(s.value().storePageUrl, "https://store.example/p");
  EXPECT_EQ(s.value().bodyKey, "00ff") << "keys are checked by the host that uses them";
  // A null value is accepted and leaves the default, unlike a value of the wrong type, which the
  // next test shows to be an error.
  EXPECT_EQ(s.value().tkKey, "");
  EXPECT_EQ(s.value().httpTimeoutSeconds, 2.5);

  auto empty = AppSettings::Parse("{}", "settings.json");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty.value().debug);
  EXPECT_EQ(empty.value().referrers, "") << "no referrer unless one is set";
  EXPECT_EQ(empty.value().httpTimeoutSeconds, 15) << "a request gives up after 15 s unless set";
}

TEST(AppSettings, RejectsWhatIsNotASettingsObjectNamingTheKey) {
  struct Case {
    const char* text;
    // Text the error has to contain: the quoted key for a bad value, or the general complaint when
    // the document as a whole is unusable.
    const char* mentions;
  };
  const Case cases[] = {
      {"[1, 2]", "JSON object"},
      {"{\"debug\": 1}", "\"debug\""},
      {"{\"referrers\": 5}", "\"referrers\""},
      {"{\"support_email\": [\"a\"]}", "\"support_email\""},
      {"{\"debug\": tru", "not valid JSON"},
      {"{\"http_timeout_seconds\": \"15\"}", "\"http_timeout_seconds\""},
      {"{\"http_timeout_seconds\": 0}", "\"http_timeout_seconds\""},
  };
  for (const Case& c : cases) {
    auto s = AppSettings::Parse(c.text, "/home/p/settings.json");
    // Has to be an ASSERT: the lines below read error(), which makes sense only after a failed
    // parse.
    ASSERT_FALSE(s) << c.text;
    EXPECT_NE(s.error().message.find("/home/p/settings.json"), std::string::npos) << s.error().message;
    EXPECT_NE(s.error().message.find(c.mentions), std::string::npos) << s.error().message;
  }
}

TEST(AppSettings, AMissingFileIsTheDefaultsAndAnyFileBecomesOwnerOnly) {
  testsupport::TempDir dir;
  auto missing = AppSettings::Load(dir / "settings.json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing.value().supportEmail, "");

  struct Case {
    const char* text;
    unsigned modeAfter;
  };
  const Case cases[] = {{R"({"tk_key": "ab"})", 0600}, {R"({"debug": true})", 0600}, {"not json", 0600}};
  for (const Case& c : cases) {
    const auto file = dir / "settings.json";
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it. The mode is then set to 0644 in each round, because the round before left the file
    // at 0600.
    std::ofstream(file) << c.text;
    ::chmod(file.c_str(), 0644);
    static_cast<void>(AppSettings::Load(file));  // the mode changes whether or not the text parses
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and leaves just the permissions.
    EXPECT_EQ(st.st_mode & 0777, c.modeAfter) << c.text;
  }
}

}  // namespace
