// Helpers of the image, sprite-set and blitter tests: an in-memory resource
// source, and builders of hand-made three-stream, "qPLN" and "qBST" data.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_image_format.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"

namespace krtest {

using Bytes = std::vector<uint8_t>;

// The parts laid end to end (sized once, then copied).
struct Part {
  const uint8_t* p;
  size_t n;
};
inline Bytes join(std::initializer_list<Part> parts) {
  size_t total = 0;
  for (const Part& part : parts) total += part.n;
  Bytes out(total);
  size_t at = 0;
  for (const Part& part : parts) {
    if (part.n) std::memcpy(out.data() + at, part.p, part.n);
    at += part.n;
  }
  return out;
}
inline Part part(const Bytes& b) { return Part{b.data(), b.size()}; }

// A resource source over byte vectors held in the test.
class MemorySource : public CKRResourceSource {
 public:
  std::map<std::pair<uint32_t, uint16_t>, Bytes> items;
  int outstanding = 0;

  KRResource* getResource(uint32_t type, uint16_t id) override {
    auto it = items.find({type, id});
    if (it == items.end()) return nullptr;
    KRResource* r = new KRResource;
    r->source = this;
    r->data = it->second.data();
    r->size = uint32_t(it->second.size());
    r->type = type;
    r->id = id;
    ++outstanding;
    return r;
  }
  void releaseResource(KRResource* r) override {
    r->data = nullptr;
    --outstanding;
  }
  KRStatus preload(const KRPreloadRequest*) override { return 0; }
  KRStatus loadAll() override { return 0; }
  KRStatus unloadAll() override { return 0; }
};

// Installs a memory source in the global manager for one test.
struct ScopedSource {
  MemorySource* source = new MemorySource;
  ScopedSource() { KRGetResourceManager().addSource(source); }
  ~ScopedSource() { KRGetResourceManager().removeSource(source); }
  void put(uint32_t type, uint16_t id, Bytes data) { source->items[{type, id}] = std::move(data); }
};

// A three-stream LZ stream from its three streams.
inline Bytes lzStream(uint32_t unpacked, const Bytes& act, const Bytes& ins, const Bytes& dat) {
  KRLzHeader h;
  h.unpackedSize = unpacked;
  h.actionLength = uint32_t(act.size());
  h.instructionLength = uint32_t(ins.size());
  h.dataLength = uint32_t(dat.size());
  uint8_t header[kKRLzHeaderSize];
  KRWriteLzHeader(h, header);
  return join({{header, kKRLzHeaderSize}, part(act), part(ins), part(dat)});
}

// A "qPLN" resource around pixel data.
inline Bytes pln(int width, int height, uint8_t flags, const Bytes& data, uint8_t transparent = 0,
                 uint8_t paletteCount = 0) {
  KRPlnHeader h;
  h.width = uint16_t(width);
  h.height = uint16_t(height);
  h.flags = flags;
  h.transparentIndex = transparent;
  h.paletteCount = paletteCount;
  h.dataLength = uint32_t(data.size());
  uint8_t header[kKRPlnHeaderSize];
  KRWritePlnHeader(h, header);
  return join({{header, kKRPlnHeaderSize}, part(data)});
}

inline void push16le(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// One hand-made blob of a "qBST" set.
struct BlobDesc {
  uint16_t id = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes runs;    // empty: no mask
  Bytes pixels;  // stored pixel bytes (indices or little-endian values)
  uint16_t pixelField = 0;
};

// A "qBST" resource; blob data stored as given (compression 0), or already
// packed data passed as `stored` with its compression and unpacked size.
inline Bytes bst(uint8_t format, uint8_t compression, const std::vector<uint16_t>& palette, uint8_t paletteCount,
                 const std::vector<BlobDesc>& blobs, const Bytes* stored = nullptr, uint32_t unpacked = 0,
                 bool layout32 = false) {
  Bytes entries, data;
  for (const BlobDesc& b : blobs) {
    KRBstEntry e;
    e.id = b.id;
    e.width = b.width;
    e.height = b.height;
    e.hasMask = b.runs.empty() ? 0 : 1;
    e.runListBytes = uint16_t(b.runs.size());
    e.pixelField = b.pixelField;
    e.pixelLength32 = uint32_t(b.pixels.size());
    uint8_t raw[kKRBstEntrySize];
    KRWriteBstEntry(e, layout32, raw);
    entries.insert(entries.end(), raw, raw + kKRBstEntrySize);
    data.insert(data.end(), b.runs.begin(), b.runs.end());
    data.insert(data.end(), b.pixels.begin(), b.pixels.end());
  }
  KRBstHeader h;
  h.format = format;
  h.compression = compression;
  h.blobCount = int16_t(blobs.size());
  h.paletteCount = paletteCount;
  h.unpackedSize = stored ? unpacked : uint32_t(data.size());
  h.storedSize = stored ? uint32_t(stored->size()) : uint32_t(data.size());
  uint8_t header[kKRBstHeaderSize];
  KRWriteBstHeader(h, header);
  Bytes pal;
  for (uint16_t c : palette) push16le(pal, c);
  return join({{header, kKRBstHeaderSize}, part(pal), part(entries), part(stored ? *stored : data)});
}

// The blob data section a set would hold (for packing in tests).
inline Bytes blobData(const std::vector<BlobDesc>& blobs) {
  Bytes data;
  for (const BlobDesc& b : blobs) {
    data.insert(data.end(), b.runs.begin(), b.runs.end());
    data.insert(data.end(), b.pixels.begin(), b.pixels.end());
  }
  return data;
}

}  // namespace krtest
