// The framework's audio manager: sound effects and music on the sample
// voices of the platform's audio device.
//
// Every sound of the game goes through playSample. The volumes and their off
// switches live in the saved framework settings; the platform's base volume
// scales them into the device's master volume. Voice changes are made under
// the device's lock; the lock lives as long as the device, so a change made
// while output is off neither fails nor waits.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class AuMixerChannel;
class AuMultichannelAudioDevice;
class AuSong;
class AuSongPlayer;
class KRSample;
struct KRSoundEvent;

class CKRFAudioManager : public CKRFObject {
 public:
  static constexpr uint16_t kFirstSampleId = 4000;
  static constexpr uint16_t kPitchBase = 1712;
  // The longest close waits for the sounds still playing, in ticks.
  static constexpr uint32_t kCloseWaitTicks = 100;

  explicit CKRFAudioManager(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeAudioManager, this); }
  ~CKRFAudioManager() override;

  // Takes the platform's device (starting the platform's sound when there is
  // none), switches it on, takes the sample table and applies the volumes.
  // -50 when there is still no device.
  KRStatus open();
  // Lets the sounds still playing end (at most kCloseWaitTicks, no wait when
  // none plays or only looping ones do), then switches the device off and
  // unloads the platform's samples and device.
  KRStatus close();
  // Starts pending sounds; once per frame step.
  KRStatus update();
  KRStatus stopAllSounds();
  // -1 without a device.
  KRStatus enableDevice(int flag);

  // The saved sound-mode word; 1 means silent.
  void setSoundMode(uint32_t mode);
  uint32_t getSoundMode() const;

  // Starts sample `id` at its own rate: -1 for an id outside the table or
  // not loaded (voice out -1); otherwise the device's answer, with the voice
  // chosen (or -1 when none was free) in *channelOut.
  KRStatus triggerSample(uint16_t id, int16_t priority, int* channelOut, uint8_t flag);
  // The game's sound call: pan 0..15 (others: centre), note -12..11 in
  // semitones (0: the sample's own pitch), volume 0..256 (scaled by the
  // master volume), priority, loop from the start. 1 in silent sound mode;
  // -18 when the sound could not start (no free voice, sample not loaded).
  // Pan, pitch, volume and loop are all set before the voice is first heard.
  KRStatus playSample(uint16_t id, int pan, int note, int volume, int16_t priority, bool loop);

  void setEffectsVolume(int v);
  void setEffectsOff(int flag);
  void setMusicVolume(int v);
  void setMusicOff(int flag);
  uint16_t getEffectsVolume() const;
  bool isEffectsOff() const;
  uint16_t getMusicVolume() const;
  bool isMusicOff() const;
  // Music, then effects.
  void applyVolumes();
  // Player and device master volume 0 (the settings are kept).
  void silence();

  // Mixer voice n & 31 when below the active voice count, else null.
  AuMixerChannel* getChannel(int n);
  // Voice changes: 0, or -18 for voice -1 or a change the device refuses.
  KRStatus setChannelPan(int channel, int pan);
  KRStatus setChannelPitch(int channel, int period);
  // volume := value * master / 256.
  KRStatus setChannelVolume(int channel, int value);
  // Loops from `offset` samples after the start.
  KRStatus setChannelLoop(int channel, int offset);
  // The period offset of a note: table[semitone] * 16 >> octave, less 1712.
  static int notePitch(int octave, int semitone);
  // Whether the device can make sound; false without a device.
  bool queryDevice();

  // A sound event record (bit 0x2000 of the id ignored) at period 1712.
  KRStatus playSampleRecord(const KRSoundEvent* record);
  int getDeviceKind();
  bool hasSample(uint16_t id) const;

  // Tracker music. loadS3M and loadIT stop and delete the current song and
  // player, then load a new song of that kind through loadSong and make its
  // player: 0, -1 when the file cannot be found or read, -18 on the oldest
  // audio platform.
  KRStatus loadS3M(const char* fileName);
  KRStatus loadIT(const char* fileName);
  // Loads `fileName` (a plain file name) from the start-up record's music
  // folder when it is set, then from the InstallDir folder.
  KRStatus loadSong(AuSong* song, const char* fileName);
  // Hands `song` (the loaded one, or another the caller keeps alive until it
  // is switched away) to the player, making one when there is none, and
  // attaches it to the device with 4 voices kept for samples.
  KRStatus playSong(AuSong* song);
  // Restarts the loaded song at order `position` (from the start for a
  // negative one): -1 without a loaded song.
  KRStatus startSong(int position);
  // startSong only for a new position, or when forced.
  KRStatus changeSong(int position, bool force);
  AuSongPlayer* songPlayer() const { return player_; }
  AuSong* song() const { return song_; }

  AuMultichannelAudioDevice* device() const { return device_; }

 private:
  KRSample* entry(uint16_t id) const;
  KRStatus checkChannel(int channel, int value);
  KRStatus loadKind(AuSong* song, const char* fileName);
  void dropSong();
  int musicPlayerVolume() const;

  uint16_t capacity_ = 64;
  AuMultichannelAudioDevice* device_ = nullptr;
  KRSample** table_ = nullptr;
  AuSongPlayer* player_ = nullptr;
  AuSong* song_ = nullptr;
  uint16_t songPosition_ = 0xFFFF;
};
