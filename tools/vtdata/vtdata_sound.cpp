// WAV sources in, "WAVE" and "qPCM" sound resources out.
#include "tools/vtdata/vtdata_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/au_sample.h"
#include "host/bytes.h"

namespace vtdata {

namespace {

// Lets a caller set the message and return the error in one statement; a null `error` just drops
// the message.
KRStatus fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return kKRErrGeneral;
}

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// One sample of a frame in the source's encoding, as a 16-bit value.
int32_t readSourceSample(const uint8_t* p, uint16_t tag, uint16_t bits) {
  // A NaN or infinity becomes silence. The clamp comes before the scaling so that the rounded
  // value fits 16 bits: 1.0 gives 32767, -1.0 gives -32767 and anything louder is held there.
  if (tag == 3) {  // 32-bit float
    uint32_t raw = le::u32(p);
    float f;
    std::memcpy(&f, &raw, 4);
    if (!std::isfinite(f)) return 0;
    return clamp16(int32_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f)));
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    case 8: return (int32_t(p[0]) - 128) << 8;
    case 16: return le::i16(p);
    // Only the upper two bytes count, and the top one carries the sign: the bytes 00 FF FF give
    // -256 + 255 = -1.
    case 24: return int32_t(int8_t(p[2])) * 256 + p[1];
    default: return le::i32(p) >> 16;
  }
}

}  // namespace

KRStatus readWav(const uint8_t* data, uint32_t size, PcmAudio* out, std::string* error) {
  KRCursor c(data, size);
  uint32_t riff = c.be32();
  // The RIFF size is read past and ignored; the buffer's own size bounds the chunk walk.
  c.le32();
  uint32_t wave = c.be32();
  if (!c.ok() || riff != KRFourCC("RIFF") || wave != KRFourCC("WAVE")) return fail(error, "not a RIFF WAVE file");

  bool haveFormat = false;
  uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* samples = nullptr;
  uint32_t sampleBytes = 0;
  while (c.remaining() >= 8) {
    uint32_t id = c.be32();
    uint32_t len = c.le32();
    if (len > c.remaining()) {
      // A data chunk whose size runs past the file (some writers leave it
      // unset when they stream) is taken up to the end of the file.
      if (id == KRFourCC("data") && haveFormat) len = uint32_t(c.remaining());
      else return fail(error, "a chunk runs past the end of the file");
    }
    KRCursor chunk = c.sub(len);
    // Chunks are padded to an even length and the pad byte is not part of `len`. A file that ends
    // without its last pad byte is accepted.
    if (len & 1) c.skip(std::min<size_t>(1, c.remaining()));
    if (id == KRFourCC("fmt ")) {
      tag = chunk.le16();
      channels = chunk.le16();
      rate = chunk.le32();
      chunk.le32();
      blockAlign = chunk.le16();
      bits = chunk.le16();
      if (!chunk.ok()) return fail(error, "the format chunk is too short");
      if (tag == 0xFFFE) {  // extensible: the sub-format's first two bytes are the tag
        // Steps over the extension size, the valid bits and the channel mask to reach the
        // sub-format.
        chunk.le16();
        chunk.le16();
        chunk.le32();
        tag = chunk.le16();
        if (!chunk.ok()) return fail(error, "the extensible format chunk is too short");
      }
      haveFormat = true;
    } else if (id == KRFourCC("data")) {
      if (!haveFormat) return fail(error, "the data chunk comes before the format chunk");
      samples = chunk.data();
      sampleBytes = len;
      // The walk ends at the first data chunk, so the format has to come before it and later
      // chunks are not looked at.
      break;
    }
  }
  if (!haveFormat) return fail(error, "no format chunk");
  if (!samples) return fail(error, "no data chunk");
  if (tag != 1 && !(tag == 3 && bits == 32)) return fail(error, "only PCM and 32-bit float WAV sources are read");
  if (tag == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(error, "PCM sources must have 8, 16, 24 or 32 bits");
  if (channels < 1 || channels > 8) return fail(error, "the source must have 1 to 8 channels");
  if (rate == 0) return fail(error, "the sample rate is 0");
  // The checks above guarantee at least one channel and one byte per sample, so the division below
  // cannot be by zero.
  uint32_t frameBytes = uint32_t(channels) * (bits / 8);
  if (blockAlign != frameBytes) return fail(error, "the block alignment does not match the format");

  // Bytes left over after the last whole frame are dropped: 10 bytes of 4-byte frames give 2
  // frames.
  uint32_t frames = sampleBytes / frameBytes;
  out->rate = rate;
  out->samples.assign(frames, 0);
  for (uint32_t f = 0; f < frames; f++) {
    const uint8_t* p = samples + size_t(f) * frameBytes;
    int32_t sum = 0;
    for (uint16_t ch = 0; ch < channels; ch++) sum += readSourceSample(p + ch * (bits / 8), tag, bits);
    // Eight channels of 16-bit values fit the 32-bit sum with ease. The division rounds toward
    // zero, so -3 over two channels gives -1.
    out->samples[f] = clamp16(sum / channels);
  }
  return kKROk;
}

KRStatus readWavFile(const std::string& path, PcmAudio* out, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(error, "cannot open " + path);
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Keeps the size within what the 32-bit parameter of readWav can carry.
    if (bytes.size() + n > 0x7FFFFFFFu) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  // The error flag has to be read before fclose, after which the stream may no longer be used. It
  // tells a failed read from a plain end of file, since fread returns 0 for both.
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return fail(error, "cannot read " + path);
  if (tooLarge) return fail(error, path + " is too large");
  KRStatus st = readWav(bytes.data(), uint32_t(bytes.size()), out, error);
  if (st < 0 && error) *error = path + ": " + *error;
  return st;
}

PcmAudio resampleAudio(const PcmAudio& in, uint32_t rate) {
  // Nothing is interpolated here. Samples whose own rate is 0 are taken as they are and labelled
  // with the new rate, while empty audio keeps its old rate.
  if (in.rate == rate || in.rate == 0 || rate == 0 || in.samples.empty()) {
    PcmAudio same = in;
    if (rate != 0 && !in.samples.empty()) same.rate = rate;
    return same;
  }
  PcmAudio out;
  out.rate = rate;
  // The length is rounded down but is at least one sample: 22050 samples at 44100 Hz become 4000
  // at 8000 Hz.
  uint64_t count = std::max<uint64_t>(1, uint64_t(in.samples.size()) * rate / in.rate);
  out.samples.resize(size_t(count));
  size_t last = in.samples.size() - 1;
  for (uint64_t i = 0; i < count; i++) {
    // Position in the source in 32.32 fixed point.
    uint64_t pos = (i * in.rate << 32) / rate;
    size_t k = size_t(pos >> 32);
    uint32_t frac = uint32_t(pos);
    // Both neighbours are held at the last sample, so positions at the end repeat it instead of
    // reading past the source.
    int64_t a = in.samples[std::min(k, last)];
    int64_t b = in.samples[std::min(k + 1, last)];
    // The upper 16 bits of the fraction weigh the difference: from 100 to 200 with a fraction of
    // one half gives 150.
    out.samples[size_t(i)] = clamp16(int32_t(a + (((b - a) * int64_t(frac >> 16)) >> 16)));
  }
  return out;
}

KRStatus writeWaveResource(const PcmAudio& audio, int bits, std::vector<uint8_t>* out, std::string* error) {
  if (bits != 8 && bits != 16) return fail(error, "WAVE resources hold 8 or 16 bits");
  if (audio.rate == 0 || audio.rate > 65535) return fail(error, "WAVE resources need a rate from 1 to 65535 Hz");
  uint32_t n = uint32_t(audio.samples.size());
  uint32_t dataBytes = bits == 8 ? n : n * 2;
  // An odd data size gets a zero pad byte that the RIFF size counts and the data size does not.
  // Three 8-bit samples give a 48-byte resource with a RIFF size of 40 and a data size of 3.
  uint32_t pad = dataBytes & 1;
  out->assign(44 + dataBytes + pad, 0);
  uint8_t* p = out->data();
  be::put32(p, KRFourCC("RIFF"));
  le::put32(p + 4, 36 + dataBytes + pad);
  be::put32(p + 8, KRFourCC("WAVE"));
  be::put32(p + 12, KRFourCC("fmt "));
  le::put32(p + 16, 16);
  le::put16(p + 20, 1);
  le::put16(p + 22, 1);
  le::put32(p + 24, audio.rate);
  le::put32(p + 28, audio.rate * uint32_t(bits / 8));
  le::put16(p + 32, uint16_t(bits / 8));
  le::put16(p + 34, uint16_t(bits));
  be::put32(p + 36, KRFourCC("data"));
  le::put32(p + 40, dataBytes);
  uint8_t* d = p + 44;
  for (uint32_t i = 0; i < n; i++) {
    int32_t s = audio.samples[i];
    if (bits == 8) {
      // Shifts to unsigned and rounds to the nearest step: 0 gives 128 and -32768 gives 0. The
      // clamp is needed at the top, where 32767 would round up to 256.
      d[i] = uint8_t(std::clamp<int32_t>((s + 32768 + 128) >> 8, 0, 255));
    } else {
      le::put16(d + 2 * i, uint16_t(int16_t(s)));
    }
  }
  return kKROk;
}

std::vector<uint8_t> encodeAdpcm(const int16_t* samples, uint32_t count) {
  std::vector<uint8_t> out((size_t(count) + 1) / 2, 0);
  KRAdpcmState state;
  // Runs to an even number of nibbles so that the last byte is full. With a count of 0 the body
  // never runs, so `count - 1` is not evaluated.
  for (uint32_t i = 0; i < (count + 1) / 2 * 2; i++) {
    int32_t want = samples[std::min(i, count - 1)];
    // Try every nibble from the decoder's present state and keep the one
    // whose value lands closest (the first of equals, the smaller step).
    KRAdpcmState best = state;
    uint8_t bestNibble = 0;
    // -1 marks that no nibble has been tried yet, so the first one is taken whatever its error.
    int64_t bestError = -1;
    for (uint8_t nibble = 0; nibble < 16; nibble++) {
      KRAdpcmState trial = state;
      KRSampleData::decodeAdpcmNibble(trial, nibble);
      int64_t e = std::llabs(int64_t(trial.value) - want);
      if (bestError < 0 || e < bestError) {
        bestError = e;
        best = trial;
        bestNibble = nibble;
      }
    }
    // Carrying on from the decoded state, not from the wanted sample, lets later nibbles make up
    // for the error left by this one.
    state = best;
    // An even sample fills the low half and the odd one after it the high half: nibbles 3 and then
    // 10 give 0xA3.
    out[i / 2] |= uint8_t((i & 1) ? bestNibble << 4 : bestNibble);
  }
  return out;
}

KRStatus writeAdpcmResource(const PcmAudio& audio, std::vector<uint8_t>* out, std::string* error) {
  // Needed before resampling, which would only relabel audio without a rate as 8000 Hz and so
  // change its pitch.
  if (audio.rate == 0) return fail(error, "the source has no rate");
  if (audio.samples.empty()) {
    out->clear();
    return fail(error, "the source holds no samples");
  }
  PcmAudio at = resampleAudio(audio, kAdpcmRate);
  *out = encodeAdpcm(at.samples.data(), uint32_t(at.samples.size()));
  return kKROk;
}

// `samples` must hold frames times channels values. With two bytes each, the data size is even and
// no pad byte is needed.
std::vector<uint8_t> makeWavFile(const int16_t* samples, uint32_t frames, int channels, uint32_t rate) {
  uint32_t dataBytes = frames * uint32_t(channels) * 2;
  std::vector<uint8_t> out(44 + size_t(dataBytes), 0);
  uint8_t* p = out.data();
  be::put32(p, KRFourCC("RIFF"));
  le::put32(p + 4, 36 + dataBytes);
  be::put32(p + 8, KRFourCC("WAVE"));
  be::put32(p + 12, KRFourCC("fmt "));
  le::put32(p + 16, 16);
  le::put16(p + 20, 1);
  le::put16(p + 22, uint16_t(channels));
  le::put32(p + 24, rate);
  le::put32(p + 28, rate * uint32_t(channels) * 2);
  le::put16(p + 32, uint16_t(channels * 2));
  le::put16(p + 34, 16);
  be::put32(p + 36, KRFourCC("data"));
  le::put32(p + 40, dataBytes);
  for (uint32_t i = 0; i < frames * uint32_t(channels); i++) le::put16(p + 44 + 2 * size_t(i), uint16_t(samples[i]));
  return out;
}

bool writeSoundFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
  // It stands first in the expression so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace vtdata
