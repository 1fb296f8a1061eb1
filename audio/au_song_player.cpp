// The song player base: ticks, rows and orders, the lock, and the effect
// routines shared by the S3M and IT players.
#include "audio/au_song_player.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "audio/au_device.h"
#include "audio/au_mixer.h"
#include "audio/au_song.h"

// Half a sine wave, peaking at 255 in entry 16. vibrato() reads it for both halves of the swing
// and takes the sign from the position.
const uint8_t AuSongPlayer::kVibratoTable[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                                 224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                                 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

const uint16_t AuSongPlayer::kLinearSlideTable[255] = {
    59, 119, 179, 240, 301, 363, 425, 487, 550, 613, 677, 741, 806, 871, 937,
    1003, 1070, 1137, 1205, 1273, 1341, 1410, 1480, 1550, 1621, 1692, 1763, 1835, 1908, 1981,
    2055, 2129, 2204, 2279, 2355, 2432, 2509, 2586, 2664, 2743, 2822, 2902, 2982, 3063, 3145,
    3227, 3310, 3393, 3477, 3562, 3647, 3733, 3819, 3906, 3994, 4082, 4171, 4261, 4351, 4442,
    4533, 4626, 4718, 4812, 4906, 5001, 5097, 5193, 5290, 5388, 5486, 5585, 5685, 5786, 5887,
    5989, 6092, 6195, 6299, 6404, 6510, 6617, 6724, 6832, 6941, 7051, 7161, 7272, 7384, 7497,
    7611, 7726, 7841, 7957, 8074, 8192, 8311, 8430, 8551, 8672, 8794, 8917, 9041, 9166, 9292,
    9419, 9546, 9675, 9804, 9935, 10066, 10198, 10332, 10466, 10601, 10737, 10874, 11013, 11152, 11292,
    11433, 11575, 11719, 11863, 12008, 12155, 12302, 12451, 12600, 12751, 12903, 13055, 13209, 13364, 13521,
    13678, 13836, 13996, 14157, 14319, 14482, 14646, 14812, 14978, 15146, 15315, 15486, 15657, 15830, 16004,
    16180, 16356, 16534, 16713, 16894, 17076, 17259, 17443, 17629, 17816, 18004, 18194, 18385, 18578, 18772,
    18967, 19164, 19362, 19562, 19763, 19966, 20170, 20375, 20582, 20791, 21001, 21213, 21426, 21640, 21856,
    22074, 22293, 22514, 22737, 22961, 23187, 23414, 23643, 23874, 24106, 24340, 24576, 24813, 25053, 25294,
    25536, 25781, 26027, 26275, 26524, 26776, 27029, 27285, 27542, 27801, 28062, 28324, 28589, 28855, 29124,
    29394, 29667, 29941, 30217, 30496, 30776, 31058, 31343, 31629, 31918, 32208, 32501, 32796, 33093, 33392,
    33694, 33997, 34303, 34611, 34921, 35233, 35548, 35865, 36184, 36506, 36830, 37156, 37485, 37816, 38149,
    38485, 38823, 39164, 39507, 39852, 40201, 40551, 40905, 41260, 41619, 41980, 42343, 42709, 43078, 43450,
};

// The player clamps a song's channel count to its own kChannels and passes the same channel
// numbers to AuSong::channel(), so the two limits have to agree.
static_assert(AuSongPlayer::kChannels == AuSong::kChannels);

namespace {
// The rate frames per tick are counted at when no mixer (or a mixer without
// a rate) is attached.
constexpr int kDefaultRate = 22050;
// Used by restart() for a song that stores speed 0. With a speed of 0, advance() would step the
// row on every pass instead of after a number of ticks.
constexpr int kDefaultSpeed = 6;

// Which player drives which mixer's tick callback. A mixer has at most one.
std::mutex gRegistryMutex;
// Keyed by mixer; the pointers are not owned. An entry stays until dropOwner() removes it, so a
// player deregisters before it goes away.
std::vector<std::pair<AuMixer*, AuSongPlayer*>> gRegistry;

// Records `player` as the one driving `mixer`; answers the player it
// displaced (null when none or itself).
AuSongPlayer* registerOwner(AuMixer* mixer, AuSongPlayer* player) {
  std::lock_guard<std::mutex> g(gRegistryMutex);
  for (auto& e : gRegistry) {
    if (e.first == mixer) {
      AuSongPlayer* prev = e.second;
      // Replacing the player in place keeps one entry per mixer. The displaced player still holds
      // its own mixer_ pointer, which attachMixer() then clears.
      e.second = player;
      return prev == player ? nullptr : prev;
    }
  }
  gRegistry.emplace_back(mixer, player);
  return nullptr;
}

// Drops the entry of `mixer` when `player` owns it (any owner when player
// is null); answers the owner dropped.
AuSongPlayer* dropOwner(AuMixer* mixer, AuSongPlayer* player) {
  std::lock_guard<std::mutex> g(gRegistryMutex);
  for (auto it = gRegistry.begin(); it != gRegistry.end(); ++it) {
    if (it->first == mixer && (!player || it->second == player)) {
      // Read before the erase, which invalidates the iterator.
      AuSongPlayer* owner = it->second;
      gRegistry.erase(it);
      return owner;
    }
  }
  return nullptr;
}

// Lets restart() reinstall its tick callback only while this player is still the registered one,
// so it does not take the mixer back from a successor.
bool owns(AuMixer* mixer, const AuSongPlayer* player) {
  std::lock_guard<std::mutex> g(gRegistryMutex);
  for (auto& e : gRegistry)
    if (e.first == mixer) return e.second == player;
  return false;
}
}  // namespace

// ---- Lock ------------------------------------------------------------------

AuSongPlayer::Hold::Hold(AuSongPlayer* p) : p_(p), device_(p->device_) {
  // The device lock comes first and the player's mutex second, the same order in every Hold. The
  // Hold keeps its own copy of the device pointer because attachMixer() may clear the player's
  // device_ while the Hold lives, and the destructor must unlock the device that was locked.
  if (device_) device_->lock();
  p_->mutex_.lock();
}

AuSongPlayer::Hold::~Hold() {
  p_->mutex_.unlock();
  if (device_) device_->unlock();
}

// ---- Construction and attachment -----------------------------------------------

AuSongPlayer::AuSongPlayer() {
  vibratoTable_ = kVibratoTable;
  periodTable_ = AuMixer::kPeriodTable;
  // -1 means no mixer voice: voice() answers null for every channel until mapVoices() has run.
  std::fill(std::begin(voiceSlot_), std::end(voiceSlot_), int8_t(-1));
}

AuSongPlayer::~AuSongPlayer() {
  if (!mixer_) return;
  Hold h(this);
  // The callback is removed only when this player was still registered; otherwise it belongs to
  // another player and must stay.
  if (dropOwner(mixer_, this) == this) mixer_->setTickCallback(nullptr, nullptr);
  mixer_ = nullptr;
}

// Works from the mixer's side: the registry tells which player drives it. That player ends up with
// neither mixer nor device, so its voice() answers null and setTempo() counts at the default rate.
void AuSongPlayer::forgetMixer(AuMixer* mixer) {
  if (!mixer) return;
  AuSongPlayer* owner = dropOwner(mixer, nullptr);
  mixer->setTickCallback(nullptr, nullptr);
  if (!owner) return;
  std::lock_guard<std::recursive_mutex> g(owner->mutex_);
  owner->mixer_ = nullptr;
  owner->device_ = nullptr;
}

void AuSongPlayer::setReservedChannelCount(int n) {
  // The value is only stored here. The device learns it in attachDevice(), the mixer's channel
  // count follows in attachMixer() and setSong(), and the voice map in restart(). A value set
  // before attachDevice() reaches all of them.
  reserved_ = int16_t(std::clamp(n, 0, int(AuMultichannelAudioDevice::kMaxReservedVoices)));
}

KRStatus AuSongPlayer::attachDevice(AuAudioDevice* device) {
  auto* md = dynamic_cast<AuMultichannelAudioDevice*>(device);
  // A null device or one of another type fails the cast and is refused before anything changes, so
  // the current attachment stays.
  if (!md || !device->isChannelValid(0, 0)) return kKRErrNoSamples;
  if (mixer_ && mixer_ != md->getMixer()) {
    // Leave the old mixer before taking the new one.
    Hold h(this);
    if (dropOwner(mixer_, this) == this) mixer_->setTickCallback(nullptr, nullptr);
    mixer_ = nullptr;
  }
  // From here on a Hold locks the new device. The old mixer therefore had to be left above, while
  // device_ still named the old one.
  device_ = md;
  {
    Hold h(this);
    md->setReservedChannelCount(reserved_);
  }
  return attachMixer(md->getMixer());
}

KRStatus AuSongPlayer::attachMixer(AuMixer* mixer) {
  // A mixer that is not the device's own also ends the device attachment; later Holds would
  // otherwise lock a device unrelated to the mixer being driven.
  if (device_ && device_->getMixer() != mixer) {
    Hold h(this);
    if (mixer_ && dropOwner(mixer_, this) == this) mixer_->setTickCallback(nullptr, nullptr);
    mixer_ = nullptr;
    device_ = nullptr;
  }
  {
    Hold h(this);
    // Leaves an old mixer that the branch above did not. Attaching the same mixer again skips this
    // and keeps its registry entry.
    if (mixer_ && mixer_ != mixer && dropOwner(mixer_, this) == this) mixer_->setTickCallback(nullptr, nullptr);
    // A null mixer detaches: nothing is registered and no callback is set.
    mixer_ = mixer;
    if (mixer) {
      if (AuSongPlayer* prev = registerOwner(mixer, this)) {
        // The other player no longer drives this mixer.
        std::lock_guard<std::recursive_mutex> g(prev->mutex_);
        prev->mixer_ = nullptr;
        prev->device_ = nullptr;
      }
      // The song's voices follow the reserved ones: 4 reserved voices and a 16-channel song ask
      // for 20 channels.
      mixer->setChannelCount(reserved_ + songChannels_);
      mixer->setTickCallback(&AuSongPlayer::tickCallback, this);
    }
  }
  // Frames per tick depend on the mixer's output rate and the voice map on the reserved count, so
  // playback starts over with both worked out again.
  restart();
  return kKROk;
}

void AuSongPlayer::setSong(AuSong* song) {
  {
    Hold h(this);
    song_ = nullptr;
    if (mixer_) mixer_->stopAllChannels();
    // A song of a format this player does not accept is treated as no song, which leaves the
    // player idle.
    AuSong* s = (song && acceptsSong(song)) ? song : nullptr;
    songChannels_ = s ? int16_t(std::clamp(s->getChannelCount(), 0, kChannels)) : 0;
    if (mixer_) mixer_->setChannelCount(reserved_ + songChannels_);
    song_ = s;
    // Only a song that may not fit beside the reserved voices needs to know
    // which of its channels play.
    noteChannels_ = ~0u;
    // Measured against the largest possible reservation, not the current one, so a later change of
    // the reserved count needs no new scan.
    if (s && songChannels_ > AuMixer::kVoices - AuMultichannelAudioDevice::kMaxReservedVoices)
      noteChannels_ = scanNoteChannels();
  }
  restart();
}

// Builds a mask with bit c set when channel c holds a note in any stored pattern, whether or not
// the order list names it. It borrows the playback decoder and its read position, so setSong()
// calls restart() afterwards.
uint32_t AuSongPlayer::scanNoteChannels() {
  uint32_t channels = 0;
  if (!song_ || !song_->isLoaded()) return channels;
  for (int n = 0; n < song_->patternCount(); ++n) {
    const AuSongPattern* p = song_->pattern(n);
    if (!p || !p->data) continue;
    // Each pattern is unpacked from a fresh decoder state, so nothing remembered from the previous
    // pattern can leak into its rows.
    resetFormatState();
    readPos_ = p->packed;
    readEnd_ = p->packedEnd;
    for (int r = 0; r < p->rows && readPos_ < readEnd_; ++r) {
      unpackRow();
      for (int c = 0; c < kChannels; ++c)
        if (rowHoldsNote(c)) channels |= 1u << c;
    }
  }
  // Leaves no read position behind in the last pattern scanned.
  readPos_ = readEnd_ = nullptr;
  resetFormatState();
  return channels;
}

void AuSongPlayer::mapVoices() {
  std::fill(std::begin(voiceSlot_), std::end(voiceSlot_), int8_t(-1));
  // The voices left after the reserved ones, but no more than the song has channels; a negative
  // remainder becomes 0.
  const int room = std::clamp(AuMixer::kVoices - reserved_, 0, int(songChannels_));
  voiceLimit_ = int16_t(room);
  // When every channel fits, or the player hands out voices itself, channel and slot numbers are
  // the same.
  if (room == songChannels_ || allocatesVoices()) {
    for (int c = 0; c < room; ++c) voiceSlot_[c] = int8_t(c);
    return;
  }
  // With too few voices, only channels that hold notes get one, lowest channel first. With room
  // for 3 and notes on channels 0, 2, 5 and 7, the slots are 0, 1 and 2 for channels 0, 2 and 5,
  // and channel 7 stays without a voice.
  int next = 0;
  for (int c = 0; c < songChannels_ && next < room; ++c)
    if (noteChannels_ & (1u << c)) voiceSlot_[c] = int8_t(next++);
}

void AuSongPlayer::markRowPlayed() {
  if (orderIndex_ < 0 || orderIndex_ >= kMaxOrders || row_ < 0 || row_ >= kRowsPerOrder) return;
  // One bit per order and row, packed into 64-bit words: bit 130 is bit 2 of word 2.
  const uint32_t bit = uint32_t(orderIndex_) * kRowsPerOrder + uint32_t(row_);
  uint64_t& word = played_[bit / 64];
  const uint64_t mask = uint64_t(1) << (bit % 64);
  // Coming back to a row already played, by the end of the list or by a jump, counts as one loop.
  // All marks are then cleared and this row is marked again below, so the next loop is counted
  // when a marked row next comes round.
  if (word & mask) {
    ++songLoops_;
    std::fill(std::begin(played_), std::end(played_), uint64_t(0));
  }
  word |= mask;
}

void AuSongPlayer::restart() {
  Hold h(this);
  const bool loaded = song_ && song_->isLoaded();
  if (mixer_) mixer_->stopAllChannels();
  if (loaded) {
    setTempo(song_->initialTempo());
    speed_ = song_->initialSpeed() ? song_->initialSpeed() : kDefaultSpeed;
  }
  for (auto& s : ch_) s = AuSongChannelState();
  jumpPending_ = jumpHasOrder_ = jumpHasRow_ = false;
  jumpOrder_ = jumpRow_ = startRow_ = 0;
  // Only the pan comes from the song's channel settings here; the rest of the channel state keeps
  // its defaults.
  for (int c = 0; c < songChannels_ && song_; ++c)
    if (const AuSongChannelSetting* cs = song_->channel(c)) ch_[c].pan = cs->pan;
  rowCount_ = 64;
  readPos_ = readEnd_ = nullptr;
  resetFormatState();
  pattern_ = orderIndex_ = row_ = tick_ = frameCounter_ = 0;
  // Makes the next advance() ignore the frames elapsed so far and has nextRow() look up order 0
  // before it unpacks anything.
  pendingOrder_ = true;
  stalled_ = false;
  rowsPlayed_ = songLoops_ = 0;
  std::fill(std::begin(played_), std::end(played_), uint64_t(0));
  mapVoices();
  // Playback keeps its global volume within 0 to 64, so an IT song's 128 is cut to 64.
  if (loaded) globalVolume_ = std::min<int>(song_->globalVolume(), 64);
  vibratoTable_ = kVibratoTable;
  periodTable_ = AuMixer::kPeriodTable;
  // Zeroes the mixer's tick counters: the first tick comes at once.
  if (mixer_ && owns(mixer_, this)) mixer_->setTickCallback(&AuSongPlayer::tickCallback, this);
}

void AuSongPlayer::setOrderIndex(int order) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  orderIndex_ = std::max(order, 0);
  pendingOrder_ = true;
  startRow_ = 0;
}

// ---- Ticks, rows and orders ------------------------------------------------------

int32_t AuSongPlayer::tickCallback(AuMixer*, void* player, int32_t framesSinceTick) {
  return static_cast<AuSongPlayer*>(player)->advance(framesSinceTick);
}

bool AuSongPlayer::hasPlayableSong() const { return song_ && song_->isLoaded() && !stalled_; }

int32_t AuSongPlayer::advance(int32_t frames) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  if (!hasPlayableSong()) return kIdleFrames;
  if (!pendingOrder_) frameCounter_ += std::max(frames, 0);
  const int orders = song_->orderCount();
  for (;;) {
    // The return value asks for the next call exactly on the tick, so the counter restarts at 0
    // without carrying a remainder. A call that comes late still counts as one tick.
    if (frameCounter_ >= framesPerTick_) {
      frameCounter_ = 0;
      ++tick_;
    }
    // A row lasts speed_ ticks: at speed 6 it covers ticks 0 to 5, and the sixth step ends it.
    if (tick_ >= speed_) {
      tick_ = 0;
      // Jumps requested during a row wait until its last tick is over, so the row's other cells
      // still run. Setting row_ to 0 keeps the end-of-pattern check below from also stepping the
      // order.
      if (jumpPending_) {
        pendingOrder_ = true;
        orderIndex_ = jumpOrder_;
        startRow_ = jumpRow_;
        row_ = 0;
        jumpPending_ = jumpHasOrder_ = jumpHasRow_ = false;
      } else {
        ++row_;
      }
    }
    if (row_ >= rowCount_) {
      row_ = 0;
      pendingOrder_ = true;
      startRow_ = 0;
      ++orderIndex_;
    }
    // Running past the last order, or jumping beyond it, wraps to the start of the song.
    if (orderIndex_ >= orders || orderIndex_ < 0) orderIndex_ = 0;
    // In the middle of a tick nothing is due; only the remaining frames are reported.
    if (frameCounter_ != 0) break;
    // Tick 0 fetches and plays a new row; later ticks only continue the effects of the current
    // one.
    if (tick_ != 0) doTick();
    else nextRow();
    if (!pendingOrder_ || stalled_) break;
  }
  if (stalled_) return kIdleFrames;
  return framesPerTick_ - frameCounter_;
}

void AuSongPlayer::nextRow() {
  if (pendingOrder_) {
    // Markers and entries naming a missing pattern are passed over; a list
    // with nothing to play leaves the player idle instead of spinning.
    const int orders = song_->orderCount();
    bool found = false;
    // Enough tries to walk from any position to the end of the list, wrap, and pass over the whole
    // list once more.
    for (int tries = 0; tries < 2 * orders + 2; ++tries) {
      if (orderIndex_ >= orders || orderIndex_ < 0) orderIndex_ = 0;
      uint8_t e = song_->order(orderIndex_);
      // The end marker restarts at order 0, and that entry is examined in the same try. If it is a
      // marker too, the next test passes over it.
      if (e == AuSong::kOrderEnd) {
        orderIndex_ = 0;
        e = song_->order(0);
      }
      // Only a number at or above the pattern count is missing; a pattern without data is still
      // accepted and plays as empty rows.
      if (e == AuSong::kOrderSkip || e == AuSong::kOrderEnd || !song_->pattern(e)) {
        ++orderIndex_;
        continue;
      }
      setOrder(e, startRow_);
      pendingOrder_ = false;
      found = true;
      break;
    }
    if (!found) {
      // hasPlayableSong() is now false, so advance() answers kIdleFrames until restart() clears
      // the flag.
      stalled_ = true;
      stopSongVoices();
      return;
    }
  }
  unpackRow();
  markRowPlayed();
  ++rowsPlayed_;
  playRow();
}

void AuSongPlayer::setOrder(int p, int startRow) {
  pattern_ = p;
  row_ = tick_ = frameCounter_ = 0;
  const AuSongPattern* pat = song_ ? song_->pattern(p) : nullptr;
  if (pat && pat->data && pat->packed) {
    readPos_ = pat->packed;
    readEnd_ = pat->packedEnd;
  } else {
    readPos_ = readEnd_ = nullptr;
  }
  // At least one row, so that row 0 always lies inside the pattern.
  rowCount_ = pat ? std::max<int>(pat->rows, 1) : 64;
  startRow_ = 0;
  // A pattern break lands on its row: the rows before it are read past.
  if (startRow > 0 && startRow < rowCount_) {
    // Packed rows vary in length, so a row can only be found by unpacking those before it. A break
    // to row 16 unpacks rows 0 to 15 and leaves row 16 for nextRow(). A start row at or past
    // rowCount_ is ignored and the pattern begins at row 0.
    for (int r = 0; r < startRow; ++r) unpackRow();
    row_ = startRow;
  }
}

void AuSongPlayer::setTempo(int tempo) {
  tempo_ = std::max(tempo, kMinTempo);
  int rate = mixer_ && mixer_->outputRate() ? mixer_->outputRate() : kDefaultRate;
  // Ticks per second are 2 * tempo / 5 in whole numbers: tempo 125 gives 50, which at 22050 Hz is
  // 441 frames. A tempo below 3 would make the divisor 0, so kMinTempo has to keep it out.
  framesPerTick_ = std::max(1, rate / ((2 * tempo_) / 5));
}

void AuSongPlayer::setSpeed(int speed) {
  // Speed 0 is ignored, since a row must last at least one tick.
  if (speed > 0) speed_ = speed;
}

void AuSongPlayer::jumpToOrder(int order) {
  jumpPending_ = true;
  jumpHasOrder_ = true;
  jumpOrder_ = order;
  // A jump and a break in the same row combine in either order: a jump to order 5 and a break to
  // row 16 lead to order 5, row 16.
  if (!jumpHasRow_) jumpRow_ = 0;
}

void AuSongPlayer::breakToRow(int row) {
  jumpPending_ = true;
  jumpHasRow_ = true;
  jumpRow_ = row;
  // A break alone goes to the following order; past the end of the list, advance() wraps it to 0.
  if (!jumpHasOrder_) jumpOrder_ = orderIndex_ + 1;
}

void AuSongPlayer::stopSongVoices() {
  // Goes through the voice map, so the reserved voices keep sounding, unlike with
  // stopAllChannels().
  for (int c = 0; c < songChannels_; ++c)
    if (AuMixerChannel* w = voice(c)) w->stop();
}

AuMixerChannel* AuSongPlayer::voice(int c) const {
  // Null is an ordinary answer for a channel without a voice; callers still update the channel's
  // state so that its effects keep running.
  if (!mixer_ || c < 0 || c >= kChannels || voiceSlot_[c] < 0) return nullptr;
  // Slots count from the first voice after the reserved ones: with 4 reserved, slot 2 is mixer
  // channel 6.
  const int k = reserved_ + voiceSlot_[c];
  return k < mixer_->channelCount() ? mixer_->channel(k) : nullptr;
}

void AuSongPlayer::startNote(AuSongChannelState& s, AuMixerChannel* w, int octave, int semitone) {
  if (w) {
    // Without a valid sample number the voice keeps the sample it already has.
    if (const AuSongSample* sp = s.sample ? songSample(s.sample) : nullptr)
      w->setSample(sp->data, sp->end, sp->loopStart, sp->speedFactor, sp->format);
    // Songs count pan from the left and the mixer the other way: with a panMax_ of 15, pan 3
    // becomes 12.
    w->setPan(panMax_ - s.pan);
    w->playNote(octave, semitone);
    s.halfPeriod = int16_t(w->halfPeriod());
  } else {
    // Without a voice the period is worked out from the table, so later slides have a starting
    // point: a table value of 1000 at octave 4 gives 16000 >> 4 = 1000.
    s.halfPeriod = int16_t((periodTable_[semitone] * 16) >> octave);
  }
  s.semitone = uint8_t(semitone);
  s.octave = uint8_t(octave);
}

const AuSongSample* AuSongPlayer::songSample(int number) const { return song_ ? song_->sample(number) : nullptr; }

// ---- Shared effects -------------------------------------------------------------

bool AuSongPlayer::slideValue(int& value, uint8_t p, bool firstTick, bool fast, int scale, int limit) {
  // The two halves of the parameter choose the slide. 0x04 lowers by 4 and 0x40 raises by 4 on the
  // ticks after the first; 0xF2 lowers by 2 and 0x2F raises by 2 on the first tick only. A pair
  // such as 0x23 fits no case and does nothing.
  const int x = p >> 4, y = p & 15;
  // With fast slides, the plain kinds act on the first tick as well.
  const bool plain = !firstTick || fast;
  int delta = 0;
  bool acts = false;
  if (x == 0) {
    acts = plain;
    delta = -y;
  } else if (y == 0) {
    acts = plain;
    delta = x;
  } else if (x == 15) {
    acts = firstTick;
    delta = -y;
  } else if (y == 15) {
    acts = firstTick;
    delta = x;
  }
  if (!acts) return false;
  value = std::clamp(value + delta * scale, 0, limit);
  return true;
}

void AuSongPlayer::volumeSlide(int c, uint8_t p, bool firstTick) {
  AuSongChannelState& s = ch_[c];
  // A parameter of 0 repeats the channel's last slide.
  if (p == 0) p = s.lastVolumeSlide;
  else s.lastVolumeSlide = p;
  int v = s.volume;
  slideValue(v, p, firstTick, song_ && song_->fastVolumeSlides(), 1, 64);
  s.volume = int16_t(v);
  if (AuMixerChannel* w = voice(c)) {
    const int g = song_ ? song_->globalVolume() : 64;
    w->setVolume((g * s.volume / 64 * volume_) / 256);
  }
}

void AuSongPlayer::portamentoDown(int c, uint8_t p, bool firstTick) {
  AuSongChannelState& s = ch_[c];
  if (firstTick) {
    // The first tick only stores the step. A parameter of 0 keeps the previous one, which both
    // pitch slides and the tone portamento share.
    if (p > 0) s.step = int16_t(slideScale_ * p);
    return;
  }
  if (s.step >= 224) return;
  // Sliding down lengthens the period; the cap holds it at kMaxHalfPeriod.
  s.halfPeriod = int16_t(std::min(s.halfPeriod + s.step, kMaxHalfPeriod));
  if (AuMixerChannel* w = voice(c)) w->setPeriod(2 * s.halfPeriod);
}

void AuSongPlayer::portamentoUp(int c, uint8_t p, bool firstTick) {
  AuSongChannelState& s = ch_[c];
  if (firstTick) {
    if (p > 0) s.step = int16_t(slideScale_ * p);
    return;
  }
  if (s.step >= 224) return;
  // Sliding up shortens the period; the floor holds it at kMinHalfPeriod.
  s.halfPeriod = int16_t(std::max(s.halfPeriod - s.step, kMinHalfPeriod));
  if (AuMixerChannel* w = voice(c)) w->setPeriod(2 * s.halfPeriod);
}

void AuSongPlayer::tonePortamento(int c, uint8_t note, uint8_t p, bool firstTick) {
  AuSongChannelState& s = ch_[c];
  if (firstTick) {
    // The note holds the octave in its high four bits and the semitone in its low four: 0x4A is
    // octave 4, semitone 10. Other values leave the target alone, so a slide continues toward the
    // earlier note, and the table index stays within 0 to 11.
    if (note >= 1 && note <= 253 && (note & 15) <= 11)
      s.target = (periodTable_[note & 15] * 16) >> ((note >> 4) + 1);
    if (p > 0) s.step = int16_t(slideScale_ * p);
    return;
  }
  if (s.target <= 0) return;
  // The last step is cut to land on the target: from 1000 with step 64 and target 1040, the result
  // is 1040, not 1064.
  if (s.halfPeriod < s.target) s.halfPeriod = int16_t(std::min<int32_t>(s.halfPeriod + s.step, s.target));
  else if (s.halfPeriod > s.target) s.halfPeriod = int16_t(std::max<int32_t>(s.halfPeriod - s.step, s.target));
  if (AuMixerChannel* w = voice(c)) w->setPeriod(2 * s.halfPeriod);
}

// Answers the full period to play, or 0 when there is nothing to set. The channel's halfPeriod is
// left unchanged, so the swing never adds up into a lasting pitch change.
int32_t AuSongPlayer::vibrato(int c, uint8_t p, bool firstTick, bool runNow) {
  AuSongChannelState& s = ch_[c];
  if (firstTick && p > 0) {
    s.vibratoSpeed = p >> 4;
    s.vibratoDepth = uint8_t((p & 15) * slideScale_);
  }
  if (firstTick && !runNow) return 0;
  // At position 16 with depth 32 the swing is 255 * 32 >> 7 = 63.
  int d = (vibratoTable_[s.vibratoPosition & 31] * s.vibratoDepth) >> 7;
  if (s.vibratoPosition < 0) d = -d;
  int pos = s.vibratoPosition + s.vibratoSpeed;
  // Positions run from -32 to 31, the negative ones being the lower half of the wave. 30 plus
  // speed 5 gives 35, which wraps to -29 and reads table entry 3 with the sign reversed.
  if (pos >= 32) pos -= 64;
  s.vibratoPosition = int8_t(pos);
  return 2 * (s.halfPeriod + d);
}

void AuSongPlayer::sampleOffset(int c, uint8_t p, bool firstTick) {
  if (!firstTick) return;
  AuMixerChannel* w = voice(c);
  if (!w) return;
  // The offset counts samples: 16-bit data moves twice as many bytes.
  uint32_t bytes = uint32_t(p) * 256u;
  // Parameter 2 means 512 samples: 512 bytes of 8-bit data, 1024 bytes of 16-bit data.
  if (w->format() == AuMixerChannel::kFormatS16) bytes *= 2;
  w->setOffset(bytes);
}
