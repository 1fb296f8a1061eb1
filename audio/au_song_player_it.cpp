// The IT player: packed patterns of their own row counts, voice indexes
// mapped to song channels, linear slides and volume envelopes.
#include <algorithm>

#include "audio/au_mixer.h"
#include "audio/au_song.h"
#include "audio/au_song_player.h"

namespace {
// Values follow the alphabet from A = 1, the numbering of AuSongCell::effect, so decoded effect
// bytes are compared as read. The order must stay unbroken, even across letters the player does
// not handle.
enum : uint8_t {
  kFxA = 1, kFxB, kFxC, kFxD, kFxE, kFxF, kFxG, kFxH, kFxI, kFxJ, kFxK, kFxL, kFxM,
  kFxN, kFxO, kFxP, kFxQ, kFxR, kFxS, kFxT,
};
constexpr uint8_t kNoteCut = 254;
constexpr uint8_t kNoteOff = 255;
constexpr uint16_t kOldEffects = 16;
// Volume-column tone portamento (volume byte + 1 of 194..203).
const uint8_t kPortaVolume[10] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 255};

// Rejects 0, which marks an empty cell, as well as the cut and off codes 254 and 255.
bool isNote(uint8_t n) { return n >= 1 && n <= 119; }
// Takes the cell's volume, which is the packed byte plus one; triggerNote takes the one off first
// and so compares with 193..202.
bool isPortaVolume(uint8_t v) { return v >= 194 && v <= 203; }
// Fixed-point unit of the slide table: an entry l stands for the ratio (8192 + l) / 8192.
constexpr int kOne = 8192;
}  // namespace

AuImpulseTrackerPlayer::AuImpulseTrackerPlayer() {
  slideScale_ = 4;
  panMax_ = 16;
  linearSlideTable_ = kLinearSlideTable;
  resetFormatState();
}

AuImpulseTrackerPlayer::~AuImpulseTrackerPlayer() = default;

bool AuImpulseTrackerPlayer::acceptsSong(const AuSong* song) const {
  return song->kind() == AuSong::Kind::ImpulseTracker;
}

// The cast is unchecked. It holds because setSong treats a song that fails acceptsSong as none, so
// song_ is an IT song or null.
const AuImpulseTrackerSong* AuImpulseTrackerPlayer::itSong() const {
  return static_cast<const AuImpulseTrackerSong*>(song_);
}

bool AuImpulseTrackerPlayer::usesInstruments() const { return song_ && itSong()->useInstruments(); }

// Forgets the packing state of earlier rows, so that a pattern cannot inherit masks or last values
// from whatever was decoded before. Pans and mutes are read again from the song, which also undoes
// pans set by S8x.
void AuImpulseTrackerPlayer::resetFormatState() {
  for (auto& c : rowBuffer_) c = AuSongCell();
  for (auto& c : last_) c = AuSongCell();
  std::fill(std::begin(lastMask_), std::end(lastMask_), uint8_t(0));
  std::fill(std::begin(voiceMap_), std::end(voiceMap_), int8_t(-1));
  rowCount_ = 64;
  linearSlideTable_ = kLinearSlideTable;
  // Depends on songChannels_ being set already: only these voice indexes become available to
  // allocateVoice.
  for (int v = 0; v < songChannels_; ++v) {
    ch_[v].released = 1;
    ch_[v].free = 1;
  }
  for (int c = 0; c < kChannels; ++c) {
    const AuSongChannelSetting* cs = song_ ? song_->channel(c) : nullptr;
    channelPan_[c] = cs ? cs->pan : 0;
    channelMuted_[c] = cs ? cs->muted : 0;
    ch_[c].muted = channelMuted_[c];
  }
}

// Each division truncates, so the order of the factors matters. With global volume 128, channel
// volume 64, player volume 128 and envelope 32: 128 * 64 / 128 = 64, then 64 * 128 / 256 = 32,
// then 32 * 32 / 64 = 16.
int AuImpulseTrackerPlayer::voiceVolume(int v) const {
  const AuSongChannelState& s = ch_[v];
  if (s.muted) return 0;
  const int g = s.volume <= 0 ? 0 : ((song_ ? song_->globalVolume() : 128) * s.volume / 128 * volume_) / 256;
  return (s.envelopeValue * g) / 64;
}

void AuImpulseTrackerPlayer::setVolume(int volume) {
  Hold h(this);
  volume_ = std::clamp(volume, 0, 4096);
  for (int v = 0; v < songChannels_; ++v)
    if (AuMixerChannel* w = voice(v)) w->setVolume(voiceVolume(v));
}

// Each entry starts with a channel byte: the low bits give channel + 1, and bit 7 says that a new
// mask follows. Without bit 7 the channel's previous mask applies again. So 0x81 0x03 reads a note
// and an instrument for channel 0, and a later 0x01 reads two more such bytes without a mask.
void AuImpulseTrackerPlayer::unpackRow() {
  for (auto& c : rowBuffer_) c = AuSongCell();
  if (!readPos_) return;
  const uint8_t* p = readPos_;
  const uint8_t* end = readEnd_;
  while (p < end) {
    const uint8_t b = *p++;
    if (b == 0) break;
    const int c = (b - 1) & 63;
    AuSongCell& cell = rowBuffer_[c];
    AuSongCell& last = last_[c];
    uint8_t mask = lastMask_[c];
    if (b & 128) {
      if (p >= end) break;
      mask = lastMask_[c] = *p++;
    }
    if (mask & 1) {
      if (p >= end) break;
      cell.note = last.note = *p++;
    }
    if (mask & 2) {
      if (p >= end) break;
      cell.instrument = last.instrument = *p++;
    }
    if (mask & 4) {
      if (p >= end) break;
      // Adding one keeps an explicit volume 0 apart from "none"; a byte of 255 wraps to 0 and so
      // counts as none.
      cell.volume = last.volume = uint8_t(*p++ + 1);
    }
    if (mask & 8) {
      // A cut-off effect moves the position to the end, so the remaining rows decode as empty.
      if (end - p < 2) { p = end; break; }
      cell.effect = last.effect = p[0];
      cell.param = last.param = p[1];
      p += 2;
    }
    // The upper four mask bits repeat the channel's last values and consume no bytes.
    if (mask & 16) cell.note = last.note;
    if (mask & 32) cell.instrument = last.instrument;
    if (mask & 64) cell.volume = last.volume;
    if (mask & 128) {
      cell.effect = last.effect;
      cell.param = last.param;
    }
  }
  // The next call continues here, so rows must be unpacked in order.
  readPos_ = p;
}

bool AuImpulseTrackerPlayer::rowHoldsNote(int c) const { return isNote(rowBuffer_[c & 63].note); }

// Works in passes over all channels. Notes come first because they may move voices between
// channels, and effects must act on the final mapping. Volume and period are sent last, once per
// voice, so they include everything the row changed.
void AuImpulseTrackerPlayer::playRow() {
  for (int v = 0; v < kChannels; ++v) ch_[v].vibratoPeriod = 0;
  for (int c = 0; c < songChannels_; ++c) triggerNote(c, rowBuffer_[c], true);
  for (int c = 0; c < songChannels_; ++c) {
    // Kept apart from doRowEffect, which returns early for a channel without a voice; speed,
    // jumps, breaks and tempo must still work there.
    doGlobalEffect(rowBuffer_[c]);
    doRowEffect(c, rowBuffer_[c]);
  }
  // Channels past the last one that sounds (muted ones among them) play no
  // notes, but their song-wide effects count.
  for (int c = songChannels_; c < 64; ++c) doGlobalEffect(rowBuffer_[c]);
  for (int v = 0; v < songChannels_; ++v) {
    processVolumeEnvelope(v);
    applyChannelVolume(v);
  }
}

void AuImpulseTrackerPlayer::doTick() {
  for (int v = 0; v < kChannels; ++v) ch_[v].vibratoPeriod = 0;
  // After the first tick this can only continue a volume-column tone portamento; no note or
  // instrument is handled again.
  for (int c = 0; c < songChannels_; ++c) triggerNote(c, rowBuffer_[c], false);
  for (int c = 0; c < songChannels_; ++c) doTickEffect(c, rowBuffer_[c]);
  for (int v = 0; v < songChannels_; ++v) {
    processVolumeEnvelope(v);
    applyChannelVolume(v);
  }
}

// Prefers the channel's own voice if free, then the lowest free index, then the lowest released
// one. triggerNote frees the old voice before calling, so a channel that has a voice keeps it and
// the search serves channels without one. Answers -1 when every index is held, and the note is
// then dropped.
int AuImpulseTrackerPlayer::allocateVoice(int c) {
  const int mapped = voiceMap_[c];
  int chosen = -1;
  if (mapped >= 0 && ch_[mapped].free) {
    chosen = mapped;
  } else {
    // Only voice indexes that have a mixer voice are handed out.
    for (int v = 0; v < voiceLimit_ && chosen < 0; ++v)
      if (ch_[v].free) chosen = v;
    for (int v = 0; v < voiceLimit_ && chosen < 0; ++v)
      if (ch_[v].released) chosen = v;
    if (chosen < 0) chosen = mapped;
  }
  // A voice taken over is unmapped from its former channel, whose effects would otherwise go on
  // bending the new note.
  if (chosen >= 0)
    for (int k = 0; k < kChannels; ++k)
      if (k != c && voiceMap_[k] == chosen) voiceMap_[k] = -1;
  voiceMap_[c] = int8_t(chosen);
  return chosen;
}

int AuImpulseTrackerPlayer::effectVoice(int c) const { return usesInstruments() ? voiceMap_[c] : c; }

// On the first tick starts, cuts or releases the note; on each tick it also handles the volume
// column. Without instruments the voice index is the channel itself.
void AuImpulseTrackerPlayer::triggerNote(int c, const AuSongCell& cell, bool firstTick) {
  const bool instruments = usesInstruments();
  int v = instruments ? voiceMap_[c] : c;
  const bool portaVolume = isPortaVolume(cell.volume);
  // Under effect G the note is the target of the slide, not a note to start.
  const bool newNote = isNote(cell.note) && cell.effect != kFxG;
  if (firstTick) {
    if (newNote && !portaVolume) {
      if (v >= 0) {
        ch_[v].released = 1;
        ch_[v].free = 1;
      }
      v = instruments ? allocateVoice(c) : c;
    }
    if (v < 0) return;
    AuSongChannelState& s = ch_[v];
    AuMixerChannel* w = voice(v);
    if (cell.instrument) {
      int number = 0;
      if (instruments) {
        s.instrument = cell.instrument;
        const AuSongInstrument* ins = itSong()->instrument(cell.instrument);
        // The limit keeps cut and off (254, 255) from indexing the sample map; number then stays
        // 0, meaning none.
        if (ins && cell.note < 120) number = ins->sampleMap[cell.note];
        // A tone portamento glides within the sounding note, so its envelope runs on.
        if (cell.effect != kFxG && !portaVolume) {
          s.envelopePosition = 0;
          s.envelopeNode = 0;
        }
      } else {
        number = cell.instrument;
      }
      const AuSongSample* sp = songSample(number);
      // A missing or empty sample leaves the previous sample and volume in place.
      if (sp && sp->length > 0) {
        s.sample = uint8_t(number);
        s.volume = std::min<int16_t>(sp->defaultVolume, 64);
      }
    }
    if (newNote && !portaVolume) {
      // Pan and sample must be set before startNote, which hands them to the mixer voice.
      s.pan = channelPan_[c & 31];
      s.muted = channelMuted_[c & 31];
      // Note 60 becomes octave 5, semitone 0.
      const int octave = cell.note / 12;
      const int semitone = cell.note % 12;
      startNote(s, w, octave, semitone);
      s.released = 0;
      s.free = 0;
    } else if (cell.note == kNoteCut) {
      // A cut silences and frees the voice at once, while an off only marks it released, so that
      // processVolumeEnvelope can leave the sustain loop and play the rest of the envelope.
      s.released = 1;
      s.free = 1;
      if (w) w->stop();
    } else if (cell.note == kNoteOff) {
      s.released = 1;
    }
  }
  // Comes after the instrument, so an explicit volume replaces the sample's default. v is tested
  // again because later ticks skip the check above.
  if (cell.volume && v >= 0) {
    const int u = cell.volume - 1;
    if (u <= 64) {
      if (firstTick) ch_[v].volume = int16_t(u);
    } else if (u >= 193 && u <= 202) {
      // A volume byte of 197 picks entry 4, a parameter of 8; 193 gives 0, which keeps the step
      // already set.
      linearTonePortamento(v, cell.note, kPortaVolume[u - 193], firstTick);
    }
  }
}

void AuImpulseTrackerPlayer::doGlobalEffect(const AuSongCell& cell) {
  const uint8_t p = cell.param;
  switch (cell.effect) {
    case kFxA: setSpeed(p); break;
    case kFxB: jumpToOrder(p); break;
    case kFxC: breakToRow(p); break;
    case kFxT: setTempo(p); break;
    default: break;
  }
}

void AuImpulseTrackerPlayer::doRowEffect(int c, const AuSongCell& cell) {
  const int v = effectVoice(c);
  if (v < 0) return;
  const uint8_t p = cell.param;
  switch (cell.effect) {
    case kFxD: itVolumeSlide(v, p, true); break;
    case kFxE: linearPortamento(v, true, p, true); break;
    case kFxF: linearPortamento(v, false, p, true); break;
    case kFxG: linearTonePortamento(v, cell.note, p, true); break;
    case kFxH: itVibrato(v, p, true); break;
    case kFxK: itVolumeSlide(v, p, true); break;
    case kFxO: sampleOffset(v, p, true); break;
    case kFxS:
      // Also stored for the channel, because triggerNote copies the pan from there and the next
      // note would otherwise lose it.
      if ((p >> 4) == 8) ch_[v].pan = channelPan_[c & 31] = p & 15;
      break;
    default: break;
  }
}

void AuImpulseTrackerPlayer::doTickEffect(int c, const AuSongCell& cell) {
  const int v = effectVoice(c);
  if (v < 0) return;
  const uint8_t p = cell.param;
  AuSongChannelState& s = ch_[v];
  switch (cell.effect) {
    case kFxD: itVolumeSlide(v, p, false); break;
    case kFxE: linearPortamento(v, true, p, false); break;
    case kFxF: linearPortamento(v, false, p, false); break;
    case kFxG: linearTonePortamento(v, cell.note, p, false); break;
    case kFxH: itVibrato(v, p, false); break;
    case kFxK: {
      itVolumeSlide(v, p, false);
      // K's parameter belongs to the volume slide, so the vibrato goes on with the depth and speed
      // it already has.
      if (int32_t period = vibrato(v, 0, false, false)) s.vibratoPeriod = period;
      break;
    }
    case kFxS:
      // SC3 zeroes the volume on tick 3; applyChannelVolume sends it at the end of the same tick.
      if ((p >> 4) == 0xC && tick_ == (p & 15)) s.volume = 0;
      break;
    default: break;
  }
}

void AuImpulseTrackerPlayer::itVolumeSlide(int v, uint8_t p, bool firstTick) {
  AuSongChannelState& s = ch_[v];
  if (p == 0) p = s.lastVolumeSlide;
  else s.lastVolumeSlide = p;
  // The slide runs on twice the volume, which is then halved, rounding down
  // on odd ticks and up on even ones. Two things here are deliberate: the
  // parameter's amounts move the doubled value (each step of the parameter
  // is half a step of volume), and the doubled value is held within 0..128,
  // twice the volume's range, so the halved result stays within 0..64.
  // Holding the doubled value within 0..64 instead would halve every volume
  // a slide touches: 64 under D01 would fall to 32 at once.
  int doubled = 2 * s.volume;
  if (!slideValue(doubled, p, firstTick, true, 1, 128)) return;
  // A doubled value of 79 becomes 39 on an odd tick and 40 on an even one.
  s.volume = int16_t((tick_ & 1) ? doubled >> 1 : (doubled + 1) >> 1);
}

namespace {
// half * (1 + L / 8192), or half / that, always moving by at least one.
int32_t linearMove(int32_t half, int l, bool up) {
  // With half = 1000 and l = 3393 (entry for k = 48, half an octave), up gives 1414 and down 707.
  int32_t moved = up ? int32_t((int64_t(half) * (kOne + l)) / kOne) : int32_t((int64_t(half) * kOne) / (kOne + l));
  // Truncation could stall small slides: 100 with l = 59 gives 100 again and is pushed to 101.
  if (moved == half) moved += up ? 1 : -1;
  return moved;
}
}  // namespace

void AuImpulseTrackerPlayer::linearPortamento(int v, bool down, uint8_t p, bool firstTick) {
  AuSongChannelState& s = ch_[v];
  if (firstTick) {
    // A zero parameter keeps the last step, which E, F and G share.
    if (p > 0) s.step = int16_t(slideScale_ * p);
    return;
  }
  // A step of 0 would make the table index -1.
  if (s.step <= 0 || s.step >= 224) return;
  const int l = linearSlideTable_[s.step / 4 - 1];
  // A longer period is a lower pitch, so sliding down multiplies.
  if (down) s.halfPeriod = int16_t(std::min<int32_t>(linearMove(s.halfPeriod, l, true), kMaxHalfPeriod));
  else s.halfPeriod = int16_t(std::max<int32_t>(linearMove(s.halfPeriod, l, false), kMinHalfPeriod));
}

void AuImpulseTrackerPlayer::linearTonePortamento(int v, uint8_t note, uint8_t p, bool firstTick) {
  AuSongChannelState& s = ch_[v];
  if (firstTick) {
    // Octave 4 uses the table value itself, and each octave above halves it.
    if (isNote(note)) s.target = (periodTable_[note % 12] * 16) >> (note / 12);
    if (p > 0) s.step = int16_t(slideScale_ * p);
  }
  if (s.target <= 0 || s.step < 4 || s.halfPeriod <= 0) return;
  const int l = linearSlideTable_[std::min(s.step / 4, 255) - 1];
  // Clamping to the target stops the slide there instead of letting it swing around the note.
  if (s.halfPeriod < s.target) s.halfPeriod = int16_t(std::min(linearMove(s.halfPeriod, l, true), s.target));
  else if (s.halfPeriod > s.target) s.halfPeriod = int16_t(std::max(linearMove(s.halfPeriod, l, false), s.target));
}

void AuImpulseTrackerPlayer::itVibrato(int v, uint8_t p, bool firstTick) {
  const bool oldEffects = song_ && (song_->flags() & kOldEffects);
  // Without old effects the depth is quartered and the speed nibble kept: 0x4C becomes 0x43.
  if (!oldEffects) p = uint8_t((p & 0xF0) | ((p >> 2) & 3));
  if (int32_t period = vibrato(v, p, firstTick, !oldEffects)) ch_[v].vibratoPeriod = period;
}

// Runs once per tick and voice, after notes and effects. It takes due nodes, applies the sustain
// loop, interpolates if no node was hit, and then advances the position.
void AuImpulseTrackerPlayer::processVolumeEnvelope(int v) {
  AuSongChannelState& s = ch_[v];
  const AuSongInstrument* ins = usesInstruments() && s.instrument ? itSong()->instrument(s.instrument) : nullptr;
  if (!ins) {
    s.envelopeValue = 64;
    return;
  }
  const AuSongEnvelope& env = ins->volumeEnvelope;
  const int n = std::min<int>(env.nodeCount, 25);
  if (!(env.flags & AuSongEnvelope::kOn) || n == 0) {
    s.envelopeValue = 64;
    // With no envelope to fade it out, a released voice is available at once.
    if (s.released) s.free = 1;
    return;
  }
  auto value = [](int x) { return int8_t(std::clamp(x, 0, 64)); };
  bool moved = false;
  // A node is taken when its tick is reached (or passed, for nodes whose
  // ticks do not rise).
  while (s.envelopeNode < n && s.envelopePosition >= env.nodes[s.envelopeNode].tick) {
    s.envelopeValue = value(env.nodes[s.envelopeNode].value);
    ++s.envelopeNode;
    moved = true;
  }
  // Free only offers the voice to allocateVoice; it is not stopped here.
  if (s.envelopeNode >= n) s.free = 1;
  if ((env.flags & AuSongEnvelope::kSustain) && !s.released) {
    const int begin = std::min<int>(env.sustainBegin, n - 1);
    const int endNode = std::clamp<int>(env.sustainEnd, begin, n - 1);
    // Once the end node is taken, play returns to the begin node. If both are the same node this
    // repeats on each tick and holds its value until the note is released.
    if (s.envelopeNode > endNode) {
      s.envelopeNode = uint8_t(begin + 1);
      s.envelopePosition = env.nodes[begin].tick;
      s.envelopeValue = value(env.nodes[begin].value);
      moved = true;
    }
  }
  if (!moved && s.envelopeNode > 0 && s.envelopeNode < n) {
    const AuSongEnvelopeNode& a = env.nodes[s.envelopeNode - 1];
    const AuSongEnvelopeNode& b = env.nodes[s.envelopeNode];
    if (b.tick <= a.tick) {
      s.envelopeValue = value(a.value);
    } else {
      const int pos = std::clamp<int>(s.envelopePosition, a.tick, b.tick);
      // From value 64 at tick 0 to 32 at tick 10, position 5 gives 64 - 32 * 5 / 10 = 48.
      s.envelopeValue = value(a.value + (int(b.value) - int(a.value)) * (pos - a.tick) / (b.tick - a.tick));
    }
  }
  // Stops at the maximum, since wrapping to 0 would replay early positions.
  if (s.envelopePosition < 0xFFFF) ++s.envelopePosition;
}

void AuImpulseTrackerPlayer::applyChannelVolume(int v) {
  AuMixerChannel* w = voice(v);
  if (!w) return;
  const AuSongChannelState& s = ch_[v];
  w->setVolume(voiceVolume(v));
  // Vibrato reaches the mix: its period stands for this tick.
  w->setPeriod(s.vibratoPeriod ? s.vibratoPeriod : 2 * s.halfPeriod);
}
