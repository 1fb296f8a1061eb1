// Layout of the "qBST" sprite-set resource, shared by the program's loader
// and the data tool's writer. Multi-byte fields are big-endian; palette
// entries and pixels are little-endian.
#pragma once

#include <cstdint>

#include "host/bytes.h"

constexpr uint32_t kKRTypeBst = KRFourCC("qBST");

enum : uint8_t {
  kKRBlobFormat565 = 17,
  kKRBlobFormat4444 = 19,
  kKRBlobFormat8888 = 32,
};

enum : uint8_t {
  kKRBlobStoreNone = 0,
  kKRBlobStoreZlib = 8,
  kKRBlobStoreLz = 1,  // any value but 0 and 8
};

constexpr uint32_t kKRBstHeaderSize = 15;
constexpr uint32_t kKRBstEntrySize = 12;

struct KRBstHeader {
  uint16_t paletteOffset = kKRBstHeaderSize;
  uint32_t unpackedSize = 0;  // of the blob data after decompression
  uint32_t storedSize = 0;    // of the blob data as stored
  int16_t blobCount = 0;
  uint8_t format = kKRBlobFormat565;
  uint8_t compression = kKRBlobStoreNone;
  uint8_t paletteCount = 0;  // 0: 256, or none with zlib

  int paletteEntries() const {
    if (paletteCount) return paletteCount;
    return compression == kKRBlobStoreZlib ? 0 : 256;
  }
  // Whether blobs store their pixel values rather than palette indices.
  bool directPixels() const {
    return compression == kKRBlobStoreZlib &&
           (format == kKRBlobFormat565 || format == kKRBlobFormat4444 || format == kKRBlobFormat8888);
  }
};

inline bool KRReadBstHeader(const uint8_t* data, uint32_t size, KRBstHeader* out) {
  KRCursor c(data, size);
  KRBstHeader h;
  h.paletteOffset = c.be16();
  h.unpackedSize = c.be32();
  h.storedSize = c.be32();
  h.blobCount = c.bei16();
  h.format = c.u8();
  h.compression = c.u8();
  h.paletteCount = c.u8();
  if (!c.ok()) return false;
  *out = h;
  return true;
}

inline void KRWriteBstHeader(const KRBstHeader& h, uint8_t out[kKRBstHeaderSize]) {
  be::put16(out, h.paletteOffset);
  be::put32(out + 2, h.unpackedSize);
  be::put32(out + 6, h.storedSize);
  be::put16(out + 10, uint16_t(h.blobCount));
  out[12] = h.format;
  out[13] = h.compression;
  out[14] = h.paletteCount;
}

// One blob entry. On 32-bit screens bytes 8-11 are one 32-bit pixel length
// and no run list is stored.
struct KRBstEntry {
  uint16_t id = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t hasMask = 0;
  uint16_t runListBytes = 0;
  uint16_t pixelField = 0;     // direct: pixel bytes; indexed: index bytes
  uint32_t pixelLength32 = 0;  // the 32-bit layout's pixel bytes
};

inline KRBstEntry KRReadBstEntry(const uint8_t* p, bool layout32) {
  KRBstEntry e;
  e.id = be::u16(p);
  e.width = be::u16(p + 2);
  e.height = be::u16(p + 4);
  e.hasMask = p[6];
  if (layout32) {
    e.pixelLength32 = be::u32(p + 8);
  } else {
    e.runListBytes = be::u16(p + 8);
    e.pixelField = be::u16(p + 10);
  }
  return e;
}

inline void KRWriteBstEntry(const KRBstEntry& e, bool layout32, uint8_t out[kKRBstEntrySize]) {
  be::put16(out, e.id);
  be::put16(out + 2, e.width);
  be::put16(out + 4, e.height);
  out[6] = e.hasMask;
  out[7] = 0;
  if (layout32) {
    be::put32(out + 8, e.pixelLength32);
  } else {
    be::put16(out + 8, e.runListBytes);
    be::put16(out + 10, e.pixelField);
  }
}

// Drawing flags (the separate flags argument of the blitters).
enum : uint16_t {
  kKRBlobFlipVertical = 0x800,
  kKRBlobFlipHorizontal = 0x1000,
  kKRBlobNoClip = 0x2000,
  kKRBlobAdditive = 0x4000,
};
