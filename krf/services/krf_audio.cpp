// The framework's audio manager.
#include "krf/services/krf_audio.h"

#include <algorithm>
#include <memory>
#include <new>

#include "audio/au_device.h"
#include "audio/au_mixer.h"
#include "audio/au_sample.h"
#include "audio/au_song.h"
#include "audio/au_song_player.h"
#include "krf/core/krf_application.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_preferences.h"
#include "platform/sound/kr_sound.h"

namespace {
// Plays samples and tracker music on one audio device borrowed from the platform, while the
// manager owns the loaded song and the player. Opening fetches the device and sample table; until
// then sounds are refused or skipped. Volumes are written to the shared framework settings first
// and pushed to the device or player when there is one, so they can be set at any time. Music
// takes two steps: loading makes a song and its player, and starting it attaches the player to the
// device and sets the order. Closing drops the music before it waits for the remaining sounds.
constexpr const char* kSource = ".\\krf_audio";

// Clamped while still an int: narrowed first, -1 would become 65535 and end up as the loudest
// volume.
uint16_t clampVolume(int v) { return uint16_t(std::clamp(v, 0, int(kKRMaxVolume))); }

// Whether a sound that ends by itself still plays (a looping one never
// does, so it is not waited for).
bool endingSoundPlays(AuMultichannelAudioDevice* device) {
  // The mixer is looked up and its voices walked under one lock, and there is no early return, so
  // the unlock is always reached.
  device->lock();
  const AuMixer* mixer = device->getMixer();
  bool playing = false;
  for (int k = 0; mixer && k < mixer->channelCount() && !playing; ++k) {
    const AuMixerChannel* voice = mixer->channel(k);
    playing = voice && voice->isPlaying() && !voice->looping();
  }
  device->unlock();
  return playing;
}
}  // namespace

CKRFAudioManager::~CKRFAudioManager() { dropSong(); }

// Takes the song away from the player, waits for the output to let go of
// it, and deletes both (the player first, so that it leaves the mixer).
void CKRFAudioManager::dropSong() {
  if (song_ && player_) {
    player_->setSong(nullptr);
    KRSleep(10);
  }
  // Outside the condition because playSong can make a player while no song is loaded. Clearing
  // both pointers lets the destructor run this again after close with nothing left to do.
  delete player_;
  player_ = nullptr;
  delete song_;
  song_ = nullptr;
}

int CKRFAudioManager::musicPlayerVolume() const {
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  // Multiplied before dividing to keep precision: base 200 and music 128 give 100. Switched off
  // gives 0 without touching the saved volume.
  return s.musicOff ? 0 : KRGetBaseVolume() * s.musicVolume / 256;
}

KRStatus CKRFAudioManager::open() {
  device_ = KRGetAudioDevice();
  if (!device_) {
    KRStatus st = KRStartSound();
    if (st < 0) {
      KRFReportError(this, kSource, 43, st);
      return st;
    }
    device_ = KRGetAudioDevice();
  }
  // Starting the platform's sound may succeed and still yield no device, hence the second test.
  if (!device_) return kKRErrMissingService;
  device_->enable(true);
  table_ = KRGetSampleTable();
  KRClampSoundSettings();
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  // The setters write the same values back; they are called for their effect on the device, which
  // needs device_ to be set already.
  setEffectsVolume(s.effectsVolume);
  setMusicVolume(s.musicVolume);
  return kKROk;
}

KRStatus CKRFAudioManager::close() {
  dropSong();
  // The sounds still playing may end, for at most a second; a device that
  // cannot play holds nothing to wait for, nor does a looping sound.
  if (device_ && device_->isAvailable()) {
    // The test comes before each one-tick sleep, so silence costs no wait, and the lock is free
    // while sleeping.
    for (uint32_t waited = 0; waited < kCloseWaitTicks && endingSoundPlays(device_); ++waited) KRSleep(1);
  }
  if (device_) device_->enable(false);
  device_ = nullptr;
  table_ = nullptr;
  _UnloadSampleResources();
  return kKROk;
}

KRStatus CKRFAudioManager::update() { return device_ ? device_->update() : KRStatus(0); }

KRStatus CKRFAudioManager::stopAllSounds() {
  if (device_) device_->stopAllSounds();
  return kKROk;
}

KRStatus CKRFAudioManager::enableDevice(int flag) {
  if (!device_) return kKRErrGeneral;
  return device_->enable(flag != 0);
}

// Only playSample looks at this mode; triggerSample and playSampleRecord start their sounds
// regardless.
void CKRFAudioManager::setSoundMode(uint32_t mode) { KRGetFrameworkSettings().soundMode = mode; }
uint32_t CKRFAudioManager::getSoundMode() const { return KRGetFrameworkSettings().soundMode; }

KRSample* CKRFAudioManager::entry(uint16_t id) const {
  // The lower bound is tested before the subtraction, which would otherwise give a negative index
  // that passes the capacity test. With capacity 64 the valid ids are 4000 to 4063.
  if (!table_ || id < kFirstSampleId || id - kFirstSampleId >= capacity_) return nullptr;
  KRSample* s = table_[id - kFirstSampleId];
  return (s && s->data) ? s : nullptr;
}

KRStatus CKRFAudioManager::triggerSample(uint16_t id, int16_t priority, int* channelOut, uint8_t flag) {
  // Set before any check, so that every failure here leaves the caller with -1 and not an old
  // voice number.
  if (channelOut) *channelOut = -1;
  KRSample* s = entry(id);
  if (!s || !device_) return kKRErrGeneral;
  return device_->playSample(s->data, AuMultichannelAudioDevice::kOwnRate, priority, channelOut, flag);
}

int CKRFAudioManager::notePitch(int octave, int semitone) {
  semitone = std::clamp(semitone, 0, 11);
  octave = std::clamp(octave, 0, 15);
  // Octave 4 cancels the factor 16 and gives the table's period itself; octave 3 gives twice that,
  // a lower note.
  return ((AuMixer::kPeriodTable[semitone] * 16) >> octave) - kPitchBase;
}

KRStatus CKRFAudioManager::playSample(uint16_t id, int pan, int note, int volume, int16_t priority, bool loop) {
  if (getSoundMode() == 1) return 1;
  note = std::clamp(note, -12, 11);
  int offset = 0;
  // Negative notes count up from the bottom of the octave below: -12 is semitone 0 and -5 is
  // semitone 7 of octave 3, while +5 is semitone 5 of octave 4.
  if (note < 0) offset = notePitch(3, note + 12);
  else if (note > 0) offset = notePitch(4, note);

  KRSample* s = entry(id);
  if (!s || !device_) return kKRErrNoSamples;
  // ADPCM is decoded at its first play, before any voice refers to it.
  if (s->data->kind() == kKRSampleAdpcm && s->data->prepare(kKRSamplePcm) != kKROk) return kKRErrNoSamples;
  AuVoiceSettings settings;
  settings.pan = (pan < 0 || pan > 15) ? 8 : pan;
  settings.period = AuMultichannelAudioDevice::kOwnRate;
  // Adding the base back undoes notePitch's subtraction, so the device gets a whole period; 0
  // keeps the sample's own pitch.
  settings.pitchPeriod = offset != 0 ? offset + kPitchBase : 0;
  settings.volume = volume;
  settings.loop = loop;
  settings.loopOffset = 0;
  int voice = -1;
  KRStatus st = device_->startSample(s->data, priority, settings, &voice, 0);
  if (st < 0) return st;
  // No voice could be had: every sample voice is busy with a higher priority.
  if (voice < 0) return kKRErrNoSamples;
  return kKROk;
}

void CKRFAudioManager::setEffectsVolume(int v) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.effectsVolume = clampVolume(v);
  if (!device_) return;
  // The off switch only zeroes what the device gets; the saved volume stays for when effects are
  // switched on again.
  device_->setMasterVolume(s.effectsOff ? 0 : KRGetBaseVolume() * s.effectsVolume / 256);
}

void CKRFAudioManager::setEffectsOff(int flag) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.effectsOff = flag ? 1 : 0;
  // Run after the flag is stored, since setEffectsVolume reads it to choose between 0 and the
  // scaled volume.
  setEffectsVolume(s.effectsVolume);
}

void CKRFAudioManager::setMusicVolume(int v) {
  KRGetFrameworkSettings().musicVolume = clampVolume(v);
  if (player_) player_->setVolume(musicPlayerVolume());
}

void CKRFAudioManager::setMusicOff(int flag) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.musicOff = flag ? 1 : 0;
  setMusicVolume(s.musicVolume);
}

uint16_t CKRFAudioManager::getEffectsVolume() const { return KRGetFrameworkSettings().effectsVolume; }
bool CKRFAudioManager::isEffectsOff() const { return KRGetFrameworkSettings().effectsOff != 0; }
uint16_t CKRFAudioManager::getMusicVolume() const { return KRGetFrameworkSettings().musicVolume; }
bool CKRFAudioManager::isMusicOff() const { return KRGetFrameworkSettings().musicOff != 0; }

void CKRFAudioManager::applyVolumes() {
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  setMusicVolume(s.musicVolume);
  setEffectsVolume(s.effectsVolume);
}

// Bypasses the settings, so applyVolumes brings the former levels back.
void CKRFAudioManager::silence() {
  if (player_) player_->setVolume(0);
  if (device_) device_->setMasterVolume(0);
}

AuMixerChannel* CKRFAudioManager::getChannel(int n) {
  if (!device_) return nullptr;
  AuMixer* mixer = device_->getMixer();
  // The number wraps at 32 before the count test: 33 means voice 1, and -1 means voice 31.
  int k = n & 31;
  return k < mixer->channelCount() ? mixer->channel(k) : nullptr;
}

KRStatus CKRFAudioManager::checkChannel(int channel, int value) {
  // Success also promises a device, which is why the setters below use device_ without testing it.
  // A negative channel, such as the -1 of a failed start, is refused before the device is asked.
  if (!device_ || channel < 0 || !device_->isChannelValid(channel, value)) return kKRErrNoSamples;
  return kKROk;
}

KRStatus CKRFAudioManager::setChannelPan(int channel, int pan) {
  KRStatus st = checkChannel(channel, pan);
  return st < 0 ? st : device_->setVoicePan(channel, pan);
}

KRStatus CKRFAudioManager::setChannelPitch(int channel, int period) {
  KRStatus st = checkChannel(channel, period);
  return st < 0 ? st : device_->setVoicePeriod(channel, period);
}

KRStatus CKRFAudioManager::setChannelVolume(int channel, int value) {
  KRStatus st = checkChannel(channel, value);
  return st < 0 ? st : device_->setVoiceVolume(channel, value);
}

KRStatus CKRFAudioManager::setChannelLoop(int channel, int offset) {
  KRStatus st = checkChannel(channel, offset);
  if (st < 0) return st;
  // Refused before the cast, which would turn -1 into 4294967295.
  if (offset < 0) return kKRErrNoSamples;
  return device_->setVoiceLoop(channel, uint32_t(offset));
}

bool CKRFAudioManager::queryDevice() { return device_ && device_->isAvailable(); }

KRStatus CKRFAudioManager::playSampleRecord(const KRSoundEvent* record) {
  if (!record || !device_ || record->sampleId < kFirstSampleId) return kKROk;
  // For example 0x2FA0 becomes 0x0FA0, which is 4000, the first sample. An event that names no
  // loaded sample is passed over and still answers kKROk.
  uint32_t id = record->sampleId & ~uint32_t(0x2000);
  // Checked before narrowing to 16 bits, where 0x10FA0 would pass for 4000.
  if (id > 0xFFFF) return kKROk;
  KRSample* s = entry(uint16_t(id));
  if (!s) return kKROk;
  device_->playSample(s->data, kPitchBase, int16_t(record->priority & 0xFFFF), nullptr, 0);
  return kKROk;
}

int CKRFAudioManager::getDeviceKind() { return device_ ? device_->getDeviceKind() : 0; }

bool CKRFAudioManager::hasSample(uint16_t id) const { return entry(id) != nullptr; }

KRStatus CKRFAudioManager::loadSong(AuSong* song, const char* fileName) {
  if (KRGetAudioPlatform() == 768) return kKRErrNoSamples;
  return KRLoadSongFromFolders(song, fileName);
}

KRStatus CKRFAudioManager::loadKind(AuSong* song, const char* fileName) {
  // The old music goes first, so a failed load leaves neither song nor player. From here the new
  // song belongs to this method, which deletes it on failure or keeps it in song_.
  dropSong();
  if (!song) return kKRErrGeneral;
  KRStatus st = loadSong(song, fileName);
  if (st < 0) {
    delete song;
    return st;
  }
  std::unique_ptr<AuSongPlayer> p = song->createPlayer();
  if (!p) {
    delete song;
    return kKRErrGeneral;
  }
  song_ = song;
  player_ = p.release();
  player_->setVolume(musicPlayerVolume());
  return kKROk;
}

KRStatus CKRFAudioManager::loadS3M(const char* fileName) { return loadKind(new (std::nothrow) AuScreamTrackerSong(), fileName); }
KRStatus CKRFAudioManager::loadIT(const char* fileName) { return loadKind(new (std::nothrow) AuImpulseTrackerSong(), fileName); }

KRStatus CKRFAudioManager::playSong(AuSong* song) {
  if (!song) {
    // A null song stops the music but keeps the player for the next one.
    if (player_) player_->setSong(nullptr);
    return kKROk;
  }
  // A player of the other format cannot play the song: it is replaced.
  if (player_ && !player_->canPlay(song)) {
    player_->setSong(nullptr);
    delete player_;
    player_ = nullptr;
  }
  if (!player_) {
    std::unique_ptr<AuSongPlayer> p = song->createPlayer();
    if (!p) return kKRErrGeneral;
    player_ = p.release();
    player_->setVolume(musicPlayerVolume());
  }
  player_->setSong(nullptr);
  // Gives the output time to let go of the former song before the next is set, as in dropSong.
  KRSleep(10);
  player_->setSong(song);
  if (device_) {
    device_->lock();
    if (AuMixer* m = player_->mixer()) m->stopAllChannels();
    device_->unlock();
  }
  // song_ is left alone, so a caller's own song stays the caller's to delete, and a later
  // startSong notices the difference and returns to the loaded one.
  player_->setReservedChannelCount(4);
  return player_->attachDevice(device_);
}

KRStatus CKRFAudioManager::startSong(int position) {
  songPosition_ = position < 0 ? 0 : uint16_t(position);
  if (!song_) return kKRErrGeneral;
  // A player that already holds the loaded song is only restarted, without the detaching and
  // sleeping of playSong.
  if (!player_ || player_->song() != song_) {
    KRStatus st = playSong(song_);
    if (st < 0) return st;
  }
  // Restart and the new position take effect together: no tick of the
  // first order slips in between.
  if (device_) device_->lock();
  player_->restart();
  if (position > 0) player_->setOrderIndex(position);
  if (device_) device_->unlock();
  return kKROk;
}

KRStatus CKRFAudioManager::changeSong(int position, bool force) {
  // A negative position always restarts. The remembered position outlives a load, so a newly
  // loaded song at the same position needs force or startSong.
  if (!force && position >= 0 && uint16_t(position) == songPosition_) return kKROk;
  return startSong(position);
}
