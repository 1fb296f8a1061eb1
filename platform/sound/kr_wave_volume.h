// The device's wave-output volume: one 32-bit value, the left channel in the
// low 16 bits and the right channel in the high 16 bits (0 silent, 0xFFFF
// full). The sound output plays at it: its low half sets the level of both
// channels (the device has one volume control), the high half is kept as
// given. It starts at 0xFFFFFFFF; the saved framework settings keep it
// from one start to the next.
#pragma once

#include <cstdint>

uint32_t KRGetWaveVolume();
void KRSetWaveVolume(uint32_t volume);
