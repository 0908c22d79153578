/*
 * Exercises clip loading, overlapping effects, looping music and clip lifetime on an AudioSystem
 * opened with the "dummy" driver, so no speaker is needed. ToneWav builds the sounds in memory,
 * and their lengths decide what a test can see: short ones end while it waits, long ones outlast
 * it. Playback moves on by itself, so endings are polled for through WaitFor, while stops, pauses
 * and clip changes are checked straight after the call.
 */
#include "engine/platform/AudioSystem.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace engine {
namespace {

using namespace std::chrono_literals;
using testsupport::TempDir;

// A mono 16-bit PCM WAV file of a sine tone lasting `seconds`.
std::string ToneWav(double seconds, double hz = 440, int rate = 22050) {
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::string out;
  // RIFF numbers are stored lowest byte first, whatever the host's own order: 22050 is 0x5622 and
  // goes out as 22 56 00 00.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>(v >> (8 * i))); };
  out += "RIFF";
  // The 36 is 4 bytes for WAVE, 24 for the format chunk and 8 for the data header. A 0.1 s tone
  // has 2205 samples, so this size is 4446 and the data size is 4410.
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * 2));
  u16(2);
  u16(16);
  out += "data";
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) {
    // The step through int16_t matters: converting a negative double straight to an unsigned type
    // is undefined, while int16_t to uint16_t keeps the bits.
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate))));
  }
  return out;
}

// The condition is tested before the deadline, so one that already holds returns without sleeping.
// The limit turns a sound that never ends into a failed assertion instead of a hung run.
bool WaitFor(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

AudioSystem::Options Driver(const char* name) {
  AudioSystem::Options o;
  o.driver = name;
  return o;
}

TEST(AudioSystem, LoadsClipsFromFilesAndBytesAndRefusesWhatItCannotPlay) {
  TempDir dir;
  // The temporary stream is destroyed with this statement, which flushes and closes the file
  // before LoadClip reads it.
  std::ofstream(dir / "right.wav", std::ios::binary) << ToneWav(0.1);
  AudioSystem audio(Driver("dummy"));
  ASSERT_FALSE(audio.Silent()) << audio.Problem();

  const auto fromFile = audio.LoadClip(dir / "right.wav");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->Name(), (dir / "right.wav").string());
  const auto fromBytes = audio.ClipFromBytes(ToneWav(0.1), "tone");
  ASSERT_NE(fromBytes, nullptr);
  EXPECT_EQ(fromBytes->Name(), "tone");
  EXPECT_EQ(audio.LoadClip(dir / "missing.wav"), nullptr);
  EXPECT_EQ(audio.ClipFromBytes("definitely not a sound file", "junk"), nullptr);
}

TEST(AudioSystem, EffectsOverlapEndByThemselvesAndStopTogether) {
  AudioSystem audio(Driver("dummy"));
  ASSERT_FALSE(audio.Silent()) << audio.Problem();
  EffectsPlayer& effects = audio.Effects();
  const auto shortClip = audio.ClipFromBytes(ToneWav(0.05), "short");
  // Far longer than the checks below take, so no copy ends by itself and lowers the count of 40.
  const auto longClip = audio.ClipFromBytes(ToneWav(30), "long");

  ASSERT_TRUE(effects.Play(shortClip));
  EXPECT_EQ(effects.PlayingCount(), 1);
  // The dummy device consumes the mixed sound, so a short effect finishes by itself.
  ASSERT_TRUE(WaitFor([&] { return effects.PlayingCount() == 0; }));

  // More at once than the mixer has channels to begin with: none is dropped.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(effects.Play(longClip)) << i;
  EXPECT_EQ(effects.PlayingCount(), 40);
  effects.StopAll();
  EXPECT_EQ(effects.PlayingCount(), 0);
}

TEST(AudioSystem, MusicLoopsUntilStoppedAndResumesFromPause) {
  AudioSystem audio(Driver("dummy"));
  ASSERT_FALSE(audio.Silent()) << audio.Problem();
  MusicPlayer& music = audio.Music();
  const auto bg = audio.ClipFromBytes(ToneWav(0.05), "bg");
  const auto other = audio.ClipFromBytes(ToneWav(0.05, 660), "other");

  EXPECT_FALSE(music.IsPlaying());
  music.Play();  // no clip yet: nothing
  EXPECT_FALSE(music.IsPlaying());
  music.Play(bg);
  EXPECT_TRUE(music.IsPlaying());
  // Playing an effect that lasts many times the clip's length proves time passes; the music
  // is still going afterwards because it loops.
  ASSERT_TRUE(audio.Effects().Play(audio.ClipFromBytes(ToneWav(0.3), "tick")));
  ASSERT_TRUE(WaitFor([&] { return audio.Effects().PlayingCount() == 0; }));
  EXPECT_TRUE(music.IsPlaying());

  music.Pause();
  EXPECT_FALSE(music.IsPlaying());
  music.Resume();
  EXPECT_TRUE(music.IsPlaying());
  music.Stop();
  EXPECT_FALSE(music.IsPlaying());
  music.Resume();
  EXPECT_FALSE(music.IsPlaying()) << "resume continues a pause, it does not restart a stop";
  // Stop keeps the clip, which is why the Play without an argument below has something to start.
  EXPECT_EQ(music.Clip(), bg);

  music.Play();
  music.SetClip(other);
  EXPECT_FALSE(music.IsPlaying()) << "changing the clip stops the old one";
  EXPECT_EQ(music.Clip(), other);
  music.SetClip(nullptr);
  EXPECT_EQ(music.Clip(), nullptr);
}

TEST(AudioSystem, WithoutADeviceItStaysSilentButKeepsItsState) {
  AudioSystem audio(Driver("no-such-driver"));
  EXPECT_TRUE(audio.Silent());
  EXPECT_FALSE(audio.Problem().empty());
  const auto clip = audio.ClipFromBytes(ToneWav(0.05), "bg");
  ASSERT_NE(clip, nullptr);
  audio.Music().Play(clip);
  EXPECT_TRUE(audio.Music().IsPlaying());
  audio.Music().Stop();
  EXPECT_FALSE(audio.Music().IsPlaying());
  // Unlike music, an effect is refused without a device, so the count stays 0 and code waiting for
  // effects to end is not held up.
  EXPECT_FALSE(audio.Effects().Play(clip));
  EXPECT_EQ(audio.Effects().PlayingCount(), 0);
}

TEST(AudioSystem, ClipsMayOutliveTheSystem) {
  std::shared_ptr<AudioClip> kept;
  {
    AudioSystem audio(Driver("dummy"));
    kept = audio.ClipFromBytes(ToneWav(0.5), "kept");
    // Both players are using the clip when the system is destroyed, so teardown happens with
    // sounds in progress.
    audio.Music().Play(kept);
    audio.Effects().Play(kept);
  }
  EXPECT_EQ(kept->Name(), "kept");
  kept.reset();  // frees the mixer objects, then closes the mixer
  AudioSystem again(Driver("dummy"));
  EXPECT_FALSE(again.Silent()) << again.Problem();
}

}  // namespace
}  // namespace engine
