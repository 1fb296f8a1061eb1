// The sdl back end's audio output with SDL's dummy driver: it either plays
// (the callback runs on SDL's thread) or falls back to the null output.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/au_waveout.h"
#include "audio_test_util.h"
#include "host/host.h"
#include "host/sdl/sdl_backend.h"

namespace {

// Runs audio output on SDL's dummy driver, first straight through the host back end and then
// through the device that mixes voices. A Pull is shared between the test thread and the audio
// callback, so its members are atomic. The SdlAudio fixture sets the driver variables before it
// creates the back end and drops the back end afterwards; the last test names an unknown driver
// instead.
struct Pull {
  std::atomic<int> calls{0};
  std::atomic<int> frames{0};
  std::atomic<bool> stopped{false};
  std::atomic<int> callsAfterStop{0};
};

void pull(void* user, int16_t* out, int frames) {
  auto* p = static_cast<Pull*>(user);
  // The test sets the flag only after stop() has returned, so a call counted here came too late.
  if (p->stopped) p->callsAfterStop++;
  // Two samples per frame, since the output is stereo.
  for (int i = 0; i < frames * 2; ++i) out[i] = 0;
  p->calls++;
  p->frames += frames;
}

// Waits for a condition that the audio thread makes true; a generous
// bound only so a broken build cannot hang the test run.
template <class F>
bool waitFor(F f) {
  // Up to 2000 sleeps of 5 ms, about ten seconds; the last call of f gives the result even when
  // the loop ran out.
  for (int i = 0; i < 2000 && !f(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return f();
}

class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    host::setBackend(std::make_unique<host::SdlBackend>());
  }
  void TearDown() override { host::setBackend(nullptr); }
};

}  // namespace

TEST_F(SdlAudio, OpensOrFallsBackToNull) {
  Pull p;
  host::AudioFormat fmt;
  auto out = host::backend().openAudio(fmt, pull, &p);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->format().rate, 22050);
  EXPECT_EQ(out->format().channels, 2);
  if (!out->canPlay()) GTEST_SKIP() << "no audio driver: the null output stood in";
  out->start();
  EXPECT_TRUE(waitFor([&] { return p.calls > 0; }));
  out->stop();
  p.stopped = true;
  // Gives a late callback time to show itself before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(p.callsAfterStop, 0);
  out->start();
  // The callback may already have run since start(), so the wait below asks for one call more than
  // this count.
  int before = p.calls;
  p.stopped = false;
  EXPECT_TRUE(waitFor([&] { return p.calls > before; }));
  out.reset();  // closed while running
}

TEST_F(SdlAudio, DeviceMixesOnTheAudioThreadWhileVoicesChange) {
  std::unique_ptr<AuWin32AudioDevice> dev(static_cast<AuWin32AudioDevice*>(KRCreateAudioDevice()));
  ASSERT_EQ(dev->init(), 0);
  dev->setStereo(true);
  auto bytes = autest::makeWave(std::vector<uint8_t>(3000, 140));
  KRSampleData rec;
  ASSERT_EQ(rec.set(bytes.data(), uint32_t(bytes.size()), kKRSamplePcm), 0);
  auto ogg = autest::oggFixture("tone_mono_22050.ogg");
  KRSampleData music;
  ASSERT_EQ(music.set(ogg.data(), uint32_t(ogg.size()), kKRSampleOgg), 0);
  for (int cycle = 0; cycle < 5; ++cycle) {
    ASSERT_EQ(dev->enable(true), 0);
    AuVoiceSettings loop;
    loop.loop = true;
    int v = -1;
    ASSERT_EQ(dev->startSample(&music, 0, loop, &v, 0), 0);
    for (int i = 0; i < 200; ++i) {
      int w = -1;
      // The result is not asserted; the voice is changed only when an index came back.
      dev->playSample(&rec, 65535, 30, &w, 0);
      if (w >= 0) {
        dev->setVoicePan(w, i % 16);
        dev->setVoiceVolume(w, i);
        // The period falls from 1712 to 1513 over the loop, while the pan cycles through 0 to 15.
        dev->setVoicePeriod(w, 1712 - i);
      }
      if (i % 50 == 0) dev->setMasterVolume(64 + i);
      std::this_thread::yield();
    }
    ASSERT_EQ(dev->enable(false), 0);
  }
  // Voices keep working while output is off.
  int w = -1;
  EXPECT_EQ(dev->playSample(&rec, 65535, 30, &w, 0), 0);
  EXPECT_EQ(dev->setVoicePan(w, 2), 0);
}

TEST(SdlAudioMissing, UnknownDriverGivesTheNullOutput) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  host::setBackend(std::make_unique<host::SdlBackend>());
  {
    // The inner scope destroys the device before the back end is taken away.
    std::unique_ptr<AuWin32AudioDevice> dev(static_cast<AuWin32AudioDevice*>(KRCreateAudioDevice()));
    ASSERT_EQ(dev->init(), 0);
    EXPECT_EQ(dev->enable(true), 0);  // the program starts without sound
    EXPECT_FALSE(dev->outputPlays());
    EXPECT_FALSE(dev->isAvailable());
    EXPECT_EQ(dev->enable(false), 0);
  }
  host::setBackend(nullptr);
  // Environment variables last for the whole process, so later tests get the dummy driver back.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}
