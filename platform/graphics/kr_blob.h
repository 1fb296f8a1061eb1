// Sprite ("blob") sets: "qBST" resources decoded into one pixel block per
// set, the global blob map (indexed by a blob's full id, bounded by the map's
// length) and the table of set slots.
//
// Statuses: -1 a corrupt or truncated set, a zlib failure, a screen depth
// other than 16 or 32 bits, or a set not loaded (unload, prepare); -2 the set
// slots are full or memory for a clone is short; -4 a size in the set that
// disagrees with its blob's size; -5 a missing "qBST" or source set; -9 the
// unpack buffer or the blob block cannot be allocated. A failed load leaves
// no set and no map entries behind.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "platform/graphics/kr_blob_format.h"

struct KRBlob {
  uint8_t loaded = 0;  // 1 once decoded
  int16_t width = 0;
  int16_t height = 0;
  uint8_t format = 0;   // 17 RGB565, 19 RGBA4444, 32 ARGB8888
  uint8_t hasMask = 0;  // a run list is present
  uint8_t* pixels = nullptr;        // the stored pixels in the set's block
  const uint8_t* runList = nullptr;  // the run list in the set's block, null without mask
  uint32_t pixelBytes = 0;          // size of the stored pixels in bytes
  uint32_t runListOffset = 0;       // where the run list starts after the pixels
  uint32_t runListBytes = 0;        // length of the run list
  uint16_t id = 0;  // the blob id: its full value indexes the map

  const uint16_t* pixels16() const { return reinterpret_cast<const uint16_t*>(pixels); }
  const uint32_t* pixels32() const { return reinterpret_cast<const uint32_t*>(pixels); }
};

class KRBlobSet {
 public:
  KRBlobSet() = default;
  ~KRBlobSet();
  KRBlobSet(const KRBlobSet&) = delete;
  KRBlobSet& operator=(const KRBlobSet&) = delete;

  // Fetches "qBST" `id` through the resource manager (exactly when asked),
  // then parses it: -5 when missing, -1 unless the screen has 16 or 32 bits.
  KRStatus load(int id, int prepare, int exact);
  // load, then the set id is recorded on success.
  KRStatus loadWithId(int id, int prepare, int exact);
  // Decodes a whole "qBST" resource; the blobs enter the map on success only.
  KRStatus parse(const uint8_t* data, uint32_t size, int prepare);
  // Clears this set's map entries (only those that still point at its own
  // blobs), frees the blobs and the block (unless borrowed); the set is empty.
  void unload();
  // A new set with its own copy of the block, blob i renumbered base + i and
  // entered in the map; null when memory is short.
  KRBlobSet* clone(int baseId) const;
  // Adds signed offsets to the pixels' red, green and blue; with a key set,
  // only blobs of the same pixel bytes at the same position, and only
  // pixels where the key's pixel equals the key value. -1 for a set without
  // blobs or a key set of another blob count.
  KRStatus shiftColour(int red, int green, int blue, const KRBlobSet* key, uint16_t keyValue);

  int16_t setId() const { return setId_; }
  void setSetId(int16_t id) { setId_ = id; }
  int16_t blobCount() const { return count_; }
  KRBlob* blob(int i) const { return (i >= 0 && i < count_) ? &blobs_[i] : nullptr; }
  const uint8_t* block() const { return block_; }
  uint32_t blockSize() const { return blockSize_; }
  bool sharedBlock() const { return shared_ != 0; }
  uint32_t loadSequence() const { return sequence_; }

 private:
  void enterInMap();

  int16_t setId_ = -1;
  int16_t count_ = 0;
  KRBlob* blobs_ = nullptr;
  uint8_t* block_ = nullptr;
  uint32_t blockSize_ = 0;
  uint8_t shared_ = 0;
  uint32_t sequence_ = 0;  // when its blobs entered the map
};

// Map and slots, from the start-up record (map length 64 and 32 slots when 0).
KRStatus KRStartGraphicsBlob();  // -1 without memory
void KRStopGraphicsBlob();
int KRGetBlobMapLength();
int KRGetBlobSetSlotCount();

KRStatus KRLoadBlobSet(int setId, int prepare, int exact);
KRStatus KRUnloadBlobSet(int setId);  // -1 when not loaded
KRBlobSet* KRFindBlobSet(int setId);
// The map entry of the full id; null without a map or for an id outside it.
KRBlob* KRGetBlob(int blobId);
// The first map index that is empty or holds a blob not loaded; -1 when none.
int _FindInactiveBlob();

// 1 when the point hits an opaque pixel of the blob drawn at (blobX, blobY);
// 0 for an id outside the map.
int KRCheckForPointInBlob(int blobId, int blobX, int blobY, int pointX, int pointY);
int KRCheckForPointInBlobPtr(const KRBlob* blob, int blobX, int blobY, int pointX, int pointY);

KRStatus KRCloneBlobSet(int sourceSetId, int newSetId, int baseBlobId);
KRStatus KRShiftBlobSetColour(int setId, int red, int green, int blue, int keySetId, uint16_t keyValue);
KRStatus KRPrepareBlobSet(int setId);
