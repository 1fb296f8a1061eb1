// The resource cache and the resource lock.
#include "krf/services/krf_resource.h"

#include <new>

#include "krf/core/krf_application.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_image_format.h"
#include "platform/graphics/kr_plane.h"
#include "platform/storage/kr_resource.h"

namespace {
constexpr const char* kSource = ".\\krf_resource";
constexpr uint32_t kTypePln = kKRTypePln;
constexpr uint32_t kTypeBst = kKRTypeBst;
}  // namespace

CKRFResourceManager::CKRFResourceManager(CKRFObject* parent)
    : CKRFObject(parent), source_(&KRGetResourceManager()) {
  setType(kKRFTypeResourceCache, this);
}

// Drops only the counts; planes and sprite sets that are still loaded are not unloaded here.
CKRFResourceManager::~CKRFResourceManager() = default;

// The resource is held just for this call and freed before the length is returned.
uint16_t CKRFResourceManager::getStringLength(uint16_t id) {
  KRResource* r = source_->getString(id);
  if (!r) return 0;
  uint16_t n = KRGetResourceTextLength(r);
  KRFreeResource(r);
  return n;
}

bool CKRFResourceManager::getString(uint16_t id, char16_t* buffer, int n) {
  if (!buffer || n <= 0) return false;
  KRResource* r = source_->getString(id);
  if (!r) return false;
  KRCopyResourceText(r, n, buffer);
  KRFreeResource(r);
  return true;
}

// A linear search by type and id together. The pointer points into entries_, so the next
// addEntry() may invalidate it.
CKRFResourceManager::Entry* CKRFResourceManager::findEntry(uint32_t type, uint16_t id) {
  for (Entry& e : entries_)
    if (e.type == type && e.id == id) return &e;
  return nullptr;
}

const CKRFResourceManager::Entry* CKRFResourceManager::findEntry(uint32_t type, uint16_t id) const {
  for (const Entry& e : entries_)
    if (e.type == type && e.id == id) return &e;
  return nullptr;
}

CKRFResourceManager::Entry* CKRFResourceManager::addEntry(uint32_t type, uint16_t id) {
  // push_back() reports lack of memory by throwing; it is turned into null here so that callers
  // can answer with a status.
  try {
    entries_.push_back(Entry{type, id, 0, 0});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &entries_.back();
}

int CKRFResourceManager::useCount(uint32_t type, uint16_t id) const {
  const Entry* e = findEntry(type, id);
  return e ? e->uses : 0;
}

KRStatus CKRFResourceManager::loadImage(int planeId) {
  uint16_t id = uint16_t(planeId);
  Entry* e = findEntry(kTypePln, id);
  if (!e) e = addEntry(kTypePln, id);
  if (!e) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  // Counted before the load, so the caller owes a releaseImage() even when the load fails. The
  // count stops at 32767 instead of wrapping to a negative number.
  if (e->uses < INT16_MAX) ++e->uses;
  // The second test catches a plane that was deleted elsewhere: it is loaded again, and the users
  // counted so far are kept.
  if (!e->loaded || !KRGetPlane(planeId, 0)) {
    KRStatus st = KRLoadPlane(planeId);
    e->loaded = st >= 0 ? 1 : 0;
    if (st < 0) return st;
  }
  return kKROk;
}

void CKRFResourceManager::releaseImage(int planeId) {
  Entry* e = findEntry(kTypePln, uint16_t(planeId));
  if (!e) return;
  if (e->uses > 0) --e->uses;
  // The entry itself stays in the list with no users, and a later loadImage() takes it up again.
  if (e->uses == 0) {
    if (e->loaded || KRGetPlane(planeId, 0)) KRDeletePlane(planeId);
    e->loaded = 0;
  }
}

KRStatus CKRFResourceManager::loadBlobSet(int setId, int prepare, int exact) {
  uint16_t id = uint16_t(setId);
  Entry* e = findEntry(kTypeBst, id);
  if (!e) e = addEntry(kTypeBst, id);
  if (!e) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  // With 3 users counted and the set gone, the count falls to 0, the set is loaded again and this
  // caller becomes user 1.
  if (e->loaded && !KRFindBlobSet(setId)) {
    // Unloaded behind the cache's back: its users are gone with it.
    e->loaded = 0;
    e->uses = 0;
  }
  if (!e->loaded) {
    // A set that the platform already has is taken over without a second load, and the last
    // release then unloads it like any other.
    KRStatus st = KRFindBlobSet(setId) ? KRStatus(kKROk) : KRLoadBlobSet(setId, prepare, exact);
    if (st < 0) return st;
    e->loaded = 1;
  }
  // Counted only after success, unlike in loadImage(): a caller whose load failed has nothing to
  // release.
  if (e->uses < INT16_MAX) ++e->uses;
  return kKROk;
}

// Works as loadBlobSet() does, with a clone in place of the load. The use is counted for the new
// set only; the source set's entry is neither looked up nor held.
KRStatus CKRFResourceManager::cloneBlobSet(int sourceSetId, int newSetId, int baseBlobId) {
  uint16_t id = uint16_t(newSetId);
  Entry* e = findEntry(kTypeBst, id);
  if (!e) e = addEntry(kTypeBst, id);
  if (!e) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  if (e->loaded && !KRFindBlobSet(newSetId)) {
    e->loaded = 0;
    e->uses = 0;
  }
  if (!e->loaded) {
    KRStatus st =
        KRFindBlobSet(newSetId) ? KRStatus(kKROk) : KRCloneBlobSet(sourceSetId, newSetId, baseBlobId);
    if (st < 0) return st;
    e->loaded = 1;
  }
  if (e->uses < INT16_MAX) ++e->uses;
  return kKROk;
}

KRStatus CKRFResourceManager::releaseBlobSet(int setId) {
  Entry* e = findEntry(kTypeBst, uint16_t(setId));
  if (!e || !e->loaded) return kKROk;
  if (e->uses > 0) --e->uses;
  if (e->uses == 0) {
    // The set may have been unloaded elsewhere, so it is looked up before it is unloaded; the
    // entry is marked as not loaded either way.
    if (KRFindBlobSet(setId)) KRUnloadBlobSet(setId);
    e->loaded = 0;
  }
  return kKROk;
}

std::vector<int> CKRFResourceManager::loadedBlobSets() const {
  std::vector<int> ids;
  for (const Entry& e : entries_)
    if (e.type == kTypeBst && e.loaded) ids.push_back(e.id);
  return ids;
}

// The entries stay in the list, but with loaded at 0 the next loadImage() loads the plane again
// and counts from 1.
void CKRFResourceManager::forgetImages() {
  for (Entry& e : entries_)
    if (e.type == kTypePln) {
      e.loaded = 0;
      e.uses = 0;
    }
}

// ---------------------------------------------------------------------------

KRResourceLock::KRResourceLock() : manager_(&KRGetResourceManager()) {}

const uint8_t* KRResourceLock::lock(uint32_t type, uint16_t id) {
  // Only one resource is held at a time, so data returned by an earlier lock() must not be used
  // after this call.
  release();
  resource_ = manager_->getResource(type, id);
  return resource_ ? KRGetResourceData(resource_) : nullptr;
}

uint16_t KRResourceLock::getStringLength(uint16_t id) {
  release();
  resource_ = manager_->getString(id);
  return resource_ ? KRGetResourceTextLength(resource_) : 0;
}

bool KRResourceLock::getString(uint16_t id, char16_t* buffer, int n) {
  // Runs before the arguments are checked, so even a refused call gives up the resource held until
  // then.
  release();
  if (!buffer || n <= 0) return false;
  resource_ = manager_->getString(id);
  if (!resource_) return false;
  KRCopyResourceText(resource_, n, buffer);
  return true;
}

void KRResourceLock::release() {
  if (resource_) {
    KRFreeResource(resource_);
    // Clearing the pointer lets release() run again, as it does in the destructor after an
    // explicit call, without freeing twice.
    resource_ = nullptr;
  }
}

uint32_t KRResourceLock::size() const { return resource_ ? resource_->size : 0; }
