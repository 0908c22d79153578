/*
 * Checks how services behave inside a headless engine, where they are fetched by type with System.
 * One test drives frames against a local HTTP server and reads the order of events from a shared
 * log, one loads sounds from a temporary resource root, and one looks at the mode the engine gives
 * its address opener. Each test builds its own engine, so nothing carries over between them.
 */
#include "engine/services/AudioService.h"
#include "engine/services/HttpService.h"
#include "engine/services/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using testsupport::LoopbackHttpServer;
using testsupport::Reply;
using testsupport::SeenRequest;
using testsupport::TempDir;

std::unique_ptr<Engine> HeadlessEngine(std::vector<std::filesystem::path> roots = {}) {
  Engine::Options o;
  o.headless = true;
  o.resourceRoots = std::move(roots);
  auto made = Engine::Create(o);
  EXPECT_TRUE(made) << (made ? "" : made.error().message);
  return std::move(made).value();
}

// Writes into a log owned by the test, which must stay alive for as long as frames run.
class UpdateLog : public Component {
 public:
  explicit UpdateLog(std::vector<std::string>* log) : log_(log) {}

 protected:
  void Update() override { log_->push_back("update"); }

 private:
  std::vector<std::string>* log_;
};

TEST(HttpService, AnswersArriveInTheFrameBeforeComponentsUpdate) {
  auto engine = HeadlessEngine();
  LoopbackHttpServer server([](const SeenRequest& r) { return Reply{200, "pong " + r.body, {}}; });
  std::vector<std::string> log;
  engine->scene().root()->CreateChild("n")->AddComponent<UpdateLog>(&log);
  // The answer goes into the same log as the component's updates, so positions in the log show
  // which came first.
  engine->System<HttpService>().client().Post(server.Url("/ping"), "1", {}, [&](const HttpResponse& r) {
    log.push_back(r.body);
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::find(log.begin(), log.end(), "pong 1") == log.end() && std::chrono::steady_clock::now() < giveUp) {
    engine->Frame(1.0f / 60, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto it = std::find(log.begin(), log.end(), "pong 1");
  ASSERT_NE(it, log.end());
  // The loop stops after the frame that delivered the answer. Had delivery come after the
  // components' update, the answer would be the last entry and nothing would follow it.
  ASSERT_NE(it + 1, log.end()) << "the frame that delivered the answer still ran its update";
  EXPECT_EQ(*(it + 1), "update");
}

TEST(AudioService, LoadsEachSoundOnceAndRemembersAMissingOne) {
  TempDir root;
  std::filesystem::create_directories(root / "Sound");
  // A 0.1 s silent 8-bit WAV.
  std::string wav = "RIFF";
  // WAV numbers are little-endian, so the lowest byte is appended first.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i))); };
  // The RIFF size leaves out its own eight leading bytes: 36 bytes of remaining header plus 2205
  // of samples make 2241.
  u32(36 + 2205);
  wav += "WAVEfmt ";
  u32(16);
  // PCM format, one channel. The explicit length is needed because the literal contains zero
  // bytes, at which a plain C string would end.
  wav += std::string("\x01\x00\x01\x00", 4);
  u32(22050);
  u32(22050);
  wav += std::string("\x01\x00\x08\x00", 4);
  wav += "data";
  u32(2205);
  // Unsigned 8-bit samples are silent at their midpoint, 0x80, not at zero. 2205 of them at 22050
  // per second last 0.1 s.
  wav += std::string(2205, '\x80');
  std::ofstream(root / "Sound" / "bg.wav", std::ios::binary) << wav;

  auto engine = HeadlessEngine({root.Path()});
  AudioService& sound = engine->System<AudioService>();
  EXPECT_FALSE(sound.audio().Silent()) << "a headless engine plays into SDL's dummy driver: " << sound.audio().Problem();

  auto bg = sound.GetClip("Sound/bg");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(sound.GetClip("Sound/bg"), bg);
  sound.music().Play(bg);
  EXPECT_TRUE(sound.music().IsPlaying());

  EXPECT_EQ(sound.GetClip("Sound/right"), nullptr);
  // The file now exists, so a second look at the disk would find it; the null below can only come
  // from the remembered miss.
  std::filesystem::copy_file(root / "Sound" / "bg.wav", root / "Sound" / "right.wav");
  EXPECT_EQ(sound.GetClip("Sound/right"), nullptr) << "a miss is remembered";
}

TEST(UrlOpenerService, AHeadlessEngineRecordsInsteadOfOpening) {
  auto engine = HeadlessEngine();
  UrlOpener& opener = engine->System<UrlOpener>();
  EXPECT_EQ(opener.GetMode(), UrlOpener::Mode::Record);
  EXPECT_TRUE(opener.Open("https://example.org/terms"));
  EXPECT_EQ(opener.Opened(), std::vector<std::string>{"https://example.org/terms"});
}

}  // namespace
}  // namespace engine
