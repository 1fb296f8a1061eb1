// The device's wave-output volume: the one the waveform-output device plays
// at, kept in the saved framework settings.
#include "platform/sound/kr_wave_volume.h"

#include "audio/au_waveout.h"
#include "platform/storage/kr_preferences.h"

uint32_t KRGetWaveVolume() { return AuGetWaveOutVolume(); }

void KRSetWaveVolume(uint32_t volume) {
  AuSetWaveOutVolume(volume);
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.waveVolume = volume;
  s.waveVolumeSet = 1;
}
