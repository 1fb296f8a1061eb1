// The song players: row and tick timing, effects with worked-out results,
// orders, jumps and breaks, guards against damaged songs, and the outside
// modules played through a headless device.
#include "audio/au_song_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/au_mixer.h"
#include "audio/au_song.h"
#include "audio/au_waveout.h"
#include "audio_test_util.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"

using namespace autest;

namespace {

// ---- Song builders ------------------------------------------------------------

struct Cell {
  int ch = 0;
  int note = -1;  // -1: none
  int ins = 0;
  int vol = -1;   // -1: none
  int fx = 0;     // 1 = A
  int param = 0;
};
using Pattern = std::map<int, std::vector<Cell>>;  // row -> cells

constexpr int fx(char c) { return c - 'A' + 1; }

void pad16(std::vector<uint8_t>& v) {
  while (v.size() % 16) v.push_back(0);
}
void set16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
void set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  set16(v, at, x & 0xFFFF);
  set16(v, at + 2, x >> 16);
}

struct S3MSpec {
  int speed = 6;
  int tempo = 125;
  int global = 64;
  uint16_t flags = 0;
  uint16_t version = 0x1320;
  int channels = 4;
  std::vector<uint8_t> orders = {0};
  std::vector<Pattern> patterns = {Pattern{}};
  int sampleVolume = 64;
  uint32_t sampleLength = 2000;
};

std::vector<uint8_t> packS3M(const Pattern& p) {
  std::vector<uint8_t> out;
  for (int r = 0; r < 64; ++r) {
    auto it = p.find(r);
    if (it != p.end()) {
      for (const Cell& c : it->second) {
        uint8_t b = uint8_t(c.ch & 31);
        if (c.note >= 0 || c.ins) b |= 32;
        if (c.vol >= 0) b |= 64;
        if (c.fx) b |= 128;
        out.push_back(b);
        if (b & 32) {
          out.push_back(uint8_t(c.note >= 0 ? c.note : 255));
          out.push_back(uint8_t(c.ins));
        }
        if (b & 64) out.push_back(uint8_t(c.vol));
        if (b & 128) {
          out.push_back(uint8_t(c.fx));
          out.push_back(uint8_t(c.param));
        }
      }
    }
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> buildS3M(const S3MSpec& s) {
  std::vector<uint8_t> v(96, 0);
  std::copy_n("test", 4, v.begin());
  v[28] = 0x1A;
  v[29] = 16;
  set16(v, 32, uint16_t(s.orders.size()));
  set16(v, 34, 1);
  set16(v, 36, uint16_t(s.patterns.size()));
  set16(v, 38, s.flags);
  set16(v, 40, s.version);
  set16(v, 42, 2);
  std::copy_n("SCRM", 4, v.begin() + 44);
  v[48] = uint8_t(s.global);
  v[49] = uint8_t(s.speed);
  v[50] = uint8_t(s.tempo);
  v[51] = 0xB0;
  for (int c = 0; c < 32; ++c) v[64 + c] = c < s.channels ? uint8_t(c % 2 ? 8 + c / 2 : c / 2) : 255;
  for (uint8_t o : s.orders) v.push_back(o);
  const size_t insPtr = v.size();
  put16(v, 0);
  const size_t patPtr = v.size();
  for (size_t i = 0; i < s.patterns.size(); ++i) put16(v, 0);
  pad16(v);
  const size_t ins = v.size();
  set16(v, insPtr, uint16_t(ins / 16));
  v.resize(ins + 80, 0);
  v[ins] = 1;
  set32(v, ins + 16, s.sampleLength);
  set32(v, ins + 20, 0);
  set32(v, ins + 24, s.sampleLength);
  v[ins + 28] = uint8_t(s.sampleVolume);
  v[ins + 31] = 1;  // looping
  set32(v, ins + 32, 8363);
  std::copy_n("SCRS", 4, v.begin() + long(ins + 76));
  pad16(v);
  const size_t data = v.size();
  set16(v, ins + 14, uint16_t(data / 16));
  for (uint32_t i = 0; i < s.sampleLength; ++i) v.push_back(uint8_t(i % 32 < 16 ? 200 : 56));
  for (size_t i = 0; i < s.patterns.size(); ++i) {
    pad16(v);
    set16(v, patPtr + 2 * i, uint16_t(v.size() / 16));
    std::vector<uint8_t> packed = packS3M(s.patterns[i]);
    put16(v, uint32_t(packed.size()));
    v.insert(v.end(), packed.begin(), packed.end());
  }
  return v;
}

struct Envelope {
  uint8_t flags = 0;
  std::vector<std::pair<int, int>> nodes;  // tick, value
  int sustainBegin = 0, sustainEnd = 0;
};

struct ITSpec {
  int speed = 6;
  int tempo = 125;
  int global = 128;
  uint16_t flags = 0;  // bit 2: instruments
  int channels = 4;
  std::vector<uint8_t> orders = {0};
  std::vector<Pattern> patterns = {Pattern{}};
  std::vector<int> rows;  // per pattern, 64 when absent
  int sampleVolume = 64;
  uint32_t sampleLength = 2000;
  Envelope envelope;  // of the one instrument, with instruments
};

std::vector<uint8_t> packIT(const Pattern& p, int rows) {
  std::vector<uint8_t> out;
  for (int r = 0; r < rows; ++r) {
    auto it = p.find(r);
    if (it != p.end()) {
      for (const Cell& c : it->second) {
        uint8_t mask = 0;
        if (c.note >= 0) mask |= 1;
        if (c.ins) mask |= 2;
        if (c.vol >= 0) mask |= 4;
        if (c.fx) mask |= 8;
        out.push_back(uint8_t((c.ch + 1) | 128));
        out.push_back(mask);
        if (mask & 1) out.push_back(uint8_t(c.note));
        if (mask & 2) out.push_back(uint8_t(c.ins));
        if (mask & 4) out.push_back(uint8_t(c.vol));
        if (mask & 8) {
          out.push_back(uint8_t(c.fx));
          out.push_back(uint8_t(c.param));
        }
      }
    }
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> buildIT(const ITSpec& s) {
  const bool instruments = s.flags & 4;
  std::vector<uint8_t> v(192, 0);
  std::copy_n("IMPM", 4, v.begin());
  set16(v, 32, uint16_t(s.orders.size()));
  set16(v, 34, instruments ? 1 : 0);
  set16(v, 36, 1);
  set16(v, 38, uint16_t(s.patterns.size()));
  set16(v, 40, 0x214);
  set16(v, 42, 0x214);
  set16(v, 44, s.flags);
  v[48] = uint8_t(s.global);
  v[49] = 48;
  v[50] = uint8_t(s.speed);
  v[51] = uint8_t(s.tempo);
  for (int c = 0; c < 64; ++c) {
    v[64 + c] = c < s.channels ? 32 : 128;
    v[128 + c] = 64;
  }
  for (uint8_t o : s.orders) v.push_back(o);
  const size_t insPtr = v.size();
  if (instruments) put32(v, 0);
  const size_t smpPtr = v.size();
  put32(v, 0);
  const size_t patPtr = v.size();
  for (size_t i = 0; i < s.patterns.size(); ++i) put32(v, 0);
  if (instruments) {
    const size_t h = v.size();
    set32(v, insPtr, uint32_t(h));
    v.resize(h + 554, 0);
    std::copy_n("IMPI", 4, v.begin() + long(h));
    v[h + 24] = 128;
    v[h + 25] = 32;
    for (int k = 0; k < 120; ++k) {
      v[h + 64 + 2 * k] = uint8_t(k);
      v[h + 65 + 2 * k] = 1;
    }
    v[h + 304] = s.envelope.flags;
    v[h + 305] = uint8_t(s.envelope.nodes.size());
    v[h + 308] = uint8_t(s.envelope.sustainBegin);
    v[h + 309] = uint8_t(s.envelope.sustainEnd);
    for (size_t n = 0; n < s.envelope.nodes.size(); ++n) {
      v[h + 310 + 3 * n] = uint8_t(s.envelope.nodes[n].second);
      set16(v, h + 311 + 3 * n, uint16_t(s.envelope.nodes[n].first));
    }
  }
  const size_t smp = v.size();
  set32(v, smpPtr, uint32_t(smp));
  v.resize(smp + 80, 0);
  std::copy_n("IMPS", 4, v.begin() + long(smp));
  v[smp + 17] = 64;
  v[smp + 18] = 1 | 16;  // data, looping
  v[smp + 19] = uint8_t(s.sampleVolume);
  v[smp + 46] = 1;
  set32(v, smp + 48, s.sampleLength);
  set32(v, smp + 52, 0);
  set32(v, smp + 56, s.sampleLength);
  set32(v, smp + 60, 8363);
  set32(v, smp + 72, uint32_t(v.size()));
  for (uint32_t i = 0; i < s.sampleLength; ++i) v.push_back(uint8_t(i % 32 < 16 ? 72 : 184));
  for (size_t i = 0; i < s.patterns.size(); ++i) {
    const int rows = i < s.rows.size() ? s.rows[i] : 64;
    set32(v, patPtr + 4 * i, uint32_t(v.size()));
    std::vector<uint8_t> packed = packIT(s.patterns[i], rows);
    put16(v, uint32_t(packed.size()));
    put16(v, uint32_t(rows));
    put32(v, 0);
    v.insert(v.end(), packed.begin(), packed.end());
  }
  return v;
}

// A player on a bare mixer (22050 Hz, mono), ticked by hand: each tick()
// answers the mixer's callback as the mixer would.
template <class Song>
struct Rig {
  explicit Rig(const std::vector<uint8_t>& bytes, int reserved = 4) {
    mixer.setOutputRate(22050);
    mixer.setChannelCount(4);
    EXPECT_EQ(song.loadFromMemory(bytes.data(), uint32_t(bytes.size())), 0);
    player = song.createPlayer();
    player->setReservedChannelCount(reserved);
    player->setSong(&song);
    EXPECT_EQ(player->attachMixer(&mixer), 0);
  }
  ~Rig() {
    if (player) player->setSong(nullptr);
  }
  // Runs n ticks (the first call decodes row 0).
  void ticks(int n) {
    for (int i = 0; i < n; ++i) next = player->advance(next);
  }
  const AuSongChannelState& state(int c) const { return player->channelState(c); }
  AuMixerChannel* voice(int c) { return mixer.channel(player->reservedChannelCount() + c); }

  AuMixer mixer;
  Song song;
  std::unique_ptr<AuSongPlayer> player;
  int32_t next = 0;
};
using S3MRig = Rig<AuScreamTrackerSong>;
using ITRig = Rig<AuImpulseTrackerSong>;

constexpr int kC4 = 0x40;  // S3M C-4: half period (1712 * 16) >> 5 = 856
constexpr int kC5 = 0x50;

}  // namespace

// ---- Timing -------------------------------------------------------------------

TEST(SongPlayerTiming, TempoGivesFramesPerTickAndSpeedTicksPerRow) {
  struct Case {
    int tempo, speed, frames;
  } cases[] = {{125, 6, 441}, {20, 3, 1837}, {32, 1, 1837}, {255, 2, 216}};
  for (const Case& c : cases) {
    S3MSpec spec;
    spec.tempo = c.tempo;
    spec.speed = c.speed;
    S3MRig rig(buildS3M(spec));
    EXPECT_EQ(rig.player->tempo(), std::max(c.tempo, 32));
    EXPECT_EQ(rig.player->framesPerTick(), c.frames) << c.tempo;
    // Through the mixer's own callback: rows come every speed ticks.
    std::vector<int16_t> buf(size_t(c.frames) * c.speed * 5);
    rig.mixer.render(buf.data(), c.frames * c.speed * 5);
    EXPECT_EQ(rig.player->rowsPlayed(), 5u) << c.tempo;
    EXPECT_EQ(rig.player->row(), 4);
    EXPECT_EQ(rig.player->tick(), c.speed - 1);
  }
}

TEST(SongPlayerTiming, SpeedAndTempoEffectsChangeTheTiming) {
  S3MSpec spec;
  spec.patterns[0][0] = {{0, -1, 0, -1, fx('A'), 2}, {1, -1, 0, -1, fx('T'), 250}};
  spec.patterns[0][1] = {{0, -1, 0, -1, fx('T'), 10}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(1);
  EXPECT_EQ(rig.player->speed(), 2);
  EXPECT_EQ(rig.player->framesPerTick(), 22050 / 100);
  EXPECT_EQ(rig.next, 220);
  rig.ticks(2);  // row 1 after two ticks
  EXPECT_EQ(rig.player->row(), 1);
  EXPECT_EQ(rig.player->tempo(), 32);
}

TEST(SongPlayerTiming, WithoutASongTheCallbackIdles) {
  AuMixer mixer;
  mixer.setOutputRate(22050);
  AuScreamTrackerPlayer player;
  player.setReservedChannelCount(4);
  EXPECT_EQ(player.attachMixer(&mixer), 0);
  EXPECT_EQ(mixer.channelCount(), 4);
  EXPECT_EQ(AuSongPlayer::tickCallback(&mixer, &player, 0), AuSongPlayer::kIdleFrames);
  EXPECT_EQ(player.advance(441), AuSongPlayer::kIdleFrames);
  EXPECT_EQ(player.row(), 0);
  EXPECT_EQ(player.tick(), 0);
  EXPECT_TRUE(player.pendingOrder());
  // A song of the other format counts as none.
  ITSpec it;
  AuImpulseTrackerSong song;
  auto bytes = buildIT(it);
  ASSERT_EQ(song.loadFromMemory(bytes.data(), uint32_t(bytes.size())), 0);
  player.setSong(&song);
  EXPECT_EQ(player.song(), nullptr);
  EXPECT_EQ(player.advance(0), AuSongPlayer::kIdleFrames);
}

// ---- Orders, jumps and breaks ---------------------------------------------------

TEST(SongPlayerOrders, MarkersAreSkippedAndTheEndLoopsToTheStart) {
  S3MSpec spec;
  spec.speed = 1;
  spec.orders = {0, 254, 1, 255, 1};
  spec.patterns = {Pattern{}, Pattern{}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(1);
  EXPECT_EQ(rig.player->pattern(), 0);
  rig.ticks(64);
  EXPECT_EQ(rig.player->pattern(), 1);
  EXPECT_EQ(rig.player->orderIndex(), 2);
  rig.ticks(64);
  EXPECT_EQ(rig.player->pattern(), 0);
  EXPECT_EQ(rig.player->orderIndex(), 0);
  EXPECT_EQ(rig.player->songLoops(), 1u);
}

TEST(SongPlayerOrders, JumpsAndBreaks) {
  // Order 0 row 2: C05 (decimal, row 5) -> order 1 at row 5; order 1 row 6:
  // B03 -> order 3 at row 0; order 3 row 1: B00 with C12 -> order 0 row 12.
  S3MSpec spec;
  spec.speed = 1;
  spec.orders = {0, 1, 2, 3};
  spec.patterns.resize(4);
  spec.patterns[0][2] = {{0, -1, 0, -1, fx('C'), 0x05}};
  spec.patterns[1][6] = {{1, -1, 0, -1, fx('B'), 3}};
  spec.patterns[3][1] = {{0, -1, 0, -1, fx('C'), 0x12}, {1, -1, 0, -1, fx('B'), 0}};
  S3MRig rig(buildS3M(spec));
  struct Step {
    int ticks, order, row;
  } steps[] = {{3, 0, 2}, {1, 1, 5}, {1, 1, 6}, {1, 3, 0}, {1, 3, 1}, {1, 0, 12}};
  for (const Step& s : steps) {
    rig.ticks(s.ticks);
    EXPECT_EQ(rig.player->orderIndex(), s.order);
    EXPECT_EQ(rig.player->row(), s.row);
  }
}

TEST(SongPlayerOrders, ItBreakRowIsPlainAndPatternsHaveTheirOwnRowCounts) {
  ITSpec spec;
  spec.speed = 1;
  spec.orders = {0, 1, 255};
  spec.patterns.resize(2);
  spec.rows = {32, 100};
  spec.patterns[0][3] = {{0, -1, 0, -1, fx('C'), 0x12}};  // row 18
  ITRig rig(buildIT(spec));
  rig.ticks(5);
  EXPECT_EQ(rig.player->orderIndex(), 1);
  EXPECT_EQ(rig.player->row(), 18);
  rig.ticks(100 - 18);
  EXPECT_EQ(rig.player->orderIndex(), 0);
  EXPECT_EQ(rig.player->row(), 0);
  auto* it = static_cast<AuImpulseTrackerPlayer*>(rig.player.get());
  EXPECT_EQ(it->rowCount(), 32);
  rig.ticks(32);
  EXPECT_EQ(it->rowCount(), 100);
}

TEST(SongPlayerOrders, JumpsPastTheListAndBreaksPastThePatternStartOver) {
  S3MSpec spec;
  spec.speed = 1;
  spec.orders = {0, 1};
  spec.patterns.resize(2);
  spec.patterns[0][0] = {{0, -1, 0, -1, fx('C'), 0x99}};  // row 99: past the pattern
  spec.patterns[1][0] = {{0, -1, 0, -1, fx('B'), 40}};    // order 40: past the list
  S3MRig rig(buildS3M(spec));
  rig.ticks(2);
  EXPECT_EQ(rig.player->orderIndex(), 1);
  EXPECT_EQ(rig.player->row(), 0);
  rig.ticks(1);
  EXPECT_EQ(rig.player->orderIndex(), 0);
  EXPECT_EQ(rig.player->row(), 0);
  EXPECT_EQ(rig.player->songLoops(), 1u);
}

TEST(SongPlayerOrders, OrderListsWithoutAPlayablePatternIdle) {
  struct Case {
    std::vector<uint8_t> orders;
    bool plays;
  } cases[] = {
      {{254, 254, 254}, false}, {{255}, false}, {{7, 9, 254}, false},  // patterns 7, 9 missing
      {{7, 254, 0}, true},      {{}, false},
  };
  for (const Case& c : cases) {
    S3MSpec spec;
    spec.orders = c.orders;
    S3MRig rig(buildS3M(spec));
    rig.ticks(3);
    EXPECT_EQ(rig.player->stalled(), !c.plays);
    EXPECT_EQ(rig.next, c.plays ? 441 : AuSongPlayer::kIdleFrames);
    if (c.plays) {
      EXPECT_EQ(rig.player->orderIndex(), 2);
    }
  }
}

TEST(SongPlayerOrders, RestartAtAnotherOrder) {
  S3MSpec spec;
  spec.orders = {0, 1, 0};
  spec.patterns.resize(2);
  S3MRig rig(buildS3M(spec));
  rig.ticks(20);
  rig.player->restart();
  rig.player->setOrderIndex(1);
  rig.next = 0;
  rig.ticks(1);
  EXPECT_EQ(rig.player->orderIndex(), 1);
  EXPECT_EQ(rig.player->pattern(), 1);
  EXPECT_EQ(rig.player->row(), 0);
}

// ---- Effects --------------------------------------------------------------------

TEST(SongPlayerEffects, S3MVolumeSlides) {
  struct Case {
    int param;
    uint16_t flags;
    int volume;  // after one row of speed 6 from 64 (or 32 for the upward)
    int start;
  } cases[] = {
      {0x02, 0, 54, 64},      // 5 later ticks
      {0x02, 64, 52, 64},     // fast slides: also the first tick
      {0xF3, 0, 61, 64},      // fine: once
      {0x0F, 0, 0, 64},       // 15 per tick, clamped
      {0x30, 0, 47, 32},      // up 3 on 5 ticks
      {0x3F, 0, 35, 32},      // fine up
      {0x23, 0, 32, 32},      // neither: nothing
  };
  for (const Case& c : cases) {
    S3MSpec spec;
    spec.flags = c.flags;
    spec.patterns[0][0] = {{0, kC4, 1, c.start, fx('D'), c.param}};
    S3MRig rig(buildS3M(spec));
    rig.ticks(6);
    EXPECT_EQ(rig.state(0).volume, c.volume) << std::hex << c.param;
    EXPECT_EQ(rig.voice(0)->volume(), c.volume);  // global 64, player volume 256
  }
}

TEST(SongPlayerEffects, S3MVersion1300HasFastSlides) {
  S3MSpec spec;
  spec.version = 0x1300;
  spec.patterns[0][0] = {{0, kC4, 1, 64, fx('D'), 0x01}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(6);
  EXPECT_EQ(rig.state(0).volume, 58);
}

TEST(SongPlayerEffects, S3MPortamentos) {
  struct Case {
    int fx, param, note2, half;  // half period after one row (and the next for G)
  } cases[] = {
      {fx('E'), 0x20, -1, 856 + 5 * 128},
      {fx('E'), 0x40, -1, 856},  // step 256: nothing
      {fx('F'), 0x10, -1, 856 - 5 * 64},
      {fx('G'), 0x10, kC5, 536},  // toward 428 by 64
  };
  for (const Case& c : cases) {
    S3MSpec spec;
    spec.patterns[0][0] = {{0, kC4, 1, -1, 0, 0}};
    spec.patterns[0][1] = {{0, c.note2, 0, -1, c.fx, c.param}};
    S3MRig rig(buildS3M(spec));
    rig.ticks(1);
    EXPECT_EQ(rig.state(0).halfPeriod, 856);
    EXPECT_TRUE(rig.voice(0)->isPlaying());
    rig.ticks(11);  // to the end of row 1
    EXPECT_EQ(rig.state(0).halfPeriod, c.half) << c.fx << " " << c.param;
    EXPECT_EQ(rig.voice(0)->halfPeriod(), c.half);
  }
  // The tone portamento stops at its target.
  S3MSpec spec;
  spec.patterns[0][0] = {{0, kC4, 1, -1, 0, 0}};
  spec.patterns[0][1] = {{0, kC5, 0, -1, fx('G'), 0x10}};
  spec.patterns[0][2] = {{0, -1, 0, -1, fx('G'), 0}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(12);
  EXPECT_EQ(rig.state(0).halfPeriod, 536);
  rig.ticks(6);
  EXPECT_EQ(rig.state(0).halfPeriod, 428);
  rig.ticks(5);
  EXPECT_EQ(rig.state(0).halfPeriod, 428);
}

TEST(SongPlayerEffects, S3MVibratoLeavesTheHalfPeriod) {
  S3MSpec spec;
  spec.patterns[0][0] = {{0, kC4, 1, -1, fx('H'), 0x84}};  // speed 8, depth 16
  spec.patterns[0][1] = {{0, -1, 0, -1, fx('H'), 0}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(2);  // first later tick: position 0 -> d 0, then position 8
  EXPECT_EQ(rig.voice(0)->halfPeriod(), 856);
  rig.ticks(1);  // position 8: (180 * 16) >> 7 = 22
  EXPECT_EQ(rig.voice(0)->halfPeriod(), 856 + 22);
  rig.ticks(1);  // position 16: (255 * 16) >> 7 = 31
  EXPECT_EQ(rig.voice(0)->halfPeriod(), 856 + 31);
  rig.ticks(2);  // position 24, then 32 - 64 = -32: (0 * 16) >> 7, negated
  EXPECT_EQ(rig.voice(0)->halfPeriod(), 856);
  rig.ticks(2);  // row 1 (H00 goes on), position -24: -((180 * 16) >> 7)
  EXPECT_EQ(rig.voice(0)->halfPeriod(), 856 - 22);
  EXPECT_EQ(rig.state(0).halfPeriod, 856);
}

TEST(SongPlayerEffects, NoteCutSilencesOnItsTick) {
  S3MSpec spec;
  spec.patterns[0][0] = {{0, kC4, 1, 40, fx('S'), 0xC2}};
  spec.patterns[0][1] = {{0, -1, 0, -1, fx('D'), 0x01}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(2);
  EXPECT_EQ(rig.voice(0)->volume(), 40);
  rig.ticks(1);
  EXPECT_EQ(rig.voice(0)->volume(), 0);
  rig.ticks(10);  // a later slide does not bring the note back
  EXPECT_EQ(rig.voice(0)->volume(), 0);
  // A note cut in the note column stops the voice.
  S3MSpec cut;
  cut.patterns[0][0] = {{0, kC4, 1, -1, 0, 0}};
  cut.patterns[0][1] = {{0, 254, 0, -1, 0, 0}};
  S3MRig r2(buildS3M(cut));
  r2.ticks(1);
  EXPECT_TRUE(r2.voice(0)->isPlaying());
  r2.ticks(6);
  EXPECT_FALSE(r2.voice(0)->isPlaying());
}

TEST(SongPlayerEffects, VolumeGlobalVolumeAndPanReachTheVoice) {
  S3MSpec spec;
  spec.global = 32;
  spec.patterns[0][0] = {{0, kC4, 1, 64, fx('S'), 0x83}, {1, -1, 0, -1, fx('V'), 16}};
  spec.patterns[0][1] = {{0, kC4, 1, -1, 0, 0}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(1);
  EXPECT_EQ(rig.voice(0)->volume(), 32);  // the song's global volume 32
  EXPECT_EQ(rig.voice(0)->pan(), 0);      // channel setting 0; S83 waits for the next note
  rig.ticks(6);
  EXPECT_EQ(rig.voice(0)->volume(), 16);  // V16: the note routine uses the player's global volume
  EXPECT_EQ(rig.voice(0)->pan(), 3);
  rig.player->setVolume(128);
  EXPECT_EQ(rig.voice(0)->volume(), 16);  // setVolume uses the song's: 32 * 64 / 64 * 128 / 256
  rig.player->setVolume(0);
  EXPECT_EQ(rig.voice(0)->volume(), 0);
}

TEST(SongPlayerEffects, ItVolumeSlideRunsOnTwiceTheVolume) {
  // D01 from 64: 127 halved on an odd tick is 63; on the next (even) tick
  // 126 -> (125 + 1) / 2 = 63.
  ITSpec spec;
  spec.patterns[0][0] = {{0, 60, 1, 64, fx('D'), 0x01}};
  ITRig rig(buildIT(spec));
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).volume, 64);  // even tick 0: 127 rounds up
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).volume, 63);
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).volume, 63);
  // Voice volume: (128 * 63 / 128 * 256) / 256 = 63, envelope 64.
  EXPECT_EQ(rig.voice(0)->volume(), 63);
}

TEST(SongPlayerEffects, ItLinearPortamento) {
  // Note 60 (C-5): half period (1712 * 16) >> 5 = 856. E08: step 32,
  // L[7] = 487: each later tick 856 * 8679 / 8192.
  ITSpec spec;
  spec.patterns[0][0] = {{0, 60, 1, -1, fx('E'), 0x08}};
  ITRig rig(buildIT(spec));
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).halfPeriod, 856);
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).halfPeriod, 856 * 8679 / 8192);
  EXPECT_EQ(rig.voice(0)->halfPeriod(), 856 * 8679 / 8192);
  // F08 divides.
  ITSpec up;
  up.patterns[0][0] = {{0, 60, 1, -1, fx('F'), 0x08}};
  ITRig r2(buildIT(up));
  r2.ticks(2);
  EXPECT_EQ(r2.state(0).halfPeriod, 856 * 8192 / 8679);
}

TEST(SongPlayerEffects, ItVolumeEnvelopeInterpolatesSustainsAndReleases) {
  ITSpec spec;
  spec.flags = 4;
  spec.speed = 1;
  spec.envelope.flags = 1 | 4;
  spec.envelope.nodes = {{0, 64}, {10, 0}, {20, 32}};
  spec.envelope.sustainBegin = spec.envelope.sustainEnd = 1;
  spec.patterns[0][0] = {{0, 60, 1, 64, 0, 0}};
  spec.patterns[0][30] = {{0, 255, 0, -1, 0, 0}};  // note off
  ITRig rig(buildIT(spec));
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).envelopeValue, 64);
  rig.ticks(5);  // position 5: halfway to node 1
  EXPECT_EQ(rig.state(0).envelopeValue, 32);
  EXPECT_EQ(rig.voice(0)->volume(), 32 * 64 / 64);
  rig.ticks(5);  // position 10: node 1, the sustain point
  EXPECT_EQ(rig.state(0).envelopeValue, 0);
  rig.ticks(15);  // held at the sustain point while the note is down
  EXPECT_LE(rig.state(0).envelopeValue, 3);
  rig.ticks(30 - 26 + 12);  // released: on to node 2
  EXPECT_EQ(rig.state(0).envelopeValue, 32);
  EXPECT_TRUE(rig.state(0).free);
}

TEST(SongPlayerEffects, ItNewNotesTakeAFreeVoice) {
  ITSpec spec;
  spec.flags = 4;
  spec.speed = 1;
  spec.patterns[0][0] = {{0, 60, 1, -1, 0, 0}, {1, 64, 1, -1, 0, 0}};
  spec.patterns[0][1] = {{0, 62, 1, -1, 0, 0}};
  ITRig rig(buildIT(spec));
  auto* it = static_cast<AuImpulseTrackerPlayer*>(rig.player.get());
  rig.ticks(1);
  EXPECT_EQ(it->voiceOf(0), 0);
  EXPECT_EQ(it->voiceOf(1), 1);
  EXPECT_EQ(it->voiceOf(2), -1);
  rig.ticks(1);
  EXPECT_EQ(it->voiceOf(0), 0);  // its own voice, freed by the new note
  EXPECT_EQ(rig.state(0).semitone, 2);
}

// ---- Damaged songs ----------------------------------------------------------------

TEST(SongPlayerGuards, CellsNamingWhatTheSongLacksAreIgnored) {
  S3MSpec spec;
  spec.patterns[0][0] = {{0, kC4, 1, -1, 0, 0}, {1, 0x4C, 1, -1, 0, 0}, {2, kC4, 77, -1, 0, 0}};
  spec.patterns[0][1] = {{0, 0x4F, 99, 99, fx('G'), 0x10}, {3, kC4, 1, -1, fx('O'), 0xFF}};
  S3MRig rig(buildS3M(spec));
  rig.ticks(12);
  EXPECT_TRUE(rig.voice(0)->isPlaying());
  EXPECT_EQ(rig.state(0).halfPeriod, 856);  // semitone 15 set no target
  EXPECT_EQ(rig.state(0).volume, 64);       // volume byte 99 held at 64
  EXPECT_FALSE(rig.voice(1)->isPlaying());  // semitone 12: no note
  EXPECT_EQ(rig.state(2).sample, 0);        // instrument 77: none
  EXPECT_TRUE(rig.voice(3)->isPlaying());   // offset past the end: ignored
}

TEST(SongPlayerGuards, MoreChannelsThanVoicesAndCutRows) {
  S3MSpec spec;
  spec.channels = 32;
  for (int c = 0; c < 32; ++c) spec.patterns[0][0].push_back({c, kC4, 1, -1, 0, 0});
  auto bytes = buildS3M(spec);
  // Cut the file in the middle of the pattern data.
  bytes.resize(bytes.size() - 40);
  S3MRig rig(bytes);
  EXPECT_EQ(rig.mixer.channelCount(), 32);
  rig.ticks(64 * 6 * 2);
  EXPECT_TRUE(rig.voice(27)->isPlaying());
}

// ---- Outside modules through a headless device -------------------------------------

namespace {

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    backend = b.get();
    host::setBackend(std::move(b));
    dev.reset(static_cast<AuWin32AudioDevice*>(KRCreateAudioDevice()));
    ASSERT_TRUE(dev);
    ASSERT_EQ(dev->init(), 0);
    dev->setStereo(true);
    ASSERT_EQ(dev->enable(true), 0);
  }
  void TearDown() override {
    dev->enable(false);
    AuSongPlayer::forgetMixer(dev->getMixer());
    dev.reset();
  }

  struct Played {
    bool loaded = false;
    size_t samples = 0;
    int peak = 0;
    uint32_t rows = 0;
    uint32_t loops = 0;
  };

  // Plays a module for `seconds` of output (in 0.1 s pumps).
  Played play(const std::string& path, double seconds) {
    Played r;
    std::unique_ptr<AuSong> song;
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".s3m") song = std::make_unique<AuScreamTrackerSong>();
    else song = std::make_unique<AuImpulseTrackerSong>();
    if (song->load(path.c_str()) != 0) return r;
    r.loaded = true;
    std::unique_ptr<AuSongPlayer> player = song->createPlayer();
    EXPECT_TRUE(player);
    if (!player) return r;
    player->setReservedChannelCount(4);
    player->setSong(song.get());
    EXPECT_EQ(player->attachDevice(dev.get()), 0);
    host::HeadlessAudioOutput* out = backend->audio();
    EXPECT_NE(out, nullptr);
    if (!out) return r;
    out->captured().clear();
    const int pumps = int(seconds * 10);
    for (int i = 0; i < pumps; ++i) out->pump(2205);
    r.samples = out->captured().size();
    for (int16_t s : out->captured()) r.peak = std::max(r.peak, std::abs(int(s)));
    r.rows = player->rowsPlayed();
    r.loops = player->songLoops();
    player->setSong(nullptr);
    player.reset();
    return r;
  }

  static std::vector<std::string> files(const std::string& sub) {
    std::vector<std::string> v;
    std::string dir = std::string(VANTELO_TESTDATA_DIR) + "/modules/" + sub;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return v;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.is_regular_file()) v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  host::HeadlessBackend* backend = nullptr;
  std::unique_ptr<AuWin32AudioDevice> dev;
};

}  // namespace

TEST_F(ModuleTest, ShortEffectModulesPlayBounded) {
  auto list = files("");
  if (list.empty()) GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  int loaded = 0, heard = 0;
  for (const std::string& f : list) {
    Played p = play(f, 3.0);
    if (!p.loaded) continue;
    ++loaded;
    EXPECT_EQ(p.samples, size_t(30 * 2205 * 2)) << f;
    EXPECT_LE(p.peak, 32767) << f;
    if (p.peak > 0) ++heard;
  }
  std::printf("%d of %zu modules loaded, %d heard\n", loaded, list.size(), heard);
  EXPECT_GT(loaded, int(list.size()) / 2);
  EXPECT_GT(heard, loaded / 2);
}

TEST_F(ModuleTest, PatternJumpAndLoopModulesComeBackToTheStart) {
  // These tests are a few rows long and end by going back to the start
  // (through the end of their order lists or a jump).
  auto list = files("");
  if (list.empty()) GTEST_SKIP() << "outside test data missing: the modules of " << VANTELO_TESTDATA_DIR;
  for (const std::string& f : list) {
    std::string name = std::filesystem::path(f).filename().string();
    if (name.rfind("pattern_jump", 0) != 0 && name.rfind("set_position", 0) != 0) continue;
    Played p = play(f, 30.0);
    if (!p.loaded) continue;
    EXPECT_GT(p.rows, 0u) << name;
    EXPECT_GE(p.loops, 1u) << name << " rows " << p.rows;
  }
}

TEST_F(ModuleTest, WholeAndDamagedModulesNeverCrash) {
  for (const char* sub : {"f", "m", "p"}) {
    for (const std::string& f : files(sub)) {
      Played p = play(f, 2.0);
      if (p.loaded) {
        EXPECT_EQ(p.samples, size_t(20 * 2205 * 2)) << f;
      }
    }
  }
}

TEST_F(ModuleTest, SongVoicesSitAboveTheSampleVoices) {
  S3MSpec spec;
  spec.patterns[0][0] = {{0, kC4, 1, -1, 0, 0}};
  auto bytes = buildS3M(spec);
  AuScreamTrackerSong song;
  ASSERT_EQ(song.loadFromMemory(bytes.data(), uint32_t(bytes.size())), 0);
  auto player = song.createPlayer();
  player->setReservedChannelCount(4);
  player->setSong(&song);
  ASSERT_EQ(player->attachDevice(dev.get()), 0);
  EXPECT_EQ(dev->getMixer()->channelCount(), 8);
  EXPECT_EQ(dev->reservedChannelCount(), 4);
  backend->audio()->pump(100);
  EXPECT_FALSE(dev->getMixer()->channel(0)->isPlaying());
  EXPECT_TRUE(dev->getMixer()->channel(4)->isPlaying());
  // Taking the song away idles the player; destroying it leaves the mixer.
  player->setSong(nullptr);
  EXPECT_EQ(dev->getMixer()->channelCount(), 4);
  player.reset();
  backend->audio()->pump(100);
}
