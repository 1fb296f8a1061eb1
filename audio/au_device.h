// The sound device interface, and the device part that owns the software
// mixer, the master volume, the reserved sample voices and the device lock.
//
// Threads: everything here runs on the user-interface thread except the
// output callback, which mixes under the device lock. The lock is a
// recursive mutex that lives as long as the device, so a voice change made
// while output is off neither fails nor waits. Output is never switched
// off (the stream closed) while the calling thread holds the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/au_mixer.h"
#include "audio/au_sample.h"
#include "host/kr_types.h"

class AuAudioDevice {
 public:
  virtual ~AuAudioDevice() = default;
  // 0 on success.
  virtual KRStatus init() = 0;
  virtual KRStatus shutdown() = 0;
  // Switches output on or off; 0 on success.
  virtual KRStatus enable(bool on) = 0;
  // Starts a record on a sample voice. period 65535 plays it at its own
  // rate. voiceOut (may be null) receives the voice, -1 when none was had.
  virtual KRStatus playSample(KRSampleData* record, uint16_t period, int16_t priority, int* voiceOut,
                              uint8_t flag) = 0;
  virtual KRStatus stopAllSounds() = 0;
  virtual KRStatus setMasterVolume(int volume) = 0;
  virtual int16_t getMasterVolume() = 0;
  // Starts pending sounds.
  virtual KRStatus update() = 0;
  virtual int getDeviceKind() = 0;
  // Whether voice may be changed (false: the change is refused with -18).
  virtual bool isChannelValid(int voice, int value) = 0;
  // Whether the device can make sound at all; false once output was found
  // unable to play (no sound device), true before output was first tried.
  virtual bool isAvailable() = 0;
  virtual bool isReady() = 0;
};

// How a sample starts: everything is set under the device lock before the
// voice is first heard.
struct AuVoiceSettings {
  int pan = 8;               // 0..15 (outside: clamped)
  uint16_t period = 65535;   // starting period; 65535: the sample's own rate
  int pitchPeriod = 0;       // when not 0, the period set once started
  int volume = 256;          // voice volume := volume * master / 256
  bool loop = false;
  uint32_t loopOffset = 0;   // in samples from the start
};

class AuMultichannelAudioDevice : public AuAudioDevice {
 public:
  static constexpr int kMaxReservedVoices = 4;
  static constexpr uint16_t kOwnRate = 65535;

  AuMultichannelAudioDevice();
  ~AuMultichannelAudioDevice() override;
  AuMultichannelAudioDevice(const AuMultichannelAudioDevice&) = delete;
  AuMultichannelAudioDevice& operator=(const AuMultichannelAudioDevice&) = delete;

  // Slots 10 to 12. isChannelValid answers whether voice is below the
  // active voice count (and not negative).
  bool isChannelValid(int voice, int value) override;
  bool isAvailable() override;
  bool isReady() override;

  // The body of the devices' slots: 0 when started and when no voice could
  // be had (voice out -1); -5 for a null record; -18 for a record that holds
  // nothing playable (emptied, undecoded, or a stream that does not open).
  KRStatus playSample(KRSampleData* record, uint16_t period, int16_t priority, int* voiceOut,
                      uint8_t flag) override;
  // As playSample, with pan, pitch, volume and loop set before the voice is
  // first heard. -18, nothing started, for a loop offset at or past the end.
  KRStatus startSample(KRSampleData* record, int16_t priority, const AuVoiceSettings& settings, int* voiceOut,
                       uint8_t flag);
  KRStatus stopAllSounds() override;
  KRStatus setMasterVolume(int volume) override;
  int16_t getMasterVolume() override { return int16_t(master_); }
  KRStatus startPendingSounds();

  void setStereo(bool on);
  bool stereo() const { return mixer_.stereo(); }
  // Held within 0..4 and the active voice count.
  void setReservedChannelCount(int n);
  int reservedChannelCount() const { return reserved_; }
  AuMixer* getMixer() { return &mixer_; }

  // The device lock (recursive; the thread that holds it may take it again).
  void lock();
  void unlock();
  bool lockHeldByThisThread() const;

  // Voice changes under the lock: -18 for a voice outside the active count;
  // the loop also for an offset at or past the end of the voice's data.
  KRStatus setVoicePan(int voice, int pan);
  KRStatus setVoicePeriod(int voice, int period);
  // volume := value * master / 256.
  KRStatus setVoiceVolume(int voice, int value);
  KRStatus setVoiceLoop(int voice, uint32_t offsetSamples);
  KRStatus stopVoice(int voice);

  // Silences, under the lock, every voice and pending start that reads the
  // record's data, and forgets the record. Called by the record itself when
  // it is cleared or destroyed.
  void forgetSample(const KRSampleData* record);

  // Mixes `frames` frames under the lock (what the output thread does).
  void render(int16_t* buffer, int frames);
  bool anyVoicePlaying();

 protected:
  struct AuPendingSound {
    bool pending = false;
    KRSampleData* record = nullptr;
    uint16_t period = 0;
    uint16_t priority = 0;
    uint8_t flag = 0;
  };
  KRStatus startMixerSound(KRSampleData* record, const AuVoiceSettings& settings, int voice);
  // Set by an output that was found unable to play.
  void setOutputPlays(bool plays) { outputPlays_ = plays; }

  AuMixer mixer_;
  uint16_t master_ = 256;
  uint16_t reserved_ = 1;
  AuPendingSound pending_[kMaxReservedVoices];
  // The record each reserved voice last started (null when none).
  KRSampleData* voiceRecord_[kMaxReservedVoices] = {};

 private:
  KRStatus chooseVoice(uint16_t priority, int* voice);
  void remember(KRSampleData* record);

  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
  std::vector<KRSampleData*> known_;
  bool outputPlays_ = true;
};

// The one concrete device: plays the mixer's output through the host's
// audio output (22050 Hz, 16-bit, stereo or mono by the mixer's flag),
// refilled on the output's own thread under the device lock.
// Null when memory runs out.
AuMultichannelAudioDevice* KRCreateAudioDevice();
