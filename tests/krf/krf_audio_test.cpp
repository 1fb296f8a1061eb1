// The audio manager's rules, heard through the headless back end's pumped
// output, and the frame metrics.
#include "krf/services/krf_audio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/au_device.h"
#include "audio/au_mixer.h"
#include "audio/au_sample.h"
#include "audio/au_song.h"
#include "audio/au_song_player.h"
#include "host/headless/headless_backend.h"
#include "krf/core/krf_metrics.h"
#include "platform/storage/kr_preferences.h"
#include "platform/sound/kr_sound.h"
#include "platform/shell/kr_startup.h"
#include "support/temp_dir.h"

namespace {

// RIFF stores numbers low byte first; writing byte by byte keeps that whatever the host's order
// is. 0x1234 goes out as 34 12.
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
  // The size field leaves out the eight bytes up to its own end: 4 for WAVE, 24 for the fmt chunk
  // and 8 for the data header make 36, so 22050 samples give 36 + 44100 = 44136.
  put32(v, 36 + count * 2);
  tag(v, "WAVE");
  tag(v, "fmt ");
  put32(v, 16);
  // PCM, then one channel. With 16-bit samples a frame is 2 bytes, which gives the byte rate of
  // rate * 2 and the block size of 2 below.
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

// Gives each test an open manager over a sound layer that holds one sample, kId: a second of the
// constant 1000, so the output level does not depend on the position in the sample.
class AudioManagerTest : public ::testing::Test {
 protected:
  static constexpr uint16_t kId = 4001;

  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    backend_ = b.get();
    host::setBackend(std::move(b));
    // The settings are global and must be cleared and prepared before open(), which takes its
    // volumes from them.
    KRGetFrameworkSettings() = KRFrameworkSettings{};
    prepareSettings(KRGetFrameworkSettings());
    ASSERT_EQ(KRStartSound(), 0);
    ASSERT_NE(KRGetSampleTable(), nullptr);
    wave_ = constantWave(1000, 22050);
    auto* s = new KRSample();
    s->data = new KRSampleData();
    ASSERT_EQ(s->data->set(wave_.data(), uint32_t(wave_.size()), kKRSamplePcm), 0);
    // The slot is the id less the first id. The table holds the bare pointer and the test does not
    // delete it.
    KRGetSampleTable()[kId - kKRFirstSampleId] = s;
    manager_ = std::make_unique<CKRFAudioManager>(nullptr);
    ASSERT_EQ(manager_->open(), 0);
  }
  // close() also takes the sound layer down, so the device and the sample table are gone
  // afterwards. A test that closes the manager itself opens it again before it ends.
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
  // An empty vector counts as silent too. A check for sound therefore fails when there was no
  // output at all, but a check for silence does not notice it.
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
  // The master is a quarter of the effects volume: 256 gives 64, 128 gives 32 and the greatest,
  // 512, gives 128.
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
  // 250 * 7 / 16 is 109 after truncation, and 109 * 192 >> 5 gives 654 against 750 on the left.
  // The output is interleaved, left first, so index 126 is the left value of the last of the 64
  // frames.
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
    // Pans 0 to 15 are kept. Others are not clamped to the nearer end but replaced by the centre,
    // so 16 gives 8 and not 15.
    int pan;
    int heard;
  } cases[] = {{16, 8}, {-1, 8}, {100, 8}, {0, 0}, {15, 15}, {3, 3}};
  for (const Case& c : cases) {
    // Frees voice 0, which the next sound then takes; without this each case would land on another
    // voice and getChannel(0) would still show the first.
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
  // 65536 is one whole sample in 16.16 fixed point, so note 0 plays the wave at its recorded rate.
  EXPECT_EQ(manager_->getChannel(0)->step(), 65536u);

  // The period is 1712 plus what notePitch() gives for the note. Note -1 uses (3, 11), so 1712 +
  // 102 = 1814, and the voice keeps half of it, 907. Note 11 uses (4, 11): 1712 - 805 = 907. Below
  // -12 the note is held there, so -20 gives 3424 as -12 does.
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
  // Switched-off effects still start and take a voice; they only come out at volume 0.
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
  // The switch leaves the stored 200 alone and only makes the effective volume 0, so switching
  // back needs no memory of the old value.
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
  // All four voices are taken at priority 100, so a sound at 5 has none to displace.
  for (int i = 0; i < 4; i++) ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 100, false), 0);
  EXPECT_EQ(manager_->playSample(kId, 8, 0, 256, 5, false), kKRErrNoSamples);
  // -1 is the voice a failed trigger hands back, so passing it straight to a setter gives an
  // error.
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
  // The same sample at the same priority takes the next free voice instead of replacing the first.
  ASSERT_EQ(manager_->triggerSample(kId, 10, &voice, 0), 0);
  EXPECT_EQ(voice, 1);
}

TEST_F(AudioManagerTest, SoundsAskedForWhileOutputIsOffNeitherFailNorWait) {
  ASSERT_EQ(manager_->enableDevice(0), 0);
  // With the output off the sound still takes voice 0 and the voice keeps its settings. It loops,
  // so it is there to be heard when the output comes back, with the pan changed from 3 to 5
  // meanwhile.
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
  // Id 12 starts nothing and still gives 0, unlike playSample() with a sample that is not loaded:
  // the record is passed over, not reported.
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
    // Marks the volumes as set, so open() reads the ones stored here instead of putting in the
    // first-run values.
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
  // The record itself is put in order too: the switch 0x7F becomes 1. The effects volume of 60000
  // is held at 512, which gives the master 512 / 4 = 128 once effects are on.
  EXPECT_EQ(KRGetFrameworkSettings().effectsOff, 1);
  EXPECT_EQ(manager_->device()->getMasterVolume(), 0);
  manager_->setEffectsOff(0);
  EXPECT_EQ(manager_->device()->getMasterVolume(), 128);
}

// The stop waits for the sounds still playing, and only for them: the
// headless output plays only when pumped, so a sound left playing holds
// the whole second, one that ended holds nothing.
TEST_F(AudioManagerTest, CloseWaitsOnlyWhileASoundPlays) {
  // One second is 22050 frames. 2205 more let the sound finish, while 2205 alone stop a tenth of a
  // second into it and leave it playing at close(). A looping sound would hold every close for the
  // full time, so it is not waited for.
  struct Case {
    const char* name;
    bool play;
    bool loop;
    int pumpedFrames;
    uint64_t waitedMs;
  } cases[] = {
      {"nothing played", false, false, 0, 0},
      {"a sound that ended", true, false, 22050 + 2205, 0},
      {"a sound still playing", true, false, 2205, CKRFAudioManager::kCloseWaitTicks * 10},
      {"a looping sound, which never ends", true, true, 2205, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.play) {
      ASSERT_EQ(manager_->playSample(kId, 8, 0, 256, 10, c.loop), 0);
      manager_->update();
    }
    pump(c.pumpedFrames);
    const uint64_t before = backend_->nowMs();
    EXPECT_EQ(manager_->close(), 0);
    EXPECT_EQ(backend_->nowMs() - before, c.waitedMs);
    // Open again over a sound layer that holds the sample.
    ASSERT_EQ(KRStartSound(), 0);
    auto* s = new KRSample();
    s->data = new KRSampleData();
    ASSERT_EQ(s->data->set(wave_.data(), uint32_t(wave_.size()), kKRSamplePcm), 0);
    KRGetSampleTable()[kId - kKRFirstSampleId] = s;
    ASSERT_EQ(manager_->open(), 0);
  }
}

TEST(AudioManagerWithoutSound, OpenStartsTheSoundLayerAndCloseUnloadsIt) {
  host::setBackend(std::make_unique<host::HeadlessBackend>());
  KRGetFrameworkSettings() = KRFrameworkSettings{};
  // The test counts on the device being gone after earlier ones, since open() must be what starts
  // the layer.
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
  // A missing output is no error at open(): the program runs on without sound, and queryDevice()
  // is how it can tell.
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
  // The arguments are the least and the greatest answer. A tick is 10 ms, so 2000 ms are 200
  // ticks, cut to 50 by the first limit but not by 1000; the later 20 ms are 2 ticks, raised to 5
  // by the lower limit.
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
  // Whole seconds of the clock itself, 5000 + 2000 + 20 ms, which reset() does not touch.
  EXPECT_EQ(CKRFMetrics::getSeconds(), 7u);
}

}  // namespace

// ---- Tracker music ----------------------------------------------------------

namespace {

// Two folders standing for the start-up record's music folder and the
// install folder, each of which may hold a copy of an outside module.
class MusicTest : public AudioManagerTest {
 protected:
  void SetUp() override {
    AudioManagerTest::SetUp();
    root_ = makeTempFolder("vantelo-music");
    std::filesystem::create_directories(root_ / "music");
    std::filesystem::create_directories(root_ / "install");
    const char* old = std::getenv("VANTELO_InstallDir");
    // Copied now, because setenv may make the pointer from getenv invalid. An empty optional means
    // the variable was not set, and TearDown then removes it instead of leaving it empty.
    oldInstall_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("VANTELO_InstallDir", (root_ / "install").c_str(), 1);
    setMusicFolder((root_ / "music").string());
  }
  void TearDown() override {
    AudioManagerTest::TearDown();
    setMusicFolder("");
    if (oldInstall_) ::setenv("VANTELO_InstallDir", oldInstall_->c_str(), 1);
    else ::unsetenv("VANTELO_InstallDir");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  static void setMusicFolder(const std::string& folder) {
    char16_t* f = KRGetStartupRecord().musicFolder;
    // Cleared as a whole and filled to at most 127 units, so the name ends with a zero and nothing
    // of a longer earlier name is left.
    std::fill(f, f + 128, u'\0');
    for (size_t i = 0; i < folder.size() && i < 127; ++i) f[i] = char16_t(folder[i]);
  }
  // Copies an outside module into `folder` under `name`; false when the
  // outside data is missing.
  bool place(const char* module, const std::string& folder, const std::string& name) {
    std::filesystem::path from = std::filesystem::path(VANTELO_TESTDATA_DIR) / "modules" / module;
    std::error_code ec;
    if (!std::filesystem::exists(from, ec)) return false;
    std::filesystem::copy_file(from, root_ / folder / name, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  }
  static bool silentOutput(const std::vector<int16_t>& v) { return std::all_of(v.begin(), v.end(), [](int16_t s) { return s == 0; }); }

  std::filesystem::path root_;
  std::optional<std::string> oldInstall_;
};

}  // namespace

TEST_F(MusicTest, SongsAreFoundInTheMusicFolderThenInTheInstallFolder) {
  if (!place("stereo.s3m", "music", "a.s3m") || !place("stereo.it", "install", "b.it"))
    GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  EXPECT_EQ(manager_->loadS3M("a.s3m"), 0);
  ASSERT_NE(manager_->song(), nullptr);
  EXPECT_NE(manager_->songPlayer(), nullptr);
  EXPECT_EQ(manager_->loadIT("b.it"), 0);  // not in the music folder: the install folder's
  ASSERT_NE(manager_->song(), nullptr);
  EXPECT_TRUE(manager_->song()->isLoaded());
  // Without a music folder the install folder alone is searched.
  setMusicFolder("");
  EXPECT_EQ(manager_->loadS3M("a.s3m"), kKRErrGeneral);
  // A failed load also takes away the song and player that were there before; the old song does
  // not stay.
  EXPECT_EQ(manager_->song(), nullptr);
  EXPECT_EQ(manager_->songPlayer(), nullptr);
}

TEST_F(MusicTest, MissingOrForeignFilesAndFolderPartsGiveMinusOne) {
  if (!place("stereo.s3m", "music", "a.s3m")) GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  EXPECT_EQ(manager_->loadS3M("missing.s3m"), kKRErrGeneral);
  EXPECT_EQ(manager_->loadIT("../music/a.s3m"), kKRErrGeneral);
  // The file exists and has the right format, so it is the folder part of the name that is
  // refused.
  EXPECT_EQ(manager_->loadS3M((root_ / "music" / "a.s3m").c_str()), kKRErrGeneral);
  EXPECT_EQ(manager_->loadS3M(""), kKRErrGeneral);
  EXPECT_EQ(manager_->loadS3M(nullptr), kKRErrGeneral);
  EXPECT_EQ(manager_->song(), nullptr);
  EXPECT_EQ(manager_->startSong(0), kKRErrGeneral);
}

TEST_F(MusicTest, StartedSongPlaysAboveTheSampleVoicesAtTheMusicVolume) {
  if (!place("stereo.s3m", "music", "a.s3m")) GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  ASSERT_EQ(manager_->loadS3M("a.s3m"), 0);
  AuSongPlayer* player = manager_->songPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->volume(), 64);  // base 64 * music 256 / 256
  ASSERT_EQ(manager_->startSong(0), 0);
  EXPECT_EQ(player->song(), manager_->song());
  AuMixer* mixer = manager_->device()->getMixer();
  // Voices 0 to 3 stay reserved for samples and the song's channels are added above them, so
  // neither takes a voice from the other.
  EXPECT_EQ(mixer->channelCount(), 4 + manager_->song()->getChannelCount());
  EXPECT_EQ(manager_->device()->reservedChannelCount(), 4);
  EXPECT_FALSE(silentOutput(pump(22050)));
  EXPECT_GT(player->rowsPlayed(), 0u);
  // Sample sounds still start on the reserved voices.
  EXPECT_EQ(manager_->playSample(kId, 8, 0, 256, 10, false), 0);
  EXPECT_TRUE(manager_->getChannel(0)->isPlaying());

  manager_->setMusicVolume(128);
  EXPECT_EQ(player->volume(), 32);
  manager_->setMusicOff(1);
  EXPECT_EQ(player->volume(), 0);
  manager_->setMusicOff(0);
  EXPECT_EQ(player->volume(), 32);
  // silence() and applyVolumes() act on the song player as well: 64 * 128 / 256 = 32 comes back
  // from the stored volume.
  manager_->silence();
  EXPECT_EQ(player->volume(), 0);
  manager_->applyVolumes();
  EXPECT_EQ(player->volume(), 32);
}

TEST_F(MusicTest, StartAndChangeSongPickThePosition) {
  if (!place("m/inside_out.s3m", "music", "a.s3m")) GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  ASSERT_EQ(manager_->loadS3M("a.s3m"), 0);
  ASSERT_GT(manager_->song()->orderCount(), 2);
  ASSERT_EQ(manager_->startSong(2), 0);
  pump(64);
  AuSongPlayer* player = manager_->songPlayer();
  EXPECT_GE(player->orderIndex(), 2);
  // Rows played so far; a count that keeps rising shows that the song went on, one of 0 that it
  // started again.
  const uint32_t rows = player->rowsPlayed();
  // The same position again changes nothing; forced, it restarts.
  pump(22050);
  EXPECT_EQ(manager_->changeSong(2, false), 0);
  EXPECT_GT(player->rowsPlayed(), rows);
  EXPECT_EQ(manager_->changeSong(2, true), 0);
  EXPECT_EQ(player->rowsPlayed(), 0u);
  EXPECT_EQ(manager_->changeSong(-1, false), 0);  // from the beginning
  pump(64);
  EXPECT_EQ(player->orderIndex(), 0);
}

TEST_F(MusicTest, CloseTakesTheSongAwayFirst) {
  if (!place("stereo.it", "music", "b.it")) GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  ASSERT_EQ(manager_->loadIT("b.it"), 0);
  ASSERT_EQ(manager_->startSong(0), 0);
  pump(4410);
  EXPECT_EQ(manager_->close(), 0);
  EXPECT_EQ(manager_->song(), nullptr);
  EXPECT_EQ(manager_->songPlayer(), nullptr);
  ASSERT_EQ(manager_->open(), 0);  // the fixture's tear-down closes again
}

TEST_F(MusicTest, SoundLayerMusicGlueSwitchesSongs) {
  if (!place("stereo.s3m", "install", "a.s3m")) GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  EXPECT_EQ(KRSwitchSong(nullptr), 0);  // neither player nor song
  AuScreamTrackerSong song;
  EXPECT_EQ(KRLoadS3MSong(&song, "nothere.s3m"), kKRErrGeneral);
  ASSERT_EQ(KRLoadS3MSong(&song, "a.s3m"), 0);
  ASSERT_NE(KRGetMusicPlayer(), nullptr);
  // Loading makes the player but does not hand it the song; KRSwitchSong() does that.
  EXPECT_FALSE(KRIsSongLoaded());
  EXPECT_EQ(KRGetMusicPlayer()->volume(), 256);  // the stored music volume as it is
  ASSERT_EQ(KRSwitchSong(&song), 0);
  EXPECT_TRUE(KRIsSongLoaded());
  EXPECT_TRUE(KRIsMusicPlaying());
  EXPECT_FALSE(silentOutput(pump(22050)));
  KRSetMusicVolume(128);
  EXPECT_EQ(KRGetMusicPlayer()->volume(), 32);  // (64 * 128) >> 8
  KRSetMusicMute(1);
  EXPECT_EQ(KRGetMusicPlayer()->volume(), 0);
  KRSetMusicMute(0);
  // An IT song gets a player of its own format.
  AuImpulseTrackerSong it;
  if (place("stereo.it", "install", "b.it")) {
    ASSERT_EQ(KRLoadITSong(&it, "b.it"), 0);
    ASSERT_EQ(KRSwitchSong(&it), 0);
    EXPECT_EQ(KRGetMusicPlayer()->song(), &it);
    pump(4410);
  }
  // The player refers to the local songs, so it must let go of them before they go out of scope.
  EXPECT_EQ(KRSwitchSong(nullptr), 0);
  EXPECT_FALSE(KRIsSongLoaded());
}
