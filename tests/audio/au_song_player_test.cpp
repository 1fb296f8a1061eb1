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
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "support/module_builder.h"

using namespace modtest;

namespace {

// ---- Songs ------------------------------------------------------------------

// The songs these tests play: `channels` channels (S3M alternately left and
// right), one looping square-wave sample of 2000 samples at volume 64
// (with IT also an instrument that maps every note to it, used when the
// flags ask for instruments), one empty pattern.
S3MDesc s3mSong(int channels = 4) {
  S3MDesc d;
  d.title = "test";
  d.orders = {0};
  d.patterns = {PatternDesc{}};
  for (int c = 0; c < 32; ++c) d.channels[c] = c < channels ? uint8_t(c % 2 ? 8 + c / 2 : c / 2) : 255;
  S3MSampleDesc smp;
  smp.length = 2000;
  smp.volume = 64;
  smp.flags = 1;  // looping
  for (uint32_t i = 0; i < smp.length; ++i) smp.data.push_back(uint8_t(i % 32 < 16 ? 200 : 56));
  d.samples = {smp};
  return d;
}

ITDesc itSong(int channels = 4) {
  ITDesc d;
  d.flags = 0;
  d.orders = {0};
  d.patterns = {PatternDesc{}};
  for (int c = 0; c < 64; ++c) d.pan[c] = c < channels ? 32 : 128;
  ITInstrumentDesc ins;
  std::fill(std::begin(ins.map), std::end(ins.map), uint8_t(1));
  d.instruments = {ins};
  ITSampleDesc smp;
  smp.flags = 1 | 16;  // data, looping
  smp.volume = 64;
  smp.length = 2000;
  for (uint32_t i = 0; i < smp.length; ++i) smp.data.push_back(uint8_t(i % 32 < 16 ? 72 : 184));
  d.samples = {smp};
  return d;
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

// Renders `frames` frames through the mixer (and so the player's ticks):
// the sums of the magnitudes of the left and right samples (stereo), or
// of the only channel in `.first` (mono).
std::pair<int64_t, int64_t> renderSides(AuMixer& mixer, int frames) {
  const int per = mixer.stereo() ? 2 : 1;
  std::vector<int16_t> buf(size_t(frames) * per);
  mixer.render(buf.data(), frames);
  std::pair<int64_t, int64_t> sum{0, 0};
  for (int f = 0; f < frames; ++f) {
    sum.first += std::abs(int(buf[size_t(f) * per]));
    if (per == 2) sum.second += std::abs(int(buf[size_t(f) * per + 1]));
  }
  return sum;
}

}  // namespace

// ---- Timing -------------------------------------------------------------------

TEST(SongPlayerTiming, TempoGivesFramesPerTickAndSpeedTicksPerRow) {
  struct Case {
    int tempo, speed, frames;
  } cases[] = {{125, 6, 441}, {20, 3, 1837}, {32, 1, 1837}, {255, 2, 216}};
  for (const Case& c : cases) {
    S3MDesc desc = s3mSong();
    desc.tempo = c.tempo;
    desc.speed = c.speed;
    S3MRig rig(buildS3M(desc).file);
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
  S3MDesc desc = s3mSong();
  desc.patterns[0].rows[0] = {{0, -1, 0, -1, fx('A'), 2}, {1, -1, 0, -1, fx('T'), 250}};
  desc.patterns[0].rows[1] = {{0, -1, 0, -1, fx('T'), 10}};
  S3MRig rig(buildS3M(desc).file);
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
  ITDesc it = itSong();
  AuImpulseTrackerSong song;
  auto bytes = buildIT(it).file;
  ASSERT_EQ(song.loadFromMemory(bytes.data(), uint32_t(bytes.size())), 0);
  player.setSong(&song);
  EXPECT_EQ(player.song(), nullptr);
  EXPECT_EQ(player.advance(0), AuSongPlayer::kIdleFrames);
}

// ---- Orders, jumps and breaks ---------------------------------------------------

TEST(SongPlayerOrders, MarkersAreSkippedAndTheEndLoopsToTheStart) {
  S3MDesc desc = s3mSong();
  desc.speed = 1;
  desc.orders = {0, 254, 1, 255, 1};
  desc.patterns = {PatternDesc{}, PatternDesc{}};
  S3MRig rig(buildS3M(desc).file);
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
  S3MDesc desc = s3mSong();
  desc.speed = 1;
  desc.orders = {0, 1, 2, 3};
  desc.patterns.resize(4);
  desc.patterns[0].rows[2] = {{0, -1, 0, -1, fx('C'), 0x05}};
  desc.patterns[1].rows[6] = {{1, -1, 0, -1, fx('B'), 3}};
  desc.patterns[3].rows[1] = {{0, -1, 0, -1, fx('C'), 0x12}, {1, -1, 0, -1, fx('B'), 0}};
  S3MRig rig(buildS3M(desc).file);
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
  ITDesc desc = itSong();
  desc.speed = 1;
  desc.orders = {0, 1, 255};
  desc.patterns.resize(2);
  desc.patterns[0].rowCount = 32;
  desc.patterns[1].rowCount = 100;
  desc.patterns[0].rows[3] = {{0, -1, 0, -1, fx('C'), 0x12}};  // row 18
  ITRig rig(buildIT(desc).file);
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
  S3MDesc desc = s3mSong();
  desc.speed = 1;
  desc.orders = {0, 1};
  desc.patterns.resize(2);
  desc.patterns[0].rows[0] = {{0, -1, 0, -1, fx('C'), 0x99}};  // row 99: past the pattern
  desc.patterns[1].rows[0] = {{0, -1, 0, -1, fx('B'), 40}};    // order 40: past the list
  S3MRig rig(buildS3M(desc).file);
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
    S3MDesc desc = s3mSong();
    desc.orders = c.orders;
    S3MRig rig(buildS3M(desc).file);
    rig.ticks(3);
    EXPECT_EQ(rig.player->stalled(), !c.plays);
    EXPECT_EQ(rig.next, c.plays ? 441 : AuSongPlayer::kIdleFrames);
    if (c.plays) {
      EXPECT_EQ(rig.player->orderIndex(), 2);
    }
  }
}

TEST(SongPlayerOrders, LoopsCountOnlyReturnsToRowsAlreadyPlayed) {
  // Speed 1: one row a tick. After `ticks` rows no loop has been counted;
  // the next row is one played before and counts one.
  const Cell jumpTo0 = {0, -1, 0, -1, fx('B'), 0};
  struct Case {
    const char* what;
    Bytes orders;
    std::vector<Rows> patterns;
    int ticks;
  } cases[] = {
      {"the end of the list", {0}, {{}}, 64},
      {"a jump to later rows of the same order (row 1: B00 C10, to row 10)",
       {0}, {{{1, {jumpTo0, {1, -1, 0, -1, fx('C'), 0x10}}}}}, 2 + 54},
      {"a jump back to the first order", {0, 1}, {{}, {{0, {jumpTo0}}}}, 64 + 1},
      {"a jump forward over an order not played (B02)", {0, 1, 2}, {{{0, {{0, -1, 0, -1, fx('B'), 2}}}}, {}, {}},
       1 + 64},
      {"a break into rows of an order played before (B00 C05)", {0, 1},
       {{}, {{0, {jumpTo0, {1, -1, 0, -1, fx('C'), 0x05}}}}}, 64 + 1},
  };
  for (const Case& c : cases) {
    S3MDesc desc = s3mSong();
    desc.speed = 1;
    desc.orders = c.orders;
    desc.patterns.clear();
    for (const Rows& r : c.patterns) {
      desc.patterns.emplace_back();
      desc.patterns.back().rows = r;
    }
    S3MRig rig(buildS3M(desc).file);
    rig.ticks(c.ticks);
    EXPECT_EQ(rig.player->songLoops(), 0u) << c.what;
    rig.ticks(1);
    EXPECT_EQ(rig.player->songLoops(), 1u) << c.what;
    EXPECT_EQ(rig.player->rowsPlayed(), uint32_t(c.ticks + 1)) << c.what;
  }
}

TEST(SongPlayerOrders, RestartAtAnotherOrder) {
  S3MDesc desc = s3mSong();
  desc.orders = {0, 1, 0};
  desc.patterns.resize(2);
  S3MRig rig(buildS3M(desc).file);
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
    S3MDesc desc = s3mSong();
    desc.flags = c.flags;
    desc.patterns[0].rows[0] = {{0, kC4, 1, c.start, fx('D'), c.param}};
    S3MRig rig(buildS3M(desc).file);
    rig.ticks(6);
    EXPECT_EQ(rig.state(0).volume, c.volume) << std::hex << c.param;
    EXPECT_EQ(rig.voice(0)->volume(), c.volume);  // global 64, player volume 256
  }
}

TEST(SongPlayerEffects, S3MVersion1300HasFastSlides) {
  S3MDesc desc = s3mSong();
  desc.version = 0x1300;
  desc.patterns[0].rows[0] = {{0, kC4, 1, 64, fx('D'), 0x01}};
  S3MRig rig(buildS3M(desc).file);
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
    S3MDesc desc = s3mSong();
    desc.patterns[0].rows[0] = {{0, kC4, 1, -1, 0, 0}};
    desc.patterns[0].rows[1] = {{0, c.note2, 0, -1, c.fx, c.param}};
    S3MRig rig(buildS3M(desc).file);
    rig.ticks(1);
    EXPECT_EQ(rig.state(0).halfPeriod, 856);
    EXPECT_TRUE(rig.voice(0)->isPlaying());
    rig.ticks(11);  // to the end of row 1
    EXPECT_EQ(rig.state(0).halfPeriod, c.half) << c.fx << " " << c.param;
    EXPECT_EQ(rig.voice(0)->halfPeriod(), c.half);
  }
  // The tone portamento stops at its target.
  S3MDesc desc = s3mSong();
  desc.patterns[0].rows[0] = {{0, kC4, 1, -1, 0, 0}};
  desc.patterns[0].rows[1] = {{0, kC5, 0, -1, fx('G'), 0x10}};
  desc.patterns[0].rows[2] = {{0, -1, 0, -1, fx('G'), 0}};
  S3MRig rig(buildS3M(desc).file);
  rig.ticks(12);
  EXPECT_EQ(rig.state(0).halfPeriod, 536);
  rig.ticks(6);
  EXPECT_EQ(rig.state(0).halfPeriod, 428);
  rig.ticks(5);
  EXPECT_EQ(rig.state(0).halfPeriod, 428);
}

TEST(SongPlayerEffects, S3MVibratoLeavesTheHalfPeriod) {
  S3MDesc desc = s3mSong();
  desc.patterns[0].rows[0] = {{0, kC4, 1, -1, fx('H'), 0x84}};  // speed 8, depth 16
  desc.patterns[0].rows[1] = {{0, -1, 0, -1, fx('H'), 0}};
  S3MRig rig(buildS3M(desc).file);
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
  S3MDesc desc = s3mSong();
  desc.patterns[0].rows[0] = {{0, kC4, 1, 40, fx('S'), 0xC2}};
  desc.patterns[0].rows[1] = {{0, -1, 0, -1, fx('D'), 0x01}};
  S3MRig rig(buildS3M(desc).file);
  rig.ticks(2);
  EXPECT_EQ(rig.voice(0)->volume(), 40);
  rig.ticks(1);
  EXPECT_EQ(rig.voice(0)->volume(), 0);
  rig.ticks(10);  // a later slide does not bring the note back
  EXPECT_EQ(rig.voice(0)->volume(), 0);
  // A note cut in the note column stops the voice.
  S3MDesc cut = s3mSong();
  cut.patterns[0].rows[0] = {{0, kC4, 1, -1, 0, 0}};
  cut.patterns[0].rows[1] = {{0, 254, 0, -1, 0, 0}};
  S3MRig r2(buildS3M(cut).file);
  r2.ticks(1);
  EXPECT_TRUE(r2.voice(0)->isPlaying());
  r2.ticks(6);
  EXPECT_FALSE(r2.voice(0)->isPlaying());
}

TEST(SongPlayerEffects, VolumeGlobalVolumeAndPanReachTheVoice) {
  S3MDesc desc = s3mSong();
  desc.globalVolume = 32;
  desc.patterns[0].rows[0] = {{0, kC4, 1, 64, fx('S'), 0x83}, {1, -1, 0, -1, fx('V'), 16}};
  desc.patterns[0].rows[1] = {{0, kC4, 1, -1, 0, 0}};
  S3MRig rig(buildS3M(desc).file);
  rig.ticks(1);
  EXPECT_EQ(rig.voice(0)->volume(), 32);  // the song's global volume 32
  EXPECT_EQ(rig.voice(0)->pan(), 15);     // channel setting 0: all left; S83 waits for the next note
  rig.ticks(6);
  EXPECT_EQ(rig.voice(0)->volume(), 16);  // V16: the note routine uses the player's global volume
  EXPECT_EQ(rig.voice(0)->pan(), 15 - 3);  // 3 from the left
  rig.player->setVolume(128);
  EXPECT_EQ(rig.voice(0)->volume(), 16);  // setVolume uses the song's: 32 * 64 / 64 * 128 / 256
  rig.player->setVolume(0);
  EXPECT_EQ(rig.voice(0)->volume(), 0);
}

TEST(SongPlayerEffects, ItVolumeSlideRunsOnTwiceTheVolume) {
  // D01 from 64: 127 halved on an odd tick is 63; on the next (even) tick
  // 126 -> (125 + 1) / 2 = 63.
  ITDesc desc = itSong();
  desc.patterns[0].rows[0] = {{0, 60, 1, 64, fx('D'), 0x01}};
  ITRig rig(buildIT(desc).file);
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
  ITDesc desc = itSong();
  desc.patterns[0].rows[0] = {{0, 60, 1, -1, fx('E'), 0x08}};
  ITRig rig(buildIT(desc).file);
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).halfPeriod, 856);
  rig.ticks(1);
  EXPECT_EQ(rig.state(0).halfPeriod, 856 * 8679 / 8192);
  EXPECT_EQ(rig.voice(0)->halfPeriod(), 856 * 8679 / 8192);
  // F08 divides.
  ITDesc up = itSong();
  up.patterns[0].rows[0] = {{0, 60, 1, -1, fx('F'), 0x08}};
  ITRig r2(buildIT(up).file);
  r2.ticks(2);
  EXPECT_EQ(r2.state(0).halfPeriod, 856 * 8192 / 8679);
}

TEST(SongPlayerEffects, ItVolumeEnvelopeInterpolatesSustainsAndReleases) {
  ITDesc desc = itSong();
  desc.flags = 4;
  desc.speed = 1;
  desc.instruments[0].envelope = itEnvelope(1 | 4, {{0, 64}, {10, 0}, {20, 32}}, 1, 1);
  desc.patterns[0].rows[0] = {{0, 60, 1, 64, 0, 0}};
  desc.patterns[0].rows[30] = {{0, 255, 0, -1, 0, 0}};  // note off
  ITRig rig(buildIT(desc).file);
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
  ITDesc desc = itSong();
  desc.flags = 4;
  desc.speed = 1;
  desc.patterns[0].rows[0] = {{0, 60, 1, -1, 0, 0}, {1, 64, 1, -1, 0, 0}};
  desc.patterns[0].rows[1] = {{0, 62, 1, -1, 0, 0}};
  ITRig rig(buildIT(desc).file);
  auto* it = static_cast<AuImpulseTrackerPlayer*>(rig.player.get());
  rig.ticks(1);
  EXPECT_EQ(it->voiceOf(0), 0);
  EXPECT_EQ(it->voiceOf(1), 1);
  EXPECT_EQ(it->voiceOf(2), -1);
  rig.ticks(1);
  EXPECT_EQ(it->voiceOf(0), 0);  // its own voice, freed by the new note
  EXPECT_EQ(rig.state(0).semitone, 2);
}

// ---- Voices ---------------------------------------------------------------------

TEST(SongPlayerVoices, ChannelPansCountFromTheLeft) {
  // One note on channel 0, mixed in stereo: which sides hear it.
  struct Case {
    const char* what;
    bool it;
    uint8_t setting;  // S3M channel setting, IT channel pan byte
    int storedPan;    // S3M stored default pan byte, -1 none
    bool left, right;
  } cases[] = {
      {"S3M channel setting 3 (left)", false, 3, -1, true, false},
      {"S3M channel setting 12 (right)", false, 12, -1, false, true},
      {"S3M stored pan 0 (left)", false, 12, 0x20, true, false},
      {"S3M stored pan 15 (right)", false, 3, 0x2F, false, true},
      {"IT pan 0 (left)", true, 0, -1, true, false},
      {"IT pan 64 (right)", true, 64, -1, false, true},
      {"IT pan 32 (middle)", true, 32, -1, true, true},
  };
  for (const Case& c : cases) {
    std::pair<int64_t, int64_t> sides;
    if (c.it) {
      ITDesc desc = itSong(1);
      desc.pan[0] = c.setting;
      desc.patterns[0].rows[0] = {{0, 60, 1, -1, 0, 0}};
      ITRig rig(buildIT(desc).file);
      rig.mixer.setStereo(true);
      sides = renderSides(rig.mixer, 2000);
    } else {
      S3MDesc desc = s3mSong(1);
      desc.channels[0] = c.setting;
      if (c.storedPan >= 0) {
        desc.defaultPans = 252;
        desc.pans.assign(32, 0);
        desc.pans[0] = uint8_t(c.storedPan);
      }
      desc.patterns[0].rows[0] = {{0, kC4, 1, -1, 0, 0}};
      S3MRig rig(buildS3M(desc).file);
      rig.mixer.setStereo(true);
      sides = renderSides(rig.mixer, 2000);
    }
    EXPECT_EQ(sides.first > 0, c.left) << c.what;
    EXPECT_EQ(sides.second > 0, c.right) << c.what;
    if (c.left && c.right) {
      EXPECT_NEAR(double(sides.first) / double(sides.second), 8.0 / 7.0, 0.01) << c.what;  // the mixer's pan 8
    }
  }
}

TEST(SongPlayerVoices, ItVoicesTakeThePanOfTheChannelWhoseNoteTheyPlay) {
  // Four channels panned 4, 7, 10 and 7 of 16. With instruments, voices are
  // handed out from any free one: the notes on channels 1 to 3 take voices
  // 0 to 2, and each must sound at its own channel's pan (the mixer's pan
  // mirrors it: 16 - pan).
  ITDesc desc = itSong(4);
  desc.flags = 4;
  desc.speed = 1;
  const uint8_t pans[4] = {16, 28, 40, 28};
  std::copy(std::begin(pans), std::end(pans), desc.pan);
  desc.patterns[0].rows[0] = {{1, 60, 1, -1, 0, 0}, {2, 60, 1, -1, 0, 0}, {3, 60, 1, -1, 0, 0}};
  // Row 1: S8x on channel 2 moves that channel; its next note (row 2)
  // keeps the new pan, on whichever voice it lands.
  desc.patterns[0].rows[1] = {{2, -1, 0, -1, fx('S'), 0x82}};
  desc.patterns[0].rows[2] = {{2, 62, 1, -1, 0, 0}};
  ITRig rig(buildIT(desc).file);
  auto* it = static_cast<AuImpulseTrackerPlayer*>(rig.player.get());
  rig.ticks(1);
  for (int c = 1; c < 4; ++c) {
    ASSERT_GE(it->voiceOf(c), 0) << c;
    EXPECT_EQ(rig.voice(it->voiceOf(c))->pan(), 16 - pans[c] / 4) << "channel " << c;
  }
  rig.ticks(2);
  ASSERT_GE(it->voiceOf(2), 0);
  EXPECT_EQ(rig.voice(it->voiceOf(2))->pan(), 16 - 2);
}

TEST(SongPlayerVoices, ItMutedChannelsAreSilentButTheirJumpsCount) {
  // Channel 0 sounds; channel 1 is muted (bit 7 over pan 32) and is the
  // last channel, so the song's channel count is 1. Its note is not heard,
  // but its break (order 0 row 2: C05) and jump (order 1 row 6: B00) run.
  ITDesc desc = itSong(1);
  desc.speed = 1;
  desc.pan[1] = 0x80 | 32;
  desc.orders = {0, 1, 255};
  desc.patterns.resize(2);
  desc.patterns[0].rows[2] = {{1, -1, 0, -1, fx('C'), 0x05}};
  desc.patterns[1].rows[6] = {{1, -1, 0, -1, fx('B'), 0}};
  ITRig rig(buildIT(desc).file);
  EXPECT_EQ(rig.song.channel(1)->enabled, 0);
  EXPECT_EQ(rig.song.channel(1)->muted, 1);
  struct Step {
    int ticks, order, row;
  } steps[] = {{3, 0, 2}, {1, 1, 5}, {1, 1, 6}, {1, 0, 0}};
  for (const Step& s : steps) {
    rig.ticks(s.ticks);
    EXPECT_EQ(rig.player->orderIndex(), s.order);
    EXPECT_EQ(rig.player->row(), s.row);
  }

  // A muted channel below one that sounds keeps its voice, silent.
  ITDesc quiet = itSong(2);
  quiet.pan[0] = 0x80 | 32;
  quiet.patterns[0].rows[0] = {{0, 60, 1, -1, 0, 0}};
  ITRig muted(buildIT(quiet).file);
  EXPECT_EQ(muted.player->songChannelCount(), 2);
  EXPECT_EQ(renderSides(muted.mixer, 2000).first, 0);
  quiet.pan[0] = 32;
  ITRig heard(buildIT(quiet).file);
  EXPECT_GT(renderSides(heard.mixer, 2000).first, 0);
}

TEST(SongPlayerVoices, SongsWiderThanTheMixerGiveVoicesToTheChannelsThatPlay) {
  // 32 enabled channels and 4 reserved voices leave 28 mixer voices.
  {  // S3M: notes on channels 29 to 31 only.
    S3MDesc desc = s3mSong();
    for (int c = 0; c < 32; ++c) desc.channels[c] = uint8_t(c % 16);
    desc.patterns[0].rows[0] = {{29, kC4, 1, -1, 0, 0}, {30, kC4, 1, -1, 0, 0}, {31, kC4, 1, -1, 0, 0}};
    S3MRig rig(buildS3M(desc).file);
    EXPECT_EQ(rig.player->songChannelCount(), 32);
    EXPECT_EQ(rig.mixer.channelCount(), 32);
    EXPECT_EQ(rig.player->voiceSlot(0), -1);
    for (int c = 29; c < 32; ++c) EXPECT_EQ(rig.player->voiceSlot(c), c - 29) << c;
    EXPECT_GT(renderSides(rig.mixer, 1000).first, 0);
    for (int v = 4; v < 7; ++v) EXPECT_TRUE(rig.mixer.channel(v)->isPlaying()) << v;
  }
  {  // IT without instruments: the note on channel 31 alone.
    ITDesc desc = itSong(32);
    desc.patterns[0].rows[0] = {{31, 60, 1, -1, 0, 0}};
    ITRig rig(buildIT(desc).file);
    EXPECT_EQ(rig.player->voiceSlot(31), 0);
    EXPECT_GT(renderSides(rig.mixer, 1000).first, 0);
    EXPECT_TRUE(rig.mixer.channel(4)->isPlaying());
  }
  {  // IT with instruments: only voice indexes that have a mixer voice are
     // handed out. Row 0: 32 notes for 28 voices; row 1 cuts channels 0 to
     // 3; row 2 plays channels 28 to 31 on the voices the cut freed.
    ITDesc desc = itSong(32);
    desc.flags = 4;
    desc.speed = 1;
    for (int c = 0; c < 32; ++c) desc.patterns[0].rows[0].push_back({c, 60, 1, -1, 0, 0});
    for (int c = 0; c < 4; ++c) desc.patterns[0].rows[1].push_back({c, 254, 0, -1, 0, 0});
    for (int c = 28; c < 32; ++c) desc.patterns[0].rows[2].push_back({c, 62, 1, -1, 0, 0});
    ITRig rig(buildIT(desc).file);
    auto* it = static_cast<AuImpulseTrackerPlayer*>(rig.player.get());
    rig.ticks(1);
    for (int c = 0; c < 32; ++c) EXPECT_EQ(it->voiceOf(c), c < 28 ? c : -1) << c;
    rig.ticks(2);
    for (int c = 28; c < 32; ++c) {
      EXPECT_EQ(it->voiceOf(c), c - 28) << c;
      EXPECT_TRUE(rig.mixer.channel(4 + c - 28)->isPlaying()) << c;
    }
  }
  {  // A song that fits keeps channel c on voice c, notes or not.
    S3MDesc desc = s3mSong(4);
    desc.patterns[0].rows[0] = {{3, kC4, 1, -1, 0, 0}};
    S3MRig rig(buildS3M(desc).file);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rig.player->voiceSlot(c), c);
    EXPECT_EQ(rig.player->voiceSlot(4), -1);
  }
}

TEST(SongPlayerVoices, UnsignedAndPackedSamplesPlayAsTheirLevels) {
  // A sample held at one level: the middle of its range is silence, a
  // level above it is heard.
  struct Case {
    const char* what;
    bool it, wide;
    uint8_t pack;  // S3M packing; IT convert flags (0: unsigned)
    Bytes frame;   // one sample value, repeated
    bool heard;
  } cases[] = {
      {"S3M unsigned 16-bit, middle", false, true, 0, {0x00, 0x80}, false},
      {"S3M unsigned 16-bit, above", false, true, 0, {0x00, 0xC0}, true},
      {"S3M unsigned 8-bit, middle", false, false, 0, {0x80}, false},
      {"S3M packed: silent whatever its bytes", false, false, 4, {0x5A}, false},
      {"IT unsigned 8-bit, middle", true, false, 0, {0x80}, false},
      {"IT unsigned 8-bit, above", true, false, 0, {0xC0}, true},
      {"IT unsigned 16-bit, middle", true, true, 0, {0x00, 0x80}, false},
      {"IT convert 0xFF (packed deltas): silent whatever its bytes", true, false, 0xFF, {0x5A}, false},
  };
  for (const Case& c : cases) {
    Bytes data;
    for (int i = 0; i < 256; ++i) data.insert(data.end(), c.frame.begin(), c.frame.end());
    std::pair<int64_t, int64_t> level;
    if (c.it) {
      ITDesc desc = itSong(1);
      desc.samples[0].flags = uint8_t(1 | 16 | (c.wide ? 2 : 0));
      desc.samples[0].convert = c.pack;
      desc.samples[0].length = 256;
      desc.samples[0].data = data;
      desc.patterns[0].rows[0] = {{0, 60, 1, -1, 0, 0}};
      ITRig rig(buildIT(desc).file);
      level = renderSides(rig.mixer, 1000);
      EXPECT_EQ(rig.mixer.channel(4)->isPlaying(), c.pack == 0) << c.what;
    } else {
      S3MDesc desc = s3mSong(1);
      desc.sampleFormat = 2;  // unsigned
      desc.samples[0].flags = uint8_t(1 | (c.wide ? 4 : 0));
      desc.samples[0].pack = c.pack;
      desc.samples[0].length = 256;
      desc.samples[0].data = data;
      desc.patterns[0].rows[0] = {{0, kC4, 1, -1, 0, 0}};
      S3MRig rig(buildS3M(desc).file);
      level = renderSides(rig.mixer, 1000);
      EXPECT_EQ(rig.mixer.channel(4)->isPlaying(), c.pack == 0) << c.what;
    }
    EXPECT_EQ(level.first > 0, c.heard) << c.what;
  }
}

// ---- Damaged songs ----------------------------------------------------------------

TEST(SongPlayerGuards, CellsNamingWhatTheSongLacksAreIgnored) {
  S3MDesc desc = s3mSong();
  desc.patterns[0].rows[0] = {{0, kC4, 1, -1, 0, 0}, {1, 0x4C, 1, -1, 0, 0}, {2, kC4, 77, -1, 0, 0}};
  desc.patterns[0].rows[1] = {{0, 0x4F, 99, 99, fx('G'), 0x10}, {3, kC4, 1, -1, fx('O'), 0xFF}};
  S3MRig rig(buildS3M(desc).file);
  rig.ticks(12);
  EXPECT_TRUE(rig.voice(0)->isPlaying());
  EXPECT_EQ(rig.state(0).halfPeriod, 856);  // semitone 15 set no target
  EXPECT_EQ(rig.state(0).volume, 64);       // volume byte 99 held at 64
  EXPECT_FALSE(rig.voice(1)->isPlaying());  // semitone 12: no note
  EXPECT_EQ(rig.state(2).sample, 0);        // instrument 77: none
  EXPECT_TRUE(rig.voice(3)->isPlaying());   // offset past the end: ignored
}

TEST(SongPlayerGuards, MoreChannelsThanVoicesAndCutRows) {
  S3MDesc desc = s3mSong(32);
  for (int c = 0; c < 32; ++c) desc.patterns[0].rows[0].push_back({c, kC4, 1, -1, 0, 0});
  auto bytes = buildS3M(desc).file;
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
  S3MDesc desc = s3mSong();
  desc.patterns[0].rows[0] = {{0, kC4, 1, -1, 0, 0}};
  auto bytes = buildS3M(desc).file;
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
