// The waveform-output device: the multichannel device played through the
// host's audio output. Device kind 3.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/au_device.h"
#include "host/host_audio.h"

// The system's wave-output volume, which every waveform-output device plays
// at: the left channel in the low 16 bits, the right in the high 16 bits
// (0 silent, 0xFFFF full; 0xFFFFFFFF at start). The handheld's output has
// one volume control, so the low half sets the level of both channels and
// the high half is only kept. The output thread reads it as it plays.
void AuSetWaveOutVolume(uint32_t volume);
uint32_t AuGetWaveOutVolume();
// Scales interleaved output samples by the level of the wave volume.
void AuApplyWaveOutVolume(int16_t* samples, size_t count, uint32_t volume);

class AuWin32AudioDevice : public AuMultichannelAudioDevice {
 public:
  static constexpr int kRate = 22050;
  static constexpr int kDeviceKind = 3;

  AuWin32AudioDevice();
  ~AuWin32AudioDevice() override;

  // Four reserved and four active voices, mono, 22050 Hz, no tick callback.
  KRStatus init() override;
  KRStatus shutdown() override;
  // On: opens the host output and starts it (0; a second call does
  // nothing). When only the null output opens (no sound device) the answer
  // is still 0 so the program runs on, but outputPlays() answers false and
  // isAvailable() false. Off: stops and closes the output (never while the
  // calling thread holds the device lock: -1 then, nothing changed).
  KRStatus enable(bool on) override;
  // Decodes an ADPCM record first (-18 when that fails).
  KRStatus playSample(KRSampleData* record, uint16_t period, int16_t priority, int* voiceOut,
                      uint8_t flag) override;
  KRStatus stopAllSounds() override;
  KRStatus setMasterVolume(int volume) override;
  int16_t getMasterVolume() override;
  KRStatus update() override;
  int getDeviceKind() override { return kDeviceKind; }

  bool running() const { return running_; }
  // Whether the open output can make sound (false for the null output and
  // while output is off).
  bool outputPlays() const;

 private:
  static void outputCallback(void* user, int16_t* out, int frames);

  std::unique_ptr<host::AudioOutput> output_;
  std::atomic<bool> running_{false};
  int outputChannels_ = 2;
};
