// The device's wave-output volume: one 32-bit value, the left channel in the
// low 16 bits and the right channel in the high 16 bits (0 silent, 0xFFFF
// full). This desktop keeps the value only; nothing plays louder or softer
// for it. It starts at 0xFFFFFFFF.
#pragma once

#include <cstdint>

uint32_t KRGetWaveVolume();
void KRSetWaveVolume(uint32_t volume);
