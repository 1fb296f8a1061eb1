// The resource cache: strings through the platform's resource manager, and
// use counts of the plane images and sprite sets that are loaded, so that
// one is unloaded only when its last user releases it. And a small holder
// of one resource while its bytes are read.
#pragma once

#include <cstdint>
#include <vector>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRResourceManager;
struct KRResource;

class CKRFResourceManager : public CKRFObject {
 public:
  // One cached resource: its type and id, whether the cache loaded it, and
  // how many users hold it (never below 0).
  struct Entry {
    uint32_t type = 0;
    uint16_t id = 0;
    uint8_t loaded = 0;
    int16_t uses = 0;
  };

  explicit CKRFResourceManager(CKRFObject* parent);
  ~CKRFResourceManager() override;

  KRStatus init() { return kKROk; }
  void shutdown() {}

  // The length of a string resource, 0 when absent.
  uint16_t getStringLength(uint16_t id);
  // Copies a string into a buffer of n characters (terminated); the buffer
  // is not touched when the string is absent. True when copied.
  bool getString(uint16_t id, char16_t* buffer, int n);

  Entry* findEntry(uint32_t type, uint16_t id);
  // Appends an entry with no users, not loaded; null without memory.
  Entry* addEntry(uint32_t type, uint16_t id);

  // One more user of a plane image; the plane is loaded when the cache has
  // not loaded it or the platform no longer has it. A failing load answers
  // its status (the use stays counted). -9 when no entry can be made.
  KRStatus loadImage(int planeId);
  // One user fewer; at none the plane is deleted. Nothing for an image the
  // cache never counted, and never below none.
  void releaseImage(int planeId);
  // The same for sprite sets.
  KRStatus loadBlobSet(int setId, int prepare = 1, int exact = 0);
  KRStatus cloneBlobSet(int sourceSetId, int newSetId, int baseBlobId = 0);
  // Only for a set this cache loaded; a set never loaded changes nothing.
  KRStatus releaseBlobSet(int setId);

  // The use count of an entry (0 when there is none).
  int useCount(uint32_t type, uint16_t id) const;
  // The sprite sets the cache holds loaded.
  std::vector<int> loadedBlobSets() const;
  // Every image entry forgotten: the planes were all deleted at once.
  void forgetImages();
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  const Entry* findEntry(uint32_t type, uint16_t id) const;
  CKRResourceManager* source_;
  std::vector<Entry> entries_;
};

// Holds one resource of the global manager until the next lock, release or
// its destruction.
class KRResourceLock {
 public:
  KRResourceLock();
  ~KRResourceLock() { release(); }
  KRResourceLock(const KRResourceLock&) = delete;
  KRResourceLock& operator=(const KRResourceLock&) = delete;

  // Releases what it holds, takes (type, id) and returns its data; null when
  // absent.
  const uint8_t* lock(uint32_t type, uint16_t id);
  // The length of a string resource (0 when absent); holds it.
  uint16_t getStringLength(uint16_t id);
  // Copies a string into n characters; true when found and copied.
  bool getString(uint16_t id, char16_t* buffer, int n);
  void release();

  KRResource* resource() const { return resource_; }
  uint32_t size() const;

 private:
  CKRResourceManager* manager_;
  KRResource* resource_ = nullptr;
};
