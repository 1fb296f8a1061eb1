// Sprite sets: parsing "qBST", the blob map and the set slots, cloning,
// colour shifts and the hit test.
#include "platform/graphics/kr_blob.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"
#include "platform/storage/kr_resource.h"
#include "platform/shell/kr_startup.h"

namespace {

KRBlob** gMap = nullptr;
int gMapLength = 0;
KRBlobSet** gSlots = nullptr;
int gSlotCount = 0;
uint32_t gSequence = 0;

uint32_t even(uint32_t n) { return (n + 1u) & ~1u; }

// Walks a run list over a width x height blob. Runs alternate transparent and
// opaque from a transparent one; each row's runs add up to its width (a run
// never crosses a row end). A list that ends early leaves the rest
// transparent; one whose runs overflow a row, or that carries non-empty runs
// past the last row, is refused (-1). Answers the opaque pixel count.
int64_t countRunList(const uint8_t* runs, uint32_t n, int width, int height) {
  int64_t opaque = 0;
  int col = 0, row = 0;
  bool isOpaque = false;
  for (uint32_t i = 0; i < n; ++i, isOpaque = !isOpaque) {
    int len = runs[i];
    if (len == 0) continue;
    if (row >= height) return -1;
    if (col + len > width) return -1;
    col += len;
    if (isOpaque) opaque += len;
    if (col == width) {
      col = 0;
      ++row;
    }
  }
  return opaque;
}

// The most recently loaded set, other than `except`, that holds a blob of
// this id; that blob, or null.
KRBlob* newestHolder(int id, const KRBlobSet* except) {
  KRBlob* best = nullptr;
  uint32_t bestSeq = 0;
  for (int s = 0; s < gSlotCount; ++s) {
    KRBlobSet* set = gSlots ? gSlots[s] : nullptr;
    if (!set || set == except) continue;
    for (int i = 0; i < set->blobCount(); ++i) {
      KRBlob* b = set->blob(i);
      if (b->loaded && b->id == id && (!best || set->loadSequence() >= bestSeq)) {
        best = b;
        bestSeq = set->loadSequence();
      }
    }
  }
  return best;
}

}  // namespace

// ---------------------------------------------------------------------------
// KRBlobSet

KRBlobSet::~KRBlobSet() { unload(); }

void KRBlobSet::enterInMap() {
  sequence_ = ++gSequence;
  for (int i = 0; i < count_; ++i) {
    KRBlob& b = blobs_[i];
    if (gMap && b.id < gMapLength) gMap[b.id] = &b;
  }
}

void KRBlobSet::unload() {
  if (blobs_) {
    for (int i = 0; i < count_; ++i) {
      KRBlob& b = blobs_[i];
      if (gMap && b.id < gMapLength && gMap[b.id] == &b) {
        b.loaded = 0;
        gMap[b.id] = newestHolder(b.id, this);
      }
    }
  }
  delete[] blobs_;
  blobs_ = nullptr;
  if (!shared_) std::free(block_);
  block_ = nullptr;
  blockSize_ = 0;
  count_ = 0;
  shared_ = 0;
}

KRStatus KRBlobSet::load(int id, int prepare, int exact) {
  KRResource* r = KRGetResourceManager().getResource(kKRTypeBst, uint16_t(id), exact != 0);
  if (!r) return kKRErrNotFound;
  KRStatus st;
  const int bpp = KRGetScreenBitsPerPixel();
  if (bpp != 16 && bpp != 32)
    st = kKRErrGeneral;
  else
    st = parse(r->data, r->size, prepare);
  KRFreeResource(r);
  return st;
}

KRStatus KRBlobSet::loadWithId(int id, int prepare, int exact) {
  KRStatus st = load(id, prepare, exact);
  if (st == kKROk) setId_ = int16_t(id);
  return st;
}

namespace {

// Reading a set goes in four steps, one per part of the format, each checked
// against its own bounds: the header and the sections it places; the blob
// data, unpacked when compressed; every entry against its blob's data, which
// sizes the block; then the block's run lists and pixels.

// The sections of a "qBST" resource, each lying inside it.
struct BstSections {
  KRBstHeader header;
  bool layout32 = false;  // the 32-bit screen's entry layout
  uint32_t paletteEntries = 0;
  const uint8_t* palette = nullptr;
  const uint8_t* entries = nullptr;
  const uint8_t* stored = nullptr;  // the blob data as stored

  KRBstEntry entry(int i) const { return KRReadBstEntry(entries + size_t(i) * kKRBstEntrySize, layout32); }
};

KRStatus readSections(const uint8_t* data, uint32_t size, bool layout32, BstSections& s) {
  if (!data || !KRReadBstHeader(data, size, &s.header) || s.header.blobCount < 0) return kKRErrGeneral;
  s.layout32 = layout32;
  s.paletteEntries = uint32_t(s.header.paletteEntries());
  KRCursor c(data, size);
  c.seek(s.header.paletteOffset);
  s.palette = c.bytes(s.paletteEntries * 2);
  s.entries = c.bytes(uint32_t(s.header.blobCount) * kKRBstEntrySize);
  s.stored = c.bytes(s.header.storedSize);
  return c.ok() ? kKROk : kKRErrGeneral;
}

// The blob data, in the resource or in a buffer of its own when unpacked.
struct BlobData {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint8_t* unpacked = nullptr;
  BlobData() = default;
  BlobData(const BlobData&) = delete;
  BlobData& operator=(const BlobData&) = delete;
  ~BlobData() { std::free(unpacked); }
};

KRStatus unpackBlobData(const BstSections& s, BlobData& d) {
  const KRBstHeader& h = s.header;
  d.bytes = s.stored;
  d.size = h.storedSize;
  if (h.compression == kKRBlobStoreNone) return kKROk;
  // No stream unpacks to more than its coder can express (zlib about
  // 1032:1, the three-stream coder 65535 bytes per 6 bytes of stream), so a
  // larger claim is corrupt and is refused before it is allocated.
  const uint64_t limit = h.compression == kKRBlobStoreZlib ? uint64_t(h.storedSize) * 1032u + 64u
                                                           : uint64_t(h.storedSize) * 11000u;
  if (h.unpackedSize > limit) return kKRErrGeneral;
  if (h.compression != kKRBlobStoreZlib && KRLzUnpackedSize(s.stored, h.storedSize) != int32_t(h.unpackedSize))
    return kKRErrGeneral;
  d.unpacked = static_cast<uint8_t*>(std::malloc(h.unpackedSize ? h.unpackedSize : 1));
  if (!d.unpacked) return kKRErrNoMemory;
  d.bytes = d.unpacked;
  if (h.compression == kKRBlobStoreZlib) {
    uLongf outLen = h.unpackedSize;
    if (uncompress(d.unpacked, &outLen, s.stored, h.storedSize) != Z_OK) return kKRErrGeneral;
    d.size = uint32_t(outLen);
  } else {
    if (decompress(s.stored, d.unpacked, h.storedSize, h.unpackedSize) != int32_t(h.unpackedSize))
      return kKRErrGeneral;
    d.size = h.unpackedSize;
  }
  return kKROk;
}

// Every entry against its part of the blob data: the size, the run list
// against the size, the pixel field against the pixels the runs leave
// opaque. Answers the block size: per blob its pixel bytes and its run-list
// bytes, each rounded up to even.
KRStatus measureBlobs(const BstSections& s, const BlobData& data, uint32_t& blockSize) {
  const KRBstHeader& h = s.header;
  const bool direct = h.directPixels();
  uint64_t total = 0;
  KRCursor d(data.bytes, data.size);
  for (int i = 0; i < h.blobCount; ++i) {
    const KRBstEntry e = s.entry(i);
    if (e.width > 0x7FFF || e.height > 0x7FFF) return kKRErrSizeMismatch;
    const uint64_t area = uint64_t(e.width) * e.height;
    uint64_t pixelBytes, runBytes = 0, storedBytes;
    if (s.layout32) {
      if (e.pixelLength32 != area * 4) return kKRErrSizeMismatch;
      pixelBytes = storedBytes = e.pixelLength32;
    } else {
      uint64_t count = area;
      if (e.hasMask) {
        const uint8_t* runs = d.bytes(e.runListBytes);
        if (!runs) return kKRErrGeneral;
        const int64_t opaque = countRunList(runs, e.runListBytes, e.width, e.height);
        if (opaque < 0) return kKRErrGeneral;
        count = uint64_t(opaque);
        runBytes = e.runListBytes;
      }
      if (direct) {
        const uint32_t bytesPer = h.format == kKRBlobFormat8888 ? 4 : 2;
        if (e.pixelField != count * bytesPer) return kKRErrSizeMismatch;
        pixelBytes = storedBytes = e.pixelField;
      } else {
        if (e.pixelField != count) return kKRErrSizeMismatch;
        storedBytes = e.pixelField;
        pixelBytes = uint64_t(e.pixelField) * 2;
      }
    }
    if (!d.skip(size_t(storedBytes))) return kKRErrGeneral;
    total += even(uint32_t(pixelBytes)) + even(uint32_t(runBytes));
    if (total > 0x7FFFFFFFu) return kKRErrGeneral;
  }
  blockSize = uint32_t(total);
  return kKROk;
}

// Little-endian stored words of `width` bytes (2 or 4) put in host order in
// place.
void toHostOrder(uint8_t* p, uint32_t bytes, int width) {
  if (width == 4) {
    for (uint32_t k = 0; k + 4 <= bytes; k += 4) {
      const uint32_t v = le::u32(p + k);
      std::memcpy(p + k, &v, 4);
    }
  } else {
    for (uint32_t k = 0; k + 2 <= bytes; k += 2) {
      const uint16_t v = le::u16(p + k);
      std::memcpy(p + k, &v, 2);
    }
  }
}

// Fills the blobs from the measured data: each blob's pixels (copied, or
// expanded index by index through the palette) followed by its run list.
KRStatus fillBlobs(const BstSections& s, const BlobData& data, KRBlob* blobs, uint8_t* block) {
  const KRBstHeader& h = s.header;
  const bool direct = h.directPixels();
  KRCursor d(data.bytes, data.size);
  uint32_t at = 0;
  for (int i = 0; i < h.blobCount; ++i) {
    const KRBstEntry e = s.entry(i);
    KRBlob& b = blobs[i];
    b.width = int16_t(e.width);
    b.height = int16_t(e.height);
    b.format = h.format;
    b.id = e.id;
    b.pixels = block + at;
    if (s.layout32) {
      b.hasMask = 0;
      b.pixelBytes = e.pixelLength32;
      d.copy(b.pixels, e.pixelLength32);
      toHostOrder(b.pixels, b.pixelBytes, 4);
    } else {
      b.hasMask = e.hasMask ? 1 : 0;
      const uint8_t* runs = e.hasMask ? d.bytes(e.runListBytes) : nullptr;
      if (direct) {
        b.pixelBytes = e.pixelField;
        d.copy(b.pixels, e.pixelField);
        toHostOrder(b.pixels, b.pixelBytes, h.format == kKRBlobFormat8888 ? 4 : 2);
      } else {
        b.pixelBytes = uint32_t(e.pixelField) * 2;
        const uint8_t* idx = d.bytes(e.pixelField);
        for (uint32_t k = 0; k < e.pixelField; ++k) {
          if (idx[k] >= s.paletteEntries) return kKRErrGeneral;
          const uint16_t p = le::u16(s.palette + idx[k] * 2);
          std::memcpy(b.pixels + k * 2, &p, 2);
        }
      }
      if (runs) {
        b.runListOffset = even(b.pixelBytes);
        b.runListBytes = e.runListBytes;
        uint8_t* dst = b.pixels + b.runListOffset;
        std::memcpy(dst, runs, e.runListBytes);
        b.runList = dst;
      }
    }
    b.loaded = 1;
    at += even(b.pixelBytes) + even(b.runListBytes);
  }
  return kKROk;
}

}  // namespace

KRStatus KRBlobSet::parse(const uint8_t* data, uint32_t size, int prepare) {
  (void)prepare;  // the per-set device preparation does nothing here
  unload();
  BstSections sections;
  KRStatus st = readSections(data, size, KRGetScreenBitsPerPixel() == 32, sections);
  if (st < 0) return st;
  BlobData blobData;
  if ((st = unpackBlobData(sections, blobData)) < 0) return st;
  uint32_t blockSize = 0;
  if ((st = measureBlobs(sections, blobData, blockSize)) < 0) return st;

  auto discard = [this](KRStatus status) {
    delete[] blobs_;
    blobs_ = nullptr;
    std::free(block_);
    block_ = nullptr;
    blockSize_ = 0;
    count_ = 0;
    return status;
  };
  const int16_t count = sections.header.blobCount;
  blobs_ = new (std::nothrow) KRBlob[size_t(count) ? size_t(count) : 1];
  if (!blobs_) return discard(kKRErrNoMemory);
  block_ = static_cast<uint8_t*>(std::calloc(1, blockSize ? size_t(blockSize) : 1));
  if (!block_) return discard(kKRErrNoMemory);
  blockSize_ = blockSize;
  count_ = count;
  if ((st = fillBlobs(sections, blobData, blobs_, block_)) < 0) return discard(st);
  enterInMap();
  return kKROk;
}

KRBlobSet* KRBlobSet::clone(int baseId) const {
  KRBlobSet* copy = new (std::nothrow) KRBlobSet;
  if (!copy) return nullptr;
  copy->blobs_ = new (std::nothrow) KRBlob[size_t(count_) ? size_t(count_) : 1];
  copy->block_ = static_cast<uint8_t*>(std::malloc(blockSize_ ? blockSize_ : 1));
  if (!copy->blobs_ || !copy->block_) {
    delete copy;
    return nullptr;
  }
  if (blockSize_) std::memcpy(copy->block_, block_, blockSize_);
  copy->blockSize_ = blockSize_;
  copy->count_ = count_;
  for (int i = 0; i < count_; ++i) {
    KRBlob b = blobs_[i];
    b.id = uint16_t(baseId + i);
    b.pixels = copy->block_ + (blobs_[i].pixels - block_);
    if (b.runList) b.runList = b.pixels + b.runListOffset;
    copy->blobs_[i] = b;
  }
  copy->enterInMap();
  return copy;
}

KRStatus KRBlobSet::shiftColour(int red, int green, int blue, const KRBlobSet* key, uint16_t keyValue) {
  if (count_ <= 0) return kKRErrGeneral;
  if (key && key->count_ != count_) return kKRErrGeneral;
  const bool is4444 = blobs_[0].format == kKRBlobFormat4444;
  auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  for (int i = 0; i < count_; ++i) {
    KRBlob& b = blobs_[i];
    const KRBlob* k = key ? &key->blobs_[i] : nullptr;
    if (k && k->pixelBytes != b.pixelBytes) continue;
    if (b.format == kKRBlobFormat8888 || KRGetScreenBitsPerPixel() == 32) continue;  // 16-bit pixels only
    const uint32_t n = b.pixelBytes / 2;
    for (uint32_t j = 0; j < n; ++j) {
      uint16_t p;
      std::memcpy(&p, b.pixels + j * 2, 2);
      if (k) {
        uint16_t kp;
        std::memcpy(&kp, k->pixels + j * 2, 2);
        if (is4444 ? ((kp & 0xFFF0) != (keyValue & 0xFFF0)) : kp != keyValue) continue;
      }
      if (is4444) {
        int r = clamp(((p >> 8) & 0xF0) + red), g = clamp(((p >> 4) & 0xF0) + green), bl = clamp((p & 0xF0) + blue);
        p = uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | (bl & 0xF0) | (p & 0x0F));
      } else {
        int r = clamp(((p >> 8) & 0xF8) + red), g = clamp(((p >> 3) & 0xFC) + green), bl = clamp(((p << 3) & 0xF8) + blue);
        p = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3));
      }
      std::memcpy(b.pixels + j * 2, &p, 2);
    }
  }
  return kKROk;
}

// ---------------------------------------------------------------------------
// Map and slots

KRStatus KRStartGraphicsBlob() {
  KRStopGraphicsBlob();
  const KRStartupRecord& rec = KRGetStartupRecord();
  const int mapLength = rec.spriteMapLength ? rec.spriteMapLength : 64;
  const int slots = rec.spriteSetSlots ? rec.spriteSetSlots : 32;
  gMap = new (std::nothrow) KRBlob*[size_t(mapLength)]();
  gSlots = new (std::nothrow) KRBlobSet*[size_t(slots)]();
  if (!gMap || !gSlots) {
    delete[] gMap;
    delete[] gSlots;
    gMap = nullptr;
    gSlots = nullptr;
    return kKRErrGeneral;
  }
  gMapLength = mapLength;
  gSlotCount = slots;
  return kKROk;
}

void KRStopGraphicsBlob() {
  if (gSlots) {
    for (int i = 0; i < gSlotCount; ++i) {
      KRBlobSet* set = gSlots[i];
      gSlots[i] = nullptr;
      delete set;
    }
  }
  delete[] gSlots;
  delete[] gMap;
  gSlots = nullptr;
  gMap = nullptr;
  gSlotCount = 0;
  gMapLength = 0;
}

int KRGetBlobMapLength() { return gMap ? gMapLength : 0; }
int KRGetBlobSetSlotCount() { return gSlots ? gSlotCount : 0; }

KRBlobSet* KRFindBlobSet(int setId) {
  for (int i = 0; i < gSlotCount && gSlots; ++i)
    if (gSlots[i] && gSlots[i]->setId() == setId) return gSlots[i];
  return nullptr;
}

namespace {
int freeSlot() {
  for (int i = 0; i < gSlotCount && gSlots; ++i)
    if (!gSlots[i]) return i;
  return -1;
}
}  // namespace

KRStatus KRLoadBlobSet(int setId, int prepare, int exact) {
  if (!gSlots) return kKRErrGeneral;
  if (KRFindBlobSet(setId)) return kKROk;
  const int slot = freeSlot();
  if (slot < 0) return kKRErrFull;  // nothing is loaded, so the map stays as it was
  KRBlobSet* set = new (std::nothrow) KRBlobSet;
  if (!set) return kKRErrNoMemory;
  KRStatus st = set->loadWithId(setId, prepare, exact);
  if (st < 0) {
    delete set;
    return st;
  }
  gSlots[slot] = set;
  return kKROk;
}

KRStatus KRUnloadBlobSet(int setId) {
  for (int i = 0; i < gSlotCount && gSlots; ++i) {
    if (gSlots[i] && gSlots[i]->setId() == setId) {
      KRBlobSet* set = gSlots[i];
      gSlots[i] = nullptr;
      delete set;  // unloads: its map entries go to the newest other holder
      return kKROk;
    }
  }
  return kKRErrGeneral;
}

KRBlob* KRGetBlob(int blobId) {
  if (!gMap || blobId < 0 || blobId >= gMapLength) return nullptr;
  return gMap[blobId];
}

int _FindInactiveBlob() {
  for (int i = 0; i < gMapLength && gMap; ++i)
    if (!gMap[i] || !gMap[i]->loaded) return i;
  return -1;
}

KRStatus KRCloneBlobSet(int sourceSetId, int newSetId, int baseBlobId) {
  KRBlobSet* source = KRFindBlobSet(sourceSetId);
  if (!source) return kKRErrNotFound;
  if (KRFindBlobSet(newSetId)) return kKROk;
  const int slot = freeSlot();
  if (slot < 0) return kKRErrFull;
  KRBlobSet* copy = source->clone(baseBlobId);
  if (!copy) return kKRErrFull;
  copy->setSetId(int16_t(newSetId));
  gSlots[slot] = copy;
  return kKROk;
}

KRStatus KRShiftBlobSetColour(int setId, int red, int green, int blue, int keySetId, uint16_t keyValue) {
  KRBlobSet* set = KRFindBlobSet(setId);
  if (!set) return kKRErrNotFound;
  const KRBlobSet* key = nullptr;
  if (keySetId != -1) {
    key = KRFindBlobSet(keySetId);
    if (!key) return kKRErrNotFound;
  }
  return set->shiftColour(int8_t(red), int8_t(green), int8_t(blue), key, keyValue);
}

KRStatus KRPrepareBlobSet(int setId) { return KRFindBlobSet(setId) ? kKROk : kKRErrGeneral; }

// ---------------------------------------------------------------------------
// Hit test

int KRCheckForPointInBlob(int blobId, int blobX, int blobY, int pointX, int pointY) {
  KRBlob* b = KRGetBlob(blobId);
  return b ? KRCheckForPointInBlobPtr(b, blobX, blobY, pointX, pointY) : 0;
}

int KRCheckForPointInBlobPtr(const KRBlob* blob, int blobX, int blobY, int pointX, int pointY) {
  if (!blob || !blob->loaded) return 0;
  if (pointX < blobX || pointX > blobX + blob->width || pointY < blobY || pointY > blobY + blob->height) return 0;
  if (!blob->runList) return 1;
  const int bpp = KRGetScreenBitsPerPixel();
  if (bpp != 8 && bpp != 16) return 0;
  const int x = pointX - blobX, y = pointY - blobY;
  // Walk the runs; empty runs only flip the alternation. In row y the first
  // non-empty run whose running column sum reaches x decides.
  int row = 0, sum = 0;
  bool isOpaque = false;
  for (uint32_t i = 0; i < blob->runListBytes; ++i, isOpaque = !isOpaque) {
    int len = blob->runList[i];
    if (len == 0) continue;
    sum += len;
    if (row == y && sum >= x) return isOpaque ? 1 : 0;
    if (sum >= blob->width) {
      sum = 0;
      if (++row > y) return 0;
    }
  }
  return 0;
}
