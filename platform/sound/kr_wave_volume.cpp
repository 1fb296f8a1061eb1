// The stored wave-output volume.
#include "platform/sound/kr_wave_volume.h"

namespace {
uint32_t gWaveVolume = 0xFFFFFFFFu;
}

uint32_t KRGetWaveVolume() { return gWaveVolume; }
void KRSetWaveVolume(uint32_t volume) { gWaveVolume = volume; }
