// The settings database and the framework's own settings records.
//
// Every setting is one resource of the settings database ("%s-Settings" after
// the title string, type "PREF", the application's creator): type
// (preference id << 16) | tag, id 0, where the tag is "SA" for a saved and
// "UN" for an unsaved preference. The two "KR" records and the high-score
// tables are little-endian memory images without a checksum; checksummed
// records carry KRComputePrefsChecksum in their first four bytes,
// little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"

// The two "KR" records, in memory.
struct KRFrameworkSettings {
  // Unsaved part (12 bytes on file).
  uint16_t frameSetting = 10;
  int16_t tickPeriod = -1;  // hundredths between frame steps; 0 or less: timer off
  uint32_t acknowledgedState = 512;
  uint32_t requestedState = 512;  // 256 ends the message loop

  // Saved part (200 bytes on file; the bytes not named here are 0).
  uint32_t soundMode = 0;  // 1: no sample is played; 3 when the record was absent
  uint8_t firstRunDone = 0;
  uint8_t volumesSet = 0;
  uint16_t musicVolume = 0;    // 0-256
  uint16_t effectsVolume = 0;  // 0-256
  uint8_t musicOff = 0;
  uint8_t effectsOff = 0;
  uint16_t language = 0;  // a Windows locale id
  uint32_t wantedOrientation = 0;
  // The device's wave-output volume (kr_wave_volume.h), kept here by this
  // desktop, whose system keeps none; only read when the flag is set (a
  // record written before it has 0 there).
  uint32_t waveVolume = 0;
  uint8_t waveVolumeSet = 0;
};

namespace krprefs {
constexpr uint32_t kDatabaseType = 0x50524546u;  // "PREF"
constexpr uint16_t kTagSaved = 0x5341;           // "SA"
constexpr uint16_t kTagUnsaved = 0x554E;         // "UN"
constexpr uint16_t kFrameworkId = 0x4B52;        // "KR"
constexpr uint16_t kHighscoreIdBase = 0x6830;    // "h0" + n
constexpr uint16_t kRecordId = 0;

constexpr uint32_t kUnsavedSize = 12;
constexpr uint32_t kUnsavedOffFrameSetting = 0;
constexpr uint32_t kUnsavedOffTickPeriod = 2;
constexpr uint32_t kUnsavedOffAcknowledged = 4;
constexpr uint32_t kUnsavedOffRequested = 8;

constexpr uint32_t kSavedSize = 200;
constexpr uint32_t kSavedOffSoundMode = 152;
constexpr uint32_t kSavedOffFirstRunDone = 172;
constexpr uint32_t kSavedOffVolumesSet = 176;
constexpr uint32_t kSavedOffMusicVolume = 178;
constexpr uint32_t kSavedOffEffectsVolume = 180;
constexpr uint32_t kSavedOffMusicOff = 182;
constexpr uint32_t kSavedOffEffectsOff = 183;
constexpr uint32_t kSavedOffWaveVolume = 184;
constexpr uint32_t kSavedOffWaveVolumeSet = 188;
constexpr uint32_t kSavedOffLanguage = 194;
constexpr uint32_t kSavedOffOrientation = 196;

constexpr uint32_t kStateRunning = 512;
constexpr uint32_t kStateExit = 256;
constexpr uint32_t kSoundModeAbsent = 3;

// The resource type of a preference.
constexpr uint32_t recordType(uint16_t id, bool saved) {
  return (uint32_t(id) << 16) | (saved ? kTagSaved : kTagUnsaved);
}
// A two-character preference id ("KR", "pr", "CM").
constexpr uint16_t id(const char (&s)[3]) { return uint16_t((uint8_t(s[0]) << 8) | uint8_t(s[1])); }

// The records' memory images.
void encodeUnsaved(const KRFrameworkSettings& s, uint8_t out[kUnsavedSize]);
void decodeUnsaved(const uint8_t in[kUnsavedSize], KRFrameworkSettings& s);
void encodeSaved(const KRFrameworkSettings& s, uint8_t out[kSavedSize]);
void decodeSaved(const uint8_t in[kSavedSize], KRFrameworkSettings& s);
}  // namespace krprefs

KRFrameworkSettings& KRGetFrameworkSettings();

// Start level 1: opens "%s-Settings", creating it when it cannot be opened;
// -1 when there is no database after all.
KRStatus KROpenPreferences();
// Shutdown: closes the database (written back only when a record changed).
// A write that fails is reported on standard error and leaves the old file.
KRStatus KRClosePreferences();
// Writes the file now when a record changed.
KRStatus KRSavePreferences();
// The database's name for the current title ("Vantelo-Settings").
std::u16string KRPreferencesDatabaseName();
// Whether the settings database is open.
bool KRHasPreferences();

// Replaces the record of a preference (nothing changes when it holds the
// same bytes already); -1 without a database or when it cannot be stored.
KRStatus KRWritePreferences(uint16_t id, bool saved, const void* data, uint32_t length);
// With `checksum`, first puts KRComputePrefsChecksum(data, length) into bytes
// 0-3 (little-endian); -1 when the record is shorter than that.
KRStatus KRWritePreferencesChecked(uint16_t id, bool saved, void* data, uint32_t length, bool checksum);
// 0 when a record of exactly `length` bytes exists (and with `checksum` its
// bytes 0-3 equal the checksum over it) and was copied; -1 otherwise, with
// the buffer untouched.
KRStatus KRReadPreferences(uint16_t id, bool saved, void* buffer, uint32_t length, bool checksum);
// The stored length; 0 when absent.
uint32_t KRGetPreferencesSize(uint16_t id, bool saved);

// Start level 1: both "KR" records into KRGetFrameworkSettings().
KRStatus _ReadFrameworkSettings();
// Shutdown: both records back, as they are in memory.
KRStatus _WriteFrameworkSettings();

// Makes every '/'-separated level of a folder path, then the path itself;
// -1 for a path of fewer than 2 characters or when the last level cannot be
// made (an existing folder counts as made).
KRStatus KRCreateDirectoryPath(const std::string& path);
