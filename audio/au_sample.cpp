#include "audio/au_sample.h"

#include <new>

#include "audio/au_device.h"
#include "audio/au_ogg.h"
#include "host/bytes.h"

uint32_t KRSampleKindForType(uint32_t resourceType) {
  switch (resourceType) {
    case KRFourCC("WAVE"): return kKRSamplePcm;
    case KRFourCC("qPCM"): return kKRSampleAdpcm;
    case KRFourCC("OGGV"): return kKRSampleOgg;
    default: return kKRSampleEmpty;
  }
}

KRSampleData::KRSampleData() = default;

KRSampleData::~KRSampleData() { clear(); }

void KRSampleData::detachFromDevice() {
  if (device_) device_->forgetSample(this);
  device_ = nullptr;
}

void KRSampleData::clear() {
  // Voices that read this record stop before its data goes.
  detachFromDevice();
  kind_ = kKRSampleEmpty;
  data_ = nullptr;
  size_ = 0;
  playable_ = nullptr;
  length_ = 0;
  rate_ = 0;
  bits_ = 0;
  decoded_.reset();
}

namespace {

// The data chunk of a RIFF WAVE resource. The format chunk begins at byte
// 12; the chunks after it are walked from byte 20 + its size. `padded`
// steps over the pad byte after an odd-sized chunk.
bool findDataChunk(const uint8_t* data, uint32_t size, bool padded, uint32_t& offset, uint32_t& length) {
  KRCursor c(data, size);
  if (!c.seek(16)) return false;
  uint64_t fmtSize = c.le32();
  if (!c.ok()) return false;
  uint64_t at = 20 + fmtSize;
  while (at + 8 <= size) {
    if (!c.seek(size_t(at))) return false;
    uint32_t tag = c.be32();
    uint32_t chunkSize = c.le32();
    if (!c.ok()) return false;
    if (tag == KRFourCC("data")) {
      if (chunkSize > c.remaining()) return false;  // cut short
      offset = uint32_t(at + 8);
      length = chunkSize;
      return true;
    }
    at += 8 + uint64_t(chunkSize);
    if (padded && (chunkSize & 1)) ++at;
  }
  return false;
}

}  // namespace

KRStatus KRSampleData::set(const uint8_t* data, uint32_t size, uint32_t kind) {
  clear();
  if (!data || size == 0) return kKRErrGeneral;
  switch (kind) {
    case kKRSampleOgg: {
      // Refuse data that does not open as a Vorbis stream, so a garbage
      // resource fails here rather than staying silent at play time.
      AuOggStream probe;
      if (!probe.open(data, size)) return kKRErrGeneral;
      data_ = data;
      size_ = size;
      playable_ = data;
      length_ = size;
      rate_ = 0;
      bits_ = 16;
      kind_ = kKRSampleOgg;
      return kKROk;
    }
    case kKRSampleAdpcm:
      if (size > 0x7FFFFFFFu) return kKRErrGeneral;  // the decoded size is twice this
      data_ = data;
      size_ = size;
      kind_ = kKRSampleAdpcm;
      return kKROk;
    case kKRSamplePcm: {
      KRCursor c(data, size);
      // The format chunk must hold what is read from it: rate at 24, bits at 34.
      if (!c.seek(16)) return kKRErrGeneral;
      uint32_t fmtSize = c.le32();
      if (!c.ok() || fmtSize < 16) return kKRErrGeneral;
      if (!c.seek(24)) return kKRErrGeneral;
      uint16_t rate = c.le16();
      if (!c.seek(34)) return kKRErrGeneral;
      uint16_t bits = c.le16();
      if (!c.ok() || rate == 0 || (bits != 8 && bits != 16)) return kKRErrGeneral;
      uint32_t offset = 0, length = 0;
      if (!findDataChunk(data, size, false, offset, length) && !findDataChunk(data, size, true, offset, length))
        return kKRErrGeneral;
      if (bits == 16 && (length & 1)) return kKRErrGeneral;  // half a sample at the end
      data_ = data;
      size_ = size;
      playable_ = data + offset;
      length_ = length;
      rate_ = rate;
      bits_ = bits;
      kind_ = kKRSamplePcm;
      return kKROk;
    }
    default:
      return kKRErrGeneral;
  }
}

KRStatus KRSampleData::prepare(uint32_t wantedKind) {
  if (kind_ == wantedKind) return kKROk;
  if (kind_ == kKRSampleAdpcm && wantedKind == kKRSamplePcm) return decompress();
  return kKRErrNoSamples;
}

uint8_t KRSampleData::decodeAdpcmNibble(KRAdpcmState& state, uint8_t nibble) {
  static const int kMultiplier[8] = {230, 230, 230, 230, 307, 409, 512, 614};
  nibble &= 0x0F;
  const int m = nibble & 7;
  const int32_t diff = state.step / 2 + m * state.step;
  if (nibble & 8) {
    state.value -= diff / 4;
    if (state.value < -32768) state.value = -32768;
  } else {
    state.value += diff / 4;
    if (state.value > 32767) state.value = 32767;
  }
  int32_t step = (state.step * kMultiplier[m]) >> 8;
  if (step < 127) step = 127;
  if (step > 24576) step = 24576;
  state.step = step;
  const int32_t held = state.value < -32767 ? -32767 : state.value;
  return uint8_t((held >> 8) + 128);
}

void KRSampleData::decodeAdpcm(const uint8_t* input, uint32_t inputBytes, uint8_t* output) {
  KRAdpcmState state;
  for (uint32_t i = 0; i < inputBytes; ++i) {
    *output++ = decodeAdpcmNibble(state, uint8_t(input[i] & 0x0F));
    *output++ = decodeAdpcmNibble(state, uint8_t(input[i] >> 4));
  }
}

KRStatus KRSampleData::decompress() {
  if (kind_ != kKRSampleAdpcm || !data_) return kKRErrNoSamples;
  uint32_t outSize = size_ * 2;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[outSize]);
  if (!buffer) {
    clear();
    return kKRErrGeneral;
  }
  decodeAdpcm(data_, size_, buffer.get());
  decoded_ = std::move(buffer);
  data_ = decoded_.get();
  playable_ = decoded_.get();
  size_ = outSize;
  length_ = outSize;
  rate_ = 8000;
  bits_ = 8;
  kind_ = kKRSamplePcm;
  return kKROk;
}
