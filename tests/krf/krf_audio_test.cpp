// The audio manager's rules, heard through the headless back end's pumped
// output, and the frame metrics.
#include "krf/krf_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/au_device.h"
#include "audio/au_mixer.h"
#include "audio/au_sample.h"
#include "host/headless/headless_backend.h"
#include "krf/krf_metrics.h"
#include "platform/kr_preferences.h"
#include "platform/kr_sound.h"

namespace {

void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
void tag(std::vector<uint8_t>& v, const char* t) { v.insert(v.end(), t, t + 4); }

// A mono 16-bit RIFF WAVE of `count` samples of one value.
std::vector<uint8_t> constantWave(int16_t value, uint32_t count, uint32_t rate = 22050) {
  std::vector<uint8_t> v;
  tag(v, "RIFF");
  put32(v, 36 + count * 2);
  tag(v, "WAVE");
  tag(v, "fmt ");
  put32(v, 16);
  put16(v, 1);
  put16(v, 1);
  put32(v, rate);
  put32(v, rate * 2);
  put16(v, 2);
  put16(v, 16);
  tag(v, "data");
  put32(v, count * 2);
  for (uint32_t i = 0; i < count; i++) put16(v, uint16_t(value));
  return v;
}

class AudioManagerTest : public ::testing::Test {
 protected:
  static constexpr uint16_t kId = 4001;

  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    backend_ = b.get();
    host::setBackend(std::move(b));
    KRGetFrameworkSettings() = KRFrameworkSettings{};
    prepareSettings(KRGetFrameworkSettings());
    ASSERT_EQ(KRStartSound(), 0);
    ASSERT_NE(KRGetSampleTable(), nullptr);
    wave_ = constantWave(1000, 22050);
    auto* s = new KRSample();
    s->data = new KRSampleData();
    ASSERT_EQ(s->data->set(wave_.data(), uint32_t(wave_.size()), kKRSamplePcm), 0);
    KRGetSampleTable()[kId - kKRFirstSampleId] = s;
    manager_ = std::make_unique<CKRFAudioManager>(nullptr);
    ASSERT_EQ(manager_->open(), 0);
  }
  void TearDown() override {
    manager_->close();
    manager_.reset();
    EXPECT_EQ(KRGetAudioDevice(), nullptr);
    EXPECT_EQ(KRGetSampleTable(), nullptr);
  }
  virtual void prepareSettings(KRFrameworkSettings&) {}

  // The next `frames` frames of stereo output.
  std::vector<int16_t> pump(int frames) {
    host::HeadlessAudioOutput* out = backend_->audio();
    if (!out) return {};
    size_t from = out->captured().size();
    out->pump(frames);
    return std::vector<int16_t>(out->captured().begin() + long(from), out->captured().end());
  }
  static bool silent(const std::vector<int16_t>& v) {
    for (int16_t s : v)
      if (s != 0) return false;
    return true;
  }

  host::HeadlessBackend* backend_ = nullptr;
  std::vector<uint8_t> wave_;
  std::unique_ptr<CKRFAudioManager> manager_;
};

TEST_F(AudioManagerTest, OpenTakesTheDeviceAndAppliesTheFirstRunVolumes) {
  ASSERT_NE(manager_->device(), nullptr);
  EXPECT_EQ(manager_->device(), KRGetAudioDevice());
  EXPECT_EQ(manager_->getEffectsVolume(), 256);
  EXPECT_EQ(manager_->getMusicVolume(), 256);
  EXPECT_EQ(manager_->device()->getMasterVolume(), 64);
  EXPECT_TRUE(manager_->device()->stereo());
  EXPECT_EQ(manager_->getDeviceKind(), 3);
  EXPECT_TRUE(manager_->hasSample(kId));
  EXPECT_FALSE(manager_->hasSample(4000));
  EXPECT_FALSE(manager_->hasSample(4064));
  EXPECT_FALSE(manager_->hasSample(3999));
}

TEST_F(AudioManagerTest, CentrePannedSampleIsHeardAtTheExpectedLevel) {
  ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 10, false), 0);
  std::vector<int16_t> out = pump(64);
  ASSERT_EQ(out.size(), 128u);
  // Voice volume 256 * master 64 / 256 = 64: s = 1000 * 64 / 256 = 250; left
  // 8/16, right 7/16 of it; scale 768 / 4 voices, stereo shift 5.
  EXPECT_EQ(out[0], (125 * 192) >> 5);
  EXPECT_EQ(out[1], (109 * 192) >> 5);
  EXPECT_EQ(out[126], out[0]);
}

TEST_F(AudioManagerTest, SilentSoundModeStartsNothing) {
  manager_->setSoundMode(1);
  EXPECT_EQ(manager_->playSample(kId, 8, 0, 256, 10, false), 1);
  EXPECT_FALSE(manager_->device()->anyVoicePlaying());
  EXPECT_TRUE(silent(pump(256)));
  manager_->setSoundMode(0);
  EXPECT_EQ(manager_->playSample(kId, 8, 0, 256, 10, false), 0);
  EXPECT_TRUE(manager_->device()->anyVoicePlaying());
}

TEST_F(AudioManagerTest, PanOutsideTheRangePlaysAtTheCentre) {
  struct Case {
    int pan;
    int heard;
  } cases[] = {{16, 8}, {-1, 8}, {100, 8}, {0, 0}, {15, 15}, {3, 3}};
  for (const Case& c : cases) {
    manager_->stopAllSounds();
    ASSERT_EQ(manager_->playSample(kId, c.pan, 0, 256, 10, false), 0) << c.pan;
    AuMixerChannel* v = manager_->getChannel(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->pan(), c.heard) << c.pan;
  }
}

TEST_F(AudioManagerTest, NotesSetThePeriodFromTheTable) {
  EXPECT_EQ(CKRFAudioManager::notePitch(4, 0), 0);
  EXPECT_EQ(CKRFAudioManager::notePitch(3, 11), 102);
  EXPECT_EQ(CKRFAudioManager::notePitch(3, 0), 1712);
  EXPECT_EQ(CKRFAudioManager::notePitch(4, 11), 907 - 1712);

  // The sample's own rate: one sample per output frame.
  ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 10, false), 0);
  EXPECT_EQ(manager_->getChannel(0)->step(), 65536u);

  struct Case {
    int note;
    int period;
  } cases[] = {{-1, 1712 + 102}, {-12, 3424}, {11, 907}, {1, 1616}, {-20, 3424}};
  for (const Case& c : cases) {
    manager_->stopAllSounds();
    ASSERT_EQ(manager_->playSample(kId, 8, c.note, 256, 10, false), 0) << c.note;
    EXPECT_EQ(manager_->getChannel(0)->halfPeriod(), c.period >> 1) << c.note;
  }
}

TEST_F(AudioManagerTest, EffectsOffSilencesNewSoundsAndOnRestoresTheVolume) {
  manager_->setEffectsOff(1);
  EXPECT_TRUE(manager_->isEffectsOff());
  EXPECT_EQ(manager_->device()->getMasterVolume(), 0);
  ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 10, false), 0);
  EXPECT_TRUE(manager_->device()->anyVoicePlaying());
  EXPECT_TRUE(silent(pump(256)));

  manager_->stopAllSounds();
  manager_->setEffectsOff(0);
  EXPECT_EQ(manager_->device()->getMasterVolume(), 64);
  manager_->setEffectsVolume(128);
  EXPECT_EQ(manager_->device()->getMasterVolume(), 32);
  ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 10, false), 0);
  EXPECT_EQ(manager_->getChannel(0)->volume(), 32);
  EXPECT_FALSE(silent(pump(256)));
  EXPECT_EQ(KRGetFrameworkSettings().effectsVolume, 128);
  EXPECT_EQ(KRGetFrameworkSettings().effectsOff, 0);
}

TEST_F(AudioManagerTest, VolumeArgumentScalesWithTheMaster) {
  ASSERT_EQ(manager_->playSample(kId, 8, 0, 128, 10, false), 0);
  EXPECT_EQ(manager_->getChannel(0)->volume(), 128 * 64 / 256);
  EXPECT_EQ(manager_->setChannelVolume(0, 256), 0);
  EXPECT_EQ(manager_->getChannel(0)->volume(), 64);
}

TEST_F(AudioManagerTest, MusicVolumeAndSwitchAreKeptInTheSettings) {
  manager_->setMusicVolume(200);
  EXPECT_EQ(manager_->getMusicVolume(), 200);
  EXPECT_EQ(KRGetFrameworkSettings().musicVolume, 200);
  manager_->setMusicOff(1);
  EXPECT_TRUE(manager_->isMusicOff());
  EXPECT_EQ(KRGetFrameworkSettings().musicOff, 1);
  EXPECT_EQ(manager_->getMusicVolume(), 200);
  EXPECT_EQ(KRGetEffectiveMusicVolume(), 0);
  manager_->setMusicOff(0);
  EXPECT_EQ(KRGetEffectiveMusicVolume(), 200);
  // Music volume leaves the effects alone.
  EXPECT_EQ(manager_->device()->getMasterVolume(), 64);
  // Out of range: held within what the settings form can set.
  manager_->setMusicVolume(5000);
  EXPECT_EQ(manager_->getMusicVolume(), 512);
  manager_->setMusicVolume(-3);
  EXPECT_EQ(manager_->getMusicVolume(), 0);
  EXPECT_EQ(manager_->songPlayer(), nullptr);
}

TEST_F(AudioManagerTest, LoopingSampleRestartsAtItsStart) {
  ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 10, true), 0);
  EXPECT_TRUE(manager_->getChannel(0)->looping());
  pump(22050 + 500);  // past the end of the one-second sample
  EXPECT_TRUE(manager_->device()->anyVoicePlaying());
  std::vector<int16_t> out = pump(16);
  EXPECT_EQ(out[0], (125 * 192) >> 5);
}

TEST_F(AudioManagerTest, BusyVoicesWithHigherPriorityRefuseTheSound) {
  for (int i = 0; i < 4; i++) ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 100, false), 0);
  EXPECT_EQ(manager_->playSample(kId, 8, 0, 256, 5, false), kKRErrNoSamples);
  EXPECT_EQ(manager_->setChannelPan(-1, 3), kKRErrNoSamples);
  EXPECT_EQ(manager_->setChannelVolume(-1, 3), kKRErrNoSamples);
  EXPECT_EQ(manager_->setChannelPitch(-1, 1712), kKRErrNoSamples);
  EXPECT_EQ(manager_->setChannelLoop(-1, 0), kKRErrNoSamples);
  EXPECT_EQ(manager_->setChannelPan(31, 3), kKRErrNoSamples);  // beyond the active voices
  // A sample that is not loaded plays nothing.
  EXPECT_EQ(manager_->playSample(4002, 8, 0, 256, 500, false), kKRErrNoSamples);
  int voice = 7;
  EXPECT_EQ(manager_->triggerSample(4002, 500, &voice, 0), kKRErrGeneral);
  EXPECT_EQ(voice, -1);
  EXPECT_EQ(manager_->triggerSample(3999, 500, &voice, 0), kKRErrGeneral);
}

TEST_F(AudioManagerTest, TriggerTellsTheVoice) {
  int voice = -7;
  ASSERT_EQ(manager_->triggerSample(kId, 10, &voice, 0), 0);
  EXPECT_EQ(voice, 0);
  ASSERT_EQ(manager_->triggerSample(kId, 10, &voice, 0), 0);
  EXPECT_EQ(voice, 1);
}

TEST_F(AudioManagerTest, SoundsAskedForWhileOutputIsOffNeitherFailNorWait) {
  ASSERT_EQ(manager_->enableDevice(0), 0);
  EXPECT_EQ(manager_->playSample(kId, 3, -1, 256, 10, true), 0);
  EXPECT_EQ(manager_->setChannelPan(0, 5), 0);
  EXPECT_EQ(manager_->setChannelVolume(0, 100), 0);
  ASSERT_EQ(manager_->enableDevice(1), 0);
  EXPECT_EQ(manager_->getChannel(0)->pan(), 5);
  EXPECT_FALSE(silent(pump(64)));
}

TEST_F(AudioManagerTest, SoundEventRecordsIgnoreBit0x2000) {
  KRSoundEvent e{0x2000u + kId, 10};
  EXPECT_EQ(manager_->playSampleRecord(&e), 0);
  EXPECT_TRUE(manager_->device()->anyVoicePlaying());
  manager_->stopAllSounds();
  KRSoundEvent low{12, 10};
  EXPECT_EQ(manager_->playSampleRecord(&low), 0);
  EXPECT_FALSE(manager_->device()->anyVoicePlaying());
}

TEST_F(AudioManagerTest, SilenceKeepsTheSettings) {
  manager_->silence();
  EXPECT_EQ(manager_->device()->getMasterVolume(), 0);
  EXPECT_EQ(manager_->getEffectsVolume(), 256);
  manager_->applyVolumes();
  EXPECT_EQ(manager_->device()->getMasterVolume(), 64);
}

class DamagedSettingsTest : public AudioManagerTest {
 protected:
  void prepareSettings(KRFrameworkSettings& s) override {
    s.volumesSet = 1;
    s.effectsVolume = 60000;
    s.musicVolume = 40000;
    s.effectsOff = 0x7F;
  }
};

TEST_F(DamagedSettingsTest, VolumesFromADamagedRecordAreHeldInRange) {
  EXPECT_EQ(manager_->getEffectsVolume(), 512);
  EXPECT_EQ(manager_->getMusicVolume(), 512);
  EXPECT_TRUE(manager_->isEffectsOff());
  EXPECT_EQ(KRGetFrameworkSettings().effectsOff, 1);
  EXPECT_EQ(manager_->device()->getMasterVolume(), 0);
  manager_->setEffectsOff(0);
  EXPECT_EQ(manager_->device()->getMasterVolume(), 128);
}

TEST(AudioManagerWithoutSound, OpenStartsTheSoundLayerAndCloseUnloadsIt) {
  host::setBackend(std::make_unique<host::HeadlessBackend>());
  KRGetFrameworkSettings() = KRFrameworkSettings{};
  ASSERT_EQ(KRGetAudioDevice(), nullptr);
  CKRFAudioManager m(nullptr);
  EXPECT_EQ(m.enableDevice(1), kKRErrGeneral);
  EXPECT_FALSE(m.queryDevice());
  EXPECT_EQ(m.playSample(4000, 8, 0, 256, 1, false), kKRErrNoSamples);
  ASSERT_EQ(m.open(), 0);
  EXPECT_NE(KRGetAudioDevice(), nullptr);
  EXPECT_TRUE(m.queryDevice());
  EXPECT_EQ(m.close(), 0);
  EXPECT_EQ(KRGetAudioDevice(), nullptr);
  EXPECT_EQ(m.device(), nullptr);
}

TEST(AudioManagerWithoutSound, NullOutputStillStartsButCannotPlay) {
  auto b = std::make_unique<host::HeadlessBackend>();
  b->setAudioUnavailable(true);
  host::setBackend(std::move(b));
  KRGetFrameworkSettings() = KRFrameworkSettings{};
  CKRFAudioManager m(nullptr);
  ASSERT_EQ(m.open(), 0);
  EXPECT_FALSE(m.queryDevice());
  EXPECT_EQ(m.close(), 0);
}

TEST(Metrics, FrameTicksAreClamped) {
  auto b = std::make_unique<host::HeadlessBackend>();
  host::HeadlessBackend* backend = b.get();
  host::setBackend(std::move(b));
  backend->setNowMs(5000);
  CKRFMetrics m(nullptr);
  EXPECT_EQ(m.getFrameTicks(0, 50), 0u);
  backend->advanceMs(2000);
  m.step();
  EXPECT_EQ(m.getFrameTicks(0, 50), 50u);
  EXPECT_EQ(m.getFrameTicks(0, 1000), 200u);
  EXPECT_EQ(m.getFrameSeconds(0, 10), 2u);
  backend->advanceMs(20);
  m.step();
  EXPECT_EQ(m.getFrameTicks(5, 50), 5u);
  EXPECT_EQ(m.getFrameTicks(0, 50), 2u);
  EXPECT_EQ(m.getFrameSeconds(0, 10), 0u);
  m.reset();
  EXPECT_EQ(m.getFrameTicks(0, 50), 0u);
  EXPECT_EQ(CKRFMetrics::getSeconds(), 7u);
}

}  // namespace
