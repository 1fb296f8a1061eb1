/*
 * Starts, changes and silences sample voices on the mixer while an output thread may be mixing
 * from them. A start checks the record, picks a reserved voice, gives the mixer the record's data
 * and settings, and notes which record the voice reads. Those notes, together with the list of
 * records tied to this device, let a record that goes away be taken out of the voices before its
 * memory is lost. Volumes asked for by callers are scaled by the master volume before they reach a
 * voice. Voice changes and rendering share one recursive lock, so a public method may call another
 * that locks again.
 */
#include "audio/au_device.h"

#include <algorithm>

// A scoped hold of the device lock.
namespace {
class DeviceLock {
 public:
  explicit DeviceLock(AuMultichannelAudioDevice* d) : d_(d) { d_->lock(); }
  ~DeviceLock() { d_->unlock(); }
  // A copy would release the lock a second time.
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  AuMultichannelAudioDevice* d_;
};
}  // namespace

AuMultichannelAudioDevice::AuMultichannelAudioDevice() = default;

// Clears the back pointers directly instead of calling forgetSample, which would erase from known_
// while this loop walks over it.
AuMultichannelAudioDevice::~AuMultichannelAudioDevice() {
  // Records outlive the device in the sound layer's table: they must not
  // call back into it.
  for (KRSampleData* r : known_)
    if (r->device_ == this) r->device_ = nullptr;
  known_.clear();
}

// The owner is stored only at the outermost hold. depth_ can be a plain int because it is touched
// only while the mutex is held.
void AuMultichannelAudioDevice::lock() {
  mutex_.lock();
  if (depth_++ == 0) owner_.store(std::this_thread::get_id());
}

void AuMultichannelAudioDevice::unlock() {
  // The owner is cleared before the mutex is released. Afterwards another thread may already have
  // stored its own id, which this store would wipe out.
  if (--depth_ == 0) owner_.store(std::thread::id());
  mutex_.unlock();
}

// Reads the owner without the mutex. Only the calling thread can store its own id, so the answer
// is right for that thread whatever the others do meanwhile.
bool AuMultichannelAudioDevice::lockHeldByThisThread() const {
  return owner_.load() == std::this_thread::get_id();
}

bool AuMultichannelAudioDevice::isChannelValid(int voice, int) {
  return voice >= 0 && voice < mixer_.channelCount();
}

bool AuMultichannelAudioDevice::isAvailable() { return outputPlays_; }

bool AuMultichannelAudioDevice::isReady() { return true; }

void AuMultichannelAudioDevice::setStereo(bool on) {
  // One render reads the stereo flag several times to size its frames, so the flag must not change
  // in the middle of it.
  DeviceLock l(this);
  mixer_.setStereo(on);
}

void AuMultichannelAudioDevice::setReservedChannelCount(int n) {
  // With 2 active voices a request for 4 gives 2. Users of reserved_ take the minimum with the
  // channel count again, since that count can be changed later through the mixer.
  reserved_ = uint16_t(std::clamp(n, 0, std::min(int(kMaxReservedVoices), mixer_.channelCount())));
}

// Overwrites the volume of the reserved voices; the other voices keep theirs until they are next
// set. With 4 active voices, 1 reserved and volume 256, the voice gets (4 / 2) * 256 / 4 = 128;
// with 1 active and 1 reserved it gets 1 * 256 / 4 = 64.
KRStatus AuMultichannelAudioDevice::setMasterVolume(int volume) {
  DeviceLock l(this);
  master_ = uint16_t(std::clamp(volume, 0, 0xFFFF));
  const int n = mixer_.channelCount();
  const int r = std::min<int>(reserved_, n);
  const int v = master_;
  const int scaled = n <= r ? (n * v) / 4 : ((n / 2) * v) / 4;
  for (int i = 0; i < r; ++i) mixer_.channel(i)->setVolume(scaled);
  return kKROk;
}

KRStatus AuMultichannelAudioDevice::stopAllSounds() {
  DeviceLock l(this);
  mixer_.stopAllChannels();
  // Otherwise startPendingSounds could start a sound again after everything was stopped.
  for (auto& p : pending_) p.pending = false;
  return kKROk;
}

// Takes the first idle reserved voice, else the first whose stored priority is strictly lower.
// Finding none is no error: the result is still kKROk and the voice is -1. The caller holds the
// lock, so the choice stays true until the voice is started.
KRStatus AuMultichannelAudioDevice::chooseVoice(uint16_t priority, int* voice) {
  const int r = std::min<int>(reserved_, mixer_.channelCount());
  for (int i = 0; i < r; ++i) {
    if (!pending_[i].pending && !mixer_.channel(i)->isPlaying()) {
      *voice = i;
      return kKROk;
    }
  }
  for (int i = 0; i < r; ++i) {
    if (pending_[i].priority < priority) {
      *voice = i;
      return kKROk;
    }
  }
  *voice = -1;
  return kKROk;
}

void AuMultichannelAudioDevice::remember(KRSampleData* record) {
  if (record->device_ == this) return;
  // The former device lets go first. Its forgetSample sets device_ to null, so the new owner has
  // to be stored after it. The early return above keeps a record from being listed twice.
  if (record->device_) record->device_->forgetSample(record);
  record->device_ = this;
  known_.push_back(record);
}

KRStatus AuMultichannelAudioDevice::startMixerSound(KRSampleData* record, const AuVoiceSettings& s, int voice) {
  AuMixerChannel* ch = mixer_.channel(voice);
  if (!ch || !record || !record->playable() ||
      (record->kind() != kKRSamplePcm && record->kind() != kKRSampleOgg))
    return kKRErrNoSamples;
  // Speed factor in 20.12 fixed point: a rate of 8363 gives 4096, and 22050 gives 34254848 / 22050
  // = 1553. A rate of 0 gives 0, with which a start at a period leaves the voice silent.
  const uint32_t speed = record->rate() ? (uint32_t(AuMixerChannel::kBaseRate) << 12) / record->rate() : 0;
  const int format = record->kind() == kKRSampleOgg ? AuMixerChannel::kFormatOgg
                     : record->bits() == 8          ? AuMixerChannel::kFormatU8
                                                    : AuMixerChannel::kFormatS16;
  DeviceLock l(this);
  // Emptied before the data is replaced, so a failed start does not leave the old record noted for
  // this voice. Voices past the reserved ones have no entry in the array.
  if (voice < kMaxReservedVoices) voiceRecord_[voice] = nullptr;
  if (!ch->setSample(record->playable(), record->playable() + record->length(), nullptr, speed, format)) {
    ch->stop();
    return kKRErrNoSamples;
  }
  remember(record);
  if (voice < kMaxReservedVoices) voiceRecord_[voice] = record;
  // Everything the voice is heard with is set before it starts.
  ch->setVolume(int((int64_t(s.volume) * master_) / 256));
  ch->setPan(s.pan);
  // Comes after setSample, which resets the loop for the new data.
  if (s.loop && ch->setLoop(s.loopOffset) != kKROk) {
    ch->stop();
    return kKRErrNoSamples;
  }
  if (s.period == kOwnRate)
    ch->startAtRate(record->rate());
  else
    ch->startAtPeriod(s.period);
  // Comes after the start, because starting sets the step and would overwrite this pitch.
  if (s.pitchPeriod != 0) ch->setPeriod(s.pitchPeriod);
  // The start calls return nothing, so whether the voice plays is the only sign that they worked.
  return ch->isPlaying() ? kKROk : kKRErrNoSamples;
}

KRStatus AuMultichannelAudioDevice::playSample(KRSampleData* record, uint16_t period, int16_t priority,
                                              int* voiceOut, uint8_t flag) {
  AuVoiceSettings s;
  s.period = period;
  return startSample(record, priority, s, voiceOut, flag);
}

KRStatus AuMultichannelAudioDevice::startSample(KRSampleData* record, int16_t priority,
                                               const AuVoiceSettings& settings, int* voiceOut, uint8_t flag) {
  if (voiceOut) *voiceOut = -1;
  if (!record) return kKRErrNotFound;
  // ADPCM is decoded once, at its first play, before any voice refers to it.
  if (record->kind() == kKRSampleAdpcm && record->prepare(kKRSamplePcm) != kKROk) return kKRErrNoSamples;
  if (!record->playable() || (record->kind() != kKRSamplePcm && record->kind() != kKRSampleOgg))
    return kKRErrNoSamples;
  // Checked before a voice is chosen, so a bad offset cannot cut off a sound that is playing. For
  // 1000 bytes of 16-bit data, offset 499 (byte 998) passes and 500 is refused. The 64-bit product
  // keeps a huge offset from wrapping to a small one.
  if (settings.loop && record->kind() == kKRSamplePcm) {
    const uint64_t bytes = uint64_t(settings.loopOffset) * (record->bits() == 8 ? 1 : 2);
    if (bytes >= record->length()) return kKRErrNoSamples;  // a loop past the end
  }
  DeviceLock l(this);
  int voice = -1;
  chooseVoice(uint16_t(priority), &voice);
  if (voice < 0) return kKROk;  // every voice busy with a higher priority
  AuPendingSound& p = pending_[voice];
  p.flag = flag;
  p.pending = true;
  p.record = record;
  p.period = settings.period;
  p.priority = uint16_t(priority);
  KRStatus st = startMixerSound(record, settings, voice);
  p.pending = false;
  if (st != kKROk) {
    // The voice stays silent and free.
    p.record = nullptr;
    p.priority = 0;
    return st;
  }
  // Stored one lower so that a later sound of equal priority can take the voice: 5 is kept as 4,
  // and 4 < 5.
  p.priority = uint16_t(uint16_t(priority) - 1);
  if (voiceOut) *voiceOut = voice;
  return kKROk;
}

KRStatus AuMultichannelAudioDevice::startPendingSounds() {
  DeviceLock l(this);
  const int r = std::min<int>(reserved_, mixer_.channelCount());
  for (int i = 0; i < r; ++i) {
    AuPendingSound& p = pending_[i];
    if (!p.pending) continue;
    // A pending slot keeps only the record and the period, so pan, volume and loop take their
    // defaults here.
    AuVoiceSettings s;
    s.period = p.period;
    startMixerSound(p.record, s, i);
    p.pending = false;
    p.priority = uint16_t(p.priority - 1);
  }
  return kKROk;
}

KRStatus AuMultichannelAudioDevice::setVoicePan(int voice, int pan) {
  if (!isChannelValid(voice, pan)) return kKRErrNoSamples;
  DeviceLock l(this);
  mixer_.channel(voice)->setPan(pan);
  return kKROk;
}

KRStatus AuMultichannelAudioDevice::setVoicePeriod(int voice, int period) {
  if (!isChannelValid(voice, period)) return kKRErrNoSamples;
  DeviceLock l(this);
  mixer_.channel(voice)->setPeriod(period);
  return kKROk;
}

KRStatus AuMultichannelAudioDevice::setVoiceVolume(int voice, int value) {
  if (!isChannelValid(voice, value)) return kKRErrNoSamples;
  DeviceLock l(this);
  // The master volume is applied once, at this moment: value 128 with master 512 gives 256. The
  // product is formed in 64 bits, and the channel clamps the result to 16 bits.
  mixer_.channel(voice)->setVolume(int((int64_t(value) * master_) / 256));
  return kKROk;
}

KRStatus AuMultichannelAudioDevice::setVoiceLoop(int voice, uint32_t offsetSamples) {
  if (!isChannelValid(voice, int(offsetSamples))) return kKRErrNoSamples;
  DeviceLock l(this);
  return mixer_.channel(voice)->setLoop(offsetSamples);
}

KRStatus AuMultichannelAudioDevice::stopVoice(int voice) {
  if (!isChannelValid(voice, 0)) return kKRErrNoSamples;
  DeviceLock l(this);
  mixer_.channel(voice)->stop();
  return kKROk;
}

// Looks at all 32 voices, not only the active ones. A voice matches when its data overlaps the
// record's bytes, or when it was noted as started from the record, which works even if data() is
// null.
void AuMultichannelAudioDevice::forgetSample(const KRSampleData* record) {
  if (!record) return;
  DeviceLock l(this);
  const uint8_t* begin = record->data();
  const uint8_t* end = begin ? begin + record->size() : nullptr;
  for (int i = 0; i < AuMixer::kVoices; ++i) {
    AuMixerChannel* ch = mixer_.channel(i);
    bool reads = begin && ch->uses(begin, end);
    if (i < kMaxReservedVoices && voiceRecord_[i] == record) {
      reads = true;
      voiceRecord_[i] = nullptr;
    }
    // Forgetting the data, not only stopping, so no later start finds it.
    if (reads) ch->setSample(nullptr, nullptr, nullptr, 0, AuMixerChannel::kFormatU8);
  }
  for (auto& p : pending_) {
    if (p.record == record) {
      p.pending = false;
      p.record = nullptr;
    }
  }
  known_.erase(std::remove(known_.begin(), known_.end(), record), known_.end());
  if (record->device_ == this) const_cast<KRSampleData*>(record)->device_ = nullptr;
}

void AuMultichannelAudioDevice::render(int16_t* buffer, int frames) {
  // The lock is held for the whole buffer, so a voice change from another thread waits until the
  // buffer is mixed.
  DeviceLock l(this);
  mixer_.render(buffer, frames);
}

bool AuMultichannelAudioDevice::anyVoicePlaying() {
  DeviceLock l(this);
  return mixer_.anyChannelPlaying();
}
