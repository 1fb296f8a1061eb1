/*
 * Loads S3M and IT modules and indexes them for playing. A load drops the old song, takes the
 * whole file into image_ and lets the format's parse() fill the index; if parsing fails,
 * everything is dropped again. Orders, patterns and plain samples are pointers into image_, while
 * samples that had to be converted or decompressed live in buffers held by decoded_. The index is
 * therefore valid only as long as both are.
 */
#include "audio/au_song.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/au_song_player.h"
#include "host/bytes.h"
#include "host/host.h"


// Indexed backwards by setC2Speed: finetune 0 picks the last entry, 8280, and finetune 15 the
// first, 8363.
const uint16_t kAuFinetuneTable[16] = {8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757,
                                       7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};

// Call this after the sample's length is set, since without data speedFactor is left as it was.
// The factor is the table rate over the sample's rate with 12 fraction bits, rounded to nearest:
// finetune 0 at rate 8280 gives 4096, which is 1.0.
void AuSongSample::setC2Speed(uint32_t rate, int finetune) {
  c2spd = rate;
  if (length != 0 && rate != 0) {
    uint64_t t = kAuFinetuneTable[(15 - finetune) & 15];
    speedFactor = uint32_t(((t << 12) + rate / 2) / rate);
  }
}

// ---------------------------------------------------------------------------
// AuSong

AuSong::AuSong() : samples_(new AuSongSample[kMaxSamples]()) {}

AuSong::~AuSong() { unload(); }

bool AuSong::loadFile(const char* path) {
  if (!path) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  // Stays -1 when the seek fails, so the single check below covers a failed seek, a failed ftell
  // and a file too large for the 32-bit size.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || size > 0x7FFFFFFFL || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return false;
  }
  // An empty file still gets one byte, so the image pointer is not null; parse() then refuses it
  // by its size.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size ? size_t(size) : 1]);
  if (!buffer) {
    std::printf("Failed to allocate %ld bytes\n", size);
    std::fclose(f);
    return false;
  }
  size_t got = size ? std::fread(buffer.get(), 1, size_t(size), f) : 0;
  std::fclose(f);
  if (got != size_t(size)) return false;
  // Members change only after a complete read, so a failure above leaves them as they were.
  image_ = std::move(buffer);
  imageSize_ = uint32_t(size);
  loaded_ = 1;
  return true;
}

// A failed parse can leave counts and pointers half filled, so unload() resets the index together
// with the image.
KRStatus AuSong::finishLoad() {
  if (parse()) return kKROk;
  unload();
  return kKRErrGeneral;
}

KRStatus AuSong::load(const char* path) {
  unload();
  if (!loadFile(path)) return kKRErrGeneral;
  return finishLoad();
}

KRStatus AuSong::load(const std::u16string& path) { return load(host::toUtf8(path).c_str()); }

// The bytes are copied, so the caller may release data afterwards. The old image is freed before
// the copy, so data must not point into it.
KRStatus AuSong::loadFromMemory(const uint8_t* data, uint32_t size) {
  unload();
  if (!data && size) return kKRErrGeneral;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size ? size_t(size) : 1]);
  if (!buffer) {
    std::printf("Failed to allocate %ld bytes\n", long(size));
    return kKRErrGeneral;
  }
  if (size) std::memcpy(buffer.get(), data, size);
  image_ = std::move(buffer);
  imageSize_ = size;
  loaded_ = 1;
  return finishLoad();
}

// The index goes before the image because its pointers refer to it. Calling this on an empty song
// is harmless, and the answer is kKROk in every case.
KRStatus AuSong::unload() {
  clearIndex();
  image_.reset();
  imageSize_ = 0;
  loaded_ = 0;
  return kKROk;
}

void AuSong::clearIndex() {
  std::memset(title_, 0, sizeof title_);
  orderCount_ = sampleCount_ = instrumentCount_ = patternCount_ = 0;
  flags_ = 0;
  globalVolume_ = initialSpeed_ = initialTempo_ = 0;
  orders_ = nullptr;
  for (AuSongPattern& p : patterns_) p = AuSongPattern();
  fastVolumeSlides_ = 0;
  // The samples are reset before decoded_ is emptied below, as some of them point into those
  // buffers. The array itself is kept for the next load.
  if (samples_)
    for (int i = 0; i < kMaxSamples; ++i) samples_[i] = AuSongSample();
  for (AuSongChannelSetting& c : channels_) c = AuSongChannelSetting();
  decoded_.clear();
}

// Turns unsigned 16-bit data into signed by flipping the top bit of each value: 0x8000, the
// middle, becomes 0, and 0 becomes -32768. The work is done on a copy because the image is
// read-only here, and data, end and loopStart are moved to that copy. False means that the copy
// could not be allocated.
bool AuSong::convertUnsigned16(AuSongSample& s) {
  if (s.length == 0) return true;
  std::unique_ptr<uint8_t[]> pcm(new (std::nothrow) uint8_t[s.length]);
  if (!pcm) return false;
  std::memcpy(pcm.get(), s.data, s.length);
  for (uint32_t i = 1; i < s.length; i += 2) pcm[i] ^= 0x80;  // the high byte of each value
  const uint32_t loop = s.loopStart ? uint32_t(s.loopStart - s.data) : 0;
  s.data = pcm.get();
  s.end = s.data + s.length;
  // Tests the old pointer rather than the offset, because a loop may start at offset 0.
  if (s.loopStart) s.loopStart = s.data + loop;
  decoded_.push_back(std::move(pcm));
  return true;
}

// One more than the highest enabled channel, so gaps count too: with only channels 0 and 5 enabled
// the answer is 6.
int AuSong::getChannelCount() const {
  if (!loaded_) return 0;
  for (int c = kChannels - 1; c >= 0; --c)
    if (channels_[c].enabled) return c + 1;
  return 0;
}

namespace {

// Fields at absolute offsets, read through the file's cursor (0 when they
// do not fit; callers check the ranges first).
uint8_t at8(KRCursor& c, uint64_t offset) { return c.seek(size_t(offset)) ? c.u8() : 0; }
uint16_t at16(KRCursor& c, uint64_t offset) { return c.seek(size_t(offset)) ? c.le16() : 0; }
uint32_t at32(KRCursor& c, uint64_t offset) { return c.seek(size_t(offset)) ? c.le32() : 0; }

// The title: the text of `field` bytes up to its NUL.
void readTitle(KRCursor& c, size_t offset, size_t field, char* out) {
  // Clears 28 bytes whatever the field size, so out must hold that many. Fields of at most 27
  // bytes keep a closing NUL.
  std::memset(out, 0, 28);
  if (!c.seek(offset)) return;
  const uint8_t* p = c.bytes(field);
  if (!p) return;
  for (size_t i = 0; i < field && p[i]; ++i) out[i] = char(p[i]);
}

// A cursor over `n` bytes at `offset` of the image; an empty, failed cursor
// when they do not fit.
KRCursor recordAt(const uint8_t* image, uint32_t size, uint64_t offset, size_t n) {
  // The offset is compared first so that size - offset cannot wrap below zero.
  if (offset > size || n > size - offset) {
    KRCursor bad;
    bad.skip(1);  // marks it failed
    return bad;
  }
  return KRCursor(image + offset, n);
}

// Fills a sample's data range from its file offset and byte length, cut to
// what the file holds (an even count for 16-bit data), and its loop from the
// loop start in bytes.
void placeSample(AuSongSample& s, const uint8_t* image, uint32_t size, uint64_t offset, uint64_t bytes,
                 bool loops, uint64_t loopBytes, bool wide) {
  s.dataOffset = offset <= size ? uint32_t(offset) : 0;
  s.length = 0;
  s.data = s.end = s.loopStart = nullptr;
  if (offset >= size || bytes == 0) return;
  // For example, 16-bit data of 600 bytes at offset 1000 in a file of 1501 bytes is cut to 501 and
  // then to 500.
  uint64_t avail = std::min<uint64_t>(bytes, size - offset);
  if (wide) avail &= ~uint64_t(1);
  if (avail == 0) return;
  s.length = uint32_t(avail);
  s.data = image + offset;
  s.end = s.data + s.length;
  // A loop that starts at or past the cut end is dropped, and the sample plays as one without a
  // loop.
  if (loops && loopBytes < s.length) s.loopStart = s.data + loopBytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// S3M

AuScreamTrackerSong::AuScreamTrackerSong() = default;
AuScreamTrackerSong::~AuScreamTrackerSong() = default;

std::unique_ptr<AuSongPlayer> AuScreamTrackerSong::createPlayer() const {
  // The pointer is empty when there is no memory for the player.
  return std::unique_ptr<AuSongPlayer>(new (std::nothrow) AuScreamTrackerPlayer());
}

// Reads the header and checks that the tables fit before following any entry in them. A bad sample
// or pattern entry leaves just that slot empty; false is kept for a damaged header or table and
// for lack of memory, and finishLoad() then clears what was filled in.
bool AuScreamTrackerSong::parse() {
  const uint8_t* image = image_.get();
  const uint32_t size = imageSize_;
  KRCursor file(image, size);
  if (size < 96) return false;

  readTitle(file, 0, 27, title_);
  file.seek(32);
  const uint16_t orders = file.le16();
  const uint16_t samples = file.le16();
  const uint16_t patterns = file.le16();
  flags_ = file.le16();
  const uint16_t version = file.le16();
  const uint16_t sampleFormat = file.le16();  // 1 signed, 2 unsigned
  file.seek(48);
  globalVolume_ = std::min<uint8_t>(file.u8(), 64);
  initialSpeed_ = file.u8();
  initialTempo_ = file.u8();
  file.seek(53);
  const uint8_t defaultPans = file.u8();
  if (!file.ok()) return false;
  // The counts become indexes into fixed-size arrays below, so they are checked before anything is
  // stored.
  if (samples > kMaxSamples || patterns > kMaxPatterns) return false;

  // Order list, then the sample and pattern parapointers.
  const uint32_t sampleTable = 96u + orders;
  const uint32_t patternTable = sampleTable + 2u * samples;
  const uint32_t panTable = patternTable + 2u * patterns;
  // With 10 orders, 5 samples and 3 patterns the tables start at 106, 116 and 122. Once this
  // passes, the table reads below cannot run past the file.
  if (panTable > size) return false;
  // Only the stored count is limited. The table offsets above need the full count from the file,
  // or they would point into the order list.
  orderCount_ = std::min<uint16_t>(orders, kMaxOrders);
  sampleCount_ = samples;
  patternCount_ = patterns;
  orders_ = image + 96;

  for (int c = 0; c < kChannels; ++c) {
    const uint8_t setting = at8(file, 64 + c);
    channels_[c].enabled = setting < 16;
    // Settings 0 to 7 go fully left and 8 to 15 fully right; any other value disables the channel.
    // Pans stored in the file may replace this further down.
    channels_[c].pan = setting < 8 ? 0 : setting < 16 ? 15 : 0;
    channels_[c].volume = 64;
  }

  for (int i = 0; i < samples; ++i) {
    AuSongSample& s = samples_[i];
    const uint32_t para = at16(file, sampleTable + 2 * i);
    if (para == 0) continue;
    // Pointers count units of 16 bytes, so 0x0012 means byte 288.
    KRCursor h = recordAt(image, size, uint64_t(para) * 16, 80);
    if (!h.ok()) continue;  // header past the end of the file: an empty sample
    const uint8_t type = h.u8();
    h.seek(13);
    const uint32_t segment = (uint32_t(h.u8()) << 16) | h.le16();
    const uint32_t length = h.le32();
    const uint32_t loopBegin = h.le32();
    h.seek(28);
    s.defaultVolume = std::min<uint8_t>(h.u8(), 64);
    h.seek(30);
    const uint8_t pack = h.u8();  // 0: plain PCM; any other scheme is not read
    const uint8_t sflags = h.u8();
    const uint32_t rate = h.le16();
    const bool wide = (sflags & 4) != 0;
    const uint64_t scale = wide ? 2 : 1;
    // The header's sample format (1 signed, 2 unsigned) decides the data's
    // sign; a value that says neither keeps 8-bit data unsigned and 16-bit
    // data signed.
    s.format = wide ? 3 : sampleFormat == 1 ? 1 : 0;
    if (type == 1 && segment != 0 && pack == 0) {  // a PCM sample with data; other kinds carry none
      placeSample(s, image, size, uint64_t(segment) * 16, scale * length, (sflags & 1) != 0,
                  scale * loopBegin, wide);
      // Format 3 stands for signed 16-bit data, so unsigned values are converted here. 8-bit data
      // needs no copy, as formats 0 and 1 tell its two forms apart.
      if (wide && sampleFormat == 2 && !convertUnsigned16(s)) return false;
    }
    // Has to follow placeSample(), which sets the length that the speed factor depends on.
    s.setC2Speed(rate, 0);
  }

  for (int i = 0; i < patterns; ++i) {
    AuSongPattern& p = patterns_[i];
    const uint64_t offset = uint64_t(at16(file, patternTable + 2 * i)) * 16;
    if (offset == 0 || offset + 2 > size) continue;  // empty
    const uint32_t packed = at16(file, offset);
    p.data = image + offset;
    p.packed = p.data + 2;
    // The end is cut to the file, so a packed length that is too large cannot lead a reader past
    // the image.
    p.packedEnd = p.data + std::min<uint64_t>(2u + packed, size - offset);
    p.rows = 64;
  }

  // Stored default pans: only entries marked as given (bit 5) count.
  if (defaultPans == 252 && panTable + kChannels <= size) {
    for (int c = 0; c < kChannels; ++c) {
      const uint8_t b = at8(file, panTable + c);
      // For example, 0x2C sets pan 12, while 0x0C leaves the pan chosen from the channel setting.
      if (b & 0x20) channels_[c].pan = b & 15;
    }
  }

  fastVolumeSlides_ = (version == 0x1300 || (flags_ & 0x40)) ? 1 : 0;
  return true;
}

// ---------------------------------------------------------------------------
// IT

AuImpulseTrackerSong::AuImpulseTrackerSong() = default;
AuImpulseTrackerSong::~AuImpulseTrackerSong() = default;

std::unique_ptr<AuSongPlayer> AuImpulseTrackerSong::createPlayer() const {
  return std::unique_ptr<AuSongPlayer>(new (std::nothrow) AuImpulseTrackerPlayer());
}

void AuImpulseTrackerSong::clearIndex() {
  AuSong::clearIndex();
  useInstruments_ = 0;
  instruments_.reset();
}

namespace {

// Reads the bits of one compressed block, lowest bit first.
class BitReader {
 public:
  explicit BitReader(KRCursor c) : c_(c) {}
  // False when the block has no more bits.
  bool read(int n, uint32_t& out) {
    // Bits fill out from the bottom and carry over between calls: from the byte 0xB5, reading 3
    // bits gives 5 and then 5 bits gives 22. When the block runs out, out holds only part of a
    // value and must not be used.
    out = 0;
    for (int i = 0; i < n; ++i) {
      if (bits_ == 0) {
        if (!c_.has(1)) return false;
        byte_ = c_.u8();
        bits_ = 8;
      }
      out |= uint32_t(byte_ & 1) << i;
      byte_ >>= 1;
      --bits_;
    }
    return true;
  }

 private:
  KRCursor c_;
  uint8_t byte_ = 0;
  int bits_ = 0;
};

}  // namespace

// Unpacks count samples, not bytes, from blocks that each begin with a 16-bit byte count. Codes
// have a varying width, and some code values change that width instead of giving a sample. The
// caller must zero out beforehand, because damaged or short data ends the work early and leaves
// the rest untouched.
void AuImpulseTrackerSong::decompressSample(const uint8_t* src, uint32_t srcSize, uint8_t* out, uint32_t count,
                                            bool wide, bool delta) {
  KRCursor in(src, srcSize);
  const int fullWidth = wide ? 17 : 9;
  // Either way a full block unpacks to 32768 bytes.
  const uint32_t blockSamples = wide ? 0x4000 : 0x8000;
  uint32_t done = 0;
  while (done < count) {
    const uint16_t blockBytes = in.le16();
    if (!in.ok()) return;
    // The block has its own cursor, so its bits cannot run on into the next block's byte count.
    KRCursor block = in.sub(std::min<size_t>(blockBytes, in.remaining()));
    BitReader bits(block);
    const uint32_t end = std::min(count, done + blockSamples);
    // Code width and both running sums start afresh in each block, so they must stay inside the
    // outer loop.
    int width = fullWidth;
    int32_t d1 = 0, d2 = 0;
    while (done < end) {
      uint32_t v;
      if (!bits.read(width, v)) return;  // cut short: the rest stays silent
      if (width < 7) {
        // At widths 1 to 6 the value with only its top bit set announces a new width, held in the
        // next 3 or 4 bits. The current width is skipped because changing to it would be
        // pointless: at width 5, a stored 3 gives width 4 and a stored 4 gives width 6.
        if (v == 1u << (width - 1)) {
          uint32_t n;
          if (!bits.read(wide ? 4 : 3, n)) return;
          ++n;
          width = int(n) < width ? int(n) : int(n) + 1;
          continue;
        }
      } else if (width < fullWidth) {
        // At middle widths a small band of values changes the width directly. For 8-bit data at
        // width 8 the border is 123, so 124 to 131 become 1 to 8; 124 selects width 1, and 131
        // selects 9, since the current width is skipped.
        const uint32_t border = ((wide ? 0xFFFFu : 0xFFu) >> (fullWidth - width)) - (wide ? 8 : 4);
        if (v > border && v <= border + (wide ? 16 : 8)) {
          v -= border;
          width = int(v) < width ? int(v) : int(v) + 1;
          continue;
        }
      } else if (width == fullWidth) {
        // At full width the top bit marks a width change and the low byte plus one is the new
        // width: for 8-bit data 0x104 selects width 5. With the top bit clear, the remaining bits
        // are a sample value.
        if (v & (1u << (fullWidth - 1))) {
          width = int((v + 1) & 0xFF);
          if (width < 1 || width > fullWidth) return;  // damaged: the rest stays silent
          continue;
        }
      } else {
        return;
      }
      const int bitsOut = wide ? 16 : 8;
      int32_t value;
      if (width < bitsOut) {
        const int shift = 32 - width;
        // Extends the sign from the code's own top bit: 0x1D at width 5 becomes -3.
        value = int32_t(v << shift) >> shift;
      } else {
        value = wide ? int16_t(v) : int8_t(v);
      }
      // The deltas wrap at the sample width, as the format's own arithmetic does.
      if (wide) {
        d1 = int16_t(uint16_t(d1 + value));
        d2 = int16_t(uint16_t(d2 + d1));
      } else {
        d1 = int8_t(uint8_t(d1 + value));
        d2 = int8_t(uint8_t(d2 + d1));
      }
      // Stored values 1, 1, 1 come out as 1, 2, 3 from the first sum and as 1, 3, 6 from the
      // second.
      const int32_t sample = delta ? d2 : d1;
      if (wide) {
        le::put16(out + 2 * done, uint16_t(sample));
      } else {
        out[done] = uint8_t(sample);
      }
      ++done;
    }
  }
}

namespace {

// Brings an envelope's node count and node indexes within its nodes; an
// envelope without nodes is off.
void checkEnvelope(AuSongEnvelope& e) {
  e.nodeCount = std::min<uint8_t>(e.nodeCount, 25);
  if (e.nodeCount == 0) {
    e.flags = 0;
    e.loopBegin = e.loopEnd = e.sustainBegin = e.sustainEnd = 0;
    return;
  }
  // Indexes past the end are pulled to the last node: with 3 nodes, a loop end of 7 becomes 2.
  const uint8_t last = uint8_t(e.nodeCount - 1);
  e.loopBegin = std::min(e.loopBegin, last);
  e.loopEnd = std::min(e.loopEnd, last);
  e.sustainBegin = std::min(e.sustainBegin, last);
  e.sustainEnd = std::min(e.sustainEnd, last);
  for (int i = 0; i < e.nodeCount; ++i) e.nodes[i].value = std::min<uint8_t>(e.nodes[i].value, 64);
}

// An instrument header at h (554 bytes); `oldLayout` for files made for
// format versions before 2.00. False when the header does not fit.
bool readInstrument(AuSongInstrument& ins, const uint8_t* image, uint32_t size, uint32_t h, bool oldLayout) {
  // The whole record is checked once here, so the fixed offsets below stay inside it.
  KRCursor r = recordAt(image, size, h, 554);
  if (!r.ok()) return false;
  AuSongEnvelope& e = ins.volumeEnvelope;
  if (oldLayout) {
    // The old layout supplies neither of these fields here, so they get fixed values.
    ins.globalVolume = 128;
    ins.defaultPan = 0x80;  // no default pan in this layout
    r.seek(0x11);
    e.flags = r.u8() & 7;
    e.loopBegin = r.u8();
    e.loopEnd = r.u8();
    e.sustainBegin = r.u8();
    e.sustainEnd = r.u8();
    r.seek(0x1F8);
    e.nodeCount = 0;
    for (int n = 0; n < 25; ++n) {
      const uint8_t tick = r.u8();
      const uint8_t value = r.u8();
      // The old layout stores no node count: 0xFF as a tick ends the list. A list without that
      // mark stops after 25 pairs, exactly at the end of the 554 bytes.
      if (tick == 0xFF) break;
      e.nodes[n].tick = tick;
      e.nodes[n].value = value;
      e.nodeCount = uint8_t(n + 1);
    }
  } else {
    r.seek(24);
    ins.globalVolume = std::min<uint8_t>(r.u8(), 128);
    ins.defaultPan = r.u8();
    r.seek(304);
    e.flags = r.u8() & 7;
    e.nodeCount = r.u8();
    e.loopBegin = r.u8();
    e.loopEnd = r.u8();
    e.sustainBegin = r.u8();
    e.sustainEnd = r.u8();
    for (AuSongEnvelopeNode& n : e.nodes) {
      // Here the value comes before a 16-bit tick, the reverse of the old layout's byte pairs.
      n.value = r.u8();
      n.tick = r.le16();
    }
  }
  for (int k = 0; k < 120; ++k) {
    // Keeps the second byte of each two-byte entry. The last one is at 303, just before the new
    // layout's envelope.
    r.seek(65 + 2 * k);
    ins.sampleMap[k] = r.u8();
  }
  // Runs after either layout has been read, because it needs the final node count to limit the
  // indexes.
  checkEnvelope(e);
  return r.ok();
}

}  // namespace

// Follows the same plan as the S3M parser, but with 32-bit byte offsets in its tables and an added
// instrument table. Bad entries leave empty slots; false means a damaged header or table, or no
// memory.
bool AuImpulseTrackerSong::parse() {
  const uint8_t* image = image_.get();
  const uint32_t size = imageSize_;
  KRCursor file(image, size);
  if (size < 192) return false;

  readTitle(file, 4, 26, title_);
  file.seek(32);
  const uint16_t orders = file.le16();
  const uint16_t instruments = file.le16();
  const uint16_t samples = file.le16();
  const uint16_t patterns = file.le16();
  file.le16();  // created with
  const uint16_t compatible = file.le16();
  flags_ = file.le16();
  file.seek(48);
  globalVolume_ = std::min<uint8_t>(file.u8(), 128);
  file.u8();  // mix volume
  initialSpeed_ = file.u8();
  initialTempo_ = file.u8();
  if (!file.ok()) return false;
  if (samples > kMaxSamples || patterns > kMaxPatterns || instruments > kMaxPatterns) return false;

  const uint32_t instrumentTable = 192u + orders;
  const uint32_t sampleTable = instrumentTable + 4u * instruments;
  const uint32_t patternTable = sampleTable + 4u * samples;
  // With 10 orders, 2 instruments and 3 samples the tables start at 202, 210 and 222. This one
  // check covers all three, as the pattern table comes last.
  if (patternTable + 4u * patterns > size) return false;

  orderCount_ = std::min<uint16_t>(orders, kMaxOrders);
  instrumentCount_ = instruments;
  sampleCount_ = samples;
  patternCount_ = patterns;
  orders_ = image + 192;
  fastVolumeSlides_ = 1;
  useInstruments_ = (flags_ & 4) ? 1 : 0;

  for (int c = 0; c < kChannels; ++c) {
    const uint8_t byte = at8(file, 64 + c);
    const uint8_t pan = byte & 0x7F;
    const bool valid = pan <= 64 || pan == 100;
    // The top bit mutes a channel instead of enabling it, so 0xA0 gives pan 8, muted and not
    // enabled. getChannelCount() does not count such a channel by itself.
    channels_[c].enabled = valid && !(byte & 0x80);
    channels_[c].muted = valid && (byte & 0x80);
    // Scales 0 to 64 down to 0 to 16, so 32 becomes 8; the special value 100 also gets the middle,
    // 8.
    channels_[c].pan = pan <= 64 ? pan >> 2 : 8;
    channels_[c].volume = std::min<uint8_t>(at8(file, 128 + c), 64);
  }

  if (useInstruments_ && instruments) {
    instruments_.reset(new (std::nothrow) AuSongInstrument[instruments]());
    if (!instruments_) return false;
    for (int i = 0; i < instruments; ++i) {
      const uint32_t h = at32(file, instrumentTable + 4 * i);
      // Files compatible with versions below 2.00 use the old instrument layout.
      if (h == 0 || !readInstrument(instruments_[i], image, size, h, compatible < 0x200))
        instruments_[i] = AuSongInstrument();  // missing or cut short: maps no sample
    }
  }

  for (int i = 0; i < samples; ++i) {
    AuSongSample& s = samples_[i];
    const uint32_t offset = at32(file, sampleTable + 4 * i);
    if (offset == 0) continue;
    KRCursor h = recordAt(image, size, offset, 80);
    if (!h.ok()) continue;  // past the end of the file: an empty sample
    h.seek(17);
    s.globalVolume = std::min<uint8_t>(h.u8(), 64);
    const uint8_t f = h.u8();
    s.defaultVolume = std::min<uint8_t>(h.u8(), 64);
    h.seek(46);
    const uint8_t convert = h.u8();
    s.defaultPan = h.u8();
    const uint32_t length = h.le32();
    const uint32_t loopBegin = h.le32();
    h.seek(60);
    const uint32_t rate = h.le32();
    h.seek(72);
    const uint32_t dataOffset = h.le32();
    const bool wide = (f & 2) != 0;
    const uint64_t w = wide ? 2 : 1;
    // Bit 0 of the convert flags: signed data. Compressed data always
    // decodes to signed values.
    const bool unsignedData = (convert & 1) == 0 && !(f & 8);
    s.format = wide ? 3 : unsignedData ? 0 : 1;
    s.dataOffset = dataOffset;
    // Bit 0: the header has sample data; bit 3: it is compressed. The
    // convert value 0xFF marks a packed 4-bit delta form that is not read:
    // such a sample stays silent, as packed S3M samples do.
    if (dataOffset == 0 || convert == 0xFF) {
      // no data
    } else if ((f & 1) && !(f & 8)) {
      placeSample(s, image, size, dataOffset, w * length, (f & 16) != 0, w * loopBegin, wide);
      // Only uncompressed data can need this, because unsignedData is false for compressed
      // samples.
      if (wide && unsignedData && !convertUnsigned16(s)) return false;
    } else if ((f & 1) && dataOffset < size && length) {
      const bool delta = (convert & 4) != 0;  // the later variant: second-order deltas
      // A sample takes at least one bit of compressed data.
      const uint32_t count = uint32_t(std::min<uint64_t>(length, uint64_t(size - dataOffset) * 8));
      // The closing parentheses zero the buffer, which decompressSample() relies on for silence
      // after data that is cut short.
      std::unique_ptr<uint8_t[]> pcm(new (std::nothrow) uint8_t[size_t(count) * w]());
      if (!pcm) return false;
      decompressSample(image + dataOffset, size - dataOffset, pcm.get(), count, wide, delta);
      // Here the decoded buffer stands in for the file image, with the data at offset 0. That sets
      // dataOffset to 0, so the real file offset is put back on the next line.
      placeSample(s, pcm.get(), uint32_t(count * w), 0, count * w, (f & 16) != 0, w * loopBegin, wide);
      s.dataOffset = dataOffset;
      // Moving the owner does not move the bytes, so the pointers just set in the sample stay
      // valid.
      decoded_.push_back(std::move(pcm));
    }
    // Also runs for samples without data, which then keep their rate but get no new speed factor.
    s.setC2Speed(rate, 0);
  }

  for (int i = 0; i < patterns; ++i) {
    AuSongPattern& p = patterns_[i];
    const uint32_t offset = at32(file, patternTable + 4 * i);
    // The order of the tests matters: size - offset is only meaningful once offset is known not to
    // exceed size.
    if (offset == 0 || offset > size || size - offset < 8) continue;  // empty: 64 empty rows
    const uint32_t packed = at16(file, offset);
    const uint16_t rows = at16(file, offset + 2);
    // A pattern with an unusable row count is treated like a missing one, and the song still
    // loads.
    if (rows == 0 || rows > 1024) continue;
    p.data = image + offset;
    p.packed = p.data + 8;
    // The 8 bytes of pattern header are not part of the packed length, so they are added before
    // the end is cut to the file.
    p.packedEnd = p.data + std::min<uint64_t>(8u + packed, size - offset);
    p.rows = rows;
  }
  return true;
}
