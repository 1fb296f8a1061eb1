// The software mixer: 32 voices of unsigned 8-bit, signed 8-bit, signed
// 16-bit little-endian or Ogg Vorbis sample data, mixed into 16-bit PCM,
// mono or stereo, in chunks of 256 frames.
//
// Threads: render runs on the output thread under the device lock; every
// change of a voice made while output may run is made under the same lock
// (AuMultichannelAudioDevice::lock).
#pragma once

#include <cstdint>
#include <memory>

#include "host/kr_types.h"

class AuMixer;
struct AuOggStream;

class AuMixerChannel {
 public:
  enum : int {
    kFormatU8 = 0,
    kFormatS8 = 1,
    kFormatS16 = 3,  // little-endian
    kFormatOgg = 4,
  };
  // A sample recorded at this rate has speed factor 4096 (20.12).
  static constexpr uint32_t kBaseRate = 8363;

  AuMixerChannel();
  ~AuMixerChannel();
  AuMixerChannel(const AuMixerChannel&) = delete;
  AuMixerChannel& operator=(const AuMixerChannel&) = delete;

  // Sets the data the voice plays, from start to end (one past the last
  // byte); loopStart null means no loop (for Ogg Vorbis any non-null value
  // means loop from the stream start). Format 4 opens the stream from memory
  // and takes the speed factor from its rate; the others take `speedFactor`.
  // The position is not touched for formats 0, 1, 3. Returns false when the
  // data cannot be played (null start, end before start, unknown format, an
  // Ogg stream that does not open); the voice is then silent.
  bool setSample(const uint8_t* start, const uint8_t* end, const uint8_t* loopStart, uint32_t speedFactor,
                 int format);
  void setVolume(int v);
  // Clamped to 0..15 (15 all left, 0 all right).
  void setPan(int p);
  // Step from a period (1712 at the speed factor of the sample's own rate
  // plays it at about 98.8 % of that rate; halving the period doubles it).
  void setPeriod(int period);
  void startAtPeriod(int period);
  // Starts at `rate` samples per second (Ogg Vorbis: from the stream start,
  // at its own rate).
  void startAtRate(uint32_t rate);
  // position := start + bytes; -18 (position unchanged) past the end.
  KRStatus setOffset(uint32_t bytes);
  // Loop from `samples` samples after the start (bytes for 8-bit data, twice
  // that for 16-bit). -18, loop unchanged, when that lies at or past the end
  // or no sample is set. Ogg Vorbis loops from the stream start whatever the
  // offset.
  KRStatus setLoop(uint32_t samples);
  void clearLoop();
  void stop();
  // Starts at period ((table[semitone] * 16) >> octave) * 2; semitone 0..11.
  void playNote(int octave, int semitone);

  bool isPlaying() const { return playing_; }
  int volume() const { return volume_; }
  int pan() const { return pan_; }
  int32_t halfPeriod() const { return halfPeriod_; }
  uint32_t step() const { return step_; }
  uint32_t speedFactor() const { return speed_; }
  int format() const { return format_; }
  bool looping() const { return looping_; }
  // Sample data of formats 0, 1, 3 (null for Ogg Vorbis and when unset).
  const uint8_t* start() const { return start_; }
  const uint8_t* end() const { return end_; }
  // Byte offset of the next sample from start (formats 0, 1, 3).
  uint32_t positionOffset() const { return pos_; }
  // Whether the voice reads from [begin, end).
  bool uses(const uint8_t* begin, const uint8_t* end) const;

 private:
  friend class AuMixer;
  template <int Format, bool Stereo>
  void mixInto(int32_t* acc, int frames);
  void mixOggInto(int32_t* acc, int frames, bool stereo);
  bool refillOgg();
  void closeOgg();

  uint32_t speed_ = 0;
  int32_t halfPeriod_ = 0;
  uint32_t step_ = 0;
  int16_t volume_ = 0;
  int16_t pan_ = 8;
  uint32_t fraction_ = 0;
  const uint8_t* start_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint32_t pos_ = 0;           // byte offset from start_ (or in the decode buffer)
  uint32_t loopOffset_ = 0;    // byte offset of the loop start
  bool looping_ = false;
  bool playing_ = false;
  uint16_t outputRate_ = 0;
  int8_t format_ = kFormatU8;
  const int16_t* periodTable_ = nullptr;
  std::unique_ptr<AuOggStream> ogg_;
};

class AuMixer {
 public:
  static constexpr int kVoices = 32;
  static constexpr int kChunkFrames = 256;
  static const int16_t kPeriodTable[12];

  // Called at every song tick on the output thread with the frames mixed
  // since the previous tick; returns the frames until the next one (a count
  // below 1 is taken as 1).
  using TickCallback = int32_t (*)(AuMixer* mixer, void* player, int32_t framesSinceTick);

  AuMixer();
  ~AuMixer();
  AuMixer(const AuMixer&) = delete;
  AuMixer& operator=(const AuMixer&) = delete;

  void setOutputRate(uint16_t rate);
  uint16_t outputRate() const { return outputRate_; }
  // Active voice count, held within 0..32; clears every voice.
  void setChannelCount(int n);
  int channelCount() const { return count_; }
  void setStereo(bool on) { stereo_ = on; }
  bool stereo() const { return stereo_; }
  void stopAllChannels();
  void setTickCallback(TickCallback callback, void* player);
  // Fills `frames` frames (2 samples each when stereo). With no active voice
  // the output is silence.
  void render(int16_t* buffer, int frames);

  // Voice k (0..31), null outside; callers change only voices below the
  // active count.
  AuMixerChannel* channel(int k) { return k >= 0 && k < kVoices ? &voices_[k] : nullptr; }
  const AuMixerChannel* channel(int k) const { return k >= 0 && k < kVoices ? &voices_[k] : nullptr; }
  bool anyChannelPlaying() const;

 private:
  void mix(int16_t* out, int frames);
  void mixChunk(int16_t* out, int frames);

  AuMixerChannel voices_[kVoices];
  int16_t count_ = 0;
  uint16_t outputRate_ = 0;
  bool stereo_ = false;
  TickCallback tick_ = nullptr;
  void* player_ = nullptr;
  int32_t framesToTick_ = 0;
  int32_t framesSinceTick_ = 0;
  std::unique_ptr<int32_t[]> acc_;
};
