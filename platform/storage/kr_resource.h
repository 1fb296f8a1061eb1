// Resources: one global manager over a list of resource sources (the
// program's compiled-in table and one source per data file), with id
// remapping by graphics mode and language, and string sets.
#pragma once

#include <cstdint>
#include <string>

#include "host/bytes.h"
#include "host/kr_types.h"
#include "platform/storage/kr_resource_format.h"

class CKRResourceSource;

// One found resource, owned by whoever asked for it until KRReleaseResource.
struct KRResource {
  CKRResourceSource* source = nullptr;  // null for a text made from a string set
  const uint8_t* data = nullptr;        // owned by the source or database
  uint32_t size = 0;
  uint32_t type = 0;
  uint16_t id = 0;
  uint8_t ownsWide = 0;
  const char16_t* wideText = nullptr;
  void* block = nullptr;
  char16_t* wideCopy = nullptr;
  uint8_t freesBlock = 1;
};

void KRInitResource(KRResource* r);
const uint8_t* KRGetResourceData(const KRResource* r);
const char16_t* KRGetResourceText(KRResource* r);
uint16_t KRGetResourceTextLength(KRResource* r);
int KRCopyResourceText(KRResource* r, int capacity, char16_t* buffer);
// Gives back what the resource holds; the caller then deletes it.
void KRReleaseResource(KRResource* r);
// Releases and deletes; null is allowed.
void KRFreeResource(KRResource* r);

// The global resource manager. Sources are searched newest first.
class CKRResourceManager {
 public:
  CKRResourceManager();
  ~CKRResourceManager();
  CKRResourceManager(const CKRResourceManager&) = delete;
  CKRResourceManager& operator=(const CKRResourceManager&) = delete;

  // Puts the source at the front (the manager owns it) and reads its id
  // remapping and graphics-mode lists.
  KRStatus addSource(CKRResourceSource* source);
  // Adds one source per data file of that creator and type found in the
  // folder search; 0, or -1 when none was added.
  KRStatus addSourceDatabases(uint32_t creator, uint32_t type);
  // A new resource (release it with KRFreeResource), or null.
  KRResource* getResource(uint32_t type, uint16_t id, bool exact = false);
  // A new resource holding the text of a string id, or null.
  KRResource* getString(uint16_t id);
  uint16_t findRemappedId(uint32_t type, uint16_t id) const;
  // The file of the source getResource would take the resource from (the
  // remapped id first), to name it when the resource does not decode;
  // empty when no file source has it.
  std::string filePathOf(uint32_t type, uint16_t id);
  int hasGraphicsMode(int16_t mode) const;
  KRStatus setGraphicsModeAndLanguage(int16_t mode, uint16_t language);
  KRStatus removeSource(CKRResourceSource* source);
  // Deletes every source and empties the lists (process end, and tests).
  void clear();

  int16_t graphicsMode() const { return mode_; }
  uint16_t language() const { return language_; }

 private:
  struct Impl;
  Impl* impl_;
  int16_t mode_ = 0;
  uint16_t language_ = 0;
};

// The one global manager; it lives until the process ends.
CKRResourceManager& KRGetResourceManager();

// Whether a data file provides resources for a graphics mode.
int KRIsGraphicsModeAvailable(int16_t mode);
// Stores the platform's current graphics mode and reselects the remapping
// and the string sets for it and the current language; 0.
KRStatus KRSetGraphicsMode(int16_t mode);
// The graphics mode last set (0 before the first).
int16_t KRGetGraphicsMode();

// A holder of one resource, released when it takes the next one and at
// release.
class KRResourceRef {
 public:
  KRResourceRef() = default;
  ~KRResourceRef() { release(); }
  KRResourceRef(const KRResourceRef&) = delete;
  KRResourceRef& operator=(const KRResourceRef&) = delete;

  // The data of (type, id) from the manager (not exact), or null.
  const uint8_t* lock(uint32_t type, uint16_t id);
  // The wide text of a string id, or null.
  const char16_t* lockString(uint16_t id);
  // The length of a string id's text (0 when missing).
  uint16_t getStringLength(uint16_t id);
  void release();
  KRResource* resource() const { return resource_; }
  uint32_t size() const { return resource_ ? resource_->size : 0; }

 private:
  KRResource* resource_ = nullptr;
};

// Copies a string's text (at most capacity - 1 characters, terminated);
// 1 when found, 0 otherwise.
int KRCopyStringResource(uint16_t id, char16_t* buffer, int capacity);
