// The platform's sound layer: the one audio device, the sample table and the
// saved volumes.
#include "platform/sound/kr_sound.h"
#include "platform/sound/kr_wave_volume.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "audio/au_device.h"
#include "audio/au_mixer.h"
#include "audio/au_sample.h"
#include "audio/au_song.h"
#include "audio/au_song_player.h"
#include "host/host.h"
#include "host/bytes.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource.h"
#include "platform/shell/kr_startup.h"

namespace {

// Owns the program's one audio device, the table of loaded samples and the music player, and
// applies the saved volumes to them. KRStartSound builds the device, then the table, then sets the
// volumes and switches output on; _UnloadSampleResources takes it all down. The entry points in
// between look a sample up by id and pass its record to the device, or work on the music player.
// All of them share gSound, where a null pointer means that the part does not exist, and the
// volumes themselves stay in the framework settings.
struct SoundLayer {
  AuMultichannelAudioDevice* device = nullptr;
  KRSample** table = nullptr;
  uint16_t baseVolume = 64;
  AuSongPlayer* musicPlayer = nullptr;
};
SoundLayer gSound;

// The resource types of a sound, in the order they are looked for.
const uint32_t kSoundTypes[] = {KRFourCC("WAVE"), KRFourCC("qPCM"), KRFourCC("OGGV")};

// Gives the sample of an id, or null when there is no table, the id is out of range or the slot is
// empty. Id 4000 is slot 0 and 4063 is slot 63; 4064 is refused.
KRSample* entry(uint16_t id) {
  if (!gSound.table || id < kKRFirstSampleId || id >= kKRFirstSampleId + kKRSampleCount) return nullptr;
  KRSample* s = gSound.table[id - kKRFirstSampleId];
  return (s && s->data) ? s : nullptr;
}

// Takes an int so that values out of range are cut off before narrowing: -5 becomes 0 and 600
// becomes 512.
uint16_t clampVolume(int v) { return uint16_t(std::clamp(v, 0, int(kKRMaxVolume))); }

// Silences every voice under the device lock, so that no voice reads sample
// data that is about to be freed.
void silenceVoices() {
  if (!gSound.device) return;
  gSound.device->lock();
  gSound.device->stopAllSounds();
  gSound.device->unlock();
}

}  // namespace

KRSample::~KRSample() {
  if (data) {
    // The record was set from the resource's bytes, so it is emptied and deleted before the
    // resource is released.
    data->clear();
    delete data;
    data = nullptr;
  }
  KRFreeResource(resource);
  resource = nullptr;
}

void KRClampSoundSettings() {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.musicVolume = clampVolume(s.musicVolume);
  s.effectsVolume = clampVolume(s.effectsVolume);
  s.musicOff = s.musicOff ? 1 : 0;
  s.effectsOff = s.effectsOff ? 1 : 0;
  s.volumesSet = s.volumesSet ? 1 : 0;
}

// May be called again: a device or table that already exists is kept, and only the volumes and the
// output are set anew.
KRStatus KRStartSound() {
  if (!gSound.device) {
    AuMultichannelAudioDevice* device = KRCreateAudioDevice();
    if (!device) return kKRErrGeneral;
    if (device->init() != 0) {
      delete device;
      return kKRErrGeneral;
    }
    // Stored only after init has succeeded, so a failed start leaves the layer looking as if it
    // had no device.
    gSound.device = device;
  }
  if (!KRIsSmartPhoneFamily()) gSound.device->setStereo(true);

  if (!gSound.table) {
    // The trailing parentheses set every slot to null, which loading and deleting take to mean
    // empty. If the allocation fails, sound still starts, without samples.
    gSound.table = new (std::nothrow) KRSample*[kKRSampleCount]();
    if (gSound.table) _LoadSampleResources();
  }

  KRFrameworkSettings& settings = KRGetFrameworkSettings();
  // Has to run before the settings are used below, since a damaged record could hold volumes
  // beyond 512.
  KRClampSoundSettings();
  if (!settings.volumesSet) {
    if (KRIsDeviceModel(u"MotoQ", 0)) gSound.baseVolume = 32;
    settings.musicVolume = 256;
    settings.effectsVolume = 256;
    settings.volumesSet = 1;
  }
  KRSetSoundEffectVolume(settings.effectsVolume);
  KRSetMusicVolume(settings.musicVolume);
  // The wave volume the last run left (full when no run has set one).
  KRSetWaveVolume(settings.waveVolumeSet ? settings.waveVolume : 0xFFFFFFFFu);

  KRStatus st = gSound.device->enable(true);
  return (st & 0xFFFF) ? st : KRStatus(0);
}

// On success the sample owns both the record and the resource. On failure the resource is released
// here and the sample is left unchanged, so the caller can simply delete it.
KRStatus _LoadSample(KRSample* sample, uint16_t id) {
  if (!sample) return kKRErrGeneral;
  KRResource* res = nullptr;
  uint32_t type = 0;
  // The first type that has the id wins: a "WAVE" resource hides an "OGGV" one with the same id.
  for (uint32_t t : kSoundTypes) {
    res = KRGetResourceManager().getResource(t, id);
    if (res) {
      type = t;
      break;
    }
  }
  if (!res) return kKRErrNotFound;
  const uint8_t* data = res->data;
  if (!data || res->size == 0) {
    KRFreeResource(res);
    return kKRErrGeneral;
  }
  KRSampleData* record = new (std::nothrow) KRSampleData();
  if (!record) {
    KRFreeResource(res);
    return kKRErrNoMemory;
  }
  // A record that does not take the data stays empty: that id then plays
  // nothing, as if it were absent.
  record->set(data, res->size, KRSampleKindForType(type));
  sample->data = record;
  sample->resource = res;
  return kKROk;
}

KRStatus _LoadSampleResources() {
  if (!gSound.device || !gSound.device->isAvailable() || !gSound.table) return kKROk;
  int loaded = 0;
  for (int i = 0; i < kKRSampleCount; i++) {
    // Filled slots are kept and do not count as loaded; only the gaps are tried, and an id that
    // fails leaves its slot empty without ending the loop.
    if (gSound.table[i]) continue;
    KRSample* s = new (std::nothrow) KRSample();
    if (!s) continue;
    if (_LoadSample(s, uint16_t(kKRFirstSampleId + i)) < 0) {
      delete s;
      continue;
    }
    gSound.table[i] = s;
    loaded++;
  }
  return loaded ? kKROk : kKRErrNoSamples;
}

void _DeleteSamples() {
  if (!gSound.table) return;
  // Has to come before the first delete, because the output thread may still be reading one of
  // these samples.
  silenceVoices();
  for (int i = 0; i < kKRSampleCount; i++) {
    delete gSound.table[i];
    // A null slot is what lets _LoadSampleResources fill it again later.
    gSound.table[i] = nullptr;
  }
}

void _UnloadSampleResources() {
  if (gSound.device) gSound.device->enable(false);
  // No player may drive the mixer once the device is gone.
  delete gSound.musicPlayer;
  gSound.musicPlayer = nullptr;
  // The mixer is obtained from the device, so this must happen before the device is deleted below.
  if (gSound.device) AuSongPlayer::forgetMixer(gSound.device->getMixer());
  // The samples go before the device, while it can still be told that their
  // records are gone.
  _DeleteSamples();
  delete[] gSound.table;
  gSound.table = nullptr;
  if (gSound.device) {
    delete gSound.device;
    gSound.device = nullptr;
  }
}

void KRDeleteSoundSamples() { _DeleteSamples(); }

void KRLoadSoundSamples() {
  if (gSound.table) _LoadSampleResources();
}

AuMultichannelAudioDevice* KRGetAudioDevice() { return gSound.device; }
KRSample** KRGetSampleTable() { return gSound.table; }
uint16_t KRGetBaseVolume() { return gSound.baseVolume; }

KRStatus KRAddSound(uint16_t id, int16_t priority, int* voiceOut, uint8_t flag) {
  // Without a device the call counts as a success and voiceOut is not written.
  if (!gSound.device) return kKROk;
  KRSample* s = entry(id);
  if (!s) return kKRErrGeneral;
  return gSound.device->playSample(s->data, kKRSoundPeriod, priority, voiceOut, flag);
}

// Unlike KRAddSound, this answers 0 whatever happens, even when the sample is missing or the
// device refuses it.
KRStatus _PlaySoundEvent(const KRSoundEvent* event) {
  if (!gSound.device || !event || event->sampleId < kKRFirstSampleId) return kKROk;
  // The lower bound was tested with the flag bit still in place, so entry() has to check the bare
  // id again. 12192 becomes 4000 and plays, while 8197 passes the first test but becomes 5 and is
  // dropped.
  uint32_t id = event->sampleId & ~uint32_t(0x2000);
  if (id > 0xFFFF) return kKROk;
  KRSample* s = entry(uint16_t(id));
  if (!s) return kKROk;
  // The low half of the priority is read as signed, so 0xFFFF means -1.
  gSound.device->playSample(s->data, kKRSoundPeriod, int16_t(event->priority & 0xFFFF), nullptr, 0);
  return kKROk;
}

KRStatus KRStopSounds() {
  if (gSound.device) gSound.device->stopAllSounds();
  return kKROk;
}

void KRUpdateSound() {
  if (gSound.device) gSound.device->update();
}

KRStatus KRSoundDeviceEnable(int on) {
  if (!gSound.device) return kKRErrGeneral;
  return gSound.device->enable(on != 0);
}

bool KRIsSoundChannelValid(int voice, int value) {
  return gSound.device && (uint8_t(gSound.device->isChannelValid(voice, value)) != 0);
}

int KRGetAudioDeviceKind() { return gSound.device ? gSound.device->getDeviceKind() : 0; }

AuMixerChannel* KRGetSoundChannel(int n) {
  if (!gSound.device) return nullptr;
  AuMixer* mixer = gSound.device->getMixer();
  // Wraps the number into 0 to 31, so 33 means voice 1 and -1 means voice 31; the mixer's own
  // count is then checked, as it may be smaller.
  int k = n & 31;
  return k < mixer->channelCount() ? mixer->channel(k) : nullptr;
}

bool KRIsSampleReady(uint16_t) { return false; }

KRStatus KRDecodeSamples() {
  if (!gSound.table) return kKROk;
  for (int i = 0; i < kKRSampleCount; i++) {
    KRSample* s = gSound.table[i];
    if (s && s->data && s->data->kind() == kKRSampleAdpcm) s->data->prepare(kKRSamplePcm);
  }
  return kKROk;
}

void KRSetAudioMode(uint32_t mode) { KRGetFrameworkSettings().soundMode = mode; }
uint32_t KRGetAudioMode() { return KRGetFrameworkSettings().soundMode; }

KRStatus KRSetSoundEffectVolume(int v) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.effectsVolume = clampVolume(v);
  // With the base volume 64, a setting of 256 gives 64 and the maximum of 512 gives 128. Without a
  // device only the setting is stored, and KRStartSound applies it later.
  if (gSound.device) gSound.device->setMasterVolume((gSound.baseVolume * s.effectsVolume) >> 8);
  return kKROk;
}

uint16_t KRGetSoundEffectVolume() {
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  return s.soundMode == 1 ? 0 : s.effectsVolume;
}
uint16_t KRGetStoredSoundEffectVolume() { return KRGetFrameworkSettings().effectsVolume; }
int16_t KRGetStoredSoundEffectVolumeSigned() { return int16_t(KRGetFrameworkSettings().effectsVolume); }

KRStatus KRSetMusicVolume(int v) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.musicVolume = clampVolume(v);
  // While music is off the player gets 0 but the setting keeps its value, so turning music on
  // again restores the old loudness.
  if (gSound.musicPlayer) gSound.musicPlayer->setVolume(s.musicOff ? 0 : (gSound.baseVolume * s.musicVolume) >> 8);
  return kKROk;
}

KRStatus KRSetMusicMute(int flag) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.musicOff = flag ? 1 : 0;
  // Setting the unchanged volume again is what carries the new mute state to the player.
  return KRSetMusicVolume(s.musicVolume);
}

uint16_t KRGetMusicVolume() { return KRGetFrameworkSettings().musicVolume; }
bool KRIsMusicMuted() { return KRGetFrameworkSettings().musicOff != 0; }
uint16_t KRGetEffectiveMusicVolume() {
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  return s.musicOff ? 0 : s.musicVolume;
}

AuSongPlayer* KRGetMusicPlayer() { return gSound.musicPlayer; }
bool KRIsSongLoaded() { return gSound.musicPlayer && gSound.musicPlayer->song(); }
bool KRIsMusicPlaying() {
  return gSound.musicPlayer && gSound.musicPlayer->song() && gSound.musicPlayer->song()->isLoaded();
}

namespace {
// A song file is named by a plain file name: no folder part, so that it
// cannot lead out of the folders searched.
bool plainFileName(const char* name) {
  if (!name || !*name) return false;
  std::string n(name);
  return n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\\') == std::string::npos;
}

// A new player for `song` whose volume is the music setting as stored (0
// while music is off).
bool makeMusicPlayer(AuSong* song) {
  // The song decides which kind of player is made. Ownership passes to gSound, and KRSwitchSong or
  // _UnloadSampleResources deletes the player.
  std::unique_ptr<AuSongPlayer> p = song->createPlayer();
  if (!p) return false;
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  p->setVolume(s.musicOff ? 0 : s.musicVolume);
  gSound.musicPlayer = p.release();
  return true;
}
}  // namespace

KRStatus KRLoadSongFromFolders(AuSong* song, const char* fileName) {
  if (!song || !plainFileName(fileName)) return kKRErrGeneral;
  const std::string music = host::toUtf8(std::u16string(KRGetStartupRecord().musicFolder));
  // A song missing from the music folder, or one that fails to load there, falls through to the
  // install folder.
  if (!music.empty() && song->load((music + "/" + fileName).c_str()) == kKROk) return kKROk;
  const std::string install = host::registryValue("InstallDir").value_or("");
  return song->load((install + "/" + fileName).c_str()) == kKROk ? kKROk : kKRErrGeneral;
}

KRStatus _LoadSongFile(AuSong* song, const char* fileName) {
  if (!song) return kKRErrGeneral;
  // The player is made before the file is read and stays in place even when loading fails.
  if (!gSound.musicPlayer && !makeMusicPlayer(song)) return kKRErrGeneral;
  return KRLoadSongFromFolders(song, fileName);
}

KRStatus KRLoadS3MSong(AuSong* song, const char* fileName) { return _LoadSongFile(song, fileName); }
KRStatus KRLoadITSong(AuSong* song, const char* fileName) { return _LoadSongFile(song, fileName); }

KRStatus KRSwitchSong(AuSong* song) {
  if (!gSound.musicPlayer && !song) return kKROk;
  // A player of the other format cannot play the song: it is replaced.
  if (gSound.musicPlayer && song && !gSound.musicPlayer->canPlay(song)) {
    delete gSound.musicPlayer;
    gSound.musicPlayer = nullptr;
  }
  // song cannot be null here: the case of neither player nor song has returned above, and a player
  // is deleted only when there is a song to replace it for.
  if (!gSound.musicPlayer && !makeMusicPlayer(song)) return kKRErrGeneral;
  AuSongPlayer* p = gSound.musicPlayer;
  // The old song is detached before the new one is set; with a null song the player is left
  // holding none.
  p->setSong(nullptr);
  KRSleep(10);
  if (song) p->setSong(song);
  if (gSound.device) {
    // Voices still sounding from the old song are stopped under the device lock, since the output
    // thread uses the same mixer.
    gSound.device->lock();
    if (AuMixer* m = p->mixer()) m->stopAllChannels();
    gSound.device->unlock();
  }
  p->setReservedChannelCount(4);
  return p->attachDevice(gSound.device);
}
