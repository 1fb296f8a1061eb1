/*
 * Renders short hand-made samples and Ogg fixtures through the mixer and compares the 16-bit
 * output with values worked out here in integer arithmetic. A test sets up a mixer with a rate, a
 * voice count and mono or stereo output, gives a voice its data, volume and start, then renders a
 * number of frames. The expect functions repeat the mixer's final scaling and clamping, so a test
 * only has to state the accumulator word of a frame. The Ogg tests decode the same stream
 * separately and take that PCM as their reference.
 */
#include "audio/au_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/au_ogg.h"
#include "audio_test_util.h"

using namespace autest;

namespace {

struct MixerFixture {
  AuMixer mixer;
  MixerFixture(int voices, bool stereo, uint16_t rate = 22050) {
    mixer.setOutputRate(rate);
    mixer.setChannelCount(voices);
    mixer.setStereo(stereo);
  }
  // Dereferences without a check, so k must be from 0 to 31; channel() answers null outside that
  // range.
  AuMixerChannel& voice(int k) { return *mixer.channel(k); }
  std::vector<int16_t> render(int frames) {
    // Filled with a value that is not silence, so frames the mixer failed to write would not pass
    // as zeros.
    std::vector<int16_t> out(size_t(frames) * (mixer.stereo() ? 2 : 1), 12345);
    mixer.render(out.data(), frames);
    return out;
  }
};

// What the mixer makes of one accumulator word.
int16_t expectMono(int64_t word, int voices) {
  // The division comes first and truncates: 4 voices give a factor of 192, 32 give 24. With 4
  // voices a word of 256 becomes (256 * 192) >> 6 = 768. The count must not be 0.
  int64_t v = (word * (768 / voices)) >> 6;
  return int16_t(std::clamp<int64_t>(v, -32767, 32767));
}
int16_t expectStereo(int64_t word, int voices) {
  // One bit less of shift than in mono. Pan 8 halves the word for the left side, so that side
  // comes out about as loud as the same voice in mono.
  int64_t v = (word * (768 / voices)) >> 5;
  return int16_t(std::clamp<int64_t>(v, -32767, 32767));
}

// Hands over raw begin and end pointers, so the caller keeps the vector alive while the voice
// plays. At 22050 Hz the speed factor is 34254848 / 22050 = 1553, the number other tests pass
// directly.
void startU8(AuMixerChannel& v, const std::vector<uint8_t>& d, int volume, uint32_t rate = 22050) {
  v.setSample(d.data(), d.data() + d.size(), nullptr, (8363u << 12) / rate, AuMixerChannel::kFormatU8);
  v.setVolume(volume);
  v.startAtRate(rate);
}

}  // namespace

TEST(Mixer, OneUnsignedVoiceMonoAndItsEnd) {
  MixerFixture m(4, false);
  // At volume 256 with four voices one step away from 128 is worth 768: 129 gives 768 and 160
  // gives 24576, which still fits. 255 would give 97536 and 0 would give -98304, so these two
  // reach the clamp.
  std::vector<uint8_t> d = {128, 129, 127, 160, 255, 0};
  startU8(m.voice(0), d, 256);
  auto out = m.render(10);
  for (size_t i = 0; i < d.size(); ++i)
    EXPECT_EQ(out[i], expectMono((int(d[i]) - 128) * 256, 4)) << i;
  EXPECT_EQ(out[4], 32767);   // (127 * 256 * 192) >> 6 is clamped
  EXPECT_EQ(out[5], -32767);  // and not to -32768
  // After the end of the data the voice adds nothing and is silent.
  for (size_t i = d.size(); i < 10; ++i) EXPECT_EQ(out[i], 0) << i;
  EXPECT_FALSE(m.voice(0).isPlaying());
}

TEST(Mixer, FormatsAndVolume) {
  // The 8-bit formats contribute level times volume, 16-bit samples also divide by 256. That
  // division truncates toward zero: -1000 * 77 / 256 is -300, and -1 gives 0, where a right shift
  // would give -301 and -1. The byte 0xF6 is -10 as a signed sample.
  struct Case {
    int format;
    std::vector<uint8_t> data;
    int volume;
    std::vector<int32_t> words;  // expected accumulator words
  } cases[] = {
      {AuMixerChannel::kFormatU8, {138, 118}, 100, {10 * 100, -10 * 100}},
      {AuMixerChannel::kFormatS8, {10, 0xF6}, 100, {1000, -1000}},
      {AuMixerChannel::kFormatS16, s16({1000, -1000, -1}), 77, {(1000 * 77) / 256, (-1000 * 77) / 256, 0}},
  };
  for (const auto& c : cases) {
    MixerFixture m(1, false);
    auto& v = m.voice(0);
    v.setSample(c.data.data(), c.data.data() + c.data.size(), nullptr, 1553, c.format);
    v.setVolume(c.volume);
    v.startAtRate(22050);
    auto out = m.render(int(c.words.size()) + 2);
    for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(out[i], expectMono(c.words[i], 1)) << c.format << " " << i;
    EXPECT_EQ(out[c.words.size()], 0);
  }
}

TEST(Mixer, SeveralVoicesAddUp) {
  MixerFixture m(4, false);
  std::vector<uint8_t> a = {138, 138, 138, 138};
  std::vector<uint8_t> b = {98, 98};
  std::vector<int16_t> c16 = {-3000, 4000, -5000, 6000};
  auto c = s16(c16);
  startU8(m.voice(0), a, 64);
  startU8(m.voice(1), b, 64);
  m.voice(3).setSample(c.data(), c.data() + c.size(), nullptr, 1553, AuMixerChannel::kFormatS16);
  m.voice(3).setVolume(128);
  m.voice(3).startAtRate(22050);
  auto out = m.render(4);
  for (int i = 0; i < 4; ++i) {
    // Voice 2 has no sample and voice 1 ends after two frames. Frame 0 is 640 - 1920 - 1500 =
    // -2780, frame 2 is 640 - 2500 = -1860.
    int32_t w = 10 * 64 + (i < 2 ? -30 * 64 : 0) + (c16[i] * 128) / 256;
    EXPECT_EQ(out[i], expectMono(w, 4)) << i;
  }
  // Voices at or above the active count are never mixed.
  MixerFixture one(1, false);
  startU8(one.voice(1), a, 256);
  auto silent = one.render(4);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
}

TEST(Mixer, PanLaw) {
  for (int pan : {0, 3, 8, 15}) {
    MixerFixture m(2, true);
    std::vector<uint8_t> d = {228, 28};  // +100, -100
    startU8(m.voice(0), d, 50);
    m.voice(0).setPan(pan);
    auto out = m.render(3);
    for (int f = 0; f < 2; ++f) {
      // The two sides get pan and 15 - pan sixteenths, which add up to 15, so no setting is an
      // exact centre. At pan 8 a word of 5000 gives 2500 on the left and 2187 on the right.
      int32_t s = (int(d[f]) - 128) * 50;
      EXPECT_EQ(out[2 * f], expectStereo((pan * s) / 16, 2)) << pan;
      EXPECT_EQ(out[2 * f + 1], expectStereo(((15 - pan) * s) / 16, 2)) << pan;
    }
    if (pan == 0) {
      EXPECT_EQ(out[0], 0);  // all right
    }
    if (pan == 15) {
      EXPECT_EQ(out[1], 0);  // all left
    }
    // Entries 4 and 5 are the third frame, one past the two samples.
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 0);
  }
  AuMixerChannel v;
  v.setPan(-3);
  EXPECT_EQ(v.pan(), 0);
  v.setPan(40);
  EXPECT_EQ(v.pan(), 15);
}

TEST(Mixer, PitchSteps) {
  // A ramp makes each frame show which sample was read.
  std::vector<uint8_t> ramp(200);
  // Wraps at 100 so the values stay between 128 and 227 and the levels are never negative.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(128 + (i % 100));
  struct Case {
    uint32_t rate;
    uint32_t step;
  } cases[] = {{22050, 0x10000}, {11025, 0x8000}, {44100, 0x20000}, {8000, (8000u << 16) / 22050}};
  // A step is the rate over the output rate in 16.16 fixed point, so 8000 Hz gives 23777, a little
  // over a third of a sample per frame.
  for (const auto& c : cases) {
    MixerFixture m(1, false);
    startU8(m.voice(0), ramp, 1, c.rate);
    EXPECT_EQ(m.voice(0).step(), c.step);
    auto out = m.render(60);
    uint64_t pos = 0;
    for (int f = 0; f < 60 && pos < ramp.size(); ++f) {
      EXPECT_EQ(out[f], expectMono(int(ramp[pos]) - 128, 1)) << c.rate << " frame " << f;
      // Multiplies the whole step by the frame number, so the fraction is kept. At step 23777
      // frames 0 to 2 read sample 0, and frame 3 reaches 71331 >> 16 = 1.
      pos = (uint64_t(f + 1) * c.step) >> 16;
    }
  }
  // Periods: 1712 at the speed factor of the sample's own rate.
  AuMixer mixer;
  mixer.setOutputRate(22050);
  mixer.setChannelCount(1);
  AuMixerChannel& v = *mixer.channel(0);
  uint32_t speed = (8363u << 12) / 22050;
  v.setSample(ramp.data(), ramp.data() + ramp.size(), nullptr, speed, AuMixerChannel::kFormatU8);
  v.startAtPeriod(1712);
  // Works on half the period: (1553 * 856) >> 12 is 324, 14143864 / 324 is 43653, and shifted left
  // by 10 and divided by 689 that makes a step of 64877, about 0.99 of the output rate.
  int64_t x = (int64_t(speed) * 856) >> 12;
  uint32_t expect = uint32_t(((14143864 / x) << 10) / (22050 >> 5));
  EXPECT_EQ(v.step(), expect);
  EXPECT_NEAR(double(v.step()) / 65536.0, 0.988, 0.01);
  EXPECT_EQ(v.halfPeriod(), 856);
  v.setPeriod(856);  // halving the period doubles the pitch
  EXPECT_NEAR(double(v.step()) / expect, 2.0, 0.02);
  // A zero product leaves step and period alone.
  uint32_t before = v.step();
  // Half of period 1 is 0, which would make the divisor in the formula above zero.
  v.setPeriod(1);
  EXPECT_EQ(v.step(), before);
  EXPECT_EQ(v.halfPeriod(), 428);
  // playNote: octave 5, semitone 0 is period ((1712 * 16) >> 5) * 2 = 1712.
  v.playNote(5, 0);
  EXPECT_EQ(v.halfPeriod(), 856);
  v.playNote(4, 9);  // ((1016 * 16) >> 4) * 2
  EXPECT_EQ(v.halfPeriod(), 1016);
  v.playNote(4, 12);  // outside the table: nothing
  EXPECT_EQ(v.halfPeriod(), 1016);
}

TEST(Mixer, LoopRestartsAtLoopStart) {
  MixerFixture m(1, false);
  std::vector<uint8_t> d = {138, 148, 158, 168, 178};
  auto& v = m.voice(0);
  v.setSample(d.data(), d.data() + d.size(), d.data() + 2, 1553, AuMixerChannel::kFormatU8);
  v.setVolume(1);
  v.startAtRate(22050);
  auto out = m.render(12);
  // The first pass plays all five samples, later ones only 2 to 4, and sample 4 is followed
  // directly by sample 2 with no silent frame between.
  std::vector<int> idx = {0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2};
  for (int f = 0; f < 12; ++f) EXPECT_EQ(out[f], expectMono(int(d[idx[f]]) - 128, 1)) << f;
  EXPECT_TRUE(v.isPlaying());
  // setLoop in samples; past the end it is refused and the loop stays.
  EXPECT_EQ(v.setLoop(5), kKRErrNoSamples);
  // As a signed 32-bit number this offset would be negative and seem to lie before the end.
  EXPECT_EQ(v.setLoop(4000000000u), kKRErrNoSamples);
  EXPECT_EQ(v.setLoop(4), 0);
  std::vector<int16_t> w = {1, 2, 3};
  auto b = s16(w);
  v.setSample(b.data(), b.data() + b.size(), nullptr, 1553, AuMixerChannel::kFormatS16);
  EXPECT_EQ(v.setLoop(3), kKRErrNoSamples);  // 6 bytes: sample 3 is the end
  EXPECT_EQ(v.setLoop(2), 0);
  // setOffset past the end is refused.
  EXPECT_EQ(v.setOffset(6), kKRErrNoSamples);
  // Offsets count bytes, unlike setLoop: 4 lies inside the 6 bytes, although there are only three
  // samples.
  EXPECT_EQ(v.setOffset(4), 0);
}

TEST(Mixer, VoiceEndingMidChunkAndStereoChunks) {
  MixerFixture m(1, true);
  std::vector<uint8_t> d(300, 200);  // longer than one stereo chunk of 128 frames
  startU8(m.voice(0), d, 1);
  m.voice(0).setPan(8);
  auto out = m.render(400);
  for (int f = 0; f < 400; ++f) {
    // The data ends 44 frames into the third chunk, since 300 = 2 * 128 + 44, so the rest of that
    // chunk and the fourth must be silent. Before that the words are 8 * 72 / 16 = 36 on the left
    // and 7 * 72 / 16 = 31 on the right.
    int32_t s = f < 300 ? 72 : 0;
    ASSERT_EQ(out[2 * f], expectStereo((8 * s) / 16, 1)) << f;
    ASSERT_EQ(out[2 * f + 1], expectStereo((7 * s) / 16, 1)) << f;
  }
}

TEST(Mixer, NoActiveVoiceGivesSilenceAndCountIsBounded) {
  MixerFixture m(0, false);
  // Compared with plain zeros, because expectMono divides by the voice count.
  auto out = m.render(300);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
  m.mixer.setChannelCount(1000);
  EXPECT_EQ(m.mixer.channelCount(), AuMixer::kVoices);
  m.mixer.setChannelCount(-5);
  EXPECT_EQ(m.mixer.channelCount(), 0);
  EXPECT_EQ(m.mixer.channel(32), nullptr);
  EXPECT_EQ(m.mixer.channel(-1), nullptr);
  // 32 loud voices: no overflow, only clamping.
  m.mixer.setChannelCount(32);
  std::vector<uint8_t> d(10, 255);
  // Each voice adds 127 * 32767 = 4161409, and 32 of them make 133165088. That sum fits in 32
  // bits, but times the factor of 24 it is 3195962112, which does not, and a wrapped product would
  // come out negative.
  for (int k = 0; k < 32; ++k) startU8(m.voice(k), d, 32767);
  auto loud = m.render(10);
  for (int16_t s : loud) EXPECT_EQ(s, 32767);
}

TEST(Mixer, TickCallbackSplitsTheBuffer) {
  struct Player {
    std::vector<int32_t> since;
  } player;
  MixerFixture m(1, false);
  m.mixer.setTickCallback(
      [](AuMixer*, void* p, int32_t since) -> int32_t {
        static_cast<Player*>(p)->since.push_back(since);
        return 100;
      },
      &player);
  m.render(250);
  m.render(100);
  // The first render asks at frames 0, 100 and 200 and leaves 50 frames of the last interval. The
  // second render uses those up before it asks again, so intervals carry over between buffers and
  // the callback runs four times, not five.
  EXPECT_EQ(player.since, (std::vector<int32_t>{0, 100, 100, 100}));
  // A callback answering 0 cannot stall the mixer.
  m.mixer.setTickCallback([](AuMixer*, void*, int32_t) -> int32_t { return 0; }, nullptr);
  // There is nothing to compare: the check is that render returns.
  m.render(50);
}

TEST(Mixer, SampleSwitchKeepsPositionInsideNewData) {
  MixerFixture m(1, false);
  std::vector<uint8_t> big(100, 138), small(4, 148);
  startU8(m.voice(0), big, 1);
  // At one sample per frame this leaves the voice at sample 50, inside the first data but far
  // beyond the four samples of the second.
  m.render(50);
  ASSERT_TRUE(m.voice(0).isPlaying());
  m.voice(0).setSample(small.data(), small.data() + small.size(), nullptr, 1553, AuMixerChannel::kFormatU8);
  EXPECT_FALSE(m.voice(0).isPlaying());  // its position lies past the new end
  m.voice(0).setSample(nullptr, nullptr, nullptr, 0, AuMixerChannel::kFormatU8);
  m.voice(0).startAtRate(22050);
  EXPECT_FALSE(m.voice(0).isPlaying());  // no data left to replay
}

// ---- Ogg Vorbis voices ----

namespace {
// Gives an empty vector when the stream does not open, so callers check the size before they rely
// on it.
std::vector<int16_t> decodeAll(const std::vector<uint8_t>& ogg) {
  AuOggStream s;
  std::vector<int16_t> pcm;
  if (!s.open(ogg.data(), uint32_t(ogg.size()))) return pcm;
  int16_t buf[512];
  for (;;) {
    // Sizes are in bytes: 1024 fills the 512 samples, and n / 2 samples were read. Zero or a
    // negative answer ends the loop.
    long n = s.readMono(buf, 1024);
    if (n <= 0) break;
    pcm.insert(pcm.end(), buf, buf + n / 2);
  }
  return pcm;
}
}  // namespace

TEST(MixerOgg, DecodesTheStreamAndEnds) {
  auto ogg = oggFixture("tone_mono_22050.ogg");
  auto pcm = decodeAll(ogg);
  ASSERT_GT(pcm.size(), 4000u);
  EXPECT_GT(*std::max_element(pcm.begin(), pcm.end()), 10000);  // the tone is there
  MixerFixture m(1, false);
  auto& v = m.voice(0);
  // The speed factor is passed as 0, since an Ogg voice takes it from the rate in the stream.
  // Starting at rate 0 below likewise means the stream's own rate.
  ASSERT_TRUE(v.setSample(ogg.data(), ogg.data() + ogg.size(), nullptr, 0, AuMixerChannel::kFormatOgg));
  EXPECT_EQ(v.speedFactor(), (8363u << 12) / 22050);
  v.setVolume(16);
  v.startAtRate(0);
  EXPECT_EQ(v.step(), 0x10000u);
  int frames = int(pcm.size()) + 300;
  auto out = m.render(frames);
  // At volume 16 the largest possible word is 2048, which one voice scales by 12 to 24576, so
  // clamping cannot hide a wrong sample.
  for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(out[i], expectMono((pcm[i] * 16) / 256, 1)) << i;
  for (int i = int(pcm.size()); i < frames; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_FALSE(v.isPlaying());
  // Restarting plays it again from the start.
  v.startAtRate(0);
  auto again = m.render(100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(again[i], expectMono((pcm[i] * 16) / 256, 1)) << i;
}

TEST(MixerOgg, LoopSeeksBackWithoutAGap) {
  auto ogg = oggFixture("tone_mono_22050.ogg");
  auto pcm = decodeAll(ogg);
  // An empty decode would make the remainder by pcm.size() below a division by zero.
  ASSERT_FALSE(pcm.empty());
  MixerFixture m(1, false);
  auto& v = m.voice(0);
  ASSERT_TRUE(v.setSample(ogg.data(), ogg.data() + ogg.size(), ogg.data(), 0, AuMixerChannel::kFormatOgg));
  v.setVolume(16);
  v.startAtRate(0);
  // Two full passes and the start of a third, so the seek back to the loop start is crossed twice.
  int frames = int(pcm.size()) * 2 + 500;
  auto out = m.render(frames);
  for (int i = 0; i < frames; ++i) ASSERT_EQ(out[i], expectMono((pcm[i % pcm.size()] * 16) / 256, 1)) << i;
  EXPECT_TRUE(v.isPlaying());
}

TEST(MixerOgg, StereoStreamIsMixedDownAndTakesItsRate) {
  auto ogg = oggFixture("tone_stereo_11025.ogg");
  auto pcm = decodeAll(ogg);
  ASSERT_GT(pcm.size(), 2000u);
  MixerFixture m(1, false);
  auto& v = m.voice(0);
  ASSERT_TRUE(v.setSample(ogg.data(), ogg.data() + ogg.size(), nullptr, 0, AuMixerChannel::kFormatOgg));
  v.setVolume(256);
  v.startAtRate(0);
  EXPECT_EQ(v.step(), 0x8000u);
  auto out = m.render(int(pcm.size()) * 2 + 10);
  // A step of one half holds each decoded sample for two frames, hence i / 2. Volume 256 cancels
  // the division by 256, so the word is the sample itself.
  for (size_t i = 0; i < pcm.size() * 2; ++i) ASSERT_EQ(out[i], expectMono(pcm[i / 2], 1)) << i;
  EXPECT_FALSE(v.isPlaying());
}

TEST(MixerOgg, DamagedStreamsStaySilentOrStop) {
  auto ogg = oggFixture("tone_mono_22050.ogg");
  std::vector<uint8_t> garbage(3000);
  // Computed by a fixed formula, so each run sees the same bytes.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t((i * 131) ^ (i >> 3));
  MixerFixture m(1, false);
  auto& v = m.voice(0);
  EXPECT_FALSE(v.setSample(garbage.data(), garbage.data() + garbage.size(), nullptr, 0, AuMixerChannel::kFormatOgg));
  v.startAtRate(0);
  EXPECT_FALSE(v.isPlaying());
  auto out = m.render(100);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
  // Cut and damaged copies, looping so that an endless spin would show:
  // each either refuses to open or plays to a stop, reading only its data.
  for (size_t cut : {ogg.size() / 4, ogg.size() / 2, ogg.size() - 300, ogg.size() - 1}) {
    // The copy is exactly as long as the cut, so a read beyond it would leave the vector.
    std::vector<uint8_t> part(ogg.begin(), ogg.begin() + cut);
    if (!v.setSample(part.data(), part.data() + part.size(), nullptr, 0, AuMixerChannel::kFormatOgg)) continue;
    v.setVolume(16);
    v.startAtRate(0);
    m.render(20000);
    // These voices have no loop start, so they must have stopped within the 20000 frames.
    EXPECT_FALSE(v.isPlaying()) << cut;
  }
  for (size_t at : {size_t(3000), ogg.size() / 2, ogg.size() - 200}) {
    std::vector<uint8_t> bad = ogg;
    for (size_t i = at; i < std::min(bad.size(), at + 150); ++i) bad[i] = uint8_t(i * 7);
    if (!v.setSample(bad.data(), bad.data() + bad.size(), bad.data(), 0, AuMixerChannel::kFormatOgg)) continue;
    v.setVolume(16);
    v.startAtRate(0);
    m.render(30000);  // looping: goes on or stops, but the render returns
  }
  // Takes the data away from the voice, as the copies it was given lived only inside the loops.
  v.setSample(nullptr, nullptr, nullptr, 0, AuMixerChannel::kFormatU8);
}
