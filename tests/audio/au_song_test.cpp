/*
 * Checks that the two module loaders, Scream Tracker and Impulse Tracker, turn a file into an
 * index of orders, channels, samples, patterns and instruments whose pointers can be read without
 * leaving memory the song holds. Most tests describe a module in a desc struct, have the builder
 * turn it into bytes, load those bytes and compare the index with the offsets the builder reports.
 * expectIndexInsideImage holds the general rules and runs after good, refused and damaged loads
 * alike; sweepDamage feeds it many truncated or altered files. The tests at the end use real
 * modules and are skipped when that data is absent.
 */
#include "audio/au_song.h"
#include "audio/au_song_player.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/module_builder.h"

namespace {

using namespace modtest;

// Every pointer the index hands out lies inside the file image, and every
// record holds values within its field's range.
void expectIndexInsideImage(const AuSong& song) {
  // A song that is not loaded must still answer its getters, with null and zero, so the helper can
  // also be called after a refused load or an unload.
  if (!song.isLoaded()) {
    EXPECT_EQ(song.orders(), nullptr);
    EXPECT_EQ(song.getChannelCount(), 0);
    EXPECT_EQ(song.patternCount(), 0);
    EXPECT_EQ(song.sampleCount(), 0);
    return;
  }
  const uint8_t* lo = song.fileImage();
  const uint8_t* hi = lo + song.fileSize();
  // The order of the tests matters: hi - p is taken only once p is known to lie between lo and hi,
  // and comparing the remaining room with n avoids forming p + n, which could overflow for a huge
  // n. With n = 0 a pointer equal to hi passes, as an empty range at the end of the file is valid.
  auto inside = [&](const uint8_t* p, size_t n) { return p >= lo && p <= hi && size_t(hi - p) >= n; };
  EXPECT_LT(std::strlen(song.title()), 28u);
  EXPECT_LE(song.orderCount(), AuSong::kMaxOrders);
  EXPECT_TRUE(inside(song.orders(), song.orderCount()));
  ASSERT_LE(song.sampleCount(), AuSong::kMaxSamples);
  ASSERT_LE(song.patternCount(), AuSong::kMaxPatterns);
  for (int n = 0; n < song.patternCount(); ++n) {
    const AuSongPattern* p = song.pattern(n);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->rows, 1);
    EXPECT_LE(p->rows, 1024);
    // An empty pattern has null data but keeps a row count of at least 1, so the row checks come
    // before this skip and the pointer checks after it.
    if (!p->data) continue;
    EXPECT_TRUE(inside(p->data, 0));
    EXPECT_TRUE(inside(p->packed, 0));
    EXPECT_TRUE(p->packed <= p->packedEnd && p->packedEnd <= hi);
  }
  // Patterns count from 0, so the count itself is the first index that must give null. Samples
  // count from 1, so below both 0 and count + 1 must do so.
  EXPECT_EQ(song.pattern(song.patternCount()), nullptr);
  for (int n = 1; n <= song.sampleCount(); ++n) {
    const AuSongSample* s = song.sample(n);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(s->defaultVolume, 64);
    EXPECT_LE(s->globalVolume, 64);
    EXPECT_TRUE(s->format == 0 || s->format == 1 || s->format == 3);
    // A silent sample may have null data, so the pointer checks are skipped. Its speed factor has
    // to be 0, which is how a note on it starts nothing.
    if (s->length == 0) {
      EXPECT_EQ(s->speedFactor, 0u);
      continue;
    }
    // Compressed IT samples and unsigned 16-bit samples live in the song's
    // own buffers; every other sample lies in the image. Either way all of
    // it can be read.
    if (song.kind() == AuSong::Kind::ScreamTracker && s->format != 3) {
      EXPECT_TRUE(inside(s->data, s->length));
    }
    EXPECT_EQ(s->end, s->data + s->length);
    // Reads every byte of the range. The volatile sum keeps the compiler from dropping the loop,
    // so a range that leaves its buffer can show up as a crash or in a memory checker.
    volatile unsigned sum = 0;
    for (const uint8_t* q = s->data; q < s->end; ++q) sum = sum + *q;
    // Lengths are in bytes and format 3 holds 16-bit values, so an odd length would leave half a
    // value at the end for the mixer.
    if (s->format == 3) {
      EXPECT_EQ(s->length % 2, 0u);
    }
    // A null loopStart means no loop. Otherwise it must lie strictly before end, or the loop would
    // have no bytes to play.
    if (s->loopStart) {
      EXPECT_TRUE(s->loopStart >= s->data && s->loopStart < s->end);
    }
  }
  EXPECT_EQ(song.sample(0), nullptr);
  EXPECT_EQ(song.sample(song.sampleCount() + 1), nullptr);
  for (int c = 0; c < AuSong::kChannels; ++c) {
    EXPECT_LE(song.channel(c)->pan, 16);
    EXPECT_LE(song.channel(c)->volume, 64);
  }
  if (song.kind() == AuSong::Kind::ImpulseTracker) {
    // The downcast relies on kind() matching the object's real class, since static_cast does not
    // check it.
    const auto& it = static_cast<const AuImpulseTrackerSong&>(song);
    for (int n = 1; n <= it.instrumentCount(); ++n) {
      const AuSongInstrument* ins = it.instrument(n);
      // A null for a number within the count is accepted only when the song has no instrument
      // table at all; then the other numbers have nothing to check either.
      if (!ins) {
        EXPECT_EQ(it.instrumentTable(), nullptr);
        break;
      }
      const AuSongEnvelope& e = ins->volumeEnvelope;
      EXPECT_LE(ins->globalVolume, 128);
      ASSERT_LE(e.nodeCount, 25);
      // With no nodes, index 0 is already out of range, so the "less than nodeCount" checks below
      // cannot hold. The flags must then be 0, which keeps the envelope off.
      if (e.nodeCount == 0) {
        EXPECT_EQ(e.flags, 0);
        continue;
      }
      EXPECT_LT(e.loopBegin, e.nodeCount);
      EXPECT_LT(e.loopEnd, e.nodeCount);
      EXPECT_LT(e.sustainBegin, e.nodeCount);
      EXPECT_LT(e.sustainEnd, e.nodeCount);
    }
  }
}

// The caller picks the format; the bytes are not looked at here. The sweeps and the real-module
// tests use it to share one code path for both classes.
std::unique_ptr<AuSong> makeSong(bool it) {
  if (it) return std::make_unique<AuImpulseTrackerSong>();
  return std::make_unique<AuScreamTrackerSong>();
}

// Loads every prefix of `file` (every length up to `dense`, then in steps)
// and the file with single bytes of its first `fieldBytes` changed: each load
// answers 0 or -1, and a loaded index stays inside its image.
void sweepDamage(const Bytes& file, bool it, size_t fieldBytes) {
  // One song object takes all the loads, so each load must also replace or clear whatever the load
  // before it left behind.
  auto song = makeSong(it);
  // Lengths 0 to 1024 are tried one by one, then in steps of 1/512 of the size, which keeps a
  // large file to roughly 1500 loads. A file of 51200 bytes gives a step of 100. The max keeps the
  // step at 1 or more for files under 512 bytes, where the division gives 0.
  const size_t step = std::max<size_t>(1, file.size() / 512);
  for (size_t n = 0; n <= file.size(); n += (n < 1024 ? 1 : step)) {
    KRStatus st = song->loadFromMemory(file.data(), uint32_t(n));
    // ASSERT leaves only this helper, not the test that called it. The streamed n names the prefix
    // length that failed.
    ASSERT_TRUE(st == 0 || st == -1) << n;
    EXPECT_EQ(song->isLoaded(), st == 0);
    expectIndexInsideImage(*song);
  }
  Bytes damaged = file;
  for (size_t i = 0; i < std::min(fieldBytes, file.size()); ++i) {
    // Sets the byte to all ones, only the top bit and zero, then flips bits 0 and 6 of the
    // original. The last one differs from the stored byte whatever it was: 0x10 becomes 0x51.
    for (uint8_t v : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x00), uint8_t(file[i] ^ 0x41)}) {
      damaged[i] = v;
      KRStatus st = song->loadFromMemory(damaged.data(), uint32_t(damaged.size()));
      ASSERT_TRUE(st == 0 || st == -1) << i;
      expectIndexInsideImage(*song);
    }
    // Puts the original byte back, so each load sees one damaged byte and a failure points at a
    // single field.
    damaged[i] = file[i];
  }
}

// The base S3M of several tests: two samples and two patterns. Tests elsewhere rely on its exact
// sizes, loop start, rate and packed bytes, so a change here moves their expected numbers.
S3MDesc richS3M() {
  S3MDesc s;
  S3MSampleDesc a;
  a.length = 16;
  a.loopBegin = 4;
  a.flags = 1;
  a.c2spd = 22050;
  a.data.assign(16, 0x80);
  S3MSampleDesc b;
  b.length = 8;
  // Flag 4 means 16-bit and length counts samples, not bytes, so a length of 8 needs the 16 bytes
  // of data below. The loop flag, 1, is left out, and a test expects no loop here.
  b.flags = 4;
  b.data.assign(16, 0x11);
  s.samples = {a, b};
  // Row 0: channel 1 note C-5 instrument 1, volume 32, effect A06; channel 0 volume 10.
  s.patterns = {packedPattern({0x21 | 0x40 | 0x80, 0x50, 1, 32, 1, 6, 0x40, 10, 0}), packedPattern({0})};
  return s;
}

// The base IT module: one instrument, two samples and one pattern. As with richS3M, the tests
// depend on these exact values and counts.
ITDesc richIT() {
  ITDesc s;
  // Bit 2, value 4, says the song uses instruments. The sum is 13, the value the header test
  // expects; a later test sets 9 to take the bit away.
  s.flags = 9 | 4;
  ITInstrumentDesc ins;
  // Notes alternate between samples 1 and 2: note 0 maps to 1 and note 119 to 2, which the
  // instrument test reads back at both ends of the map.
  for (int k = 0; k < 120; ++k) ins.map[k] = uint8_t(1 + k % 2);
  // The bytes are flags, node count, loop begin and end, sustain begin and end, then three bytes
  // for each node: the value and a 16-bit tick, low byte first. This gives flags 5, three nodes, a
  // loop over 0 to 2, sustain on node 1, and nodes 64 at tick 0, 32 at tick 10 and 0 at tick 20.
  ins.envelope = {1 | 4, 3, 0, 2, 1, 1, 64, 0, 0, 32, 10, 0, 0, 20, 0};
  s.instruments = {ins};
  ITSampleDesc a;
  a.length = 20;
  // Flag 1 says that data is present and 16 that the sample loops; 2 in the next sample means
  // 16-bit, so its 10 samples take 20 bytes.
  a.flags = 1 | 16;
  a.loopBegin = 5;
  a.data.assign(20, 1);
  ITSampleDesc b;
  b.flags = 1 | 2;
  b.length = 10;
  b.data.assign(20, 2);
  s.samples = {a, b};
  s.patterns = {packedPattern({0x81, 0x0F, 60, 1, 33, 1, 3, 0x01, 0, 0}, 32)};
  return s;
}

// ---------------------------------------------------------------------------

TEST(AuSongSampleTest, SpeedFactorFromRateUsesTheLastFinetuneEntry) {
  // The factor is 8280 / rate with 12 fraction bits, rounded by adding half the rate first. For
  // 88200 it is (33914880 + 44100) / 88200 = 385, where plain division would give 384. For 8363 it
  // is 4055, below 4096 because the dividend is the table's last entry and not its first.
  EXPECT_EQ(kAuFinetuneTable[0], 8363);
  EXPECT_EQ(kAuFinetuneTable[15], 8280);
  struct Case {
    uint32_t length, rate, expected;
  } cases[] = {
      {100, 22050, 1538},                                  // ((8280 << 12) + 11025) / 22050
      {100, 8363, (uint32_t(8280 << 12) + 4181) / 8363},  // a little below 4096
      {0, 22050, 0},                                       // no data: stays 0
      {100, 0, 0},                                         // no rate: stays 0
      {100, 88200, (uint32_t(8280 << 12) + 44100) / 88200},
  };
  for (const Case& c : cases) {
    AuSongSample s;
    // The length has to be set before setC2Speed, which leaves the factor at 0 for a sample
    // without data. The rate itself is stored in either case, as the check of c2spd shows.
    s.length = c.length;
    s.setC2Speed(c.rate, 0);
    EXPECT_EQ(s.c2spd, c.rate);
    EXPECT_EQ(s.speedFactor, c.expected) << c.rate;
  }
}

TEST(AuScreamTrackerSongTest, HeaderFieldsOrdersAndChannels) {
  S3MDesc desc = richS3M();
  desc.title = "A title";
  desc.flags = 0x10;
  desc.globalVolume = 48;
  desc.speed = 3;
  desc.tempo = 150;
  desc.orders = {1, 254, 0, 255};
  // The six settings cover the ranges of a channel byte: 0 to 7 are on the left with pan 0, 8 to
  // 15 on the right with pan 15, and 16 or more, 255 or bit 7 turn the channel off. So 3 and 7
  // give pan 0, and 12 gives 15.
  desc.channels[0] = 3;
  desc.channels[1] = 12;
  desc.channels[2] = 16;
  desc.channels[3] = 255;
  desc.channels[4] = 7;
  desc.channels[5] = 0x88;  // bit 7: disabled
  BuiltModule b = buildS3M(desc);
  AuScreamTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  EXPECT_TRUE(song.isLoaded());
  EXPECT_EQ(song.kind(), AuSong::Kind::ScreamTracker);
  EXPECT_STREQ(song.title(), "A title");
  EXPECT_EQ(song.orderCount(), 4);
  EXPECT_EQ(song.sampleCount(), 2);
  EXPECT_EQ(song.patternCount(), 2);
  EXPECT_EQ(song.instrumentCount(), 0);
  EXPECT_EQ(song.flags(), 0x10);
  EXPECT_EQ(song.globalVolume(), 48);
  EXPECT_EQ(song.initialSpeed(), 3);
  EXPECT_EQ(song.initialTempo(), 150);
  // The fixed S3M header is 96 bytes and the order list follows it directly. The song points into
  // its image here instead of copying the list.
  EXPECT_EQ(song.orders(), song.fileImage() + 96);
  EXPECT_EQ(song.order(0), 1);
  EXPECT_EQ(song.order(1), 254);
  EXPECT_EQ(song.order(3), 255);
  EXPECT_EQ(song.order(4), 255);  // past the list
  EXPECT_EQ(song.order(-1), 255);
  struct Ch {
    int c;
    bool enabled;
    int pan;
  } ch[] = {{0, true, 0}, {1, true, 15}, {2, false, 0}, {3, false, 0}, {4, true, 0}, {5, false, 0}};
  for (const Ch& e : ch) {
    EXPECT_EQ(song.channel(e.c)->enabled != 0, e.enabled) << e.c;
    EXPECT_EQ(song.channel(e.c)->pan, e.pan) << e.c;
  }
  EXPECT_EQ(song.channel(32), nullptr);
  // The count is the highest enabled channel plus one, not the number of enabled ones: channels 0,
  // 1 and 4 are on, so it is 5, with the disabled 2 and 3 inside it.
  EXPECT_EQ(song.getChannelCount(), 5);
  expectIndexInsideImage(song);
}

TEST(AuScreamTrackerSongTest, FastVolumeSlidesFromVersionOrFlag) {
  // Either version 0x1300 exactly or flag 0x40 turns fast slides on. The last two cases show that
  // a later version alone, or a different flag bit, does not.
  struct Case {
    uint16_t version, flags;
    bool fast;
  } cases[] = {{0x1300, 0, true}, {0x1320, 0x40, true}, {0x1320, 0, false}, {0x1301, 0x08, false}};
  for (const Case& c : cases) {
    S3MDesc desc;
    desc.version = c.version;
    desc.flags = c.flags;
    BuiltModule b = buildS3M(desc);
    AuScreamTrackerSong song;
    ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
    EXPECT_EQ(song.fastVolumeSlides(), c.fast) << std::hex << c.version << " " << c.flags;
  }
}

TEST(AuScreamTrackerSongTest, StoredDefaultPansAndTitleCut) {
  S3MDesc desc;
  desc.title = std::string(28, 'x');  // no NUL in the field
  desc.defaultPans = 252;
  desc.pans.assign(32, 0);
  // Bit 0x20 marks an entry as given and the low four bits hold the pan, so 0x2C gives 12. Without
  // that bit the channel keeps the pan its own setting implies, which is 15 for channel 1.
  desc.pans[0] = 0x2C;  // given: pan 12
  desc.pans[1] = 0x0C;  // not marked as given: keeps 15
  BuiltModule b = buildS3M(desc);
  AuScreamTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  EXPECT_EQ(std::string(song.title()), std::string(27, 'x'));
  EXPECT_EQ(song.channel(0)->pan, 12);
  EXPECT_EQ(song.channel(1)->pan, 15);

  // Without the 252 marker the table is not read.
  desc.defaultPans = 0;
  b = buildS3M(desc);
  // Loads into the same song again, so the pan of 12 from the first load must be gone as well as
  // the table ignored.
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  EXPECT_EQ(song.channel(0)->pan, 0);
}

TEST(AuScreamTrackerSongTest, SamplesPointIntoTheImageWithTheirLoops) {
  BuiltModule b = buildS3M(richS3M());
  AuScreamTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  const AuSongSample* a = song.sample(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->dataOffset, b.sampleData[0]);
  EXPECT_EQ(a->data, song.fileImage() + b.sampleData[0]);
  EXPECT_EQ(a->length, 16u);
  EXPECT_EQ(a->end, a->data + 16);
  EXPECT_EQ(a->loopStart, a->data + 4);
  EXPECT_EQ(a->defaultVolume, 48);
  EXPECT_EQ(a->format, 0);  // unsigned 8-bit
  EXPECT_EQ(a->c2spd, 22050u);
  EXPECT_EQ(a->speedFactor, 1538u);
  const AuSongSample* w = song.sample(2);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->format, 3);
  EXPECT_EQ(w->length, 16u);  // 8 samples of 16 bits
  EXPECT_EQ(w->loopStart, nullptr);
  EXPECT_EQ(song.sample(3), nullptr);
  // The raw table counts from 0 while sample() counts from 1, so entry 2 comes right after the
  // song's last sample. It must be readable and empty.
  EXPECT_EQ(song.sampleTable()[2].length, 0u);
}

TEST(AuScreamTrackerSongTest, DamagedSampleFieldsAreCutToTheFile) {
  S3MDesc desc;
  S3MSampleDesc cut;  // claims more data than the file holds
  cut.length = 1000;
  cut.data.assign(10, 1);
  S3MSampleDesc away;  // data beyond the end of the file
  away.length = 10;
  // Tells the builder to write dataPara as it stands instead of the place where it put the data.
  // The field counts units of 16 bytes, so 0xFFFFFF is far beyond this small file.
  away.keepDataOffset = true;
  away.dataPara = 0xFFFFFF;
  S3MSampleDesc loopPast;  // loop start past the sample's end
  loopPast.length = 10;
  loopPast.flags = 1;
  // Equal to the length, which is the first loop start out of range: valid starts are 0 to 9. The
  // sample itself stays playable and only loses its loop.
  loopPast.loopBegin = 10;
  loopPast.data.assign(10, 1);
  S3MSampleDesc adlib;  // not a PCM sample
  adlib.type = 2;
  adlib.length = 10;
  adlib.data.assign(10, 1);
  S3MSampleDesc signedSmp;
  signedSmp.length = 4;
  signedSmp.data.assign(4, 1);
  S3MSampleDesc noData = signedSmp;  // memory segment 0: no data
  noData.keepDataOffset = true;
  noData.dataPara = 0;
  desc.samples = {cut, away, loopPast, adlib, signedSmp, noData};
  desc.sampleFormat = 1;
  BuiltModule b = buildS3M(desc);
  AuScreamTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  EXPECT_EQ(song.sample(1)->end, song.fileImage() + song.fileSize());
  // The sample is cut at the end of the file, not after the ten bytes it was given, as the loader
  // cannot tell where the real data stops. Bytes that belong to later samples therefore count as
  // part of it.
  EXPECT_EQ(song.sample(1)->length, song.fileSize() - b.sampleData[0]);
  EXPECT_EQ(song.sample(2)->length, 0u);
  EXPECT_EQ(song.sample(2)->data, nullptr);
  EXPECT_EQ(song.sample(2)->speedFactor, 0u);
  EXPECT_EQ(song.sample(3)->length, 10u);
  EXPECT_EQ(song.sample(3)->loopStart, nullptr);
  EXPECT_EQ(song.sample(4)->length, 0u);
  EXPECT_EQ(song.sample(5)->format, 1);  // the header says signed samples
  EXPECT_EQ(song.sample(5)->length, 4u);
  EXPECT_EQ(song.sample(6)->length, 0u);
  expectIndexInsideImage(song);
}

// The first two values of a sample as the mixer reads them: bytes for
// 8-bit formats, signed 16-bit little-endian for format 3.
std::pair<int, int> firstValues(const AuSongSample& s) {
  // The two bytes are joined as an int, and the cast to int16_t brings the sign back: 0x64, 0x80
  // give 0x8064, which is -32668. The sample must hold two values, so 4 bytes here and 2 in the
  // 8-bit case. The 8-bit bytes come back unsigned in either format, so 0xE4 is 228.
  if (s.format == 3) return {int16_t(s.data[0] | s.data[1] << 8), int16_t(s.data[2] | s.data[3] << 8)};
  return {s.data[0], s.data[1]};
}

// Sample data for the sign tests: 8-bit bytes 0xE4 0x10 0x80 0x80, or 16-bit
// values 0x8064 0x7F00 0x8000 0x8000.
Bytes signTestData(bool wide) { return wide ? Bytes{0x64, 0x80, 0x00, 0x7F, 0, 0x80, 0, 0x80} : Bytes{0xE4, 0x10, 0x80, 0x80}; }

TEST(AuScreamTrackerSongTest, SampleSignAndPackingFollowTheHeaders) {
  // The mixer has an unsigned and a signed 8-bit format, 0 and 1, so 8-bit data stays in the image
  // whatever its sign. For 16 bits there is only the signed format 3, so unsigned data is
  // converted into a buffer of the song's own. Flipping the top bit turns 0x8064 into 0x0064, or
  // 100, and 0x7F00 into 0xFF00, or -256.
  struct Case {
    const char* what;
    uint16_t sampleFormat;  // 1 signed, 2 unsigned
    uint8_t flags, pack;
    int format;  // -1: no data, silent
    bool inImage;
    std::pair<int, int> values;
  } cases[] = {
      {"unsigned 8-bit", 2, 0, 0, 0, true, {0xE4, 0x10}},
      {"signed 8-bit", 1, 0, 0, 1, true, {0xE4, 0x10}},
      {"unsigned 16-bit: read with the top bit flipped", 2, 4, 0, 3, false, {100, -256}},
      {"signed 16-bit", 1, 4, 0, 3, true, {int16_t(0x8064), 0x7F00}},
      {"a format word that says neither: 16-bit stays signed", 0, 4, 0, 3, true, {int16_t(0x8064), 0x7F00}},
      {"a format word that says neither: 8-bit stays unsigned", 0, 0, 0, 0, true, {0xE4, 0x10}},
      {"4-bit ADPCM packing: silent", 2, 0, 4, -1, false, {}},
      {"another packing: silent", 1, 4, 1, -1, false, {}},
  };
  for (const Case& c : cases) {
    S3MDesc desc;
    S3MSampleDesc smp;
    const bool wide = c.flags & 4;
    smp.flags = uint8_t(c.flags | 1);  // looping from sample 1
    smp.loopBegin = 1;
    smp.pack = c.pack;
    smp.length = 4;
    smp.data = signTestData(wide);
    desc.samples = {smp};
    desc.sampleFormat = c.sampleFormat;
    BuiltModule b = buildS3M(desc);
    AuScreamTrackerSong song;
    ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0) << c.what;
    const AuSongSample& s = *song.sample(1);
    if (c.format < 0) {
      EXPECT_EQ(s.length, 0u) << c.what;
      EXPECT_EQ(s.data, nullptr) << c.what;
      EXPECT_EQ(s.speedFactor, 0u) << c.what;  // a note on it starts nothing
      continue;
    }
    EXPECT_EQ(s.format, c.format) << c.what;
    ASSERT_EQ(s.length, wide ? 8u : 4u) << c.what;
    EXPECT_EQ(s.data == song.fileImage() + b.sampleData[0], c.inImage) << c.what;
    EXPECT_EQ(firstValues(s), c.values) << c.what;
    // The loop start must point into the buffer that data points at, also when the sample was
    // converted, or playback would jump back into the unconverted image. Loop start 1 is byte 2
    // for 16-bit samples and byte 1 for 8-bit ones.
    EXPECT_EQ(s.loopStart, s.data + (wide ? 2 : 1)) << c.what;
    EXPECT_EQ(s.end, s.data + s.length) << c.what;
    // The file image itself is left as it was read.
    EXPECT_EQ(std::memcmp(song.fileImage(), b.file.data(), b.file.size()), 0) << c.what;
    expectIndexInsideImage(song);
  }
}

TEST(AuScreamTrackerSongTest, PackedPatternRowsStayInTheirRange) {
  BuiltModule b = buildS3M(richS3M());
  AuScreamTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  const AuSongPattern* p = song.pattern(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->data, song.fileImage() + b.patternAt[0]);
  // A two-byte length word comes first, then the nine packed bytes of richS3M. The word holds 11,
  // itself included, and the range adds it after the word, so it ends two bytes beyond the packed
  // data.
  EXPECT_EQ(p->packed, p->data + 2);
  // The length word counts itself in most files and not in some: the range
  // takes the longer reading, so no row is ever cut.
  EXPECT_EQ(p->packedEnd, p->data + 2 + 11);
  EXPECT_EQ(p->rows, 64);
  // The first row as the player reads it: channel 1 note, instrument,
  // volume and effect; channel 0 volume; end of row.
  const uint8_t* r = p->packed;
  // The first byte is 0xE1: the low five bits give channel 1, 0x20 announces note and instrument,
  // 0x40 a volume and 0x80 an effect with its parameter. The byte at r[6] is 0x40, so channel 0
  // has just one volume byte after it, and the 0 at r[8] ends the row.
  EXPECT_EQ(r[0] & 31, 1);
  EXPECT_EQ(r[1], 0x50);
  EXPECT_EQ(r[2], 1);
  EXPECT_EQ(r[3], 32);
  EXPECT_EQ(r[4], 1);
  EXPECT_EQ(r[5], 6);
  EXPECT_EQ(r[6] & 31, 0);
  EXPECT_EQ(r[7], 10);
  EXPECT_EQ(r[8], 0);
  EXPECT_EQ(song.pattern(2), nullptr);

  // A pattern whose length word claims more than the file holds ends at the
  // end of the file; one placed past the end is empty.
  Bytes f = b.file;
  put16(f, b.patternAt[1], 60000);
  // Leaves the length word and one packed byte, so a claim of 60000 bytes must be cut to a range
  // of a single byte.
  f.resize(b.patternAt[1] + 3);
  ASSERT_EQ(song.loadFromMemory(f.data(), uint32_t(f.size())), 0);
  EXPECT_EQ(song.pattern(1)->packedEnd, song.fileImage() + song.fileSize());
  // The offset is the 96-byte header, 4 orders, two 2-byte sample pointers and the pointer of
  // pattern 0, which makes 106.
  put16(f, 96 + 4 + 2 * 2 + 2, 0xFFFF);  // pattern 1's parapointer
  ASSERT_EQ(song.loadFromMemory(f.data(), uint32_t(f.size())), 0);
  EXPECT_EQ(song.pattern(1)->data, nullptr);
  expectIndexInsideImage(song);
}

TEST(AuScreamTrackerSongTest, RefusesWhatTheIndexCannotHold) {
  BuiltModule good = buildS3M(richS3M());
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  } cases[] = {
      {"101 samples", 34, 101},
      {"257 patterns", 36, 257},
      {"order list past the end", 32, 60000},
  };
  // Each case changes one count in an otherwise good file, so the refusal can only come from that
  // count. The offsets 32, 34 and 36 are the header's 16-bit counts of orders, samples and
  // patterns.
  AuScreamTrackerSong song;
  for (const Case& c : cases) {
    Bytes f = good.file;
    put16(f, c.at, c.value);
    EXPECT_EQ(song.loadFromMemory(f.data(), uint32_t(f.size())), -1) << c.what;
    EXPECT_FALSE(song.isLoaded());
    expectIndexInsideImage(song);
  }
  // One byte less than the fixed header of 96.
  EXPECT_EQ(song.loadFromMemory(good.file.data(), 95), -1);
  EXPECT_EQ(song.loadFromMemory(nullptr, 0), -1);
}

TEST(AuScreamTrackerSongTest, TruncatedAndDamagedFilesFailCleanly) {
  BuiltModule b = buildS3M(richS3M());
  // The file is small enough to damage every byte of it, so the tables, sample headers and packed
  // rows are covered as well as the song header.
  sweepDamage(b.file, false, b.file.size());
}

TEST(AuImpulseTrackerSongTest, HeaderFieldsOrdersAndChannels) {
  ITDesc desc = richIT();
  desc.title = std::string(26, 'y');  // no NUL in the field
  desc.orders = {0, 254, 0, 255};
  desc.globalVolume = 100;
  desc.speed = 4;
  desc.tempo = 140;
  // Stored pans run from 0 to 64 and are divided by 4 for the index: 64 gives 16 and 32 gives 8. A
  // value beyond 64 such as 100 falls back to the centre, 8, and bit 7 turns the channel off.
  desc.pan[0] = 64;
  desc.pan[1] = 32;
  desc.pan[2] = 100;
  desc.pan[3] = 0x80 | 32;  // disabled
  desc.pan[4] = 0;
  desc.pan[40] = 32;  // channels past 32 are not read
  desc.volume[4] = 20;
  // Above the maximum, so the channel must come out with volume 64.
  desc.volume[2] = 200;
  BuiltModule b = buildIT(desc);
  AuImpulseTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  EXPECT_EQ(song.kind(), AuSong::Kind::ImpulseTracker);
  // The 26 bytes of an IT title all survive, unlike the last byte of a full 28-byte S3M title,
  // because the terminating NUL still fits behind them.
  EXPECT_EQ(std::string(song.title()), std::string(26, 'y'));
  EXPECT_EQ(song.orderCount(), 4);
  EXPECT_EQ(song.instrumentCount(), 1);
  EXPECT_EQ(song.sampleCount(), 2);
  EXPECT_EQ(song.patternCount(), 1);
  EXPECT_EQ(song.flags(), 13);
  EXPECT_TRUE(song.useInstruments());
  EXPECT_EQ(song.globalVolume(), 100);
  EXPECT_EQ(song.initialSpeed(), 4);
  EXPECT_EQ(song.initialTempo(), 140);
  EXPECT_TRUE(song.fastVolumeSlides());
  EXPECT_EQ(song.orders(), song.fileImage() + 192);
  EXPECT_EQ(song.order(1), 254);
  struct Ch {
    int c;
    bool enabled;
    int pan, volume;
  } ch[] = {{0, true, 16, 64}, {1, true, 8, 64}, {2, true, 8, 64}, {3, false, 8, 64}, {4, true, 0, 20}};
  for (const Ch& e : ch) {
    EXPECT_EQ(song.channel(e.c)->enabled != 0, e.enabled) << e.c;
    // The pan of a disabled channel is not checked, while its volume is.
    if (e.enabled) {
      EXPECT_EQ(song.channel(e.c)->pan, e.pan) << e.c;
    }
    EXPECT_EQ(song.channel(e.c)->volume, e.volume) << e.c;
  }
  EXPECT_EQ(song.getChannelCount(), 5);
  expectIndexInsideImage(song);
}

TEST(AuImpulseTrackerSongTest, SamplesCountBytesAndLoops) {
  ITDesc desc = richIT();
  ITSampleDesc wide;
  wide.flags = 1 | 2 | 16;
  wide.length = 1000;
  wide.loopBegin = 100;
  // An S3M-sized rate field would lose the upper bits. The factor expected below is (33914880 +
  // 48000) / 96000 = 353.
  wide.c5 = 96000;  // above 16 bits
  wide.globalVolume = 32;
  wide.volume = 50;
  wide.pan = 0xA0;
  wide.data.assign(2000, 0);
  ITSampleDesc compressed = wide;
  // Replaces the copied flags, so this sample is 8-bit, has no loop and is compressed, which is
  // flag 8. Its length is the number of samples after unpacking, not the size of the packed bytes.
  compressed.flags = 1 | 8;
  compressed.data.assign(40, 0x5A);
  compressed.length = 40;
  ITSampleDesc noData = wide;
  noData.flags = 0;
  desc.samples = {desc.samples[0], wide, compressed, noData};
  BuiltModule b = buildIT(desc);
  AuImpulseTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  const AuSongSample* a = song.sample(1);
  EXPECT_EQ(a->format, 1);
  EXPECT_EQ(a->length, 20u);
  EXPECT_EQ(a->loopStart, a->data + 5);
  const AuSongSample* w = song.sample(2);
  EXPECT_EQ(w->format, 3);
  EXPECT_EQ(w->data, song.fileImage() + b.sampleData[1]);
  EXPECT_EQ(w->length, 2000u);
  EXPECT_EQ(w->end, w->data + 2000);
  // Loop points count samples like the length does, so begin 100 becomes byte 200 in 16-bit data.
  EXPECT_EQ(w->loopStart, w->data + 200);
  EXPECT_EQ(w->globalVolume, 32);
  EXPECT_EQ(w->defaultVolume, 50);
  EXPECT_EQ(w->defaultPan, 0xA0);
  EXPECT_EQ(w->c2spd, 96000u);
  EXPECT_EQ(w->speedFactor, (uint32_t(8280 << 12) + 48000) / 96000);
  EXPECT_EQ(song.sample(3)->length, 40u);  // compressed: decoded (into silence here)
  EXPECT_EQ(song.sample(3)->format, 1);
  EXPECT_EQ(song.sample(4)->length, 0u);  // the header carries no data
  expectIndexInsideImage(song);
}

TEST(AuImpulseTrackerSongTest, SampleSignFollowsTheConvertFlags) {
  // Bit 0 of convert says the data is signed, and the other bits must not change that, which the
  // 0x40 case checks. The expected values follow the same rule as in the S3M sign test: only
  // unsigned 16-bit data is copied and converted.
  struct Case {
    const char* what;
    uint8_t flags, convert;
    int format;
    bool inImage;
    std::pair<int, int> values;
  } cases[] = {
      {"unsigned 8-bit: the mixer's unsigned format", 1, 0, 0, true, {0xE4, 0x10}},
      {"signed 8-bit", 1, 1, 1, true, {0xE4, 0x10}},
      {"unsigned 16-bit: read with the top bit flipped", 1 | 2, 0, 3, false, {100, -256}},
      {"signed 16-bit", 1 | 2, 1, 3, true, {int16_t(0x8064), 0x7F00}},
      {"signed, other convert bits set", 1, 1 | 0x40, 1, true, {0xE4, 0x10}},
  };
  for (const Case& c : cases) {
    ITDesc desc = richIT();
    ITSampleDesc smp;
    const bool wide = c.flags & 2;
    smp.flags = uint8_t(c.flags | 16);
    smp.convert = c.convert;
    smp.length = 4;
    smp.loopBegin = 1;
    smp.data = signTestData(wide);
    desc.samples = {smp};
    BuiltModule b = buildIT(desc);
    AuImpulseTrackerSong song;
    ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0) << c.what;
    const AuSongSample& s = *song.sample(1);
    EXPECT_EQ(s.format, c.format) << c.what;
    ASSERT_EQ(s.length, wide ? 8u : 4u) << c.what;
    EXPECT_EQ(s.data == song.fileImage() + b.sampleData[0], c.inImage) << c.what;
    EXPECT_EQ(firstValues(s), c.values) << c.what;
    EXPECT_EQ(s.loopStart, s.data + (wide ? 2 : 1)) << c.what;
    EXPECT_EQ(std::memcmp(song.fileImage(), b.file.data(), b.file.size()), 0) << c.what;
    expectIndexInsideImage(song);
  }
}

// Writes compressed sample bits, lowest first.
struct BitWriter {
  Bytes out;
  // Starting at 8, as if a byte had just been filled, makes the first put open a byte, so
  // out.back() is not called on an empty buffer.
  int used = 8;
  // Appends the low n bits of v and drops any above them. Fields run across byte ends: put(1, 9)
  // fills the first byte with 0x01 and leaves its ninth bit, a 0, as bit 0 of the second byte.
  void put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      if (used == 8) {
        out.push_back(0);
        used = 0;
      }
      out.back() |= uint8_t(((v >> i) & 1) << used);
      ++used;
    }
  }
  // The block with its length word.
  Bytes block() const {
    Bytes b;
    // The length counts the packed bytes only, without the two bytes of the word itself.
    put16(b, 0, uint32_t(out.size()));
    b.insert(b.end(), out.begin(), out.end());
    return b;
  }
};

TEST(AuImpulseTrackerSongTest, CompressedSamplesDecode) {
  // 8-bit: deltas 1, 2, -3 at 9 bits, a change to 4 bits, then 7 and -1.
  BitWriter w;
  // An 8-bit block starts 9 bits wide. With the ninth bit clear, the low 8 bits are a signed
  // delta, so 0xFD is -3; with it set, they are the new width minus 1, so 0x100 | 3 selects 4
  // bits. The running sums are 1, 3, 0, 7, 6, and the delta variant sums those once more into 1,
  // 4, 4, 11, 17. The 44 bits written leave four zero bits in the sixth byte, read as one more
  // delta of 0.
  w.put(1, 9);
  w.put(2, 9);
  w.put(0xFD, 9);
  w.put(0x100 | 3, 9);  // new width 4
  w.put(7, 4);
  w.put(0xF, 4);
  const Bytes b8 = w.block();
  struct Case {
    bool delta;
    std::vector<int8_t> expected;
  } cases[] = {{false, {1, 3, 0, 7, 6, 6}}, {true, {1, 4, 4, 11, 17, 23}}};  // the padding bits read as delta 0
  for (const Case& c : cases) {
    uint8_t out[6] = {};
    AuImpulseTrackerSong::decompressSample(b8.data(), uint32_t(b8.size()), out, 6, false, c.delta);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(int8_t(out[i]), c.expected[i]) << i << " delta " << c.delta;
  }

  // 16-bit at 17 bits: 1000, then -1.
  BitWriter w16;
  // A 16-bit block starts at 17 bits, where a clear top bit again marks a delta: 0xFFFF is -1,
  // which takes 1000 to 999. The length passed below is 2 samples, not the 4 bytes of the output.
  w16.put(1000, 17);
  w16.put(0xFFFF, 17);
  const Bytes b16 = w16.block();
  uint8_t out16[4] = {};
  AuImpulseTrackerSong::decompressSample(b16.data(), uint32_t(b16.size()), out16, 2, true, false);
  EXPECT_EQ(int16_t(out16[0] | out16[1] << 8), 1000);
  EXPECT_EQ(int16_t(out16[2] | out16[3] << 8), 999);

  // A width change to 0 is damage: decoding stops, the rest stays silent.
  BitWriter bad;
  bad.put(5, 9);
  // The low 8 bits plus 1 wrap round to 0, which is no usable width. The 5 written after it must
  // not be decoded.
  bad.put(0x1FF, 9);
  bad.put(5, 9);
  const Bytes bb = bad.block();
  uint8_t outBad[3] = {};
  AuImpulseTrackerSong::decompressSample(bb.data(), uint32_t(bb.size()), outBad, 3, false, false);
  EXPECT_EQ(outBad[0], 5);
  EXPECT_EQ(outBad[1], 0);
  // Every truncation of the block just ends early.
  for (size_t n = 0; n <= b8.size(); ++n) {
    // There is no expected output here: what counts is that decoding returns without reading
    // beyond n bytes. Lengths 0 and 1 do not even hold the block's length word.
    uint8_t out[6] = {};
    AuImpulseTrackerSong::decompressSample(b8.data(), uint32_t(n), out, 6, false, true);
  }

  // Through the loader: a compressed sample becomes signed 8-bit PCM the
  // song owns, with its loop.
  ITDesc desc = richIT();
  ITSampleDesc cs;
  cs.flags = 1 | 8 | 16;
  // Takes five of the six values the block can give. They are 1, 3, 0, 7, 6, so index 3 holds 7,
  // and the loop start of 2 applies to the unpacked data.
  cs.length = 5;
  cs.loopBegin = 2;
  cs.data = b8;
  desc.samples = {cs};
  BuiltModule built = buildIT(desc);
  AuImpulseTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(built.file.data(), uint32_t(built.file.size())), 0);
  const AuSongSample* s = song.sample(1);
  ASSERT_EQ(s->length, 5u);
  EXPECT_EQ(s->format, 1);
  EXPECT_EQ(s->dataOffset, built.sampleData[0]);
  EXPECT_EQ(s->loopStart, s->data + 2);
  EXPECT_EQ(int8_t(s->data[3]), 7);
  EXPECT_NE(s->speedFactor, 0u);
  // Compressed data decodes to signed values whatever the convert flags say.
  desc.samples[0].convert = 0;
  built = buildIT(desc);
  ASSERT_EQ(song.loadFromMemory(built.file.data(), uint32_t(built.file.size())), 0);
  EXPECT_EQ(song.sample(1)->format, 1);
  EXPECT_EQ(int8_t(song.sample(1)->data[3]), 7);
}

TEST(AuImpulseTrackerSongTest, InstrumentsMapsAndEnvelopes) {
  ITDesc desc = richIT();
  ITInstrumentDesc wild;  // node count and sustain nodes beyond the node table
  wild.globalVolume = 200;
  // Flags 7 with 30 nodes, a loop from 40 to 50 and sustain from 60 to 70. The count is cut to the
  // table's 25 nodes and the sustain end to the last of them, 24, so that no index can leave the
  // table. The first node's value of 99 is cut to 64.
  wild.envelope = {7, 30, 40, 50, 60, 70, 99, 0, 0};
  desc.instruments.push_back(wild);
  BuiltModule b = buildIT(desc);
  AuImpulseTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  const AuSongInstrument* ins = song.instrument(1);
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->globalVolume, 128);
  EXPECT_EQ(ins->defaultPan, 0x20);
  EXPECT_EQ(ins->sampleMap[0], 1);
  EXPECT_EQ(ins->sampleMap[119], 2);
  const AuSongEnvelope& e = ins->volumeEnvelope;
  EXPECT_EQ(e.flags, 5);
  EXPECT_EQ(e.nodeCount, 3);
  EXPECT_EQ(e.loopEnd, 2);
  EXPECT_EQ(e.sustainBegin, 1);
  EXPECT_EQ(e.nodes[0].value, 64);
  EXPECT_EQ(e.nodes[1].value, 32);
  EXPECT_EQ(e.nodes[1].tick, 10);
  EXPECT_EQ(e.nodes[2].tick, 20);
  const AuSongEnvelope& w = song.instrument(2)->volumeEnvelope;
  EXPECT_EQ(song.instrument(2)->globalVolume, 128);
  EXPECT_EQ(w.nodeCount, 25);
  EXPECT_EQ(w.sustainEnd, 24);
  EXPECT_EQ(w.nodes[0].value, 64);
  EXPECT_EQ(song.instrument(3), nullptr);
  EXPECT_EQ(song.instrument(0), nullptr);

  // Without bit 2 of the flags there is no instrument table.
  desc.flags = 9;
  b = buildIT(desc);
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  EXPECT_FALSE(song.useInstruments());
  EXPECT_EQ(song.instrumentTable(), nullptr);
  EXPECT_EQ(song.instrument(1), nullptr);
}

TEST(AuImpulseTrackerSongTest, OldLayoutInstrumentsReadTheirOwnFields) {
  ITDesc desc = richIT();
  // A version this low selects the older instrument record, which has the same size but other
  // fields. The builder's record is therefore overwritten by hand below.
  desc.compatible = 0x100;
  BuiltModule b = buildIT(desc);
  Bytes& f = b.file;
  const size_t h = b.headerAt[0];
  // Clears the rest of the 554-byte record, so that nothing the builder wrote can pass for an
  // old-layout field.
  std::fill(f.begin() + h + 0x11, f.begin() + h + 554, 0);
  f[h + 0x11] = 1 | 2;  // envelope on, loop
  f[h + 0x12] = 0;
  f[h + 0x13] = 1;
  // The map holds pairs of note and sample from 0x40 on, so the sample of note k is at 0x41 + 2 *
  // k.
  for (int k = 0; k < 120; ++k) f[h + 0x41 + 2 * k] = 1;
  // Old nodes are byte pairs of tick and value, the other way round from the newer layout, and
  // have no count: 0xFF ends the list. This gives 64 at tick 0 and 16 at tick 8, so two nodes.
  const uint8_t nodes[] = {0, 64, 8, 16, 0xFF, 0};
  std::memcpy(f.data() + h + 0x1F8, nodes, sizeof nodes);
  AuImpulseTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(f.data(), uint32_t(f.size())), 0);
  const AuSongInstrument* ins = song.instrument(1);
  ASSERT_NE(ins, nullptr);
  // The field was cleared with the record, so 128 shows that old instruments get full volume
  // instead of a value read from the file.
  EXPECT_EQ(ins->globalVolume, 128);
  EXPECT_EQ(ins->sampleMap[60], 1);
  EXPECT_EQ(ins->volumeEnvelope.flags, 3);
  EXPECT_EQ(ins->volumeEnvelope.nodeCount, 2);
  EXPECT_EQ(ins->volumeEnvelope.loopEnd, 1);
  EXPECT_EQ(ins->volumeEnvelope.nodes[1].tick, 8);
  EXPECT_EQ(ins->volumeEnvelope.nodes[1].value, 16);
}

TEST(AuImpulseTrackerSongTest, PatternsHoldTheirRowsAndRange) {
  ITDesc desc = richIT();
  desc.patterns.push_back(packedPattern({0}, 200));
  desc.patterns.push_back(packedPattern({0}, 0));
  BuiltModule b = buildIT(desc);
  // The offset is the 192-byte header, 2 orders, then 4-byte offsets for one instrument, two
  // samples and pattern 0, which makes 210. Although its header was built with 200 rows, the
  // pattern then counts as empty with the default 64.
  put32(b.file, 192 + 2 + 4 * 1 + 4 * 2 + 4 * 1, 0);  // pattern 1: offset 0, empty
  AuImpulseTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(b.file.data(), uint32_t(b.file.size())), 0);
  const AuSongPattern* p = song.pattern(0);
  EXPECT_EQ(p->data, song.fileImage() + b.patternAt[0]);
  EXPECT_EQ(p->packed, p->data + 8);
  // An IT pattern has an 8-byte header and its length covers the packed bytes alone, so the end is
  // exact here, unlike in the S3M case.
  EXPECT_EQ(p->packedEnd, p->packed + 10);
  EXPECT_EQ(p->rows, 32);
  EXPECT_EQ(p->packed[0], 0x81);
  EXPECT_EQ(song.pattern(1)->data, nullptr);
  EXPECT_EQ(song.pattern(1)->rows, 64);
  EXPECT_EQ(song.pattern(2)->data, nullptr);  // 0 rows: empty
  EXPECT_EQ(song.pattern(2)->rows, 64);
  expectIndexInsideImage(song);
}

TEST(AuImpulseTrackerSongTest, RefusesWhatTheIndexCannotHold) {
  BuiltModule good = buildIT(richIT());
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  } cases[] = {
      {"101 samples", 36, 101},
      {"257 patterns", 38, 257},
      {"tables past the end", 34, 5000},
      {"order list past the end", 32, 60000},
  };
  AuImpulseTrackerSong song;
  for (const Case& c : cases) {
    Bytes f = good.file;
    put16(f, c.at, c.value);
    EXPECT_EQ(song.loadFromMemory(f.data(), uint32_t(f.size())), -1) << c.what;
    EXPECT_FALSE(song.isLoaded());
    EXPECT_EQ(song.instrumentTable(), nullptr);
  }
  EXPECT_EQ(song.loadFromMemory(good.file.data(), 191), -1);
}

TEST(AuImpulseTrackerSongTest, TruncatedAndDamagedFilesFailCleanly) {
  BuiltModule b = buildIT(richIT());
  sweepDamage(b.file, true, b.file.size());
}

TEST(AuSongTest, LoadReadsAFileAndUnloadEmptiesTheSong) {
  BuiltModule b = buildS3M(richS3M());
  const std::string path = std::string(VANTELO_BUILD_DIR) + "/au_song_test.s3m";
  {
    // The stream lives in a block of its own, so it is closed and its data written out before the
    // song opens the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.file.data()), std::streamsize(b.file.size()));
  }
  AuScreamTrackerSong song;
  EXPECT_FALSE(song.isLoaded());
  EXPECT_EQ(song.getChannelCount(), 0);
  ASSERT_EQ(song.load(path.c_str()), 0);
  EXPECT_TRUE(song.isLoaded());
  EXPECT_EQ(song.fileSize(), b.file.size());
  EXPECT_EQ(std::memcmp(song.fileImage(), b.file.data(), b.file.size()), 0);
  EXPECT_EQ(song.getChannelCount(), 2);
  // Widens the path one char at a time, which is right only while the build path is plain ASCII.
  ASSERT_EQ(song.load(std::u16string(path.begin(), path.end())), 0);
  EXPECT_EQ(song.unload(), 0);
  EXPECT_FALSE(song.isLoaded());
  EXPECT_EQ(song.fileImage(), nullptr);
  expectIndexInsideImage(song);
  std::remove(path.c_str());

  EXPECT_EQ(song.load((std::string(VANTELO_BUILD_DIR) + "/no such song.s3m").c_str()), -1);
  // Some systems let a folder be opened like a file and fail only on reading, so a failed read
  // must give -1 too.
  EXPECT_EQ(song.load(VANTELO_BUILD_DIR), -1);  // a folder
  EXPECT_EQ(song.load(static_cast<const char*>(nullptr)), -1);
  EXPECT_FALSE(song.isLoaded());
  AuImpulseTrackerSong it;
  EXPECT_EQ(it.load(""), -1);
}

TEST(AuSongTest, CreatePlayerMakesAPlayerOfTheSongsFormat) {
  AuScreamTrackerSong s3m;
  // A player can be made from a song that was never loaded. The caller owns it, and as it is
  // declared after the song it is destroyed first.
  auto a = s3m.createPlayer();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(dynamic_cast<AuScreamTrackerPlayer*>(a.get()), nullptr);
  AuImpulseTrackerSong it;
  auto b = it.createPlayer();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(dynamic_cast<AuImpulseTrackerPlayer*>(b.get()), nullptr);
}

// Every module of the outside test data loads or is refused, and a loaded
// index stays inside its image.
TEST(AuSongTestData, EveryModuleLoadsOrIsRefused) {
  SKIP_WITHOUT_TESTDATA("modules");
  namespace fs = std::filesystem;
  const fs::path root = fs::path(VANTELO_TESTDATA_DIR) / "modules";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  int files = 0, loaded = 0;
  // Looking up a missing name inserts a 0, which means success, so the checks for -1 at the end
  // also fail when one of those files is absent.
  std::map<std::string, KRStatus> results;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    // Extensions are compared in lower case, so files named .S3M or .IT are counted too.
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext != ".s3m" && ext != ".it") continue;
    auto song = makeSong(ext == ".it");
    KRStatus st = song->load(entry.path().string().c_str());
    ASSERT_TRUE(st == 0 || st == -1) << entry.path();
    // generic_string uses forward slashes on every platform, so the names looked up below match.
    results[fs::relative(entry.path(), root).generic_string()] = st;
    ++files;
    if (st == 0) ++loaded;
    expectIndexInsideImage(*song);
  }
  // An exact count, so a walk that misses a folder is noticed. Adding or removing a module in the
  // test data means changing this number.
  EXPECT_EQ(files, 132);
  EXPECT_GE(loaded, 120);
  // Damaged files whose tables cannot be held.
  EXPECT_EQ(results["f/load_s3m_invalid_sample_size.s3m"], -1);  // 242 samples
  EXPECT_EQ(results["f/load_it_truncated_header.it"], -1);      // 86 bytes
  EXPECT_EQ(results["f/load_it_truncated_pattern.it"], -1);     // tables past the end
}

TEST(AuSongTestData, WholeSongsGiveTheirCounts) {
  SKIP_WITHOUT_TESTDATA("modules");
  struct Case {
    const char* file;
    const char* title;
    int orders, samples, instruments, patterns, channels;
  } cases[] = {
      {"m/inside_out.s3m", "Insideout", 28, 31, 0, 25, 8},
      {"m/mm2flash.s3m", "", 16, 29, 0, 7, 16},
      {"p/data_jack.s3m", "Data Jack", 94, 99, 0, 57, 8},
      {"m/4th_Symmetriad.it", "Fourth Symmetriad", 35, 26, 66, 32, 16},
      {"m/Fight2.it", "FF1 : Battle Remix", 9, 84, 10, 8, 9},
      {"m/another life.it", "Another Life", 36, 11, 7, 26, 16},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(VANTELO_TESTDATA_DIR) + "/modules/" + c.file;
    const bool it = std::string(c.file).ends_with(".it");
    auto song = makeSong(it);
    ASSERT_EQ(song->load(path.c_str()), 0) << c.file;
    EXPECT_STREQ(song->title(), c.title) << c.file;
    EXPECT_EQ(song->orderCount(), c.orders) << c.file;
    EXPECT_EQ(song->sampleCount(), c.samples) << c.file;
    if (it) {
      EXPECT_EQ(song->instrumentCount(), c.instruments) << c.file;
    }
    EXPECT_EQ(song->patternCount(), c.patterns) << c.file;
    EXPECT_EQ(song->getChannelCount(), c.channels) << c.file;
    // Every order names a pattern of the song, a skip marker or the end.
    for (int i = 0; i < song->orderCount(); ++i) {
      const uint8_t o = song->order(i);
      // 254 is the skip marker and 255 the end, so values from 254 up are not pattern numbers.
      EXPECT_TRUE(o >= 254 || o < song->patternCount()) << c.file << " order " << i;
    }
    int playable = 0;
    // Adds 1 for each sample that kept data. Silent samples are allowed, but a song in which all
    // of them came out empty would mean the data was not found.
    for (int n = 1; n <= song->sampleCount(); ++n) playable += song->sample(n)->length > 0;
    EXPECT_GT(playable, 0) << c.file;
    expectIndexInsideImage(*song);
  }
}

// Truncations and damaged header bytes of real songs fail cleanly.
TEST(AuSongTestData, TruncatedRealSongsFailCleanly) {
  SKIP_WITHOUT_TESTDATA("modules");
  for (const char* file : {"m/mm2flash.s3m", "m/another life.it", "m/Fight2.it"}) {
    const std::string path = std::string(VANTELO_TESTDATA_DIR) + "/modules/" + file;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty buffer, and the sweep would then pass after
    // hardly any loads.
    ASSERT_FALSE(data.empty()) << file;
    // The first 256 bytes cover the fixed header of either format, 96 or 192 bytes, and some of
    // what follows. Each byte costs four loads of the whole file, so this makes 1024 loads per
    // song.
    sweepDamage(data, std::string(file).ends_with(".it"), 256);
  }
}

}  // namespace
