#include "audio/au_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "audio/au_waveout.h"
#include "audio_test_util.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"

using namespace autest;

namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    backend = b.get();
    host::setBackend(std::move(b));
    dev.reset(static_cast<AuWin32AudioDevice*>(KRCreateAudioDevice()));
    ASSERT_TRUE(dev);
    ASSERT_EQ(dev->init(), 0);
  }
  void TearDown() override { dev.reset(); }

  // A WAVE record of constant 8-bit samples (value - 128 = level).
  KRSampleData* wave(int level, size_t n, uint32_t rate = 22050) {
    auto bytes = std::make_unique<std::vector<uint8_t>>(makeWave(std::vector<uint8_t>(n, uint8_t(128 + level)),
                                                                 WaveDesc{rate, 8, 16, {}, true, 0}));
    auto r = std::make_unique<KRSampleData>();
    EXPECT_EQ(r->set(bytes->data(), uint32_t(bytes->size()), kKRSamplePcm), 0);
    buffers.push_back(std::move(bytes));
    records.push_back(std::move(r));
    return records.back().get();
  }
  host::HeadlessAudioOutput* out() { return backend->audio(); }

  host::HeadlessBackend* backend = nullptr;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> buffers;
  std::vector<std::unique_ptr<KRSampleData>> records;  // destroyed after the device
  std::unique_ptr<AuWin32AudioDevice> dev;
};

}  // namespace

TEST_F(DeviceTest, InitState) {
  EXPECT_EQ(dev->getMixer()->channelCount(), 4);
  EXPECT_EQ(dev->reservedChannelCount(), 4);
  EXPECT_FALSE(dev->stereo());
  EXPECT_EQ(dev->getMixer()->outputRate(), 22050);
  EXPECT_EQ(dev->getDeviceKind(), 3);
  EXPECT_EQ(dev->getMasterVolume(), 256);
  EXPECT_TRUE(dev->isAvailable());
  EXPECT_TRUE(dev->isChannelValid(3, 0));
  EXPECT_FALSE(dev->isChannelValid(4, 0));
  EXPECT_FALSE(dev->isChannelValid(-1, 0));
  dev->setReservedChannelCount(9);
  EXPECT_EQ(dev->reservedChannelCount(), 4);
}

TEST_F(DeviceTest, VoiceAllocationByPriority) {
  KRSampleData* s = wave(10, 5000);
  int v = -2;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(dev->playSample(s, 65535, 30, &v, 0), 0);
    EXPECT_EQ(v, i);  // free voices first
  }
  // Busy with priority 30 (stored 29): a fifth of 30 displaces voice 0,
  // even when it plays the looping music, and so does the next.
  ASSERT_EQ(dev->playSample(s, 65535, 30, &v, 0), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(dev->playSample(s, 65535, 30, &v, 0), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(dev->playSample(s, 65535, 31, &v, 0), 0);
  EXPECT_EQ(v, 0);  // 31 beats the stored 29 of voice 0 first
  ASSERT_EQ(dev->playSample(s, 65535, 30, &v, 0), 0);
  EXPECT_EQ(v, 1);  // voice 0 now holds 30, voice 1 still 29
  // One of 29 is not played.
  EXPECT_EQ(dev->playSample(s, 65535, 29, &v, 0), 0);
  EXPECT_EQ(v, -1);
  // Priority 0 is stored as 65535 and never displaced.
  dev->stopAllSounds();
  ASSERT_EQ(dev->playSample(s, 65535, 0, &v, 0), 0);
  EXPECT_EQ(v, 0);
  for (int i = 1; i < 4; ++i) ASSERT_EQ(dev->playSample(s, 65535, 100, &v, 0), 0);
  ASSERT_EQ(dev->playSample(s, 65535, 32767, &v, 0), 0);
  EXPECT_NE(v, 0);
  // A voice that ended is free again whatever its priority.
  dev->stopAllSounds();
  ASSERT_EQ(dev->playSample(s, 65535, 1000, &v, 0), 0);
  EXPECT_EQ(v, 0);
  // Null records.
  EXPECT_EQ(dev->playSample(nullptr, 65535, 5, &v, 0), kKRErrNotFound);
  EXPECT_EQ(v, -1);
  KRSampleData empty;
  EXPECT_EQ(dev->playSample(&empty, 65535, 5, &v, 0), kKRErrNoSamples);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(dev->playSample(s, 65535, 5, nullptr, 0), 0);  // no voice pointer
}

TEST_F(DeviceTest, MasterVolumeAndStartedVoices) {
  KRSampleData* s = wave(10, 100);
  dev->setMasterVolume(64);
  EXPECT_EQ(dev->getMasterVolume(), 64);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dev->getMixer()->channel(i)->volume(), 64);
  int v;
  ASSERT_EQ(dev->playSample(s, 65535, 5, &v, 0), 0);
  const AuMixerChannel* ch = dev->getMixer()->channel(v);
  EXPECT_EQ(ch->volume(), 64);
  EXPECT_EQ(ch->pan(), 8);
  EXPECT_EQ(ch->step(), 0x10000u);
  // A sample at 8000 Hz, started at a period.
  KRSampleData* slow = wave(10, 100, 8000);
  ASSERT_EQ(dev->playSample(slow, 1712, 5, &v, 0), 0);
  EXPECT_EQ(dev->getMixer()->channel(v)->halfPeriod(), 856);
}

TEST_F(DeviceTest, MasterVolumeScalesTheReservedVoicesByTheActiveCount) {
  // The reserved voices get (n x v) / 4 while the n active voices are all
  // reserved, ((n / 2) x v) / 4 once song voices are active beside them.
  struct Case {
    int active, reserved, master, expected;
  } cases[] = {
      {4, 4, 100, 100},  // the game's device: the master volume as it is
      {2, 2, 100, 50},
      {1, 1, 100, 25},
      {6, 4, 100, 75},   // two song voices: (3 x 100) / 4
      {8, 4, 100, 100},
      {9, 4, 100, 100},  // 9 / 2 truncates to 4
      {32, 4, 64, 256},
      {5, 1, 101, 50},   // (2 x 101) / 4 truncates
  };
  for (const Case& c : cases) {
    AuMixer* m = dev->getMixer();
    m->setChannelCount(c.active);
    dev->setReservedChannelCount(c.reserved);
    ASSERT_EQ(dev->reservedChannelCount(), c.reserved);
    dev->setMasterVolume(c.master);
    EXPECT_EQ(dev->getMasterVolume(), c.master);
    for (int i = 0; i < c.reserved; ++i) EXPECT_EQ(m->channel(i)->volume(), c.expected) << c.active << " " << i;
    // The song's voices are the player's to set.
    for (int i = c.reserved; i < c.active; ++i) EXPECT_EQ(m->channel(i)->volume(), 0) << c.active << " " << i;
  }
}

TEST_F(DeviceTest, SettingsAreInPlaceBeforeTheVoiceIsFirstHeard) {
  dev->setStereo(true);
  ASSERT_EQ(dev->enable(true), 0);
  ASSERT_TRUE(out());
  KRSampleData* s = wave(100, 8);
  AuVoiceSettings set;
  set.pan = 15;
  set.volume = 128;  // half the master volume
  set.loop = true;
  set.loopOffset = 6;
  set.pitchPeriod = 0;
  int v = -1;
  ASSERT_EQ(dev->startSample(s, 20, set, &v, 0), 0);
  ASSERT_EQ(v, 0);
  out()->pump(40);
  const auto& cap = out()->captured();
  int32_t s0 = 100 * 128;  // (level) * (128 * 256 / 256)
  int16_t left = int16_t(std::min<int64_t>(((int64_t(15 * s0) / 16) * 192) >> 5, 32767));
  for (int f = 0; f < 40; ++f) {
    ASSERT_EQ(cap[2 * f], left) << f;  // the very first frame is already left
    ASSERT_EQ(cap[2 * f + 1], 0) << f;
  }
  EXPECT_TRUE(dev->getMixer()->channel(0)->isPlaying());  // looped past its 8 samples
  // A loop past the end: refused, nothing started.
  set.loopOffset = 8;
  EXPECT_EQ(dev->startSample(s, 20, set, &v, 0), kKRErrNoSamples);
  EXPECT_EQ(v, -1);
  EXPECT_FALSE(dev->getMixer()->channel(1)->isPlaying());
  // A pitch period applied at the start.
  AuVoiceSettings pitched;
  pitched.pitchPeriod = 856;
  ASSERT_EQ(dev->startSample(s, 20, pitched, &v, 0), 0);
  EXPECT_EQ(dev->getMixer()->channel(v)->halfPeriod(), 428);
  EXPECT_EQ(dev->enable(false), 0);
}

TEST_F(DeviceTest, VoiceChangesWhileOutputIsOffNeitherFailNorWait) {
  KRSampleData* s = wave(10, 100);
  int v = -1;
  ASSERT_EQ(dev->playSample(s, 65535, 5, &v, 0), 0);
  EXPECT_EQ(dev->setVoicePan(v, 3), 0);
  EXPECT_EQ(dev->getMixer()->channel(v)->pan(), 3);
  EXPECT_EQ(dev->setVoiceVolume(v, 128), 0);
  EXPECT_EQ(dev->getMixer()->channel(v)->volume(), 128);
  EXPECT_EQ(dev->setVoicePeriod(v, 1712), 0);
  EXPECT_EQ(dev->setVoiceLoop(v, 50), 0);
  EXPECT_EQ(dev->setVoiceLoop(v, 100), kKRErrNoSamples);
  EXPECT_EQ(dev->setVoicePan(-1, 3), kKRErrNoSamples);
  EXPECT_EQ(dev->setVoicePan(4, 3), kKRErrNoSamples);
  // From another thread, after output was on and off again, too.
  ASSERT_EQ(dev->enable(true), 0);
  ASSERT_EQ(dev->enable(false), 0);
  auto f = std::async(std::launch::async, [&] {
    int w = -1;
    dev->lock();
    dev->unlock();
    return dev->playSample(s, 65535, 5, &w, 0) == 0 && w >= 0 && dev->setVoicePan(w, 1) == 0;
  });
  ASSERT_EQ(f.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(f.get());
}

TEST_F(DeviceTest, OutputOnOffCycles) {
  EXPECT_EQ(dev->enable(false), 0);  // off when off: nothing
  ASSERT_EQ(dev->enable(true), 0);
  host::HeadlessAudioOutput* first = out();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->running());
  EXPECT_TRUE(dev->outputPlays());
  EXPECT_EQ(dev->enable(true), 0);  // on twice: the same output
  EXPECT_EQ(out(), first);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(dev->enable(false), 0);
    EXPECT_EQ(out(), nullptr);  // the output was closed
    EXPECT_FALSE(dev->outputPlays());
    ASSERT_EQ(dev->enable(true), 0);
    ASSERT_TRUE(out());
  }
  // Switching off while holding the lock would close the stream under it:
  // refused, output still on.
  dev->lock();
  EXPECT_EQ(dev->enable(false), kKRErrGeneral);
  dev->unlock();
  EXPECT_TRUE(dev->running());
  EXPECT_EQ(dev->shutdown(), 0);
  EXPECT_FALSE(dev->running());
}

TEST_F(DeviceTest, OutputThatCannotPlayIsReported) {
  backend->setAudioUnavailable(true);
  EXPECT_TRUE(dev->isAvailable());  // not yet known
  EXPECT_EQ(dev->enable(true), 0);  // the program goes on without sound
  EXPECT_FALSE(dev->outputPlays());
  EXPECT_FALSE(dev->isAvailable());
  // Sounds may still be asked for: nothing fails.
  KRSampleData* s = wave(10, 100);
  int v = -1;
  EXPECT_EQ(dev->playSample(s, 65535, 5, &v, 0), 0);
  EXPECT_EQ(dev->enable(false), 0);
  backend->setAudioUnavailable(false);
  EXPECT_EQ(dev->enable(true), 0);
  EXPECT_TRUE(dev->outputPlays());
  EXPECT_TRUE(dev->isAvailable());
}

TEST_F(DeviceTest, MonoOutputAndPumpWhileOff) {
  ASSERT_EQ(dev->enable(true), 0);
  ASSERT_EQ(out()->format().channels, 1);
  KRSampleData* s = wave(10, 3);
  ASSERT_EQ(dev->playSample(s, 65535, 5, nullptr, 0), 0);
  out()->pump(5);
  std::vector<int16_t> expect = {int16_t(((10 * 256) * 192) >> 6), int16_t(((10 * 256) * 192) >> 6),
                                 int16_t(((10 * 256) * 192) >> 6), 0, 0};
  EXPECT_EQ(out()->captured(), expect);
}

TEST_F(DeviceTest, RecordsAreNeverReadAfterTheyGo) {
  dev->setStereo(true);
  ASSERT_EQ(dev->enable(true), 0);
  // Data on the heap, so the sanitizer sees any read after it is freed.
  auto bytes = std::make_unique<std::vector<uint8_t>>(makeWave(std::vector<uint8_t>(20000, 200)));
  auto rec = std::make_unique<KRSampleData>();
  ASSERT_EQ(rec->set(bytes->data(), uint32_t(bytes->size()), kKRSamplePcm), 0);
  int v = -1;
  ASSERT_EQ(dev->playSample(rec.get(), 65535, 5, &v, 0), 0);
  out()->pump(100);
  ASSERT_TRUE(dev->getMixer()->channel(v)->isPlaying());
  rec.reset();    // the record goes first, as the sound layer deletes it
  bytes.reset();  // then the resource data
  EXPECT_FALSE(dev->getMixer()->channel(v)->isPlaying());
  out()->captured().clear();
  out()->pump(300);
  for (int16_t x : out()->captured()) ASSERT_EQ(x, 0);
  // A restart of that voice finds nothing to replay.
  dev->getMixer()->channel(v)->startAtRate(22050);
  EXPECT_FALSE(dev->getMixer()->channel(v)->isPlaying());

  // An Ogg record, and a record cleared while it plays.
  auto ogg = oggFixture("tone_mono_22050.ogg");
  auto heap = std::make_unique<std::vector<uint8_t>>(ogg);
  KRSampleData o;
  ASSERT_EQ(o.set(heap->data(), uint32_t(heap->size()), kKRSampleOgg), 0);
  ASSERT_EQ(dev->playSample(&o, 65535, 5, &v, 0), 0);
  out()->pump(200);
  ASSERT_TRUE(dev->getMixer()->channel(v)->isPlaying());
  o.clear();
  heap.reset();
  out()->pump(2000);
  EXPECT_FALSE(dev->getMixer()->channel(v)->isPlaying());
  // A record that outlives the device does not call back into it.
  auto late = std::make_unique<KRSampleData>();
  auto lateBytes = makeWave(std::vector<uint8_t>(100, 150));
  ASSERT_EQ(late->set(lateBytes.data(), uint32_t(lateBytes.size()), kKRSamplePcm), 0);
  ASSERT_EQ(dev->playSample(late.get(), 65535, 5, &v, 0), 0);
  dev.reset();
  late.reset();
}

TEST_F(DeviceTest, AdpcmDecodedAtFirstPlayOggKeptAsIs) {
  std::vector<uint8_t> raw(50, 0x77);
  KRSampleData a;
  ASSERT_EQ(a.set(raw.data(), uint32_t(raw.size()), kKRSampleAdpcm), 0);
  int v = -1;
  ASSERT_EQ(dev->playSample(&a, 65535, 5, &v, 0), 0);
  EXPECT_EQ(a.kind(), kKRSamplePcm);
  EXPECT_EQ(a.length(), 100u);
  EXPECT_EQ(dev->getMixer()->channel(v)->format(), AuMixerChannel::kFormatU8);
  EXPECT_EQ(dev->getMixer()->channel(v)->step(), (8000u << 16) / 22050);
  auto ogg = oggFixture("tone_mono_22050.ogg");
  KRSampleData o;
  ASSERT_EQ(o.set(ogg.data(), uint32_t(ogg.size()), kKRSampleOgg), 0);
  ASSERT_EQ(dev->playSample(&o, 65535, 5, &v, 0), 0);
  EXPECT_EQ(o.kind(), kKRSampleOgg);
  EXPECT_EQ(dev->getMixer()->channel(v)->format(), AuMixerChannel::kFormatOgg);
  EXPECT_TRUE(dev->anyVoicePlaying());
  dev->stopAllSounds();
  EXPECT_FALSE(dev->anyVoicePlaying());
}

TEST_F(DeviceTest, PendingSoundsStartAtUpdate) {
  // The flag is cleared as soon as a sound starts, so update finds nothing.
  KRSampleData* s = wave(10, 100);
  ASSERT_EQ(dev->playSample(s, 65535, 5, nullptr, 0), 0);
  EXPECT_EQ(dev->update(), 0);
  EXPECT_TRUE(dev->getMixer()->channel(0)->isPlaying());
  EXPECT_FALSE(dev->getMixer()->channel(1)->isPlaying());
}
