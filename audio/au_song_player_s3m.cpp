// The S3M player: 64-row packed patterns, one channel state per song channel.
#include <algorithm>

#include "audio/au_mixer.h"
#include "audio/au_song.h"
#include "audio/au_song_player.h"

namespace {
enum : uint8_t {
  kFxA = 1, kFxB, kFxC, kFxD, kFxE, kFxF, kFxG, kFxH, kFxI, kFxJ, kFxK, kFxL, kFxM,
  kFxN, kFxO, kFxP, kFxQ, kFxR, kFxS, kFxT, kFxU, kFxV,
};
constexpr uint8_t kNoteCut = 254;

// Leaves out 0 (empty cell), 254 (cut) and 255 (none).
bool isNote(uint8_t n) { return n >= 1 && n <= 253; }
}  // namespace

AuScreamTrackerPlayer::AuScreamTrackerPlayer() {
  slideScale_ = 4;
  panMax_ = 15;
  resetFormatState();
}

AuScreamTrackerPlayer::~AuScreamTrackerPlayer() = default;

bool AuScreamTrackerPlayer::acceptsSong(const AuSong* song) const {
  return song->kind() == AuSong::Kind::ScreamTracker;
}

// Clearing the row is enough: S3M packing never refers back to earlier rows.
void AuScreamTrackerPlayer::resetFormatState() {
  for (auto& c : rowBuffer_) c = AuSongCell();
}

// Parameter 0x32 means row 32, not 50.
int AuScreamTrackerPlayer::breakRow(uint8_t param) const {
  // The row of a break is written in decimal digits.
  return (param >> 4) * 10 + (param & 15);
}

// Channel volume 32 under global volume 32 and player volume 256 gives 32 * 32 / 64 = 16, then 16
// * 256 / 256 = 16.
void AuScreamTrackerPlayer::applyVoiceVolume(int c, int global) {
  if (AuMixerChannel* w = voice(c)) w->setVolume((ch_[c].volume * global / 64 * volume_) / 256);
}

void AuScreamTrackerPlayer::setVolume(int volume) {
  // Voices are written below, so the output thread must be kept out by the device lock, taken
  // before the player's.
  Hold h(this);
  volume_ = std::clamp(volume, 0, 4096);
  const int g = song_ ? song_->globalVolume() : 64;
  for (int c = 0; c < songChannels_; ++c) applyVoiceVolume(c, g);
}

// Every entry is complete in itself: the low five bits name the channel, 32 announces note and
// instrument, 64 a volume, 128 effect and parameter. 0x61 is thus channel 1 followed by three
// bytes. Entries cut off by the end of the data leave the position at the end, so later rows are
// empty.
void AuScreamTrackerPlayer::unpackRow() {
  for (auto& c : rowBuffer_) c = AuSongCell();
  if (!readPos_) return;
  const uint8_t* p = readPos_;
  const uint8_t* end = readEnd_;
  while (p < end) {
    const uint8_t b = *p++;
    if (b == 0) break;
    AuSongCell& cell = rowBuffer_[b & 31];
    if (b & 32) {
      if (end - p < 2) { p = end; break; }
      cell.note = p[0];
      cell.instrument = p[1];
      p += 2;
    }
    if (b & 64) {
      if (end - p < 1) { p = end; break; }
      // Stored plus one so that volume 0 differs from no volume.
      cell.volume = uint8_t(p[0] + 1);
      p += 1;
    }
    if (b & 128) {
      if (end - p < 2) { p = end; break; }
      cell.effect = p[0];
      cell.param = p[1];
      p += 2;
    }
  }
  readPos_ = p;
}

bool AuScreamTrackerPlayer::rowHoldsNote(int c) const { return isNote(rowBuffer_[c & 31].note); }

// Each channel is finished before the next, so a global volume set by V reaches the notes of later
// channels in the same row, while earlier ones have already used the old value.
void AuScreamTrackerPlayer::playRow() {
  for (int c = 0; c < songChannels_; ++c) {
    triggerNote(c, rowBuffer_[c]);
    doRowEffect(c, rowBuffer_[c]);
  }
}

void AuScreamTrackerPlayer::doTick() {
  for (int c = 0; c < songChannels_; ++c) doTickEffect(c, rowBuffer_[c]);
}

// The order matters: the instrument brings its default volume, the note starts with that sample,
// and the volume byte then overrides the default.
void AuScreamTrackerPlayer::triggerNote(int c, const AuSongCell& cell) {
  AuSongChannelState& s = ch_[c];
  AuMixerChannel* w = voice(c);
  if (cell.instrument) {
    const AuSongSample* sp = songSample(cell.instrument);
    if (sp && sp->length > 0) {
      s.sample = cell.instrument;
      s.volume = std::min<int16_t>(sp->defaultVolume, 64);
      applyVoiceVolume(c, globalVolume_);
    }
  }
  if (isNote(cell.note) && cell.effect != kFxG) {
    const int semitone = cell.note & 15;
    // Byte 0x40 becomes octave 5, semitone 0.
    const int octave = (cell.note >> 4) + 1;
    // Semitones 12 to 15 name no note.
    if (semitone <= 11) {
      startNote(s, w, octave, semitone);
    }
  } else if (cell.note == kNoteCut) {
    if (w) w->stop();
  }
  if (cell.volume) {
    // Bit 7 is dropped before limiting: a byte of 200 gives 72, held to 64.
    s.volume = int16_t(std::min((cell.volume - 1) & 127, 64));
    applyVoiceVolume(c, globalVolume_);
  }
  // Sent on every row, even without a note, which takes back the period a vibrato left on the
  // voice.
  if (w) w->setPeriod(2 * s.halfPeriod);
}

void AuScreamTrackerPlayer::doRowEffect(int c, const AuSongCell& cell) {
  const uint8_t p = cell.param;
  AuSongChannelState& s = ch_[c];
  switch (cell.effect) {
    case kFxA: setSpeed(p); break;
    case kFxB: jumpToOrder(p); break;
    case kFxC: breakToRow(breakRow(p)); break;
    case kFxD: volumeSlide(c, p, true); break;
    case kFxE: portamentoDown(c, p, true); break;
    case kFxF: portamentoUp(c, p, true); break;
    case kFxG: tonePortamento(c, cell.note, p, true); break;
    // The first tick only sets depth and speed, so the answer is ignored.
    case kFxH: vibrato(c, p, true, false); break;
    case kFxK: volumeSlide(c, p, true); break;
    case kFxO: sampleOffset(c, p, true); break;
    case kFxS:
      // Only stored here; startNote passes it to the voice with the next note.
      if ((p >> 4) == 8) s.pan = p & 15;
      break;
    case kFxT: setTempo(p); break;
    // No voice is touched; the value counts when a channel's volume is next applied.
    case kFxV: globalVolume_ = std::min<int>(p, 64); break;
    default: break;
  }
}

void AuScreamTrackerPlayer::doTickEffect(int c, const AuSongCell& cell) {
  const uint8_t p = cell.param;
  AuSongChannelState& s = ch_[c];
  AuMixerChannel* w = voice(c);
  switch (cell.effect) {
    case kFxD: volumeSlide(c, p, false); break;
    case kFxE: portamentoDown(c, p, false); break;
    case kFxF: portamentoUp(c, p, false); break;
    case kFxG: tonePortamento(c, cell.note, p, false); break;
    case kFxH: {
      int32_t period = vibrato(c, p, false, false);
      // The period goes to the voice alone and halfPeriod stays as it was, so the vibrato swings
      // around the unchanged note.
      if (w) w->setPeriod(period);
      break;
    }
    case kFxK: {
      volumeSlide(c, p, false);
      // The parameter was used by the slide, so the vibrato continues with its stored settings.
      int32_t period = vibrato(c, 0, false, false);
      if (w) w->setPeriod(period);
      break;
    }
    case kFxS:
      // Note cut: silent from tick x on, and the channel stays so until a
      // new volume is given.
      if ((p >> 4) == 0xC && tick_ == (p & 15)) {
        // Both are needed: the state keeps later slides from starting at the old level, and the
        // voice must be told here because no pass at the end of the tick sends volumes.
        s.volume = 0;
        if (w) w->setVolume(0);
      }
      break;
    default: break;
  }
}
