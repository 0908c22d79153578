/*
 * Checks the path a picture takes from encoded bytes to a sprite, one stage per test: decoding,
 * resizing while decoding, caching by path, prefetching ahead of use, and loading over HTTP. Most
 * tests run a table of cases in a loop, with pattern.png and pattern.jpg as the known pictures.
 * The prefetch test swaps in a device that keeps uploaded pixels, so two loads can be compared
 * byte for byte. The remote test runs a loopback server and drives the client by polling it, with
 * a time limit so that a lost reply fails instead of hanging.
 */
#include "engine/image/RemoteImage.h"
#include "engine/image/SpriteImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/platform/RenderDevice.h"
#include "engine/platform/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/services/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using testsupport::LoopbackHttpServer;
using testsupport::Reply;
using testsupport::SeenRequest;
using testsupport::TempDir;

// Binary mode keeps line-ending translation away from the picture data. A file that can't be
// opened gives an empty string, so a missing fixture shows up as a failed decode rather than as an
// error here.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A view, not a copy: the string has to outlive the span and stay unmodified while it is in use.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Channel-wise closeness, for JPEG's lossy colours.
::testing::AssertionResult Near(Color got, Color want, int tolerance) {
  // The differences are signed, so 0 against 255 counts as 255 apart whichever side is larger.
  // Alpha is held to the same tolerance as the colours.
  const int d[] = {got.r - want.r, got.g - want.g, got.b - want.b, got.a - want.a};
  for (int v : d) {
    if (std::abs(v) > tolerance) {
      return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                           << int(got.a) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

const std::filesystem::path kData = PELLUMO_TEST_DATA;
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
// Blue stays at 255 beside an alpha of 128, so the decoder is expected to return straight alpha;
// premultiplied, blue would come out near 128.
constexpr Color kHalfBlue{0, 0, 255, 128};
constexpr Color kGreen{0, 255, 0, 255};

TEST(Image, PngAndJpegDecodeFromFilesAndBytes) {
  // pattern.png: 8 x 4, left half red, right half blue at half alpha, bottom-right pixel green.
  // pattern.jpg: 32 x 16, left half red, right half blue.
  const std::string png = ReadFile(kData / "pattern.png");
  const std::string jpg = ReadFile(kData / "pattern.jpg");
  struct Case {
    const char* name;
    Result<Bitmap> decoded;
    int width, height;
    std::vector<std::pair<std::pair<int, int>, Color>> pixels;
    int tolerance;
  };
  // Row 0 is the top one, which is why the bottom-right pixel of the 8 x 4 picture is at {7, 3}.
  // The JPEG samples at x 4 and 28 keep well away from the colour edge at 16, where compression
  // blends the two halves.
  const Case cases[] = {
      {"png file", DecodeImageFile(kData / "pattern.png"), 8, 4, {{{0, 0}, kRed}, {{5, 1}, kHalfBlue}, {{7, 3}, kGreen}}, 0},
      {"png bytes", DecodeImage(AsBytes(png)), 8, 4, {{{3, 3}, kRed}, {{4, 0}, kHalfBlue}, {{7, 3}, kGreen}}, 0},
      {"jpeg file", DecodeImageFile(kData / "pattern.jpg"), 32, 16, {{{4, 8}, kRed}, {{28, 8}, kBlue}}, 12},
      {"jpeg bytes", DecodeImage(AsBytes(jpg)), 32, 16, {{{4, 8}, kRed}, {{28, 8}, kBlue}}, 12},
  };
  for (const auto& c : cases) {
    // A failed decode has no bitmap to look at, so this ends the whole test before value() is
    // called.
    ASSERT_TRUE(c.decoded) << c.name << ": " << c.decoded.error().message;
    const Bitmap& b = c.decoded.value();
    EXPECT_EQ(b.width, c.width) << c.name;
    EXPECT_EQ(b.height, c.height) << c.name;
    for (const auto& [at, colour] : c.pixels) {
      EXPECT_TRUE(Near(b.At(at.first, at.second), colour, c.tolerance)) << c.name << " at " << at.first << "," << at.second;
    }
  }
}

TEST(Image, DecodingResizesToTheRequestedSize) {
  const std::string png = ReadFile(kData / "pattern.png");
  const std::string jpg = ReadFile(kData / "pattern.jpg");
  struct Case {
    const char* name;
    // A reference, so the table shares the two strings read above and must not outlive them.
    const std::string& bytes;
    int width, height;
    Color left, right;  // on the top row, at a quarter and at three quarters of the width
    int tolerance;
  };
  const Case cases[] = {
      {"png halved", png, 4, 2, kRed, kHalfBlue, 0},
      {"png enlarged", png, 64, 32, kRed, kHalfBlue, 0},
      {"jpeg to an avatar square", jpg, 60, 60, kRed, kBlue, 12},
      {"jpeg squeezed", jpg, 10, 50, kRed, kBlue, 12},
      {"its own size", png, 8, 4, kRed, kHalfBlue, 0},
  };
  // The samples stay clear of the colour edge at half width: for a width of 10 they are at x 10 /
  // 4 = 2 and 30 / 4 = 7, with the edge at 5. The top row is used because the green corner pixel
  // lies at the bottom.
  for (const auto& c : cases) {
    auto decoded = DecodeImage(AsBytes(c.bytes), c.width, c.height);
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().message;
    const Bitmap& b = decoded.value();
    EXPECT_EQ(b.width, c.width) << c.name;
    EXPECT_EQ(b.height, c.height) << c.name;
    EXPECT_TRUE(Near(b.At(c.width / 4, 0), c.left, c.tolerance)) << c.name;
    EXPECT_TRUE(Near(b.At(c.width * 3 / 4, 0), c.right, c.tolerance)) << c.name;
  }
  auto own = DecodeImage(AsBytes(png), 0, 0);
  ASSERT_TRUE(own);
  EXPECT_EQ(own.value().width, 8) << "no size asked: the picture's own";
}

TEST(Image, BytesThatAreNoPictureAreAnError) {
  const std::string png = ReadFile(kData / "pattern.png");
  // The halved PNG still starts with a valid signature, so it checks that a picture cut short is
  // refused, not returned partly filled. The zero bytes need the count constructor, since a plain
  // literal would end at its first zero.
  const std::string cases[] = {"", "<html>not found</html>", png.substr(0, png.size() / 2), std::string(64, '\0')};
  for (const auto& bytes : cases) {
    auto decoded = DecodeImage(AsBytes(bytes), 60, 60);
    EXPECT_FALSE(decoded) << bytes.size() << " bytes";
    // EXPECT_FALSE lets the test go on after a failure, so the error is read only when there is
    // one.
    if (!decoded) {
      EXPECT_FALSE(decoded.error().message.empty());
    }
  }
}

TEST(Image, TheResourceCacheLoadsEachPathOnceAndRemembersAMissingOne) {
  TempDir root;
  std::filesystem::create_directories(root / "Texture");
  std::filesystem::copy_file(kData / "pattern.png", root / "Texture" / "pic.png");
  Resources resources({root.Path()});

  auto first = resources.GetSprite("Texture/pic");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), Vec2(8, 4));
  // With the file gone, only the cache can still supply the sprite; comparing pointers also rules
  // out a second, equal copy.
  std::filesystem::remove(root / "Texture" / "pic.png");
  EXPECT_EQ(resources.GetSprite("Texture/pic"), first) << "loaded once: the file is not read again";

  // This first request has to come before the copy below: it is what records the miss that the
  // last check relies on.
  EXPECT_EQ(resources.GetSprite("Texture/later"), nullptr);
  std::filesystem::copy_file(kData / "pattern.png", root / "Texture" / "later.png");
  EXPECT_EQ(resources.GetSprite("Texture/later"), nullptr) << "a miss is remembered, not searched again";
}

// Keeps the pixels of every texture made, so a test can compare what two loads uploaded.
class PixelKeepingDevice final : public RenderDevice {
 public:
  // The pixels are copied because the bitmap is only borrowed for the call. The key is the
  // texture's bare address, which doesn't keep the texture alive.
  std::shared_ptr<Texture> CreateTexture(const Bitmap& b) override {
    auto t = std::make_shared<Texture>(b.width, b.height);
    pixels[t.get()] = b.pixels;
    return t;
  }
  void UpdateTexture(Texture&, const Bitmap&) override {}
  int width() const override { return 64; }
  int height() const override { return 64; }
  void BeginFrame(Color) override {}
  void SetClip(const PixelRect*) override {}
  void DrawTriangles(const Texture*, const Vertex*, int, const int*, int) override {}
  void EndFrame() override {}
  Result<Bitmap> ReadPixels() override { return Error{"no pixels kept for frames"}; }

  std::map<const Texture*, std::vector<uint8_t>> pixels;
};

TEST(Image, APrefetchedPictureIsTheSpriteADirectLoadGives) {
  TempDir root;
  std::filesystem::create_directories(root / "Texture");
  std::filesystem::copy_file(kData / "pattern.png", root / "Texture" / "pic.png");
  // The border file sits beside pic.png under the same base name. Its second number is the bottom
  // border, checked as 2 at the end of each pass.
  std::ofstream(root / "Texture" / "pic.sprite.json") << R"({"border": [1, 2, 3, 1]})";
  std::filesystem::copy_file(kData / "pattern.jpg", root / "Texture" / "photo.jpg");
  std::ofstream(root / "Texture" / "broken.png") << "not a picture";
  const std::vector<std::string> paths = {"Texture/pic", "Texture/photo", "Texture/broken", "Texture/none"};

  // Declared before the Resources that is given its address, so it is destroyed after it. The
  // device inside the loop follows the same order.
  PixelKeepingDevice directDevice;
  Resources direct({root.Path()});
  direct.SetDevice(&directDevice);
  // Asked for at once (waiting for, or taking over, the decode), or made by the frame's adoption
  // once the workers are done: the same sprite either way.
  for (bool adopted : {false, true}) {
    SCOPED_TRACE(adopted ? "made by AdoptPrefetched" : "asked for by GetSprite");
    PixelKeepingDevice device;
    Resources ahead({root.Path()});
    ahead.SetDevice(&device);
    ahead.Prefetch(paths);
    if (adopted) {
      // Adoption happens only when it is called, so the loop repeats it until nothing is pending.
      // The steady clock keeps the 20 second limit independent of changes to the system time.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (ahead.prefetchPending() > 0 && std::chrono::steady_clock::now() < giveUp) {
        ahead.AdoptPrefetched();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(ahead.prefetchPending(), 0u);
      // All four paths count, including the broken picture and the one with no file.
      EXPECT_EQ(ahead.cachedSpriteCount(), paths.size()) << "misses are remembered too";
    }
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      auto want = direct.GetSprite(path);
      auto got = ahead.GetSprite(path);
      // Both loads must agree on failure too. Once this holds, a null want means got is null as
      // well, so skipping the path below is enough to protect both.
      ASSERT_EQ(got == nullptr, want == nullptr);
      if (!want) continue;
      EXPECT_EQ(got->size(), want->size());
      EXPECT_EQ(got->borderLeft, want->borderLeft);
      EXPECT_EQ(got->borderBottom, want->borderBottom);
      EXPECT_EQ(got->sourcePath, want->sourcePath);
      // The two sprites have textures from different devices, so their pointers can't match and
      // the uploaded bytes are compared instead.
      EXPECT_EQ(device.pixels.at(got->texture.get()), directDevice.pixels.at(want->texture.get()));
      EXPECT_EQ(ahead.GetSprite(path), got) << "cached like a direct load";
    }
    // Guards against both loads ignoring the border file, in which case the comparisons above
    // would still agree.
    EXPECT_EQ(direct.GetSprite("Texture/pic")->borderBottom, 2);
    EXPECT_EQ(ahead.prefetchPending(), 0u);
  }
}

TEST(Image, RemotePicturesAreFetchedDecodedResizedOrToldWhyNot) {
  Engine::Options o;
  o.headless = true;
  auto made = Engine::Create(o);
  ASSERT_TRUE(made) << made.error().message;
  auto engine = std::move(made).value();

  const std::string jpg = ReadFile(kData / "pattern.jpg");
  // The handler reads jpg by reference; jpg is declared first and so outlives the server. The junk
  // page answers 200 on purpose, so that only decoding can reject it.
  LoopbackHttpServer server([&](const SeenRequest& r) {
    if (r.target == "/avatar.jpg") return Reply{200, jpg, {{"Content-Type", "image/jpeg"}}};
    if (r.target == "/junk") return Reply{200, "<html>cdn error page</html>", {}};
    return Reply{404, "", {}};
  });
  // The probe lends its port number and is gone at the end of the block, leaving an address for
  // the case without a server. The real server is already running, so the probe can't have been
  // given its port.
  std::uint16_t closedPort;
  {
    LoopbackHttpServer probe([](const SeenRequest&) { return Reply{}; });
    closedPort = probe.Port();
  }
  struct Case {
    const char* name;
    std::string url;
    RemoteImage::Outcome outcome;
    int status;
  };
  const Case cases[] = {
      {"a picture", server.Url("/avatar.jpg"), RemoteImage::Outcome::kLoaded, 200},
      {"not there", server.Url("/missing.jpg"), RemoteImage::Outcome::kHttpStatus, 404},
      {"not a picture", server.Url("/junk"), RemoteImage::Outcome::kUndecodable, 200},
      {"no server", "http://127.0.0.1:" + std::to_string(closedPort) + "/a.jpg", RemoteImage::Outcome::kNetworkError, 0},
  };
  HttpClient client;
  // Sized before any request starts, so each callback can fill its own slot in whatever order the
  // replies come. The callback takes i by value because the loop goes on changing it.
  std::vector<RemoteImage> results(std::size(cases));
  std::vector<bool> done(std::size(cases), false);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    LoadRemoteImage(client, &engine->device(), cases[i].url, 60, 50, [&, i](const RemoteImage& r) {
      results[i] = r;
      done[i] = true;
    });
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::find(done.begin(), done.end(), false) != done.end() && std::chrono::steady_clock::now() < giveUp) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    ASSERT_TRUE(done[i]) << c.name;
    EXPECT_EQ(results[i].outcome, c.outcome) << c.name << ": " << results[i].error;
    EXPECT_EQ(results[i].status, c.status) << c.name;
    if (c.outcome == RemoteImage::Outcome::kLoaded) {
      ASSERT_NE(results[i].sprite, nullptr);
      // The 32 x 16 picture comes out at exactly the 60 x 50 asked for, so its proportions are not
      // kept.
      EXPECT_EQ(results[i].sprite->size(), Vec2(60, 50));
      ASSERT_NE(results[i].sprite->texture, nullptr);
      EXPECT_EQ(results[i].sprite->texture->width(), 60);
      EXPECT_EQ(results[i].sprite->name, c.url);
    } else {
      EXPECT_EQ(results[i].sprite, nullptr) << c.name;
    }
    // A 404 is told by its status alone and leaves the error text empty. The junk page has status
    // 200 and an error text, and a failed connection has status 0 and an error text.
    const bool expectError = c.outcome == RemoteImage::Outcome::kNetworkError || c.outcome == RemoteImage::Outcome::kUndecodable;
    EXPECT_EQ(results[i].error.empty(), !expectError) << c.name;
  }
}

}  // namespace
}  // namespace engine
