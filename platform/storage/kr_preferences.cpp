// The settings database, its record access and the framework settings.
#include "platform/storage/kr_preferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/bytes.h"
#include "platform/storage/kr_checksum.h"
#include "platform/storage/kr_database.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_exe_resources.h"
#include "platform/shell/kr_startup.h"

namespace {
// The one live copy of the framework settings, loaded by _ReadFrameworkSettings and put into
// records by _WriteFrameworkSettings.
KRFrameworkSettings gSettings;
// Owned here and set only while the database is open; the record functions use null as the sign
// that it is closed.
CKRResourceDatabaseWin32* gDatabase = nullptr;
}  // namespace

namespace krprefs {
void encodeUnsaved(const KRFrameworkSettings& s, uint8_t out[kUnsavedSize]) {
  // Bytes between the fields become zero instead of stack remains, so equal settings give equal
  // records and KRWritePreferences can recognise an unchanged one.
  std::memset(out, 0, kUnsavedSize);
  le::put16(out + kUnsavedOffFrameSetting, s.frameSetting);
  le::put16(out + kUnsavedOffTickPeriod, uint16_t(s.tickPeriod));
  le::put32(out + kUnsavedOffAcknowledged, s.acknowledgedState);
  le::put32(out + kUnsavedOffRequested, s.requestedState);
}

void decodeUnsaved(const uint8_t in[kUnsavedSize], KRFrameworkSettings& s) {
  s.frameSetting = le::u16(in + kUnsavedOffFrameSetting);
  // Read as signed to undo the cast made in encoding: -1 is stored as 0xFFFF and comes back as -1.
  s.tickPeriod = le::i16(in + kUnsavedOffTickPeriod);
  s.acknowledgedState = le::u32(in + kUnsavedOffAcknowledged);
  s.requestedState = le::u32(in + kUnsavedOffRequested);
}

// Must use the same offsets and widths as decodeSaved. A changed kSavedSize makes
// _ReadFrameworkSettings treat existing records as absent.
void encodeSaved(const KRFrameworkSettings& s, uint8_t out[kSavedSize]) {
  std::memset(out, 0, kSavedSize);
  le::put32(out + kSavedOffSoundMode, s.soundMode);
  out[kSavedOffFirstRunDone] = s.firstRunDone;
  out[kSavedOffVolumesSet] = s.volumesSet;
  le::put16(out + kSavedOffMusicVolume, s.musicVolume);
  le::put16(out + kSavedOffEffectsVolume, s.effectsVolume);
  out[kSavedOffMusicOff] = s.musicOff;
  out[kSavedOffEffectsOff] = s.effectsOff;
  le::put32(out + kSavedOffWaveVolume, s.waveVolume);
  out[kSavedOffWaveVolumeSet] = s.waveVolumeSet;
  le::put16(out + kSavedOffLanguage, s.language);
  le::put32(out + kSavedOffOrientation, s.wantedOrientation);
}

void decodeSaved(const uint8_t in[kSavedSize], KRFrameworkSettings& s) {
  s.soundMode = le::u32(in + kSavedOffSoundMode);
  s.firstRunDone = in[kSavedOffFirstRunDone];
  s.volumesSet = in[kSavedOffVolumesSet];
  s.musicVolume = le::u16(in + kSavedOffMusicVolume);
  s.effectsVolume = le::u16(in + kSavedOffEffectsVolume);
  s.musicOff = in[kSavedOffMusicOff];
  s.effectsOff = in[kSavedOffEffectsOff];
  s.waveVolume = le::u32(in + kSavedOffWaveVolume);
  s.waveVolumeSet = in[kSavedOffWaveVolumeSet];
  s.language = le::u16(in + kSavedOffLanguage);
  s.wantedOrientation = le::u32(in + kSavedOffOrientation);
}
}  // namespace krprefs

// Gives the live object, so changes take effect at once but reach the database only through
// _WriteFrameworkSettings.
KRFrameworkSettings& KRGetFrameworkSettings() { return gSettings; }

std::u16string KRPreferencesDatabaseName() {
  const char16_t* title = KRExeString(KRGetStartupRecord().titleStringId);
  // Without a title the name is just "-Settings".
  std::u16string name = title ? title : u"";
  name += u"-Settings";
  // The name must fit the file's name field, or the file could never be
  // opened again by it (and would be created anew at every start).
  if (name.size() > krdb::kMaxNameLength) name.resize(krdb::kMaxNameLength);
  return name;
}

bool KRHasPreferences() { return gDatabase != nullptr; }

KRStatus KROpenPreferences() {
  // Opening twice is harmless and keeps the database already in use.
  if (gDatabase) return kKROk;
  CKRResourceDatabaseWin32* db = KRNewResourceDatabase();
  if (!db) return kKRErrGeneral;
  std::u16string name = KRPreferencesDatabaseName();
  uint32_t creator = KRGetCreatorCode();
  // When opening fails, the database is created and then opened with the same arguments, so a
  // first run ends in the same state as later ones.
  if (db->open(name, creator, krprefs::kDatabaseType, false, false) != kKROk) {
    if (db->create(name, creator, krprefs::kDatabaseType) != kKROk ||
        db->open(name, creator, krprefs::kDatabaseType, false, false) != kKROk) {
      delete db;
      return kKRErrGeneral;
    }
  }
  // Published only after a successful open, so no other function sees a half-opened database.
  gDatabase = db;
  return kKROk;
}

KRStatus KRClosePreferences() {
  // A second close is reported as an error.
  if (!gDatabase) return kKRErrGeneral;
  KRStatus st = gDatabase->close();
  if (st != kKROk) {
    // At shutdown there is no window left for an alert; the old file stays.
    int err = gDatabase->lastWriteError();
    std::fprintf(stderr, "vantelo: the settings could not be saved to %s: %s\n", gDatabase->path().c_str(),
                 err ? std::strerror(err) : "write failed");
  }
  // The object goes away even when closing failed, so the status and the message above must be
  // taken from it first. Afterwards KROpenPreferences can start anew.
  delete gDatabase;
  gDatabase = nullptr;
  return st;
}

KRStatus KRSavePreferences() {
  if (!gDatabase) return kKRErrGeneral;
  return gDatabase->save();
}

// Replaces the whole record for this id. The saved flag is part of the record type, so one id can
// have a saved and an unsaved record. Null data is accepted only with length 0.
KRStatus KRWritePreferences(uint16_t id, bool saved, const void* data, uint32_t length) {
  if (!gDatabase || (!data && length)) return kKRErrGeneral;
  uint32_t type = krprefs::recordType(id, saved);
  uint8_t* old = gDatabase->getResource(type, krprefs::kRecordId);
  if (old) {
    uint32_t oldSize = gDatabase->getResourceSize(type, krprefs::kRecordId);
    // The same bytes again: nothing changes, so nothing is rewritten.
    if (oldSize == length && (length == 0 || std::memcmp(old, data, length) == 0)) return kKROk;
    // The old bytes must not be used from here on; the comparison above is their last use.
    gDatabase->releaseResource(type, krprefs::kRecordId);
    gDatabase->removeResource(type, krprefs::kRecordId);
  }
  return gDatabase->addResource(type, krprefs::kRecordId, length, data) == kKROk ? kKROk : kKRErrGeneral;
}

KRStatus KRWritePreferencesChecked(uint16_t id, bool saved, void* data, uint32_t length, bool checksum) {
  if (checksum) {
    if (!data || length < 4) return kKRErrGeneral;
    uint8_t* p = static_cast<uint8_t*>(data);
    // Overwrites the first four bytes of the caller's buffer, so real data must start at byte 4.
    // The sum must not depend on those four bytes, or the comparison in KRReadPreferences could
    // not match.
    le::put32(p, KRComputePrefsChecksum(p, length));
  }
  return KRWritePreferences(id, saved, data, length);
}

KRStatus KRReadPreferences(uint16_t id, bool saved, void* buffer, uint32_t length, bool checksum) {
  if (!gDatabase || (!buffer && length)) return kKRErrGeneral;
  uint32_t type = krprefs::recordType(id, saved);
  uint8_t* data = gDatabase->getResource(type, krprefs::kRecordId);
  if (!data) return kKRErrGeneral;
  // The length must match exactly, with no partial reads. All checks come before the copy, so the
  // buffer is untouched on failure.
  if (gDatabase->getResourceSize(type, krprefs::kRecordId) != length) return kKRErrGeneral;
  if (checksum && (length < 4 || le::u32(data) != KRComputePrefsChecksum(data, length))) return kKRErrGeneral;
  if (length) std::memcpy(buffer, data, length);
  return kKROk;
}

// A closed database gives 0, so the result alone does not tell that case from an empty record.
uint32_t KRGetPreferencesSize(uint16_t id, bool saved) {
  if (!gDatabase) return 0;
  return gDatabase->getResourceSize(krprefs::recordType(id, saved), krprefs::kRecordId);
}

KRStatus _ReadFrameworkSettings() {
  // Starts from the defaults, so a missing record leaves usable values; that is no error and the
  // status is always kKROk.
  gSettings = KRFrameworkSettings{};
  uint8_t unsaved[krprefs::kUnsavedSize];
  if (KRReadPreferences(krprefs::kFrameworkId, false, unsaved, sizeof unsaved, false) == kKROk)
    krprefs::decodeUnsaved(unsaved, gSettings);
  // A request stored at the last shutdown (the exit request that ended it)
  // must not end this run before it begins.
  gSettings.requestedState = krprefs::kStateRunning;

  uint8_t saved[krprefs::kSavedSize];
  if (KRGetPreferencesSize(krprefs::kFrameworkId, true) == krprefs::kSavedSize &&
      KRReadPreferences(krprefs::kFrameworkId, true, saved, sizeof saved, false) == kKROk) {
    krprefs::decodeSaved(saved, gSettings);
  } else {
    // Marks that no saved sound mode exists, while the other saved fields keep their defaults.
    gSettings.soundMode = krprefs::kSoundModeAbsent;
  }
  return kKROk;
}

KRStatus _WriteFrameworkSettings() {
  uint8_t unsaved[krprefs::kUnsavedSize];
  uint8_t saved[krprefs::kSavedSize];
  krprefs::encodeUnsaved(gSettings, unsaved);
  krprefs::encodeSaved(gSettings, saved);
  KRStatus a = KRWritePreferences(krprefs::kFrameworkId, false, unsaved, sizeof unsaved);
  KRStatus b = KRWritePreferences(krprefs::kFrameworkId, true, saved, sizeof saved);
  // Both records are written even if the first fails; the first failure is the one reported.
  return a < 0 ? a : b;
}

KRStatus KRCreateDirectoryPath(const std::string& path) {
  // Refuses the empty path and "/", but also any other single character.
  if (path.size() < 2) return kKRErrGeneral;
  auto make = [](const std::string& p) {
    if (::mkdir(p.c_str(), 0755) == 0) return true;
    struct stat st;
    // An existing directory counts as success, an existing plain file does not. errno is tested
    // before stat, which could change it.
    return errno == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  // Starts at 1 so that a leading '/' is not taken for a directory, and skips doubled slashes:
  // "/a//b" makes "/a" here and the whole path below. Results for parents are ignored, because a
  // parent that is really missing makes the final step fail.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/' && path[i - 1] != '/') make(path.substr(0, i));
  }
  std::string whole = path;
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  return make(whole) ? kKROk : kKRErrGeneral;
}
