// The sound layer's start, volumes and entry points (the sample table loaded
// from data files is tested with the data tool's writers in tests/tools).
#include "platform/sound/kr_sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/au_device.h"
#include "audio/au_sample.h"
#include "host/headless/headless_backend.h"
#include "platform/storage/kr_preferences.h"

namespace {

// Each test gets a fresh headless back end and default settings, and starts sound itself, because
// the no-device case has to see the layer before KRStartSound.
class SoundLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    // The raw pointer is taken before the move, which leaves b null; the back end belongs to the
    // host from then on.
    backend_ = b.get();
    host::setBackend(std::move(b));
    // The settings are global and outlive a test, so volumes saved by one test would otherwise be
    // applied by the next start.
    KRGetFrameworkSettings() = KRFrameworkSettings{};
  }
  void TearDown() override { _UnloadSampleResources(); }
  host::HeadlessBackend* backend_ = nullptr;
};

TEST_F(SoundLayerTest, EntryPointsDoNothingWithoutADevice) {
  ASSERT_EQ(KRGetAudioDevice(), nullptr);
  // Without a device adding a sound is a quiet 0; with a device but no sample for the id the same
  // call returns kKRErrGeneral, as the next test shows.
  EXPECT_EQ(KRAddSound(4000, 1, nullptr, 0), 0);
  KRSoundEvent e{4000, 1};
  EXPECT_EQ(_PlaySoundEvent(&e), 0);
  EXPECT_EQ(KRStopSounds(), 0);
  KRUpdateSound();
  // Enabling is the one call here that reports an error, since there is no device to switch on.
  EXPECT_EQ(KRSoundDeviceEnable(1), kKRErrGeneral);
  EXPECT_FALSE(KRIsSoundChannelValid(0, 0));
  EXPECT_EQ(KRGetAudioDeviceKind(), 0);
  EXPECT_EQ(KRGetSoundChannel(0), nullptr);
  EXPECT_EQ(KRDecodeSamples(), 0);
  EXPECT_EQ(KRGetMusicPlayer(), nullptr);
  EXPECT_FALSE(KRIsSongLoaded());
  EXPECT_FALSE(KRIsMusicPlaying());
  EXPECT_EQ(KRSwitchSong(nullptr), 0);
}

TEST_F(SoundLayerTest, FirstStartSetsTheVolumesAndTurnsStereoOutputOn) {
  ASSERT_EQ(KRStartSound(), 0);
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  EXPECT_EQ(s.volumesSet, 1);
  EXPECT_EQ(s.effectsVolume, 256);
  EXPECT_EQ(s.musicVolume, 256);
  AuMultichannelAudioDevice* d = KRGetAudioDevice();
  ASSERT_NE(d, nullptr);
  // The master volume is 64 scaled by the effects volume over 256, so the first-start value of 256
  // gives exactly 64.
  EXPECT_EQ(d->getMasterVolume(), 64);
  EXPECT_TRUE(d->stereo());
  ASSERT_NE(backend_->audio(), nullptr);
  EXPECT_TRUE(backend_->audio()->running());
  EXPECT_EQ(backend_->audio()->format().channels, 2);
  EXPECT_EQ(backend_->audio()->format().rate, 22050);
  // No data file: the table exists and is empty.
  ASSERT_NE(KRGetSampleTable(), nullptr);
  for (int i = 0; i < kKRSampleCount; i++) EXPECT_EQ(KRGetSampleTable()[i], nullptr);
  EXPECT_EQ(KRAddSound(4000, 1, nullptr, 0), kKRErrGeneral);
  EXPECT_EQ(_LoadSampleResources(), kKRErrNoSamples);

  // Off and on again, as the window's deactivation and activation do.
  EXPECT_EQ(KRSoundDeviceEnable(0), 0);
  // Switching off removes the back end's audio output altogether, so a pointer from audio() must
  // be fetched again after switching on.
  EXPECT_EQ(backend_->audio(), nullptr);
  EXPECT_EQ(KRSoundDeviceEnable(1), 0);
  ASSERT_NE(backend_->audio(), nullptr);
  EXPECT_TRUE(backend_->audio()->running());
}

// Both volumes are held to 0..512 and written back to the settings. The master follows the effects
// volume alone: 64 * 128 / 256 = 32, and the limit of 512 gives 128. The stored 65535 ends at 512
// and not at 0, so it counts as a large value, not as -1.
TEST_F(SoundLayerTest, SavedVolumesAreAppliedAndDamagedOnesHeldInRange) {
  struct Case {
    uint16_t effects;
    uint16_t music;
    uint16_t storedEffects;
    uint16_t storedMusic;
    int16_t master;
  } cases[] = {
      {128, 100, 128, 100, 32},
      {0, 0, 0, 0, 0},
      {512, 512, 512, 512, 128},
      {65535, 9999, 512, 512, 128},
  };
  for (const Case& c : cases) {
    KRGetFrameworkSettings() = KRFrameworkSettings{};
    KRFrameworkSettings& s = KRGetFrameworkSettings();
    // With the flag set the start keeps the stored volumes; with it clear it would replace them
    // with 256.
    s.volumesSet = 1;
    s.effectsVolume = c.effects;
    s.musicVolume = c.music;
    ASSERT_EQ(KRStartSound(), 0);
    EXPECT_EQ(s.effectsVolume, c.storedEffects) << c.effects;
    EXPECT_EQ(s.musicVolume, c.storedMusic) << c.music;
    EXPECT_EQ(KRGetAudioDevice()->getMasterVolume(), c.master) << c.effects;
    // Unloading drops the device, so the next case goes through a complete start with its own
    // volumes.
    _UnloadSampleResources();
  }
}

TEST_F(SoundLayerTest, VolumeQueriesFollowTheModeAndSwitches) {
  ASSERT_EQ(KRStartSound(), 0);
  KRSetSoundEffectVolume(200);
  EXPECT_EQ(KRGetAudioDevice()->getMasterVolume(), (64 * 200) >> 8);
  // Mode 1 makes the plain query answer 0 but leaves the stored volume alone, so mode 3 brings
  // back 200 without setting it again.
  KRSetAudioMode(1);
  EXPECT_EQ(KRGetAudioMode(), 1u);
  EXPECT_EQ(KRGetSoundEffectVolume(), 0);
  EXPECT_EQ(KRGetStoredSoundEffectVolume(), 200);
  EXPECT_EQ(KRGetStoredSoundEffectVolumeSigned(), 200);
  KRSetAudioMode(3);
  EXPECT_EQ(KRGetSoundEffectVolume(), 200);
  KRSetMusicVolume(90);
  KRSetMusicMute(1);
  EXPECT_TRUE(KRIsMusicMuted());
  EXPECT_EQ(KRGetMusicVolume(), 90);
  EXPECT_EQ(KRGetEffectiveMusicVolume(), 0);
  KRSetMusicMute(0);
  EXPECT_EQ(KRGetEffectiveMusicVolume(), 90);
  KRSetSoundEffectVolume(-4);
  EXPECT_EQ(KRGetStoredSoundEffectVolume(), 0);
}

TEST_F(SoundLayerTest, NoSoundDeviceStillStarts) {
  // This has to come before KRStartSound, which opens the output. The start still succeeds and
  // makes a device object, so a non-null device does not mean that sound can be heard;
  // isAvailable() tells that.
  backend_->setAudioUnavailable(true);
  ASSERT_EQ(KRStartSound(), 0);
  ASSERT_NE(KRGetAudioDevice(), nullptr);
  EXPECT_FALSE(KRGetAudioDevice()->isAvailable());
  EXPECT_EQ(KRStopSounds(), 0);
}

TEST_F(SoundLayerTest, UnloadWhilePlayingSilencesBeforeFreeing) {
  ASSERT_EQ(KRStartSound(), 0);
  // A one-second sample put into the table by hand.
  std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                               1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a',
                               0x22, 0x56, 0, 0};
  // The header gives 22050 (0x5622, low byte first) as both the rate and the data length, so these
  // 8-bit mono bytes last one second. The value 200 lies off the 8-bit midpoint of 128.
  wave.resize(wave.size() + 22050, 200);
  auto* s = new KRSample();
  s->data = new KRSampleData();
  ASSERT_EQ(s->data->set(wave.data(), uint32_t(wave.size()), kKRSamplePcm), 0);
  // Slot 7 is the one that sound 4007 plays from. The test never deletes s; it is left to the
  // unload.
  KRGetSampleTable()[7] = s;
  ASSERT_EQ(KRAddSound(4007, 1, nullptr, 0), 0);
  KRSoundEvent e{0x2000u + 4007, 2};
  EXPECT_EQ(_PlaySoundEvent(&e), 0);
  backend_->audio()->pump(100);
  // The voice must still be sounding here, or the unload below would not meet a sample in use.
  EXPECT_TRUE(KRGetAudioDevice()->anyVoicePlaying());
  _UnloadSampleResources();
  EXPECT_EQ(KRGetAudioDevice(), nullptr);
  EXPECT_EQ(KRGetSampleTable(), nullptr);
  wave.assign(wave.size(), 0);  // the data may go now
}

}  // namespace
