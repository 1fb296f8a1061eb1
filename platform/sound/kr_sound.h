// The platform's sound layer: the one audio device and the sample table.
//
// At start level 3 the waveform-output device is made, every sound resource
// of the ids 4000 to 4063 is loaded into a sample object, and the saved
// volumes are applied. Everything here runs on the user-interface thread;
// the device's output thread reads the data of playing samples, so no
// sample is freed while a voice may still read it (voices are silenced under
// the device lock first).
#pragma once

#include <cstdint>

#include "host/kr_types.h"

class AuAudioDevice;
class AuMultichannelAudioDevice;
class AuMixerChannel;
class AuSong;
class AuSongPlayer;
class KRSampleData;
struct KRResource;

// The sample table: ids kKRFirstSampleId .. kKRFirstSampleId + kKRSampleCount - 1.
constexpr uint16_t kKRFirstSampleId = 4000;
constexpr int kKRSampleCount = 64;
// The period samples start at from the sound layer's entry points.
constexpr uint16_t kKRSoundPeriod = 1712;

// One loaded sound: its playable record and the resource it was made from.
class KRSample {
 public:
  KRSample() = default;
  // Empties and deletes the record (silencing any voice that plays it), then
  // releases and deletes the resource.
  virtual ~KRSample();
  KRSample(const KRSample&) = delete;
  KRSample& operator=(const KRSample&) = delete;

  KRSampleData* data = nullptr;
  KRResource* resource = nullptr;
};

// Start level 3: the device, the samples, the saved volumes, output on.
// -1 when no device can be made or started.
KRStatus KRStartSound();
// Builds the table's entries; -18 when no sample loads. Nothing (0) without
// a device or when the device cannot make sound.
KRStatus _LoadSampleResources();
// 0; -5 when none of "WAVE", "qPCM", "OGGV" exists for the id; -1 when the
// resource has no data.
KRStatus _LoadSample(KRSample* sample, uint16_t id);
// Deletes every sample object (after silencing the voices); the table stays.
void _DeleteSamples();
// Output off, the samples, the table, the device and the music player gone.
void _UnloadSampleResources();
// Deletes the loaded sound samples and loads them again; the resource
// manager calls them around a reselection of graphics mode and language, so
// the same ids then resolve to the resources of the new mode and language.
void KRDeleteSoundSamples();
void KRLoadSoundSamples();

// What the framework's audio manager takes over.
AuMultichannelAudioDevice* KRGetAudioDevice();
KRSample** KRGetSampleTable();
// The base volume: 64 (32 on a "MotoQ" device in its first run); it scales
// the effects and music volumes.
uint16_t KRGetBaseVolume();

// Entry points over the device; each does nothing and answers 0 without one.
// -1 when the id is outside the table or its entry is empty.
KRStatus KRAddSound(uint16_t id, int16_t priority, int* voiceOut, uint8_t flag);
struct KRSoundEvent {
  uint32_t sampleId;  // bit 0x2000 is ignored; below 4000 nothing plays
  uint32_t priority;  // low 16 bits, signed
};
KRStatus _PlaySoundEvent(const KRSoundEvent* event);
KRStatus KRStopSounds();
// Lets the audio device start pending sounds (after every window message
// and every frame).
void KRUpdateSound();
// Switches the device's output on or off; -1 without a device.
KRStatus KRSoundDeviceEnable(int on);
bool KRIsSoundChannelValid(int voice, int value);
// The device's kind (3), 0 without a device.
int KRGetAudioDeviceKind();
// Mixer voice n & 31 when below the active voice count, else null.
AuMixerChannel* KRGetSoundChannel(int n);
// No record is ever marked ready: false.
bool KRIsSampleReady(uint16_t id);
// Decodes every loaded ADPCM sample ahead of its first play.
KRStatus KRDecodeSamples();

// Volumes and mode, kept in the saved framework settings. Volumes are held
// within 0..512 (the sound settings form sets up to 512).
constexpr uint16_t kKRMaxVolume = 512;
void KRSetAudioMode(uint32_t mode);
uint32_t KRGetAudioMode();
// Effects volume := v; device master volume := (base volume * v) >> 8.
KRStatus KRSetSoundEffectVolume(int v);
// The effects volume, 0 while the sound mode is 1.
uint16_t KRGetSoundEffectVolume();
uint16_t KRGetStoredSoundEffectVolume();
int16_t KRGetStoredSoundEffectVolumeSigned();
KRStatus KRSetMusicVolume(int v);
KRStatus KRSetMusicMute(int flag);
uint16_t KRGetMusicVolume();
bool KRIsMusicMuted();
uint16_t KRGetEffectiveMusicVolume();
// A damaged settings record's volumes and flags brought into range.
void KRClampSoundSettings();

// Music glue for tracker songs. The music player is made from the first song
// loaded here; KRSwitchSong hands it a song and attaches it to the device
// with four voices kept for samples. A song is switched away (KRSwitchSong
// with none) before it is destroyed.
AuSongPlayer* KRGetMusicPlayer();
bool KRIsSongLoaded();
bool KRIsMusicPlaying();
// Loads `fileName` (a plain file name, no folder part) from the start-up
// record's music folder when it is set, else (or when that fails) from the
// InstallDir folder: 0, or -1 when neither holds a song that loads.
KRStatus KRLoadSongFromFolders(AuSong* song, const char* fileName);
// Makes the music player first when there is none.
KRStatus _LoadSongFile(AuSong* song, const char* fileName);
KRStatus KRLoadS3MSong(AuSong* song, const char* fileName);
KRStatus KRLoadITSong(AuSong* song, const char* fileName);
// Hands `song` (or none) to the music player and attaches it to the device:
// the attach's status (-18 without a device); 0 when there is neither a
// player nor a song.
KRStatus KRSwitchSong(AuSong* song);
