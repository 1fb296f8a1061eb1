/*
 * Turns the voices' sample data into 16-bit output. Each voice keeps a byte position and a 16.16
 * step, worked out from a period or a rate when it starts. A render is cut at the ticks of the
 * callback, then into chunks that fit the accumulator; every playing voice below the active count
 * adds its samples to that accumulator, and the sums are scaled and clamped at the end. Ogg voices
 * take their samples from a small decode buffer that is refilled during mixing. Data has to be set
 * before a start, since the starts refuse a voice without it.
 */
#include "audio/au_mixer.h"

#include <algorithm>
#include <cstring>

#include "audio/au_ogg.h"

const int16_t AuMixer::kPeriodTable[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};

namespace {
// Failed reads in a row before a damaged Ogg voice is given up.
constexpr int kOggReadAttempts = 8;

inline int16_t clampOutput(int64_t v) {
  if (v > 32767) return 32767;
  // The lower limit is -32767, so the output range is symmetric.
  if (v < -32767) return -32767;
  return int16_t(v);
}
}  // namespace

// ---- AuMixerChannel --------------------------------------------------------

AuMixerChannel::AuMixerChannel() = default;
AuMixerChannel::~AuMixerChannel() = default;

void AuMixerChannel::closeOgg() {
  if (ogg_) ogg_->close();
}

// Replaces the data without starting the voice; volume and pan are kept. A voice that is playing
// 8-bit or 16-bit data goes on at the same byte offset if the new data reaches that far.
bool AuMixerChannel::setSample(const uint8_t* start, const uint8_t* end, const uint8_t* loopStart,
                               uint32_t speedFactor, int format) {
  // The open stream reads from the old data, so it is closed before anything else. The stream
  // object itself stays for the next Ogg sample.
  if (format_ == kFormatOgg && ogg_ && ogg_->isOpen) {
    closeOgg();
    start_ = end_ = nullptr;
  }
  if (!start || !end || end < start ||
      (format != kFormatU8 && format != kFormatS8 && format != kFormatS16 && format != kFormatOgg)) {
    // Nothing to play: the voice forgets its old data rather than keep
    // pointers into it.
    start_ = end_ = nullptr;
    speed_ = 0;
    playing_ = false;
    looping_ = false;
    pos_ = 0;
    return false;
  }
  format_ = int8_t(format);
  if (format == kFormatOgg) {
    // An Ogg voice keeps these null; the range it reads from is held by the stream, where uses()
    // looks for it.
    start_ = end_ = nullptr;
    playing_ = false;
    pos_ = 0;
    looping_ = loopStart != nullptr;
    loopOffset_ = 0;
    if (!ogg_) ogg_ = std::make_unique<AuOggStream>();
    if (!ogg_->open(start, uint32_t(end - start))) {
      speed_ = 0;
      return false;
    }
    ogg_->decodedBytes = 0;
    // The same 20.12 factor as for other formats, taken from the stream's own rate: 44100 gives
    // 34254848 / 44100 = 776.
    speed_ = uint32_t((kBaseRate << 12) / uint32_t(ogg_->rate));
    return true;
  }
  uint32_t len = uint32_t(end - start);
  // An odd last byte would make the mixer read one byte past the end: 1001 bytes become 1000. The
  // loop offset is made even for the same reason.
  if (format == kFormatS16) len &= ~1u;  // whole 16-bit samples only
  start_ = start;
  end_ = start + len;
  speed_ = speedFactor;
  looping_ = false;
  // A loop start outside the data means no loop; it does not make the call fail.
  if (loopStart && loopStart >= start && loopStart < end_) {
    looping_ = true;
    loopOffset_ = uint32_t(loopStart - start);
    if (format == kFormatS16) loopOffset_ &= ~1u;
  }
  // The position stays where it was, as an offset into the new data, as
  // long as it lies inside it.
  if (pos_ >= len) {
    playing_ = false;
    pos_ = 0;
  }
  return true;
}

void AuMixerChannel::setVolume(int v) { volume_ = int16_t(std::clamp(v, -32768, 32767)); }

void AuMixerChannel::setPan(int p) { pan_ = int16_t(std::clamp(p, 0, 15)); }

void AuMixerChannel::setPeriod(int period) {
  int32_t half = period >> 1;
  int64_t x = (int64_t(speed_) * half) >> 12;
  // Both tests guard the divisions below: x is a divisor, and a rate under 32 becomes 0 when
  // shifted by 5. The voice then keeps its former step.
  if (x == 0 || outputRate_ < 32) return;
  int64_t frequency = 14143864 / x;
  int64_t step = (frequency << 10) / (outputRate_ >> 5);
  if (step < 0) return;
  halfPeriod_ = half;
  // The cap leaves room for the mixing loops to add a 16-bit fraction without overflowing 32 bits.
  step_ = uint32_t(std::min<int64_t>(step, 0x7FFFFFFF));
}

void AuMixerChannel::startAtPeriod(int period) {
  if (speed_ == 0) {
    playing_ = false;
    return;
  }
  setPeriod(period);
  fraction_ = 0;
  if (format_ == kFormatOgg) {
    // An Ogg voice restarts its stream, as at its own rate.
    if (!ogg_ || !ogg_->isOpen || !ogg_->rewind()) {
      playing_ = false;
      return;
    }
    // Marks the decode buffer as empty, so the first mixed frame decodes from the rewound stream
    // instead of playing leftovers.
    ogg_->decodedBytes = 0;
    pos_ = 0;
    playing_ = true;
    return;
  }
  pos_ = 0;
  playing_ = start_ != nullptr && end_ > start_;
}

// For Ogg the rate argument is ignored in favour of the stream's own. The step is the ratio of the
// rates in 16.16: 11025 at an output rate of 22050 gives 32768, half a sample per frame.
void AuMixerChannel::startAtRate(uint32_t rate) {
  fraction_ = 0;
  if (format_ == kFormatOgg) {
    if (!ogg_ || !ogg_->isOpen || outputRate_ == 0 || !ogg_->rewind()) {
      playing_ = false;
      return;
    }
    ogg_->decodedBytes = 0;
    pos_ = 0;
    step_ = uint32_t((uint64_t(ogg_->rate) << 16) / outputRate_);
    playing_ = true;
    return;
  }
  if (!start_ || end_ <= start_ || outputRate_ == 0) {
    playing_ = false;
    return;
  }
  pos_ = 0;
  step_ = uint32_t(std::min<uint64_t>((uint64_t(rate) << 16) / outputRate_, 0x7FFFFFFF));
  playing_ = true;
}

KRStatus AuMixerChannel::setOffset(uint32_t bytes) {
  if (format_ == kFormatOgg || !start_) return kKRErrNoSamples;
  uint32_t len = uint32_t(end_ - start_);
  // Rounds down to a whole 16-bit sample, so byte 5 becomes 4.
  if (format_ == kFormatS16) bytes &= ~1u;
  if (bytes >= len) return kKRErrNoSamples;
  pos_ = bytes;
  return kKROk;
}

KRStatus AuMixerChannel::setLoop(uint32_t samples) {
  if (format_ == kFormatOgg) {
    if (!ogg_ || !ogg_->isOpen) return kKRErrNoSamples;
    looping_ = true;
    loopOffset_ = 0;
    return kKROk;
  }
  if (!start_) return kKRErrNoSamples;
  // Widened before doubling, so a huge sample count cannot wrap and pass the range test.
  uint64_t bytes = format_ == kFormatS16 ? uint64_t(samples) * 2 : samples;
  if (bytes >= uint64_t(end_ - start_)) return kKRErrNoSamples;
  looping_ = true;
  loopOffset_ = uint32_t(bytes);
  return kKROk;
}

void AuMixerChannel::clearLoop() { looping_ = false; }

void AuMixerChannel::stop() { playing_ = false; }

// Each octave up halves the period. Semitone 0 in octave 5 gives (1712 * 16 >> 5) * 2 = 1712. A
// semitone or octave out of range leaves the voice as it was.
void AuMixerChannel::playNote(int octave, int semitone) {
  if (semitone < 0 || semitone > 11 || octave < 0 || octave > 15 || !periodTable_) return;
  startAtPeriod(((periodTable_[semitone] * 16) >> octave) * 2);
}

// Tests whether two half-open ranges overlap, so data that merely touches at an end does not
// count.
bool AuMixerChannel::uses(const uint8_t* begin, const uint8_t* end) const {
  if (format_ == kFormatOgg) return ogg_ && ogg_->isOpen && ogg_->base < end && ogg_->end > begin;
  return start_ && start_ < end && end_ > begin;
}

// Adds one voice to the accumulator. Format and stereo are template arguments, so they are not
// tested again for each frame. The voice must be playing with pos_ inside its data, because a
// sample is read before the end is checked.
template <int Format, bool Stereo>
void AuMixerChannel::mixInto(int32_t* acc, int frames) {
  constexpr uint32_t kBytes = Format == kFormatS16 ? 2 : 1;
  const uint8_t* p = start_;
  const uint32_t len = uint32_t(end_ - start_);
  const int32_t vol = volume_;
  const int32_t pan = pan_;
  const uint32_t step = step_;
  uint32_t pos = pos_;
  uint32_t frac = fraction_;
  for (int f = 0; f < frames; ++f) {
    int32_t s;
    if constexpr (Format == kFormatU8) {
      s = (int32_t(p[pos]) - 128) * vol;
    } else if constexpr (Format == kFormatS8) {
      s = int32_t(int8_t(p[pos])) * vol;
    } else {
      // Dividing by 256 brings 16-bit samples to the scale of the 8-bit ones: at volume 256, a
      // 16-bit 16384 and an unsigned 8-bit 192 both give 16384.
      s = (int32_t(int16_t(uint16_t(p[pos] | (p[pos + 1] << 8)))) * vol) / 256;
    }
    if constexpr (Stereo) {
      // The two sides share 15 sixteenths: pan 8 gives 8/16 left and 7/16 right.
      acc[2 * f] += (pan * s) / 16;
      acc[2 * f + 1] += ((15 - pan) * s) / 16;
    } else {
      acc[f] += s;
    }
    // The whole part of the sum moves the position and the rest is carried over. A step of 98304
    // (1.5) moves by 1 sample, then by 2, and so on; skipped samples are not interpolated.
    frac += step;
    pos += (frac >> 16) * kBytes;
    frac &= 0xFFFF;
    if (pos >= len) {
      if (looping_) {
        // Goes exactly to the loop start and drops any overshoot. The offset is known to lie below
        // len, so the next read stays inside the data.
        pos = loopOffset_;
      } else {
        playing_ = false;
        break;
      }
    }
  }
  pos_ = pos;
  fraction_ = frac;
}

// Gets the next decoded block, or returns false when the voice has to stop. A hole in the stream
// is passed over by reading again, up to the attempt limit; other errors end it at once.
bool AuMixerChannel::refillOgg() {
  AuOggStream& o = *ogg_;
  bool rewound = false;
  for (int attempt = 0; attempt < kOggReadAttempts; ++attempt) {
    long n = o.readMono(o.decoded, AuOggStream::kDecodeBytes);
    if (n > 0) {
      o.decodedBytes = uint32_t(n);
      return true;
    }
    if (n == 0) {
      // The end of the stream: loop from its start, once per refill, so an
      // empty stream cannot spin.
      if (!looping_ || rewound || !o.rewind()) return false;
      rewound = true;
      continue;
    }
    if (n != OV_HOLE) return false;  // damaged data: the voice stops
  }
  return false;
}

void AuMixerChannel::mixOggInto(int32_t* acc, int frames, bool stereo) {
  AuOggStream& o = *ogg_;
  const int32_t vol = volume_;
  const int32_t pan = pan_;
  const uint32_t step = step_;
  uint32_t pos = pos_;
  uint32_t frac = fraction_;
  for (int f = 0; f < frames; ++f) {
    // The overshoot is carried into the new block: position 4100 after a block of 4096 bytes
    // continues at byte 4. It is a loop because the next block may be shorter than the overshoot.
    while (pos >= o.decodedBytes) {
      uint32_t over = pos - o.decodedBytes;
      if (!refillOgg()) {
        // Leaves the voice with an empty buffer at position 0. Frames already added stay in the
        // accumulator, and the voice adds nothing to the rest.
        o.decodedBytes = 0;
        playing_ = false;
        pos_ = 0;
        fraction_ = frac;
        return;
      }
      pos = over;
    }
    int32_t s = (int32_t(o.decoded[pos >> 1]) * vol) / 256;
    if (stereo) {
      acc[2 * f] += (pan * s) / 16;
      acc[2 * f + 1] += ((15 - pan) * s) / 16;
    } else {
      acc[f] += s;
    }
    frac += step;
    pos += (frac >> 16) * 2;
    frac &= 0xFFFF;
  }
  pos_ = pos;
  fraction_ = frac;
}

// ---- AuMixer ---------------------------------------------------------------

AuMixer::AuMixer() : acc_(new int32_t[kChunkFrames]()) {
  for (auto& v : voices_) v.periodTable_ = kPeriodTable;
}

AuMixer::~AuMixer() = default;

// Steps already worked out are not adjusted; a voice follows the new rate from its next start or
// setPeriod.
void AuMixer::setOutputRate(uint16_t rate) {
  outputRate_ = rate;
  for (auto& v : voices_) {
    v.outputRate_ = rate;
    v.periodTable_ = kPeriodTable;
  }
}

// Resets all 32 voices even when the count stays the same. Their volume becomes 0, so a voice has
// to be given a volume before it can be heard.
void AuMixer::setChannelCount(int n) {
  count_ = int16_t(std::clamp(n, 0, kVoices));
  for (auto& v : voices_) {
    v.setSample(nullptr, nullptr, nullptr, 0, AuMixerChannel::kFormatU8);  // closes any stream
    v.speed_ = 0;
    v.halfPeriod_ = 0;
    v.step_ = 0;
    v.volume_ = 0;
    v.pan_ = 0;
    v.fraction_ = 0;
    v.pos_ = 0;
    v.loopOffset_ = 0;
    v.looping_ = false;
    v.playing_ = false;
    v.format_ = AuMixerChannel::kFormatU8;
    v.periodTable_ = kPeriodTable;
    v.outputRate_ = outputRate_;
  }
}

void AuMixer::stopAllChannels() {
  for (auto& v : voices_) v.playing_ = false;
}

void AuMixer::setTickCallback(TickCallback callback, void* player) {
  tick_ = callback;
  player_ = callback ? player : nullptr;
  // With no frames left to the tick, the next render calls the new callback before it mixes
  // anything.
  framesToTick_ = 0;
  framesSinceTick_ = 0;
}

bool AuMixer::anyChannelPlaying() const {
  for (int i = 0; i < count_; ++i)
    if (voices_[i].playing_) return true;
  return false;
}

void AuMixer::mixChunk(int16_t* out, int frames) {
  const int words = stereo_ ? frames * 2 : frames;
  // Also keeps the division below from dividing by zero.
  if (count_ <= 0) {
    std::memset(out, 0, size_t(words) * sizeof(int16_t));
    return;
  }
  // The more voices are active, the less each one counts, whether or not the others play: 4 voices
  // give 192. An unsigned 8-bit sample of 136 at volume 256 is 2048; in mono it comes out as 2048
  // * 192 >> 6 = 6144, and in stereo at pan 8 the left side is 1024 * 192 >> 5 = 6144 too.
  const int32_t scale = 768 / count_;
  int32_t* acc = acc_.get();
  std::memset(acc, 0, size_t(words) * sizeof(int32_t));
  for (int i = 0; i < count_; ++i) {
    AuMixerChannel& v = voices_[i];
    if (!v.playing_) continue;
    if (stereo_) {
      switch (v.format_) {
        case AuMixerChannel::kFormatU8: v.mixInto<AuMixerChannel::kFormatU8, true>(acc, frames); break;
        case AuMixerChannel::kFormatS8: v.mixInto<AuMixerChannel::kFormatS8, true>(acc, frames); break;
        case AuMixerChannel::kFormatS16: v.mixInto<AuMixerChannel::kFormatS16, true>(acc, frames); break;
        case AuMixerChannel::kFormatOgg: v.mixOggInto(acc, frames, true); break;
        default: v.playing_ = false; break;
      }
    } else {
      switch (v.format_) {
        case AuMixerChannel::kFormatU8: v.mixInto<AuMixerChannel::kFormatU8, false>(acc, frames); break;
        case AuMixerChannel::kFormatS8: v.mixInto<AuMixerChannel::kFormatS8, false>(acc, frames); break;
        case AuMixerChannel::kFormatS16: v.mixInto<AuMixerChannel::kFormatS16, false>(acc, frames); break;
        case AuMixerChannel::kFormatOgg: v.mixOggInto(acc, frames, false); break;
        default: v.playing_ = false; break;
      }
    }
  }
  const int shift = stereo_ ? 5 : 6;
  // The product can exceed 32 bits when few voices are active and the scale is large, hence the
  // 64-bit step before clamping.
  for (int w = 0; w < words; ++w) out[w] = clampOutput((int64_t(acc[w]) * scale) >> shift);
}

void AuMixer::mix(int16_t* out, int frames) {
  // The accumulator holds 256 words, so a stereo chunk is limited to 128 frames.
  const int chunk = stereo_ ? kChunkFrames / 2 : kChunkFrames;
  const int perFrame = stereo_ ? 2 : 1;
  while (frames > 0) {
    int n = std::min(frames, chunk);
    mixChunk(out, n);
    out += n * perFrame;
    frames -= n;
  }
}

// Mixes up to the next tick, calls the callback, and goes on. With ticks 441 frames apart and one
// just due, a buffer of 1024 is mixed as 441, 441 and 142; the remaining 299 frames to the tick
// carry over to the next call.
void AuMixer::render(int16_t* buffer, int frames) {
  if (!buffer || frames <= 0) return;
  if (!tick_) {
    mix(buffer, frames);
    return;
  }
  const int perFrame = stereo_ ? 2 : 1;
  while (frames > 0) {
    if (framesToTick_ <= 0) {
      int32_t next = tick_(this, player_, framesSinceTick_);
      // A count of 0 would mix no frames, and the loop would never move on.
      framesToTick_ = next < 1 ? 1 : next;
      framesSinceTick_ = 0;
      if (!tick_) {  // the callback removed itself
        mix(buffer, frames);
        return;
      }
    }
    int n = std::min<int32_t>(frames, framesToTick_);
    mix(buffer, n);
    framesSinceTick_ += n;
    framesToTick_ -= n;
    buffer += n * perFrame;
    frames -= n;
  }
}
