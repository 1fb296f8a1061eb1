// Tracker songs: Scream Tracker 3 (S3M) and Impulse Tracker (IT) modules.
//
// A song reads the whole file into memory once and builds a small index over
// it that the song players (au_song_player.h) follow: the order list, every
// packed pattern, the sample records whose data the mixer plays straight out
// of the file image, and for IT the instruments' note-to-sample maps and
// volume envelopes. Patterns stay packed; the players decode them row by row.
//
// Every offset, count and length of the file is checked while the index is
// built, so whatever the index hands out lies inside the file image:
//  - a pattern's packed rows are [packed, packedEnd) inside the image; a
//    player never reads outside that range (a row cut short just ends);
//  - a sample's [data, end) lies inside the image (a sample cut short by the
//    end of the file keeps what is there); loopStart is null or inside
//    [data, end). Two kinds are exceptions: compressed IT samples, and
//    unsigned 16-bit samples (the mixer plays 16-bit data signed only), are
//    decoded at load into buffers the song owns, and their records point
//    there. Unsigned 8-bit samples play in place as the mixer's unsigned
//    format; S3M samples packed in a scheme this loader does not read are
//    empty (silent);
//  - an envelope's node count is at most 25 and its loop and sustain nodes
//    lie below the node count.
// A file whose header, order list or record tables do not fit, or whose
// counts exceed the index (over 100 samples, 256 patterns or 256
// instruments), is refused: the load answers -1 and the song stays empty.
// An order list longer than 256 keeps its first 256 entries; a sample or
// pattern whose record lies outside the file is empty.
//
// Lifetime: the pointers of the index point into the file image. A song is
// taken away from its player (AuSongPlayer::setSong with none) before it is
// unloaded, reloaded or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/kr_types.h"

class AuSongPlayer;

// ProTracker finetune rates: finetune 0 to 7, then -8 to -1.
extern const uint16_t kAuFinetuneTable[16];

// One sample record made playable for AuMixerChannel::setSample.
struct AuSongSample {
  uint32_t dataOffset = 0;   // where the data begins in the file
  uint32_t length = 0;       // data length in bytes (0: no sound)
  uint8_t defaultVolume = 0; // 0..64
  uint8_t globalVolume = 0;  // IT only, 0..64
  uint8_t format = 0;        // AuMixerChannel format: 0 u8, 1 s8, 3 s16 LE
  uint8_t defaultPan = 0;    // IT only, the raw byte of the sample header
  uint32_t c2spd = 0;        // rate at middle C, Hz
  uint32_t speedFactor = 0;  // 20.12 fixed point, as AuMixerChannel takes it
  const uint8_t* data = nullptr;
  const uint8_t* loopStart = nullptr;  // null: no loop; a loop runs to end
  const uint8_t* end = nullptr;        // data + length

  // c2spd := rate; when length and rate are not 0, speedFactor :=
  // ((T[15 - finetune] << 12) + rate / 2) / rate (finetune 0..15; the
  // loaders pass 0, which takes T[15] = 8280).
  void setC2Speed(uint32_t rate, int finetune);
};

// One pattern of the index.
struct AuSongPattern {
  const uint8_t* data = nullptr;       // the pattern's start in the file (null: empty)
  const uint8_t* packed = nullptr;     // first byte of the packed rows (S3M data + 2, IT data + 8)
  const uint8_t* packedEnd = nullptr;  // one past the last packed byte, inside the file
  uint16_t rows = 64;                  // S3M always 64; IT the stored row count (64 when empty)
};

struct AuSongChannelSetting {
  uint8_t enabled = 0;
  // IT: a channel switched off in the tracker (bit 7 of its pan byte over a
  // valid pan). It sounds nothing, but the song-wide effects of its cells
  // (speed, tempo, jumps and breaks) still run.
  uint8_t muted = 0;
  uint8_t pan = 0;     // from the left: S3M 0..15, IT 0..16 (the players mirror it for the mixer)
  uint8_t volume = 64; // IT channel volume 0..64 (S3M: 64)
};

// IT volume envelope.
struct AuSongEnvelopeNode {
  uint8_t value = 0;  // 0..64
  uint16_t tick = 0;
};
struct AuSongEnvelope {
  enum : uint8_t { kOn = 1, kLoop = 2, kSustain = 4 };
  uint8_t flags = 0;
  uint8_t nodeCount = 0;  // 0..25; an envelope without nodes is off
  uint8_t loopBegin = 0;  // below nodeCount (0 when nodeCount is 0)
  uint8_t loopEnd = 0;
  uint8_t sustainBegin = 0;
  uint8_t sustainEnd = 0;
  AuSongEnvelopeNode nodes[25];
};

struct AuSongInstrument {
  uint8_t globalVolume = 0;  // 0..128
  uint8_t defaultPan = 0;    // as stored
  uint8_t sampleMap[120] = {};  // note 0..119 -> sample number (1-based, 0 none)
  AuSongEnvelope volumeEnvelope;
};

class AuSong {
 public:
  enum class Kind : uint8_t { ScreamTracker, ImpulseTracker };
  static constexpr int kMaxSamples = 100;
  static constexpr int kMaxPatterns = 256;
  static constexpr int kMaxOrders = 256;
  static constexpr int kChannels = 32;
  static constexpr uint8_t kOrderSkip = 254;
  static constexpr uint8_t kOrderEnd = 255;

  virtual ~AuSong();
  AuSong(const AuSong&) = delete;
  AuSong& operator=(const AuSong&) = delete;

  // Reads the file (UTF-8 path) whole and builds the index: 0, or -1 when
  // the file cannot be read or is refused (the song is then empty). A song
  // that was loaded is unloaded first.
  virtual KRStatus load(const char* path);
  KRStatus load(const std::u16string& path);
  // The same from a copy of `size` bytes at `data`.
  KRStatus loadFromMemory(const uint8_t* data, uint32_t size);
  // Frees the file image and empties the index: 0.
  virtual KRStatus unload();
  // A new player of the song's format (AuScreamTrackerPlayer or
  // AuImpulseTrackerPlayer, au_song_player.h, which callers include), not
  // yet given the song; null when memory runs out.
  virtual std::unique_ptr<AuSongPlayer> createPlayer() const = 0;

  virtual Kind kind() const = 0;
  // The highest enabled channel plus 1 (0 when none is enabled, or when not
  // loaded); the players size the mixer with it.
  int getChannelCount() const;

  bool isLoaded() const { return loaded_ != 0; }
  const char* title() const { return title_; }  // NUL-terminated, at most 27 characters
  uint16_t orderCount() const { return orderCount_; }
  uint16_t sampleCount() const { return sampleCount_; }
  uint16_t instrumentCount() const { return instrumentCount_; }
  uint16_t patternCount() const { return patternCount_; }
  uint16_t flags() const { return flags_; }
  uint8_t globalVolume() const { return globalVolume_; }  // S3M 0..64, IT 0..128
  uint8_t initialSpeed() const { return initialSpeed_; }
  uint8_t initialTempo() const { return initialTempo_; }
  bool fastVolumeSlides() const { return fastVolumeSlides_ != 0; }

  // The order list (orderCount entries inside the file image; null when not
  // loaded). 254 is a marker to skip, 255 the end of the song.
  const uint8_t* orders() const { return orders_; }
  // Order entry i; 255 (end) outside the list.
  uint8_t order(int i) const { return i >= 0 && i < orderCount_ ? orders_[i] : kOrderEnd; }
  // Pattern n, or null when n is not below the pattern count. A pattern
  // whose data is null plays as empty rows.
  const AuSongPattern* pattern(int n) const {
    return n >= 0 && n < patternCount_ ? &patterns_[n] : nullptr;
  }
  // Sample by its 1-based number, or null for 0 and numbers above the count.
  const AuSongSample* sample(int number) const {
    return number >= 1 && number <= sampleCount_ ? &samples_[number - 1] : nullptr;
  }
  // The whole table of kMaxSamples records (records past the count are zero).
  const AuSongSample* sampleTable() const { return samples_.get(); }
  // Channel c (0..31); null outside.
  const AuSongChannelSetting* channel(int c) const {
    return c >= 0 && c < kChannels ? &channels_[c] : nullptr;
  }

  const uint8_t* fileImage() const { return image_.get(); }
  uint32_t fileSize() const { return imageSize_; }

 protected:
  AuSong();
  // Reads the file whole into the image: true, or false when it cannot be
  // opened, read or allocated.
  bool loadFile(const char* path);
  // Builds the index from the image; false refuses the file.
  virtual bool parse() = 0;
  // Clears the index (not the image).
  virtual void clearIndex();
  KRStatus finishLoad();
  // Copies a sample's data into a buffer of the song's own with the top
  // bit of every 16-bit value flipped (unsigned to signed) and points the
  // record there: false when memory runs out.
  bool convertUnsigned16(AuSongSample& s);

  char title_[28] = {};
  uint16_t orderCount_ = 0;
  uint16_t sampleCount_ = 0;
  uint16_t instrumentCount_ = 0;
  uint16_t patternCount_ = 0;
  uint16_t flags_ = 0;
  uint8_t globalVolume_ = 0;
  uint8_t initialSpeed_ = 0;
  uint8_t initialTempo_ = 0;
  const uint8_t* orders_ = nullptr;
  AuSongPattern patterns_[kMaxPatterns];
  uint8_t fastVolumeSlides_ = 0;
  std::unique_ptr<uint8_t[]> image_;
  uint32_t imageSize_ = 0;
  uint8_t loaded_ = 0;
  std::unique_ptr<AuSongSample[]> samples_;
  AuSongChannelSetting channels_[kChannels];
  // Sample data decoded at load; records point here.
  std::vector<std::unique_ptr<uint8_t[]>> decoded_;
};

class AuScreamTrackerSong : public AuSong {
 public:
  AuScreamTrackerSong();
  ~AuScreamTrackerSong() override;
  std::unique_ptr<AuSongPlayer> createPlayer() const override;
  Kind kind() const override { return Kind::ScreamTracker; }

 protected:
  bool parse() override;
};

class AuImpulseTrackerSong : public AuSong {
 public:
  AuImpulseTrackerSong();
  ~AuImpulseTrackerSong() override;
  std::unique_ptr<AuSongPlayer> createPlayer() const override;
  Kind kind() const override { return Kind::ImpulseTracker; }

  // Bit 2 of the header flags.
  bool useInstruments() const { return useInstruments_ != 0; }
  // Instrument by its 1-based number, or null for 0, numbers above the count
  // and songs without an instrument table.
  const AuSongInstrument* instrument(int number) const {
    return instruments_ && number >= 1 && number <= instrumentCount_ ? &instruments_[number - 1] : nullptr;
  }
  // The instrument table (null when the song uses none).
  const AuSongInstrument* instrumentTable() const { return instruments_.get(); }

 protected:
  bool parse() override;
  void clearIndex() override;

 public:
  // Decodes `count` samples of compressed IT data (8-bit, or 16-bit when
  // `wide`; `delta` for the variant that stores second-order deltas) into
  // `out` (count bytes, or 2 x count); what damaged or missing data cannot
  // give stays as `out` held it.
  static void decompressSample(const uint8_t* src, uint32_t srcSize, uint8_t* out, uint32_t count, bool wide,
                               bool delta);

 private:
  uint16_t useInstruments_ = 0;
  std::unique_ptr<AuSongInstrument[]> instruments_;
};
