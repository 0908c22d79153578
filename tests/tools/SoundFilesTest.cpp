// The generated sounds are files the game's mixer accepts, and looping scripts join end to start.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/AudioSystem.h"
#include "tools/sound/SoundScript.h"
#include "tools/sound/Synth.h"

namespace fs = std::filesystem;

namespace {
const fs::path kSound = fs::path(PELLUMO_BINARY_DIR) / "resources" / "Sound";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

TEST(SoundFiles, EveryGameSoundLoadsInTheMixer) {
  engine::AudioSystem::Options options;
  options.driver = "dummy";
  engine::AudioSystem audio(options);
  // The mixer must be up before the files are tried, or a null clip below could not be blamed on
  // the file.
  ASSERT_FALSE(audio.Silent()) << audio.Problem();
  for (const char* file : {"bg.ogg", "right.wav", "wrong.wav", "getReward.wav", "click.wav"}) {
    SCOPED_TRACE(file);
    // A missing file ends the test here, while a file that exists but does not load lets the
    // remaining names be tried.
    ASSERT_TRUE(fs::exists(kSound / file));
    EXPECT_NE(audio.LoadClip(kSound / file), nullptr);
  }
}

TEST(SoundFiles, TheMusicIsExactlyOneLoopLong) {
  const auto script = pellumo::tools::SoundScript::Parse(
      ReadFile(fs::path(PELLUMO_SOURCE_DIR) / "resources" / "sound" / "bg.txt"));
  ASSERT_TRUE(script.ok()) << script.error;
  ASSERT_TRUE(script.loop);
  const auto samples = pellumo::tools::Synth::Render(script);
  const auto ch = static_cast<std::size_t>(script.channels);
  // Samples are counted over all channels, so the size is divided by the channel count to get the
  // loop's length in time.
  ASSERT_GT(samples.size(), 10 * ch);
  // Exactly the loop's length, so the player can restart without a gap.
  const double seconds = static_cast<double>(samples.size() / ch) / script.rate;
  // Beats times 60 over tempo gives seconds: 8 beats at tempo 120 last 4 s. The tolerance is one
  // sample period.
  EXPECT_NEAR(seconds, script.totalBeats * 60.0 / script.tempo, 1.0 / script.rate);
}

TEST(SoundFiles, ANoteRingingPastTheLoopEndIsHeardAtItsStart) {
  // One beat at 60 bpm; the note starts at 0.75 s and releases over 0.5 s, so its tail runs
  // 0.5 s (4000 samples at 8 kHz) past the end and must come back at the loop's start.
  const char* text =
      "rate 8000\ntempo 60\nloop on\n"
      "instrument tone wave=sine attack=0.001 decay=0 sustain=1 release=0.5\n"
      "section A\ntone: r/0.75 A4/0.25\nplay A\n";
  const auto script = pellumo::tools::SoundScript::Parse(text);
  ASSERT_TRUE(script.ok()) << script.error;
  const auto samples = pellumo::tools::Synth::Render(script);
  // One beat at 60 bpm is 1 s, so 8000 samples at this rate; the tail must not lengthen the
  // result.
  ASSERT_EQ(samples.size(), 8000u);
  // Peak magnitude over the half-open range from `from` up to, but not including, `to`.
  auto loudest = [&](std::size_t from, std::size_t to) {
    float m = 0;
    for (std::size_t i = from; i < to; ++i) m = std::max(m, std::abs(samples[i]));
    return m;
  };
  EXPECT_GT(loudest(0, 1000), 0.05f) << "the tail that rings past the end must wrap to the start";
  // The wrapped tail fills samples 0 to 3999 and the note starts at 0.75 * 8000 = 6000; the window
  // stays 100 samples clear of both.
  EXPECT_LT(loudest(4100, 5900), 1e-6f) << "nothing sounds between the tail and the note";
  EXPECT_GT(loudest(6000, 8000), 0.2f);
}

TEST(SoundFiles, ScriptsRefuseSectionsThatDrift) {
  // The first row of section A lasts two beats and the second only one. That second row is the
  // script's fifth line, which the error must name.
  const char* drifting =
      "tempo 120\ninstrument a wave=sine\nsection A\na: C4/1 D4/1\na: C4/1\nplay A\n";
  const auto script = pellumo::tools::SoundScript::Parse(drifting);
  EXPECT_FALSE(script.ok());
  EXPECT_NE(script.error.find("line 5"), std::string::npos) << script.error;
  // Only instrument a is declared, so the event for b has nothing to play it.
  const char* unknown = "instrument a wave=sine\nat 0 b C4 1\n";
  EXPECT_NE(pellumo::tools::SoundScript::Parse(unknown).error.find("unknown instrument"), std::string::npos);
  EXPECT_NEAR(pellumo::tools::SoundScript::NoteFrequency("A4"), 440.0, 1e-9);
  // C4 lies nine semitones below A4: 440 * 2^(-9/12) = 261.6256. Bb3 lies eleven below.
  EXPECT_NEAR(pellumo::tools::SoundScript::NoteFrequency("C4"), 261.6256, 1e-3);
  EXPECT_NEAR(pellumo::tools::SoundScript::NoteFrequency("Bb3"), 233.0819, 1e-3);
  // A name that is no note gives exactly zero rather than a nearby pitch.
  EXPECT_EQ(pellumo::tools::SoundScript::NoteFrequency("H4"), 0.0);
}
