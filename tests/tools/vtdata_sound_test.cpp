// The data tool's sound writers, read back through the program's own sample
// loaders, the sound layer's sample table loaded from a written data file,
// and `vtdata render`.
#include "tools/vtdata/vtdata_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "audio/au_device.h"
#include "audio/au_mixer.h"
#include "audio/au_ogg.h"
#include "audio/au_sample.h"
#include "host/bytes.h"
#include "host/headless/headless_backend.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "platform/sound/kr_sound.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_pdb_writer.h"

namespace {

using vtdata::PcmAudio;

// The phase starts at zero, so the first sample is 0. Nothing is clipped here, so the amplitude
// has to stay within 32767 for the cast to int16_t to keep the value. A count of 0 gives audio
// with a rate but no samples.
PcmAudio sine(uint32_t rate, uint32_t count, double hz, double amplitude) {
  PcmAudio a;
  a.rate = rate;
  for (uint32_t i = 0; i < count; i++)
    a.samples.push_back(int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate))));
  return a;
}

// Low byte first, as WAV fields are stored: 0x1234 becomes 34 12. Bits above the low 16 are
// dropped, which lets callers pass a negative sample once it is cast to uint16_t.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
// Exactly four characters are read, so a shorter name needs its padding, as in "fmt " with the
// trailing space.
void tag(std::vector<uint8_t>& v, const char* t) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i]));
}

// A WAV source file with a free format chunk.
std::vector<uint8_t> wavSource(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits,
                               const std::vector<uint8_t>& data, uint16_t blockAlign = 0) {
  std::vector<uint8_t> v;
  tag(v, "RIFF");
  // The RIFF size is not known yet. Zero holds its place until the whole file has been built.
  put32(v, 0);
  tag(v, "WAVE");
  tag(v, "LIST");  // a chunk the reader must step over
  // The size says 3 but four bytes follow: chunks start on even offsets, so an odd body has a pad
  // byte its size leaves out. A reader that steps by the bare size would look for "fmt " one byte
  // too early.
  put32(v, 3);
  v.insert(v.end(), {'a', 'b', 'c', 0});
  tag(v, "fmt ");
  put32(v, 16);
  put16(v, formatTag);
  put16(v, channels);
  put32(v, rate);
  put32(v, rate * channels * (bits / 8));
  // A blockAlign of 0 means the matching value is worked out here. Any other value is written as
  // given, so a test can make the field disagree with the channels and the width.
  put16(v, blockAlign ? blockAlign : uint16_t(channels * (bits / 8)));
  put16(v, bits);
  tag(v, "data");
  put32(v, uint32_t(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  // The RIFF size leaves out the tag and the size field themselves. With four bytes of sample data
  // the file is 60 bytes long and 52 is stored.
  le::put32(v.data() + 4, uint32_t(v.size() - 8));
  return v;
}

// The record's length counts bytes, so the loop moves two at a time and leaves out an odd last
// byte. It suits 16-bit records only; an 8-bit one would have its samples joined in pairs.
std::vector<int16_t> playable16(const KRSampleData& r) {
  std::vector<int16_t> out;
  for (uint32_t i = 0; i + 1 < r.length(); i += 2) out.push_back(le::i16(r.playable() + i));
  return out;
}

// --- WAV sources ---

TEST(WavSource, ReadsPcmWidthsAndMixesChannelsDown) {
  std::vector<uint8_t> d16;
  // Each frame becomes the mean of its two channels: (1000 + 3000) / 2 is 2000 and (-2000 - 4000)
  // / 2 is -3000.
  for (int16_t s : {1000, 3000, -2000, -4000}) put16(d16, uint16_t(s));  // two stereo frames
  PcmAudio a;
  std::string err;
  // The source is built twice, once for its pointer and once for its size. Both temporaries live
  // until the end of the full expression, so the pointer is still valid while readWav runs.
  ASSERT_EQ(vtdata::readWav(wavSource(1, 2, 44100, 16, d16).data(), uint32_t(wavSource(1, 2, 44100, 16, d16).size()),
                            &a, &err),
            0)
      << err;
  EXPECT_EQ(a.rate, 44100u);
  EXPECT_EQ(a.samples, (std::vector<int16_t>{2000, -3000}));

  // 8-bit WAV samples are unsigned with 128 as silence, so each becomes (v - 128) * 256. The top
  // value 255 gives 127 * 256 = 32512 and not 32767.
  std::vector<uint8_t> w8 = wavSource(1, 1, 8000, 8, {0, 128, 255});
  ASSERT_EQ(vtdata::readWav(w8.data(), uint32_t(w8.size()), &a, &err), 0) << err;
  EXPECT_EQ(a.samples, (std::vector<int16_t>{-32768, 0, 32512}));

  // Three bytes per sample, lowest first: 00 34 12 is 0x123400, whose upper 16 bits are 0x1234,
  // and 00 00 80 is the negative extreme. The lowest byte is zero in both, so the result does not
  // depend on how it is rounded.
  std::vector<uint8_t> w24 = wavSource(1, 1, 8000, 24, {0x00, 0x34, 0x12, 0x00, 0x00, 0x80});
  ASSERT_EQ(vtdata::readWav(w24.data(), uint32_t(w24.size()), &a, &err), 0) << err;
  EXPECT_EQ(a.samples, (std::vector<int16_t>{0x1234, -32768}));

  std::vector<uint8_t> f;
  for (float x : {0.5f, -1.0f, 2.0f}) {
    uint32_t raw;
    std::memcpy(&raw, &x, 4);
    put32(f, raw);
  }
  // Format tag 3 marks IEEE float samples. 0.5 lands on 16384, -1.0 on -32767, and 2.0 lies
  // outside the nominal range and must be clipped, since a plain cast could wrap to another sign.
  std::vector<uint8_t> wf = wavSource(3, 1, 8000, 32, f);
  ASSERT_EQ(vtdata::readWav(wf.data(), uint32_t(wf.size()), &a, &err), 0) << err;
  EXPECT_EQ(a.samples, (std::vector<int16_t>{16384, -32767, 32767}));
}

TEST(WavSource, RefusesMalformedFiles) {
  // The cuts below rely on this layout of 60 bytes: RIFF header 0 to 11, LIST chunk 12 to 23,
  // format header 24 to 31, format body 32 to 47, data header 48 to 55 and two samples from 56. A
  // change to wavSource moves these offsets.
  std::vector<uint8_t> good = wavSource(1, 1, 8000, 16, {1, 0, 2, 0});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
  std::vector<uint8_t> notRiff = good;
  notRiff[0] = 'X';
  cases.push_back({"not RIFF", notRiff});
  // Byte 30 lies in the size field of the format chunk, so the chunk header itself is incomplete.
  // The 40-byte case below has the whole header, but only 8 of the 16 bytes it promises.
  cases.push_back({"cut inside the format chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
  cases.push_back({"format chunk runs past the end", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
  cases.push_back({"12-bit", wavSource(1, 1, 8000, 12, {1, 0})});
  cases.push_back({"compressed", wavSource(2, 1, 8000, 4, {1, 0})});
  cases.push_back({"no channels", wavSource(1, 0, 8000, 16, {1, 0})});
  cases.push_back({"rate 0", wavSource(1, 1, 0, 16, {1, 0})});
  // One 16-bit channel takes 2 bytes per frame, so an alignment of 3 contradicts the other fields.
  cases.push_back({"block alignment", wavSource(1, 1, 8000, 16, {1, 0}, 3)});
  std::vector<uint8_t> noData = good;
  noData.resize(noData.size() - 12);  // the data chunk's header and body gone
  cases.push_back({"no data chunk", noData});
  for (const Case& c : cases) {
    PcmAudio a;
    std::string err;
    EXPECT_EQ(vtdata::readWav(c.bytes.data(), uint32_t(c.bytes.size()), &a, &err), kKRErrGeneral) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
  }
  // Every truncation of a good file fails cleanly or reads a shorter sound.
  for (size_t n = 0; n < good.size(); n++) {
    PcmAudio a;
    std::string err;
    if (vtdata::readWav(good.data(), uint32_t(n), &a, &err) == 0) {
      EXPECT_LE(a.samples.size(), 2u);
    }
  }
}

// --- WAVE resources ---

TEST(WaveResource, SixteenBitsReadBackExactly) {
  PcmAudio a = sine(11025, 999, 440, 30000);
  // The sine stays within 30000, so both ends of the 16-bit range are added to show that they are
  // neither clipped nor wrapped.
  a.samples.push_back(-32768);
  a.samples.push_back(32767);
  std::vector<uint8_t> res;
  std::string err;
  ASSERT_EQ(vtdata::writeWaveResource(a, 16, &res, &err), 0) << err;
  KRSampleData r;
  ASSERT_EQ(r.set(res.data(), uint32_t(res.size()), KRSampleKindForType(KRFourCC("WAVE"))), 0);
  EXPECT_EQ(r.kind(), kKRSamplePcm);
  EXPECT_EQ(r.rate(), 11025);
  EXPECT_EQ(r.bits(), 16);
  EXPECT_EQ(playable16(r), a.samples);
}

TEST(WaveResource, EightBitsHoldTheRoundedTopByte) {
  PcmAudio a;
  a.rate = 8000;
  // The values sit on both sides of the rounding steps. The result is (s + 128) >> 8, plus 128:
  // -129 gives 127 while -128 gives 128, and 127 gives 128 while 128 gives 129. For 32767 this
  // would be 256, which does not fit a byte, so it is held at 255.
  a.samples = {-32768, -129, -128, 0, 127, 128, 32767};
  std::vector<uint8_t> res;
  std::string err;
  ASSERT_EQ(vtdata::writeWaveResource(a, 8, &res, &err), 0) << err;
  EXPECT_EQ(res.size() % 2, 0u);  // the odd data chunk is padded
  KRSampleData r;
  ASSERT_EQ(r.set(res.data(), uint32_t(res.size()), kKRSamplePcm), 0);
  EXPECT_EQ(r.bits(), 8);
  EXPECT_EQ(r.rate(), 8000);
  // The record reports the seven samples without the pad byte, which would otherwise be played as
  // an eighth.
  ASSERT_EQ(r.length(), 7u);
  std::vector<uint8_t> got(r.playable(), r.playable() + r.length());
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 127, 128, 128, 128, 129, 255}));
}

TEST(WaveResource, RefusesWhatTheProgramCannotHold) {
  PcmAudio a = sine(96000, 10, 440, 1000);
  std::vector<uint8_t> res;
  std::string err;
  EXPECT_EQ(vtdata::writeWaveResource(a, 16, &res, &err), kKRErrGeneral);
  a.rate = 8000;
  EXPECT_EQ(vtdata::writeWaveResource(a, 12, &res, &err), kKRErrGeneral);
  // The same samples are accepted once both rate and width are allowed, so the two refusals above
  // come from those values and not from the sound.
  EXPECT_EQ(vtdata::writeWaveResource(a, 16, &res, &err), 0);
}

// --- qPCM resources ---

TEST(AdpcmResource, EncoderFollowsTheDecoder) {
  PcmAudio a = sine(8000, 8000, 300, 20000);
  std::vector<uint8_t> enc = vtdata::encodeAdpcm(a.samples.data(), uint32_t(a.samples.size()));
  // Each ADPCM sample takes four bits, two to a byte, so 8000 samples need 4000 bytes. Decoding
  // gives one unsigned byte per sample, hence the 8000-byte buffer.
  ASSERT_EQ(enc.size(), 4000u);
  std::vector<uint8_t> dec(8000);
  KRSampleData::decodeAdpcm(enc.data(), uint32_t(enc.size()), dec.data());
  // The decoded 8-bit samples stay close to the source's top byte once the
  // step has adapted (the first few samples climb from the start state).
  double sumSq = 0;
  int worst = 0;
  for (size_t i = 32; i < dec.size(); i++) {
    // The 16-bit source is brought to the decoder's unsigned 8-bit scale: 20000 >> 8 is 78, plus
    // 128 is 206. The error limits below are counted in these 8-bit steps.
    int want = (a.samples[i] >> 8) + 128;
    int e = std::abs(int(dec[i]) - want);
    worst = std::max(worst, e);
    sumSq += double(e) * e;
  }
  double rms = std::sqrt(sumSq / double(dec.size() - 32));
  EXPECT_LE(worst, 12);
  EXPECT_LE(rms, 3.0);

  // Silence stays silent.
  std::vector<int16_t> zeros(100, 0);
  std::vector<uint8_t> z = vtdata::encodeAdpcm(zeros.data(), 100);
  std::vector<uint8_t> zd(200);
  KRSampleData::decodeAdpcm(z.data(), uint32_t(z.size()), zd.data());
  // A difference of one step is allowed, because each code moves the decoder's state and it may
  // hover around 128 instead of resting on it.
  for (size_t i = 0; i < 100; i++) EXPECT_NEAR(zd[i], 128, 1) << i;
}

TEST(AdpcmResource, ResampledTo8000AndDecodedByTheRecord) {
  PcmAudio a = sine(22050, 22050, 200, 16000);
  std::vector<uint8_t> res;
  std::string err;
  ASSERT_EQ(vtdata::writeAdpcmResource(a, &res, &err), 0) << err;
  // One second at 22050 Hz becomes 8000 samples, and at two per byte these fill the 4000 bytes
  // exactly. That leaves no room for a header with a rate, so the source has to be resampled to
  // the rate the record assumes.
  EXPECT_EQ(res.size(), 4000u);
  KRSampleData r;
  ASSERT_EQ(r.set(res.data(), uint32_t(res.size()), KRSampleKindForType(KRFourCC("qPCM"))), 0);
  EXPECT_EQ(r.kind(), kKRSampleAdpcm);
  // The record keeps the packed form after set(). Asking for PCM here decodes it, and the length
  // then counts 8-bit samples.
  ASSERT_EQ(r.prepare(kKRSamplePcm), 0);
  EXPECT_EQ(r.rate(), 8000);
  EXPECT_EQ(r.bits(), 8);
  EXPECT_EQ(r.length(), 8000u);
  // An odd count is padded to whole bytes.
  std::vector<int16_t> three = {100, 200, 300};
  EXPECT_EQ(vtdata::encodeAdpcm(three.data(), 3).size(), 2u);
  PcmAudio empty;
  empty.rate = 8000;
  EXPECT_EQ(vtdata::writeAdpcmResource(empty, &res, &err), kKRErrGeneral);
}

// --- OGGV resources ---

TEST(OggResource, DecodesToTheSourceLength) {
  // 12345 is not a multiple of a Vorbis block, so the lengths can match only if the end position
  // stored in the stream trims the last block.
  PcmAudio a = sine(22050, 12345, 440, 12000);
  std::vector<uint8_t> res;
  std::string err;
  ASSERT_EQ(vtdata::writeOggResource(a, 0.3f, &res, &err), 0) << err;
  ASSERT_GT(res.size(), 100u);
  KRSampleData r;
  ASSERT_EQ(r.set(res.data(), uint32_t(res.size()), KRSampleKindForType(KRFourCC("OGGV"))), 0);
  EXPECT_EQ(r.kind(), kKRSampleOgg);

  AuOggStream s;
  ASSERT_TRUE(s.open(res.data(), uint32_t(res.size())));
  EXPECT_EQ(s.rate, 22050);
  EXPECT_EQ(s.channels, 1);
  std::vector<int16_t> decoded;
  int16_t buf[512];
  long n;
  while ((n = s.readMono(buf, sizeof buf)) > 0) decoded.insert(decoded.end(), buf, buf + n / 2);
  // The loop also ends on a negative result, which would be a decoding error. Zero shows that the
  // end of the stream was reached.
  EXPECT_EQ(n, 0);
  ASSERT_EQ(decoded.size(), a.samples.size());
  // Lossy, but close: the error is small against the signal.
  double err2 = 0, sig2 = 0;
  for (size_t i = 0; i < decoded.size(); i++) {
    double d = double(decoded[i]) - a.samples[i];
    err2 += d * d;
    sig2 += double(a.samples[i]) * a.samples[i];
  }
  // The error energy may be 5% of the signal's. This checks alignment too: at 440 Hz a shift of
  // two samples alone would give about 6%.
  EXPECT_LT(err2, sig2 * 0.05);

  // The same source gives the same bytes.
  std::vector<uint8_t> again;
  // Equal bytes require that the Ogg stream's serial number is not taken from a clock or a random
  // source.
  ASSERT_EQ(vtdata::writeOggResource(a, 0.3f, &again, &err), 0);
  EXPECT_EQ(again, res);
}

TEST(OggResource, EightKilohertzAndAnEmptySource) {
  std::vector<uint8_t> res;
  std::string err;
  ASSERT_EQ(vtdata::writeOggResource(sine(8000, 4000, 300, 8000), 0.0f, &res, &err), 0) << err;
  AuOggStream s;
  ASSERT_TRUE(s.open(res.data(), uint32_t(res.size())));
  EXPECT_EQ(s.rate, 8000);
  PcmAudio empty;
  empty.rate = 22050;
  // No samples are fine here as long as a rate is set, unlike the ADPCM writer, which refuses an
  // empty source. The next case has no rate set and is refused.
  ASSERT_EQ(vtdata::writeOggResource(empty, 0.3f, &res, &err), 0) << err;
  PcmAudio bad;
  EXPECT_EQ(vtdata::writeOggResource(bad, 0.3f, &res, &err), kKRErrGeneral);
}

// --- The sample table and render, from written data files ---

// Unique per test and process: ctest runs the tests side by side.
std::string tempPath(const std::string& name) {
  // Outside a running test there is no test info and the pointer is null; "x" then takes the place
  // of the name.
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "/vtdata_sound_" + std::to_string(getpid()) + "_" + (t ? t->name() : "x") + "_" + name;
}

std::vector<uint8_t> wave16(const std::vector<int16_t>& samples, uint32_t rate) {
  PcmAudio a;
  a.rate = rate;
  a.samples = samples;
  std::vector<uint8_t> res;
  std::string err;
  EXPECT_EQ(vtdata::writeWaveResource(a, 16, &res, &err), 0);
  return res;
}

// Gives each test its own data file, a new headless backend and default settings. The file is not
// registered as a resource source here: tests that start the sound layer do that first, while the
// render tests pass the path directly.
class SoundDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::setBackend(std::make_unique<host::HeadlessBackend>());
    // The settings are one shared object reached by reference, so values left by an earlier test
    // would otherwise carry over.
    KRGetFrameworkSettings() = KRFrameworkSettings{};
    std::string err;
    vtdata::ResourceDatabaseWriter w(u"Sounds", KRFourCC("QRES"), KRFourCC("VTLO"));
    w.add(KRFourCC("WAVE"), 4000, wave16({1000, -1000, 2000, 32767, -32768}, 22050));
    // Both a WAVE and an OGGV for 4001: the WAVE is used.
    w.add(KRFourCC("OGGV"), 4001, ogg(sine(22050, 3000, 500, 9000)));
    // The two 4001 sounds differ in rate, 11025 against 22050, so the loaded record shows which of
    // them was chosen.
    w.add(KRFourCC("WAVE"), 4001, wave16(std::vector<int16_t>(50, 500), 11025));
    std::vector<uint8_t> adpcm;
    vtdata::writeAdpcmResource(sine(8000, 400, 300, 12000), &adpcm, &err);
    w.add(KRFourCC("qPCM"), 4003, adpcm);
    w.add(KRFourCC("OGGV"), 4005, ogg(sine(22050, 7000, 700, 9000)));
    // Slots are counted from id 4000, so 4063 fills slot 63, the last one.
    w.add(KRFourCC("WAVE"), 4063, wave16({1, 2, 3}, 8000));
    w.add(KRFourCC("WAVE"), 4064, wave16({1, 2, 3}, 8000));  // beyond the table
    std::vector<uint8_t> broken = wave16({1, 2}, 8000);
    // The RIFF, format and data headers of a WAV take 44 bytes, so a cut at 30 leaves no sample
    // data to find.
    broken.resize(30);
    w.add(KRFourCC("WAVE"), 4010, broken);
    path_ = tempPath("table.pdb");
    ASSERT_EQ(w.write(path_), 0);
  }
  void TearDown() override {
    // Some tests have unloaded the samples already or never started the sound layer. A repeated
    // unload frees nothing, so the call can stay unconditional.
    _UnloadSampleResources();
    KRGetResourceManager().clear();
    std::remove(path_.c_str());
  }
  static std::vector<uint8_t> ogg(const PcmAudio& a) {
    std::vector<uint8_t> res;
    std::string err;
    EXPECT_EQ(vtdata::writeOggResource(a, 0.2f, &res, &err), 0) << err;
    return res;
  }
  std::string path_;
};

TEST_F(SoundDataFileTest, SampleTableLoadsWhatExistsAndLeavesMissingIdsEmpty) {
  // The source has to be registered before KRStartSound, which fills the sample table from the
  // registered sources.
  KRGetResourceManager().addSource(CKRResourceSourcePDB::fromPath(path_, false));
  ASSERT_EQ(KRStartSound(), 0);
  KRSample** table = KRGetSampleTable();
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < kKRSampleCount; i++) {
    // Slot 10 counts as present although its WAVE is damaged: the entry exists without data. That
    // is why playing 4010 below gives kKRErrNoSamples, while an id without an entry gives
    // kKRErrGeneral.
    bool expected = i == 0 || i == 1 || i == 3 || i == 5 || i == 10 || i == 63;
    EXPECT_EQ(table[i] != nullptr, expected) << 4000 + i;
  }
  EXPECT_EQ(table[0]->data->kind(), kKRSamplePcm);
  EXPECT_EQ(table[1]->data->kind(), kKRSamplePcm);
  EXPECT_EQ(table[1]->data->rate(), 11025);  // the WAVE, not the OGGV
  EXPECT_EQ(table[3]->data->kind(), kKRSampleAdpcm);
  EXPECT_EQ(table[5]->data->kind(), kKRSampleOgg);
  EXPECT_FALSE(table[10]->data->hasData());  // a damaged WAVE plays nothing

  EXPECT_EQ(KRAddSound(4002, 1, nullptr, 0), kKRErrGeneral);
  EXPECT_EQ(KRAddSound(3999, 1, nullptr, 0), kKRErrGeneral);
  EXPECT_EQ(KRAddSound(4064, 1, nullptr, 0), kKRErrGeneral);
  // No voice has the number -5, so the 0 read back was really written by KRAddSound.
  int voice = -5;
  EXPECT_EQ(KRAddSound(4000, 1, &voice, 0), 0);
  EXPECT_EQ(voice, 0);
  EXPECT_EQ(KRAddSound(4010, 1, &voice, 0), kKRErrNoSamples);

  // ADPCM is decoded ahead of its first play on request.
  EXPECT_EQ(KRDecodeSamples(), 0);
  EXPECT_EQ(table[3]->data->kind(), kKRSamplePcm);
  EXPECT_EQ(table[3]->data->length(), 400u);

  // Frees the voice taken by sound 4000, so the event below starts on channel 0, where its format
  // is checked.
  KRStopSounds();
  KRSoundEvent e{0x2000u + 4005, 3};
  EXPECT_EQ(_PlaySoundEvent(&e), 0);
  EXPECT_TRUE(KRGetAudioDevice()->anyVoicePlaying());
  EXPECT_EQ(KRGetSoundChannel(0)->format(), AuMixerChannel::kFormatOgg);
  EXPECT_EQ(KRGetSoundChannel(4), nullptr);  // beyond the four active voices
  EXPECT_EQ(KRGetAudioDeviceKind(), 3);
  EXPECT_FALSE(KRIsSampleReady(4000));
}

TEST_F(SoundDataFileTest, SamplesGoWhileVoicesPlayWithoutTheMixerReadingThem) {
  KRGetResourceManager().addSource(CKRResourceSourcePDB::fromPath(path_, false));
  ASSERT_EQ(KRStartSound(), 0);
  auto* out = static_cast<host::HeadlessBackend&>(host::backend()).audio();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(KRAddSound(4005, 5, nullptr, 0), 0);
  ASSERT_EQ(KRAddSound(4001, 5, nullptr, 0), 0);
  out->pump(10);
  // A reselection of mode and language reloads the samples under playing
  // voices; the voices are silenced first.
  KRDeleteSoundSamples();
  EXPECT_FALSE(KRGetAudioDevice()->anyVoicePlaying());
  // The output is fetched again after the samples are deleted, so the check does not depend on the
  // earlier pointer. Only what is captured from here on has to be silent.
  out = static_cast<host::HeadlessBackend&>(host::backend()).audio();
  size_t before = out->captured().size();
  out->pump(256);
  for (size_t i = before; i < out->captured().size(); i++) ASSERT_EQ(out->captured()[i], 0);
  KRLoadSoundSamples();
  ASSERT_NE(KRGetSampleTable()[5], nullptr);
  ASSERT_EQ(KRAddSound(4005, 5, nullptr, 0), 0);
  _UnloadSampleResources();
  EXPECT_EQ(KRGetAudioDevice(), nullptr);
  EXPECT_EQ(KRAddSound(4005, 5, nullptr, 0), 0);  // nothing without a device
  _UnloadSampleResources();                       // a second time frees nothing
}

TEST_F(SoundDataFileTest, RenderPlaysTheSampleThroughTheMixer) {
  std::vector<int16_t> out;
  std::string err;
  ASSERT_EQ(vtdata::renderSoundResource(path_, 4000, &out, &err), 0) << err;
  // The sample's rate equals the 22050 Hz output, so five samples give five stereo frames, ten
  // values.
  ASSERT_EQ(out.size(), 10u);
  const int16_t src[] = {1000, -1000, 2000, 32767, -32768};
  for (int i = 0; i < 5; i++) {
    // Voice volume 64 (full volume at master 64), centre pan 8/16 left and
    // 7/16 right, four voices: scale 192, stereo shift 5.
    int32_t s = src[i] * 64 / 256;
    // For 1000, s is 250. Left is 8 * 250 / 16 = 125, times 192, shifted by 5, which is 750; right
    // is 7 * 250 / 16 = 109, which gives 654. The divisions drop fractions, so their order
    // matters. The loudest input, -32768, reaches -24576, so none of these values is clipped.
    EXPECT_EQ(out[2 * i], std::clamp((8 * s / 16) * 192 >> 5, -32767, 32767)) << i;
    EXPECT_EQ(out[2 * i + 1], std::clamp((7 * s / 16) * 192 >> 5, -32767, 32767)) << i;
  }
  // Ogg Vorbis at its own rate: one frame per decoded sample.
  ASSERT_EQ(vtdata::renderSoundResource(path_, 4005, &out, &err), 0) << err;
  EXPECT_EQ(out.size(), 2u * 7000);
  // ADPCM: 400 samples at 8000 Hz take about 1102 frames.
  ASSERT_EQ(vtdata::renderSoundResource(path_, 4003, &out, &err), 0) << err;
  EXPECT_NEAR(double(out.size() / 2), 400.0 * 22050 / 8000, 4.0);

  // An id missing from the file has its own code. A damaged sound and an unreadable file share the
  // general one, and a failure leaves no earlier output behind in the vector.
  EXPECT_EQ(vtdata::renderSoundResource(path_, 4002, &out, &err), kKRErrNotFound);
  EXPECT_EQ(vtdata::renderSoundResource(path_, 4010, &out, &err), kKRErrGeneral);
  EXPECT_EQ(vtdata::renderSoundResource(tempPath("missing.pdb"), 4000, &out, &err), kKRErrGeneral);
  EXPECT_TRUE(out.empty());
}

TEST_F(SoundDataFileTest, RenderCommandWritesA22050HzStereoWav) {
  std::string wav = tempPath("out.wav");
  std::string pdb = path_;
  std::vector<std::string> args = {"vtdata", "render", pdb, "4000", wav};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until run returns.
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(vtdata::run(int(argv.size()), argv.data()), 0);

  std::FILE* f = std::fopen(wav.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The buffer is larger than the 64 bytes expected, a 44-byte header and five frames of four
  // bytes, so a file that is too long also fails the size check.
  std::vector<uint8_t> bytes(200);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  std::remove(wav.c_str());
  ASSERT_EQ(bytes.size(), 44u + 5 * 4);
  vtdata::PcmAudio back;
  std::string err;
  ASSERT_EQ(vtdata::readWav(bytes.data(), uint32_t(bytes.size()), &back, &err), 0) << err;
  EXPECT_EQ(back.rate, 22050u);
  // readWav mixes down to mono, so the channel count and the width are read straight from the
  // header. The value at 44 is the first left sample, 750.
  EXPECT_EQ(le::u16(bytes.data() + 22), 2);   // channels
  EXPECT_EQ(le::u16(bytes.data() + 34), 16);  // bits
  EXPECT_EQ(le::i16(bytes.data() + 44), (8 * 250 / 16) * 192 >> 5);

  std::vector<std::string> bad[] = {{"vtdata", "render", pdb, "4000"},
                                    {"vtdata", "render", pdb, "70000", wav},
                                    {"vtdata", "render", pdb, "x", wav}};
  for (auto& b : bad) {
    std::vector<char*> v;
    for (auto& a : b) v.push_back(a.data());
    // A missing argument, an id that is too large and one that is no number end with status 2. A
    // well-formed command for an absent sound, below, ends with 1.
    EXPECT_EQ(vtdata::run(int(v.size()), v.data()), 2);
  }
  std::vector<std::string> missing = {"vtdata", "render", pdb, "4002", wav};
  std::vector<char*> v;
  for (auto& a : missing) v.push_back(a.data());
  EXPECT_EQ(vtdata::run(int(v.size()), v.data()), 1);
}

}  // namespace
