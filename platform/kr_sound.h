// The platform's sound layer: the one audio device and the sample table.
#pragma once

#include "host/kr_types.h"

KRStatus KRStartSound();
// Unloads the sound samples and the audio device (shutdown).
void _UnloadSampleResources();
// Lets the audio device start pending sounds (after every window message
// and every frame).
void KRUpdateSound();
// Switches the device's output on or off; -1 without a device.
KRStatus KRSoundDeviceEnable(int on);
// Deletes the loaded sound samples and loads them again; the resource
// manager calls them around a reselection of graphics mode and language.
void KRDeleteSoundSamples();
void KRLoadSoundSamples();
