// Song players: play a loaded tracker song (au_song.h) on the mixer voices
// above the reserved sample voices of the multichannel device.
//
// A player has no thread of its own. The mixer calls it back at every song
// tick from the output thread (inside the device lock); the player then
// decodes the next row of the current pattern or runs the effects of the
// current row, and answers how many output frames away the next tick lies.
//
// Locking: the player has its own recursive lock. On the output thread it is
// taken inside the device lock. Every operation of the application's thread
// that changes mixer voices (restart, setSong, setVolume, attachMixer,
// attachDevice) takes the device lock first (once the player knows its
// device) and then the player lock, the same order as the output thread.
//
// Lifetime: a player attached to a device must be destroyed, or told with
// AuSongPlayer::forgetMixer, before that device goes away; its song is taken
// away (setSong(nullptr)) before the song is unloaded or destroyed.
#pragma once

#include <cstdint>
#include <mutex>

#include "host/kr_types.h"

class AuAudioDevice;
class AuMultichannelAudioDevice;
class AuMixer;
class AuMixerChannel;
class AuSong;
class AuImpulseTrackerSong;
struct AuSongPattern;
struct AuSongSample;

// The state of one song channel (S3M) or voice index (IT).
struct AuSongChannelState {
  int16_t volume = 0;      // 0..64
  int16_t halfPeriod = 0;  // the voice's period is twice this
  uint8_t semitone = 0;
  uint8_t octave = 0;
  uint8_t sample = 0;      // 1-based, 0 none
  uint8_t instrument = 0;  // IT, 1-based, 0 none
  uint8_t pan = 0;
  uint8_t lastVolumeSlide = 0;
  int16_t step = 0;        // shared by portamento down, up and tone portamento
  int32_t target = 0;      // tone-portamento target, a half period
  uint8_t vibratoDepth = 0;
  uint8_t vibratoSpeed = 0;
  int8_t vibratoPosition = 0;  // -32..31
  // IT only.
  uint16_t envelopePosition = 0;  // ticks into the volume envelope
  uint8_t envelopeNode = 0;
  int8_t envelopeValue = 64;      // 0..64
  uint8_t released = 0;
  uint8_t free = 0;
  uint8_t muted = 0;              // the note came from a muted channel: it sounds nothing
  int32_t vibratoPeriod = 0;      // the period vibrato set in this tick (0: none)
};

// One channel of a decoded row.
struct AuSongCell {
  uint8_t note = 0;        // 0 none; S3M octave<<4|semitone, 254 cut, 255 none; IT 0..119, 254 cut, 255 off
  uint8_t instrument = 0;  // 0 none
  uint8_t volume = 0;      // volume byte + 1, 0 none
  uint8_t effect = 0;      // 1 = A .. 26 = Z, 0 none
  uint8_t param = 0;
};

class AuSongPlayer {
 public:
  static constexpr int kChannels = 32;
  // What a tick answers without a playable song.
  static constexpr int32_t kIdleFrames = 8000;
  static constexpr int kMinTempo = 32;
  static constexpr int kMaxHalfPeriod = 27392;
  static constexpr int kMinHalfPeriod = 56;
  // The ProTracker sine table, a half wave.
  static const uint8_t kVibratoTable[32];
  // Entry k - 1 (k = 1..255) = round(8192 * (2^(k/96) - 1)).
  static const uint16_t kLinearSlideTable[255];

  virtual ~AuSongPlayer();
  AuSongPlayer(const AuSongPlayer&) = delete;
  AuSongPlayer& operator=(const AuSongPlayer&) = delete;

  // Stops every mixer voice and starts the song again from its first order
  // with its initial speed, tempo and global volume.
  virtual void restart();
  // Player volume 0..256 (held within 0..4096), applied to the song voices at once.
  virtual void setVolume(int volume) = 0;
  // Sets the device's reserved voice count to the player's and attaches to
  // its mixer: 0, or -18 when the device refuses voice changes (or is not a
  // multichannel device).
  virtual KRStatus attachDevice(AuAudioDevice* device);
  // Sizes the mixer (reserved + song channels), installs the tick callback
  // and restarts: 0.
  virtual KRStatus attachMixer(AuMixer* mixer);
  // The song played (null: none; the player then idles). A song of the
  // other format, or one that is not loaded, counts as none. Restarts.
  virtual void setSong(AuSong* song);
  // Whether `song` is of this player's format.
  bool canPlay(const AuSong* song) const { return song && acceptsSong(song); }

  // Frames until the next tick, given the frames since the previous one:
  // what the mixer's tick callback does.
  int32_t advance(int32_t frames);

  // The voices kept below the song's (0..4); set before attaching.
  void setReservedChannelCount(int n);
  int reservedChannelCount() const { return reserved_; }
  int songChannelCount() const { return songChannels_; }

  // The player's own lock (recursive).
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

  // Where the song is. The owner may set the order index right after
  // restart to start at another order.
  int orderIndex() const { return orderIndex_; }
  void setOrderIndex(int order);
  int pattern() const { return pattern_; }
  int row() const { return row_; }
  int tick() const { return tick_; }
  int speed() const { return speed_; }
  int tempo() const { return tempo_; }
  int framesPerTick() const { return framesPerTick_; }
  int volume() const { return volume_; }
  int globalVolume() const { return globalVolume_; }
  bool pendingOrder() const { return pendingOrder_; }
  // Whether the order list holds no pattern to play: the player idles.
  bool stalled() const { return stalled_; }
  AuSong* song() const { return song_; }
  AuMixer* mixer() const { return mixer_; }
  const AuSongChannelState& channelState(int c) const { return ch_[c & (kChannels - 1)]; }
  // Rows decoded since the last restart (each row once, skipped rows of a
  // pattern break not counted).
  uint32_t rowsPlayed() const { return rowsPlayed_; }
  // Times the song came back to a row (order and row) it had already
  // played since the last restart or the previous loop: past its end (or an
  // end marker) or by a jump or break. A jump that lands on rows not yet
  // played is no loop.
  uint32_t songLoops() const { return songLoops_; }
  // The mixer voice above the reserved ones that channel (S3M, IT without
  // instruments) or voice index (IT with instruments) c plays on, -1 none.
  // While the song's channels fit, channel c has voice c; a song with more
  // channels than the mixer has voices gives them, in channel order, to the
  // channels whose cells hold notes (IT with instruments hands out only the
  // voice indexes that have a mixer voice).
  int voiceSlot(int c) const { return c >= 0 && c < kChannels ? voiceSlot_[c] : -1; }

  // The mixer's tick callback; `player` is the AuSongPlayer.
  static int32_t tickCallback(AuMixer* mixer, void* player, int32_t framesSinceTick);
  // Detaches whatever player is attached to `mixer` (it forgets the mixer
  // and its device); called before the mixer's device is destroyed.
  static void forgetMixer(AuMixer* mixer);

 protected:
  AuSongPlayer();

  // Takes the device lock (when known) and then the player lock.
  class Hold {
   public:
    explicit Hold(AuSongPlayer* p);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    AuSongPlayer* p_;
    AuMultichannelAudioDevice* device_;
  };

  // Format hooks.
  virtual bool acceptsSong(const AuSong* song) const = 0;
  virtual void resetFormatState() = 0;
  // Decodes the row at the read position into the row buffer.
  virtual void unpackRow() = 0;
  // Runs the decoded row's notes and first-tick effects.
  virtual void playRow() = 0;
  // The effects of ticks after the first.
  virtual void doTick() = 0;
  // A break row in the parameter's notation.
  virtual int breakRow(uint8_t param) const { return param; }
  // Whether channel c's cell in the row buffer holds a note.
  virtual bool rowHoldsNote(int c) const = 0;
  // Whether voice indexes are handed out to channels by the player (IT
  // with instruments) rather than fixed to them.
  virtual bool allocatesVoices() const { return false; }

  bool hasPlayableSong() const;
  void nextRow();
  // Starts pattern p at `startRow` (0 when it lies past the pattern).
  void setOrder(int p, int startRow);
  void setTempo(int tempo);
  void setSpeed(int speed);
  void jumpToOrder(int order);
  void breakToRow(int row);
  void stopSongVoices();
  // The channels of the song whose cells hold a note anywhere in its
  // patterns (decodes every pattern; the format's decoding state is reset).
  uint32_t scanNoteChannels();
  // Fills the voice slots from the song's channels and the reserved count.
  void mapVoices();
  // Marks the current row as played; a row played before is a loop.
  void markRowPlayed();

  // The voice of channel or voice index c, null when missing.
  AuMixerChannel* voice(int c) const;
  const AuSongSample* songSample(int number) const;
  // Starts a note on a channel: its sample and pan go to the voice (when it
  // has one) before the note, and the channel keeps the note's period.
  // Channel pans count from the left, the mixer's from the right: the voice
  // takes the mirror of the channel's pan within 0..panMax_.
  void startNote(AuSongChannelState& s, AuMixerChannel* w, int octave, int semitone);

  // Shared effect routines (the non-linear S3M forms).
  void volumeSlide(int c, uint8_t p, bool firstTick);
  // Applies the x/y rule of a volume slide to `value` (clamped to 0..limit);
  // answers whether it moved.
  bool slideValue(int& value, uint8_t p, bool firstTick, bool fast, int scale, int limit);
  void portamentoDown(int c, uint8_t p, bool firstTick);
  void portamentoUp(int c, uint8_t p, bool firstTick);
  void tonePortamento(int c, uint8_t note, uint8_t p, bool firstTick);
  // Sets depth and speed on the first tick; on other ticks (or when
  // `runNow`) moves the vibrato and answers the period it gives.
  int32_t vibrato(int c, uint8_t p, bool firstTick, bool runNow);
  void sampleOffset(int c, uint8_t p, bool firstTick);

  AuMixer* mixer_ = nullptr;
  AuMultichannelAudioDevice* device_ = nullptr;
  int32_t orderIndex_ = 0;
  int32_t pattern_ = 0;
  int32_t row_ = 0;
  int32_t tick_ = 0;
  int32_t frameCounter_ = 0;
  int32_t tempo_ = 125;
  int32_t framesPerTick_ = 441;
  int32_t speed_ = 6;
  int32_t volume_ = 256;
  int32_t globalVolume_ = 64;
  bool pendingOrder_ = true;
  AuSong* song_ = nullptr;
  bool jumpPending_ = false;
  bool jumpHasOrder_ = false;
  bool jumpHasRow_ = false;
  int32_t jumpOrder_ = 0;
  int32_t jumpRow_ = 0;
  int32_t startRow_ = 0;
  AuSongChannelState ch_[kChannels];
  int16_t slideScale_ = 4;
  int16_t panMax_ = 15;  // the right-most channel pan: S3M 15, IT 16
  const uint8_t* vibratoTable_ = nullptr;
  const int16_t* periodTable_ = nullptr;
  const uint16_t* linearSlideTable_ = nullptr;
  int16_t reserved_ = 0;
  int16_t songChannels_ = 0;
  int32_t rowCount_ = 64;
  const uint8_t* readPos_ = nullptr;
  const uint8_t* readEnd_ = nullptr;
  bool stalled_ = false;
  uint32_t rowsPlayed_ = 0;
  uint32_t songLoops_ = 0;
  int8_t voiceSlot_[kChannels];
  int16_t voiceLimit_ = 0;       // voice indexes that have a mixer voice
  uint32_t noteChannels_ = 0;    // from scanNoteChannels, for songs that overflow the mixer
  // One bit per order and row played since the last loop (the song index
  // holds at most 256 orders of at most 1024 rows).
  static constexpr int kMaxOrders = 256;
  static constexpr int kRowsPerOrder = 1024;
  uint64_t played_[kMaxOrders * kRowsPerOrder / 64] = {};
  std::recursive_mutex mutex_;
};

class AuScreamTrackerPlayer : public AuSongPlayer {
 public:
  AuScreamTrackerPlayer();
  ~AuScreamTrackerPlayer() override;
  void setVolume(int volume) override;
  const AuSongCell& cell(int c) const { return rowBuffer_[c & 31]; }

 protected:
  bool acceptsSong(const AuSong* song) const override;
  void resetFormatState() override;
  void unpackRow() override;
  void playRow() override;
  void doTick() override;
  int breakRow(uint8_t param) const override;
  bool rowHoldsNote(int c) const override;

 private:
  void triggerNote(int c, const AuSongCell& cell);
  void doRowEffect(int c, const AuSongCell& cell);
  void doTickEffect(int c, const AuSongCell& cell);
  void applyVoiceVolume(int c, int global);

  AuSongCell rowBuffer_[32];
};

class AuImpulseTrackerPlayer : public AuSongPlayer {
 public:
  AuImpulseTrackerPlayer();
  ~AuImpulseTrackerPlayer() override;
  void setVolume(int volume) override;
  const AuSongCell& cell(int c) const { return rowBuffer_[c & 63]; }
  // The voice index of song channel c, -1 none.
  int voiceOf(int c) const { return voiceMap_[c & 31]; }
  int rowCount() const { return rowCount_; }

 protected:
  bool acceptsSong(const AuSong* song) const override;
  void resetFormatState() override;
  void unpackRow() override;
  void playRow() override;
  void doTick() override;
  bool rowHoldsNote(int c) const override;
  bool allocatesVoices() const override { return usesInstruments(); }

 private:
  const AuImpulseTrackerSong* itSong() const;
  bool usesInstruments() const;
  void triggerNote(int c, const AuSongCell& cell, bool firstTick);
  int allocateVoice(int c);
  void doGlobalEffect(const AuSongCell& cell);
  void doRowEffect(int c, const AuSongCell& cell);
  void doTickEffect(int c, const AuSongCell& cell);
  void itVolumeSlide(int v, uint8_t p, bool firstTick);
  void linearPortamento(int v, bool down, uint8_t p, bool firstTick);
  void linearTonePortamento(int v, uint8_t note, uint8_t p, bool firstTick);
  void itVibrato(int v, uint8_t p, bool firstTick);
  void processVolumeEnvelope(int v);
  void applyChannelVolume(int v);
  int voiceVolume(int v) const;
  // The voice index a channel's effects act on (-1 none).
  int effectVoice(int c) const;

  AuSongCell rowBuffer_[64];
  uint8_t lastMask_[64] = {};
  AuSongCell last_[64];
  int8_t voiceMap_[32];
  // Pan and mute belong to the song channel: a voice takes them from the
  // channel whose note it plays.
  uint8_t channelPan_[32] = {};
  uint8_t channelMuted_[32] = {};
};
