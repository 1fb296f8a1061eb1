/*
 * Checks how one sample record takes in ADPCM, WAVE and Ogg bytes, and how the in-memory Ogg
 * reader moves through a buffer. In the record tests, set() validates the bytes and fixes the
 * kind, then prepare() turns ADPCM into 8-bit PCM or confirms a kind already in place, and
 * playable() with length() gives the result. WAVE and Ogg are playable straight after set(), in
 * the caller's buffer, while ADPCM has to be prepared first. A failed set() leaves the record
 * empty.
 */
#include "audio/au_sample.h"

#include <gtest/gtest.h>

#include "audio/au_ogg.h"
#include "audio_test_util.h"
#include "host/bytes.h"

using namespace autest;

TEST(AdpcmDecode, Vectors) {
  struct Case {
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  } cases[] = {
      {{0x00}, {128, 128}},   // values 15, 30; step stays 127
      {{0x88}, {127, 127}},   // values -15, -30
      {{0x77}, {128, 131}},   // values 238, 808
      {{0x00, 0x88}, {128, 128, 128, 128}},
  };
  for (const auto& c : cases) {
    // Each input byte holds two nibbles and each nibble yields one output byte, so the output is
    // twice as long.
    std::vector<uint8_t> out(c.in.size() * 2);
    KRSampleData::decodeAdpcm(c.in.data(), uint32_t(c.in.size()), out.data());
    // Outputs are 128 plus the value divided by 256, rounded down: 808 gives 131, and -15 gives
    // 127 rather than 128. In the two-byte case the values run 15, 30, 15, 0, which shows that the
    // state carries over from byte to byte.
    EXPECT_EQ(out, c.out);
  }
}

TEST(AdpcmDecode, StateOfSingleSteps) {
  KRAdpcmState st;
  KRSampleData::decodeAdpcmNibble(st, 7);
  // Nibble 7 moves the value by 15/8 of the step: 127 gives 238, then 304 gives 570 more, hence
  // 808. The step grows after it has been used.
  EXPECT_EQ(st.value, 238);
  EXPECT_EQ(st.step, 304);
  KRSampleData::decodeAdpcmNibble(st, 7);
  EXPECT_EQ(st.value, 808);
  EXPECT_EQ(st.step, 729);
  // A run of 7s reaches the step limit and the value limit at the 7th nibble.
  KRAdpcmState run;
  for (int i = 1; i <= 7; ++i) {
    KRSampleData::decodeAdpcmNibble(run, 7);
    if (i < 7) {
      EXPECT_LT(run.step, 24576) << i;
      EXPECT_LT(run.value, 32767) << i;
    }
  }
  EXPECT_EQ(run.step, 24576);
  EXPECT_EQ(run.value, 32767);
  // Negative limit: a run of 0xF holds at -32768, output 0.
  KRAdpcmState neg;
  uint8_t last = 0;
  for (int i = 0; i < 12; ++i) last = KRSampleData::decodeAdpcmNibble(neg, 0xF);
  EXPECT_EQ(neg.value, -32768);
  EXPECT_EQ(last, 0);
}

TEST(SampleRecord, AdpcmDecodedAtPrepare) {
  std::vector<uint8_t> raw = {0x77, 0x00, 0x88};
  KRSampleData r;
  ASSERT_EQ(r.set(raw.data(), uint32_t(raw.size()), kKRSampleAdpcm), 0);
  EXPECT_EQ(r.kind(), kKRSampleAdpcm);
  EXPECT_EQ(r.playable(), nullptr);
  // Asking for the wrong kind fails without losing the raw bytes, as the PCM prepare that follows
  // still succeeds.
  EXPECT_EQ(r.prepare(kKRSampleOgg), kKRErrNoSamples);
  ASSERT_EQ(r.prepare(kKRSamplePcm), 0);
  EXPECT_EQ(r.kind(), kKRSamplePcm);
  EXPECT_EQ(r.length(), 6u);
  EXPECT_EQ(r.size(), 6u);
  EXPECT_EQ(r.rate(), 8000);
  EXPECT_EQ(r.bits(), 8);
  std::vector<uint8_t> expect(6);
  // The expected bytes come from the decoder itself, so this checks that prepare() stores its
  // whole output; the values are pinned by the vectors above.
  KRSampleData::decodeAdpcm(raw.data(), 3, expect.data());
  EXPECT_EQ(std::vector<uint8_t>(r.playable(), r.playable() + 6), expect);
  EXPECT_EQ(r.prepare(kKRSamplePcm), 0);  // already decoded
}

TEST(SampleRecord, WaveChunks) {
  std::vector<uint8_t> samples = {1, 2, 3, 4, 5};
  {  // plain
    auto w = makeWave(samples);
    KRSampleData r;
    ASSERT_EQ(r.set(w.data(), uint32_t(w.size()), kKRSamplePcm), 0);
    EXPECT_EQ(r.rate(), 22050);
    EXPECT_EQ(r.bits(), 8);
    EXPECT_EQ(r.length(), 5u);
    // Samples start after the 12-byte RIFF header, the 24-byte format chunk and the 8-byte data
    // header. The pointer leads into w, so w must outlive its use.
    EXPECT_EQ(r.playable(), w.data() + 44);
  }
  {  // another chunk between format and data; longer format chunk
    WaveDesc s;
    s.fmtSize = 18;
    s.rate = 11025;
    s.before.push_back({"LIST", {9, 9, 9, 9}});
    s.before.push_back({"fact", {1, 0, 0, 0}});
    auto w = makeWave(samples, s);
    KRSampleData r;
    ASSERT_EQ(r.set(w.data(), uint32_t(w.size()), kKRSamplePcm), 0);
    EXPECT_EQ(r.rate(), 11025);
    EXPECT_EQ(std::vector<uint8_t>(r.playable(), r.playable() + r.length()), samples);
  }
  {  // an odd-sized chunk followed by its pad byte, as RIFF writers put it
    WaveDesc s;
    s.before.push_back({"LIST", {9, 9, 9, 0}});
    auto w = makeWave(samples, s);
    // Declare the chunk as 3 bytes, the fourth being the pad.
    w[36 + 4] = 3;
    KRSampleData r;
    ASSERT_EQ(r.set(w.data(), uint32_t(w.size()), kKRSamplePcm), 0);
    // The reader has to round the size 3 up to 4, or it would look for the data chunk one byte
    // early, on the pad.
    EXPECT_EQ(std::vector<uint8_t>(r.playable(), r.playable() + r.length()), samples);
  }
  {  // 16-bit
    WaveDesc s;
    s.bits = 16;
    auto w = makeWave(s16({100, -100, 32767}), s);
    KRSampleData r;
    ASSERT_EQ(r.set(w.data(), uint32_t(w.size()), kKRSamplePcm), 0);
    EXPECT_EQ(r.bits(), 16);
    // length() counts bytes, not samples: three 16-bit samples make 6.
    EXPECT_EQ(r.length(), 6u);
  }
}

TEST(SampleRecord, MalformedWaveFailsAndLeavesRecordEmpty) {
  std::vector<uint8_t> samples = {1, 2, 3, 4};
  auto plain = makeWave(samples);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases;
  {
    WaveDesc s;
    s.withData = false;
    s.before.push_back({"LIST", {1, 2}});
    cases.push_back({"no data chunk", makeWave(samples, s)});
  }
  {
    WaveDesc s;
    s.dataSizeDelta = 1;
    cases.push_back({"data chunk longer than the file", makeWave(samples, s)});
  }
  {
    WaveDesc s;
    s.bits = 16;
    // Three bytes are not a whole number of 16-bit samples.
    cases.push_back({"odd-length 16-bit data", makeWave({1, 2, 3}, s)});
  }
  {
    WaveDesc s;
    s.bits = 24;
    cases.push_back({"24-bit", makeWave({1, 2, 3}, s)});
  }
  {
    WaveDesc s;
    s.rate = 0;
    cases.push_back({"rate 0", makeWave(samples, s)});
  }
  {
    WaveDesc s;
    s.fmtSize = 8;
    cases.push_back({"format chunk too small", makeWave(samples, s)});
  }
  {
    auto w = plain;
    // Sizes are little-endian, so with the middle bytes zero this declares 0x7F0000F0, still
    // positive as a signed 32-bit number.
    w[16] = 0xF0;  // format chunk size far past the end
    w[19] = 0x7F;
    cases.push_back({"format chunk past the end", w});
  }
  {
    auto w = plain;
    // Offset 36 is where the chunk after the format chunk starts, and its size field is 4 bytes
    // in. The size becomes 0xFF0000FF, which is negative if read as signed.
    w[36 + 4] = 0xFF;  // data chunk size huge
    w[36 + 7] = 0xFF;
    cases.push_back({"huge data size", w});
  }
  {
    WaveDesc s;
    s.withData = false;
    s.before.push_back({"LIST", {}});
    auto w = makeWave(samples, s);
    // The size becomes 0xFFFFFFF8; adding the 8-byte chunk header gives 0 in 32 bits, so a wrapped
    // offset would land on this same chunk again and the search would not end.
    w[36 + 4] = 0xF8;  // a chunk size that would wrap a 32-bit offset
    w[36 + 5] = 0xFF;
    w[36 + 6] = 0xFF;
    w[36 + 7] = 0xFF;
    cases.push_back({"wrapping chunk size", w});
  }
  // The cuts fall around the header's boundaries: 12 ends the RIFF header, 20 the format chunk's
  // own header, 35 is one byte short of the format data's end and 43 one short of the first
  // sample.
  for (uint32_t cut : {0u, 1u, 12u, 20u, 30u, 35u, 40u, 43u}) {
    cases.push_back({"truncated header", std::vector<uint8_t>(plain.begin(), plain.begin() + cut)});
  }
  cases.push_back({"truncated data", std::vector<uint8_t>(plain.begin(), plain.end() - 1)});
  for (const auto& c : cases) {
    KRSampleData r;
    const uint8_t* p = c.data.empty() ? nullptr : c.data.data();
    EXPECT_EQ(r.set(p, uint32_t(c.data.size()), kKRSamplePcm), kKRErrGeneral) << c.what;
    EXPECT_EQ(r.kind(), kKRSampleEmpty) << c.what;
    EXPECT_EQ(r.playable(), nullptr) << c.what;
    EXPECT_FALSE(r.hasData()) << c.what;
  }
  KRSampleData r;
  // The bytes are a valid WAVE here, so the refusal comes from the unknown kind 7.
  EXPECT_EQ(r.set(plain.data(), uint32_t(plain.size()), 7), kKRErrGeneral);
  EXPECT_EQ(r.set(nullptr, 10, kKRSampleAdpcm), kKRErrGeneral);
}

TEST(SampleRecord, OggKeptWholeAndGarbageRefused) {
  auto ogg = oggFixture("tone_mono_22050.ogg");
  ASSERT_GT(ogg.size(), 100u);
  KRSampleData r;
  ASSERT_EQ(r.set(ogg.data(), uint32_t(ogg.size()), kKRSampleOgg), 0);
  EXPECT_EQ(r.kind(), kKRSampleOgg);
  EXPECT_EQ(r.playable(), ogg.data());
  EXPECT_EQ(r.length(), ogg.size());
  // An Ogg record reports rate 0, since set() does not fill in the stream's rate.
  EXPECT_EQ(r.rate(), 0);
  EXPECT_EQ(r.prepare(kKRSampleOgg), 0);
  EXPECT_EQ(r.kind(), kKRSampleOgg);

  std::vector<uint8_t> garbage(4000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
  // The same record still held the good Ogg, so this also shows that a failed set() drops the
  // earlier contents.
  EXPECT_EQ(r.set(garbage.data(), uint32_t(garbage.size()), kKRSampleOgg), kKRErrGeneral);
  EXPECT_EQ(r.kind(), kKRSampleEmpty);
  // The headers cut short: refused.
  for (uint32_t cut : {4u, 28u, 58u, 200u, 1000u}) {
    // Every cut keeps the opening "OggS" mark, so the mark alone must not be enough; 28 ends the
    // first page header and 58 the Vorbis identification header.
    EXPECT_EQ(r.set(ogg.data(), cut, kKRSampleOgg), kKRErrGeneral) << cut;
  }
  // A WAVE given as Ogg, and Ogg given as WAVE.
  auto w = makeWave({1, 2, 3, 4});
  EXPECT_EQ(r.set(w.data(), uint32_t(w.size()), kKRSampleOgg), kKRErrGeneral);
  EXPECT_EQ(r.set(ogg.data(), uint32_t(ogg.size()), kKRSamplePcm), kKRErrGeneral);
}

TEST(SampleRecord, KindsOfResourceTypes) {
  EXPECT_EQ(KRSampleKindForType(KRFourCC("WAVE")), kKRSamplePcm);
  EXPECT_EQ(KRSampleKindForType(KRFourCC("qPCM")), kKRSampleAdpcm);
  EXPECT_EQ(KRSampleKindForType(KRFourCC("OGGV")), kKRSampleOgg);
  // A type without a sample kind maps to the empty kind.
  EXPECT_EQ(KRSampleKindForType(KRFourCC("qPLN")), kKRSampleEmpty);
}

TEST(OggMemorySource, SeekAndReadStayInside) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5};
  AuOggStream s;
  s.base = s.read = data.data();
  s.end = data.data() + data.size();
  uint8_t buf[8] = {};
  EXPECT_EQ(AuOggStream::memRead(buf, 1, 3, &s), 3u);
  EXPECT_EQ(AuOggStream::memTell(&s), 3);
  // Reads stop at the end: 8 bytes are asked for, 2 remain, and the next read returns 0.
  EXPECT_EQ(AuOggStream::memRead(buf, 1, 8, &s), 2u);
  EXPECT_EQ(AuOggStream::memRead(buf, 1, 8, &s), 0u);
  EXPECT_EQ(AuOggStream::memSeek(&s, -2, SEEK_END), 0);
  EXPECT_EQ(AuOggStream::memTell(&s), 3);
  EXPECT_EQ(AuOggStream::memSeek(&s, 1, SEEK_CUR), 0);
  EXPECT_EQ(AuOggStream::memTell(&s), 4);
  // Targets outside 0 to 5 are refused, here 6 and then 4 - 5 = -1, and the position stays at 4.
  EXPECT_EQ(AuOggStream::memSeek(&s, 6, SEEK_SET), -1);
  EXPECT_EQ(AuOggStream::memSeek(&s, -5, SEEK_CUR), -1);
  EXPECT_EQ(AuOggStream::memTell(&s), 4);
  // The bytes belong to the vector, so the stream lets go of them before it is destroyed.
  s.base = s.read = s.end = nullptr;
}
