/*
 * Drives the parts of CommonUtil that take time: number rolls on a text, pictures fetched over
 * HTTP, and the wait objects shared by routines. Two kinds of time are at work. Frames advance
 * only when a test runs them, while the loopback server answers in real time, so the download
 * tests alternate frames with short sleeps under a ten-second limit. The usual path is to create a
 * node under the UI layer, start the routine, run frames until it ends and then look at the text
 * or sprite it left.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/boot/GamesManager.h"
#include "engine/base/Log.h"
#include "engine/image/SpriteImage.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/resources/Resources.h"
#include "engine/routine/Wait.h"
#include "tests/support/LoopbackHttpServer.h"

using pellumo::CommonUtil;

namespace {

class CommonUtilRoutineTest : public coretest::CoreFixture {
 protected:
  engine::Node* Make(const char* name) { return pellumo::Main::Instance()->UILayer()->CreateChild(name); }

  // Frames until the routine ends (at most `maxFrames`), with the texts shown after each one.
  std::vector<std::string> Roll(engine::Text* text, int64_t from, int64_t to, float time, int maxFrames = 200) {
    // The text from before the call is entry 0, so the result has one entry more than the frames
    // run: 60 frames give 61 entries.
    std::vector<std::string> shown{text->text()};
    engine::RoutineHandle roll = CommonUtil::RollNumTextAni(text, from, to, time);
    for (int i = 0; i < maxFrames && roll.IsRunning(); ++i) {
      RunFrames(1);
      shown.push_back(text->text());
    }
    // Reached with a running routine only when `maxFrames` ran out; the default of 200 is a little
    // over three seconds of game time.
    EXPECT_FALSE(roll.IsRunning());
    return shown;
  }

  // Runs frames, letting real time pass for the loopback server, until the routine ends.
  void Await(const engine::RoutineHandle& routine) {
    // The limit is in real time because the virtual clock says nothing about how long the server
    // takes to answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (routine.IsRunning() && std::chrono::steady_clock::now() < deadline) {
      RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed assertion returns from this helper only, so the calling test still goes on to its
    // own lines, such as putting the log sink back.
    ASSERT_FALSE(routine.IsRunning()) << "the picture never arrived";
  }
};

// A roll shows an empty text for 0, and std::stoi would throw on it.
int Number(const std::string& text) { return text.empty() ? 0 : std::stoi(text); }

TEST_F(CommonUtilRoutineTest, ARollClimbsOneStepPerFrameAndEndsOnTheTarget) {
  auto* text = Make("coins")->AddComponent<engine::Text>();
  const std::vector<std::string> shown = Roll(text, 0, 100, 1.0f);
  EXPECT_EQ(shown.back(), "100");
  EXPECT_NEAR(static_cast<double>(shown.size()), 61.0, 2.0) << "one second at 60 frames per second";
  // The roll is linear: the middle entry comes after about 30 of 60 frames, so it shows about half
  // of 100.
  EXPECT_NEAR(Number(shown[shown.size() / 2]), 50, 4);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(Number(shown[i - 1]), Number(shown[i])) << i;
}

TEST_F(CommonUtilRoutineTest, ARollWithoutATimeTakesHalfASecondForSmallRises) {
  struct Case {
    int64_t from, to;
    // Counts the entries Roll returns, so half a second is 30 frames plus the text from before,
    // 31, and a full second is 61.
    double frames;  // about 60 per second
    const char* first;  // shown after the call itself
    const char* last;
  };
  const Case cases[] = {
      {5, 5, 31, "5", "5"},        // nothing to roll: the number stays
      {0, 9, 31, "", "9"},         // a first step that rounds to 0 shows nothing
      {0, 10, 61, "", "10"},       // a rise of 10 takes the full second
      {120, 100, 31, "119", "100"},  // falling counts as small
      {-20, -10, 61, "20", "10"},  // magnitudes are shown
  };
  for (const Case& c : cases) {
    auto* text = Make("n")->AddComponent<engine::Text>();
    text->SetText("x");
    // Stopping at once leaves what the call itself wrote before any frame ran, in place of the
    // "x". Falling from 120 to 100 in 30 frames moves about 0.67 a step, so 119.33 reads 119;
    // rising from 0 to 9 moves 0.3, which rounds to 0 and shows nothing.
    CommonUtil::RollNumTextAni(text, c.from, c.to, 0).Stop();
    EXPECT_EQ(text->text(), c.first) << c.from << " to " << c.to;
    const std::vector<std::string> shown = Roll(text, c.from, c.to, 0);
    EXPECT_EQ(shown.back(), c.last) << c.from << " to " << c.to;
    EXPECT_NEAR(static_cast<double>(shown.size()), c.frames, 2.0) << c.from << " to " << c.to;
  }
}

TEST_F(CommonUtilRoutineTest, ARollWhoseTextIsDestroyedEndsQuietly) {
  engine::Node* node = Make("coins");
  auto* text = node->AddComponent<engine::Text>();
  engine::RoutineHandle roll = CommonUtil::RollNumTextAni(text, 0, 1000, 1.0f);
  // Five frames into a roll of about sixty, so the routine cannot have finished by itself when its
  // text goes, nor within the five frames after that.
  RunFrames(5);
  node->Destroy();
  RunFrames(5);
  EXPECT_FALSE(roll.IsRunning());
}

TEST_F(CommonUtilRoutineTest, WaitObjectsAreSharedPerNumberOfSeconds) {
  const engine::WaitForSeconds& half = CommonUtil::WaitForSeconds(0.5f);
  // Addresses are compared, not values: the same number of seconds must give the very same object.
  // `half` is read again after another duration was asked for, so adding one must not move those
  // already handed out.
  EXPECT_EQ(&half, &CommonUtil::WaitForSeconds(0.5f));
  EXPECT_NE(&half, &CommonUtil::WaitForSeconds(0.25f));
  EXPECT_EQ(half.seconds, 0.5f);
}

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened gives an empty
// string.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CommonUtilRoutineTest, DownloadedPicturesAreShownAtTheAskedSizeOrFallBack) {
  auto icon = engine_->resources().Find("Texture/defaultPlayerIcon", {".png"});
  ASSERT_TRUE(icon);
  const std::string png = FileBytes(icon->string());
  // The handler holds `png` by reference, so the bytes are declared before the server and outlive
  // it.
  testsupport::LoopbackHttpServer server([&](const testsupport::SeenRequest& r) {
    if (r.target == "/avatar.png") return testsupport::Reply{200, png, {}};
    if (r.target == "/junk") return testsupport::Reply{200, "not a picture", {}};
    return testsupport::Reply{404, "gone", {}};
  });
  auto defaultIcon = CommonUtil::LoadImage(pellumo::Constant::DEFAULT_PLAYER_ICON);
  // Compared by pointer afterwards, this sprite shows whether the loader touched the image at all.
  auto before = std::make_shared<engine::Sprite>();

  struct Case {
    std::string target;
    enum { kDownloaded, kDefaultIcon, kUnchanged } expect;
  };
  // The three outcomes differ by where the load fails: an error status brings the default icon,
  // while a 200 reply whose body is no picture leaves the old sprite in place.
  const Case cases[] = {{"/avatar.png", Case::kDownloaded}, {"/nope.png", Case::kDefaultIcon},
                        {"/junk", Case::kUnchanged}};
  for (const Case& c : cases) {
    auto* image = Make("avatar")->AddComponent<engine::Image>();
    image->SetSprite(before);
    const std::string url = server.Url(c.target);
    // Width and height differ so that swapping them would show in the size checks.
    Await(CommonUtil::LoadImage(url, image, 64, 48));
    switch (c.expect) {
      case Case::kDownloaded:
        ASSERT_NE(image->sprite(), nullptr);
        // A downloaded sprite carries its full address as its name, which the avatar test relies
        // on to recognise it.
        EXPECT_EQ(image->sprite()->name, url);
        EXPECT_EQ(image->sprite()->size(), (engine::Vec2{64, 48})) << "decoded at the asked size";
        EXPECT_EQ(image->node()->size(), (engine::Vec2{64, 48}));
        break;
      case Case::kDefaultIcon:
        EXPECT_EQ(image->sprite(), defaultIcon) << c.target;
        break;
      case Case::kUnchanged:
        EXPECT_EQ(image->sprite(), before) << c.target;
        break;
    }
  }
}

TEST_F(CommonUtilRoutineTest, ANetworkFailureIsLoggedAndLeavesThePicture) {
  std::string deadUrl;
  {
    testsupport::LoopbackHttpServer gone([](const testsupport::SeenRequest&) { return testsupport::Reply{}; });
    // The server is gone at the end of this block, so the address is well formed but nobody
    // listens there: the connection itself fails, rather than an HTTP status coming back.
    deadUrl = gone.Url("/avatar.png");
  }
  std::vector<std::string> lines;
  // The sink writes to a local vector, so the previous one has to be back in place before this
  // test returns.
  auto previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  pellumo::GamesManager::Instance().IsOpenLog = true;
  auto* image = Make("avatar")->AddComponent<engine::Image>();
  auto before = std::make_shared<engine::Sprite>();
  image->SetSprite(before);
  Await(CommonUtil::LoadImage(deadUrl, image, 60, 60));
  engine::Log::SetSink(previous);
  EXPECT_EQ(image->sprite(), before);
  ASSERT_FALSE(lines.empty());
  // A search backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(lines.back().rfind("LoadImage error>>>>>>", 0), 0u) << lines.back();
}

TEST_F(CommonUtilRoutineTest, ReleasesUnusedPicturesAfterShowingOne) {
  auto icon = engine_->resources().Find("Texture/defaultPlayerIcon", {".png"});
  const std::string png = FileBytes(icon->string());
  testsupport::LoopbackHttpServer server(
      [&](const testsupport::SeenRequest&) { return testsupport::Reply{200, png, {}}; });
  engine::Bitmap scratch(4, 4);
  // The sprite is passed as a temporary, so the cache is its only holder and a release of unused
  // pictures must drop it. The count is taken after this line and therefore includes it.
  engine_->resources().PutSprite("Texture/scratch", engine::MakeSprite("scratch", scratch, &engine_->device()));
  const size_t cached = engine_->resources().cachedSpriteCount();
  auto* image = Make("avatar")->AddComponent<engine::Image>();
  Await(CommonUtil::LoadImage(server.Url("/a.png"), image, 60, 60));
  EXPECT_LT(engine_->resources().cachedSpriteCount(), cached) << "the picture nothing held was dropped";
}

TEST_F(CommonUtilRoutineTest, AvatarsPickTheirSizeByAddress) {
  auto icon = engine_->resources().Find("Texture/defaultPlayerIcon", {".png"});
  const std::string png = FileBytes(icon->string());
  testsupport::LoopbackHttpServer server(
      [&](const testsupport::SeenRequest&) { return testsupport::Reply{200, png, {}}; });
  struct Case {
    std::string address;
    float size;
  };
  const Case cases[] = {{server.Url("/player_avatar/7.png"), 60}, {server.Url("/graph/picture"), 50}};
  for (const Case& c : cases) {
    auto* image = Make("avatar")->AddComponent<engine::Image>();
    // LoadAvatar gives no routine to wait for, so the loop below watches the image instead.
    CommonUtil::LoadAvatar(c.address, image);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waiting for the name, and not just for some sprite, makes sure that the size measured below
    // is that of the downloaded picture.
    while ((!image->sprite() || image->sprite()->name != c.address) && std::chrono::steady_clock::now() < deadline) {
      RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(image->sprite(), nullptr) << c.address;
    EXPECT_EQ(image->sprite()->size(), (engine::Vec2{c.size, c.size})) << c.address;
  }
  // No address, a picture of the game's own, and a name the game has no picture for.
  const std::pair<std::string, std::string> builtIn[] = {
      {"", pellumo::Constant::DEFAULT_PLAYER_ICON}, {"robot_2", "robot_2"}, {"no_such_avatar", pellumo::Constant::DEFAULT_PLAYER_ICON}};
  for (const auto& [address, picture] : builtIn) {
    auto* image = Make("avatar")->AddComponent<engine::Image>();
    CommonUtil::LoadAvatar(address, image);
    // No frame has run since the call, so built-in pictures must be set before LoadAvatar returns.
    ASSERT_NE(image->sprite(), nullptr) << address;
    EXPECT_EQ(image->sprite(), CommonUtil::LoadImage(picture)) << address;
  }
}

}  // namespace
