// Stand-ins for the sound layer until it exists: there is no device.
#include "platform/kr_sound.h"

KRStatus KRStartSound() { return 0; }          // stand-in
void _UnloadSampleResources() {}               // stand-in
void KRUpdateSound() {}                        // stand-in
KRStatus KRSoundDeviceEnable(int) { return -1; }  // stand-in: no device
void KRDeleteSoundSamples() {}                 // stand-in
void KRLoadSoundSamples() {}                   // stand-in
