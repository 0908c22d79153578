/*
 * Tests background music and sound effects against the two players that SoundManager owns and the
 * on/off switches kept in PlayerStateManager. StartCount() and RequestCount() show whether a call
 * really reached a player, which the playing state alone cannot tell. The current music clip is
 * tracked apart from whether it is playing, so a track can be chosen while music is off and begin
 * later.
 */
#include <gtest/gtest.h>

#include "tests/support/CoreFixture.h"
#include "core/state/PlatformServices.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/ResourceManager.h"
#include "core/util/SoundManager.h"
#include "engine/platform/AudioSystem.h"

using pellumo::PlayerStateManager;
using pellumo::SoundManager;

namespace {

class SoundManagerTest : public coretest::CoreFixture {
 protected:
  SoundManager& sound() { return SoundManager::Instance(); }
  engine::MusicPlayer& music() { return *sound().musicAudioSource(); }
  engine::EffectsPlayer& effects() { return *sound().soundsAudioSource(); }
  std::shared_ptr<engine::AudioClip> Clip(const char* name) {
    return pellumo::ResourceManager::Instance().GetAudio(std::string("Sound/") + name);
  }
};

TEST_F(SoundManagerTest, SetupMakesTwoIdlePlayers) {
  ASSERT_NE(sound().musicAudioSource(), nullptr);
  ASSERT_NE(sound().soundsAudioSource(), nullptr);
  EXPECT_FALSE(sound().IsPlayingMusic());
  EXPECT_EQ(sound().GetMusicClip(), nullptr);
  EXPECT_EQ(music().StartCount(), 0);
}

TEST_F(SoundManagerTest, PlayingTheSameTrackAgainDoesNotRestartIt) {
  sound().PlayMusic("bg");
  ASSERT_NE(Clip("bg"), nullptr);
  EXPECT_EQ(sound().GetMusicClip(), Clip("bg"));
  EXPECT_TRUE(sound().IsPlayingMusic());
  sound().PlayMusic("bg");
  RunFrames(2);
  // The count shows that the second call was ignored; a restart would also leave the music
  // playing.
  EXPECT_EQ(music().StartCount(), 1);
  EXPECT_TRUE(sound().IsPlayingMusic());

  sound().PlayMusic("no_such_track");
  EXPECT_EQ(sound().GetMusicClip(), Clip("bg")) << "a missing track changes nothing";
  sound().PlayMusic(Clip("right"));
  EXPECT_EQ(sound().GetMusicClip(), Clip("right"));
  // The missing track did not count as a start, so only "bg" and "right" are in the total.
  EXPECT_EQ(music().StartCount(), 2) << "another clip starts from its beginning";
}

TEST_F(SoundManagerTest, StopAndResumeFollowTheSwitch) {
  sound().PlayMusic("bg");
  sound().StopMusic();
  EXPECT_FALSE(sound().IsPlayingMusic());
  sound().PlayMusic();
  EXPECT_TRUE(sound().IsPlayingMusic()) << "resume starts the current clip";
  // A resume after a stop is a new start for the player, hence 2.
  EXPECT_EQ(music().StartCount(), 2);
  sound().PlayMusic();
  EXPECT_EQ(music().StartCount(), 2) << "resume of a playing track does nothing";

  // Changes the switch directly in the state, without SoundManager's own toggle, so the playing
  // track is stopped by hand before the resume is tried.
  PlayerStateManager::Instance().SetIsMusicOn(false);
  sound().StopMusic();
  sound().PlayMusic();
  EXPECT_FALSE(sound().IsPlayingMusic()) << "no resume while music is off";
}

TEST_F(SoundManagerTest, WithMusicOffATrackBecomesCurrentAndStartsWhenSwitchedOn) {
  // SetMusicEnabled() takes no value but flips the stored switch. Music is on by default, so this
  // first call turns it off.
  sound().SetMusicEnabled();
  EXPECT_FALSE(PlayerStateManager::Instance().IsMusicOn());
  sound().PlayMusic("bg");
  EXPECT_EQ(sound().GetMusicClip(), Clip("bg"));
  EXPECT_FALSE(sound().IsPlayingMusic());
  EXPECT_EQ(music().StartCount(), 0);

  sound().SetMusicEnabled();
  EXPECT_TRUE(PlayerStateManager::Instance().IsMusicOn());
  EXPECT_TRUE(sound().IsPlayingMusic());
  EXPECT_EQ(music().StartCount(), 1);

  sound().SetMusicEnabled();
  EXPECT_FALSE(sound().IsPlayingMusic()) << "switching off stops the playing track";
  // A second manager filled by Setup() shows the switch as the store has it, not as the first one
  // remembers it.
  PlayerStateManager next;
  next.Setup();
  EXPECT_FALSE(next.IsMusicOn()) << "the switch is stored";
}

TEST_F(SoundManagerTest, EffectsPlayOnlyWhenTheyExistAndSoundIsOn) {
  sound().PlaySound("no_such_sound");
  EXPECT_EQ(effects().RequestCount(), 0);
  sound().PlaySound("right");
  sound().PlaySound("wrong");
  EXPECT_EQ(effects().RequestCount(), 2) << "effects overlap";

  sound().SetSoundEnabled();
  EXPECT_FALSE(PlayerStateManager::Instance().IsSoundOn());
  sound().PlaySound("right");
  // Still 2: with sound off the request is dropped before it reaches the player.
  EXPECT_EQ(effects().RequestCount(), 2);
  sound().SetSoundEnabled();
  sound().PlaySound("getReward");
  EXPECT_EQ(effects().RequestCount(), 3);
  sound().StopSounds();
  EXPECT_EQ(effects().PlayingCount(), 0);
}

}  // namespace
