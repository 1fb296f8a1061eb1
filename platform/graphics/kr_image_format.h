// Layouts of the image resources: the "qPLN" image header, the three-stream
// LZ header and the JPEG-style stream header with its standard tables. The
// program's readers and the data tool's writers share these definitions.
#pragma once

#include <cstdint>

#include "host/bytes.h"
#include "host/kr_types.h"

constexpr uint32_t kKRTypePln = KRFourCC("qPLN");

// ---------------------------------------------------------------------------
// "qPLN" header (big-endian fields)

enum : uint8_t {
  kKRPlnFlagTransparent = 0x01,  // byte 15 names a transparent palette index
  kKRPlnKindMask = 0x0E,
  kKRPlnKindRaw = 0,
  kKRPlnKindPalette = 2,
  kKRPlnKindJpeg = 4,
  kKRPlnKindZlib = 8,
};

constexpr uint32_t kKRPlnHeaderSize = 17;

struct KRPlnHeader {
  uint16_t dataOffset = kKRPlnHeaderSize;  // pixel data from the start of the resource
  uint32_t dataLength = 0;                 // bytes of pixel data
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t flags = 0;             // kKRPlnFlag... OR the storage kind
  uint8_t transparentIndex = 0;  // with kKRPlnFlagTransparent
  uint8_t paletteCount = 0;      // kind 2: palette entries, 0 meaning 256

  int kind() const { return flags & kKRPlnKindMask; }
  bool hasTransparent() const { return (flags & kKRPlnFlagTransparent) != 0; }
  int paletteEntries() const { return paletteCount == 0 ? 256 : paletteCount; }
};

// Reads the header; false when the resource is shorter than a header.
inline bool KRReadPlnHeader(const uint8_t* data, uint32_t size, KRPlnHeader* out) {
  KRCursor c(data, size);
  KRPlnHeader h;
  h.dataOffset = c.be16();
  c.skip(4);
  h.dataLength = c.be32();
  h.width = c.be16();
  h.height = c.be16();
  h.flags = c.u8();
  h.transparentIndex = c.u8();
  h.paletteCount = c.u8();
  if (!c.ok()) return false;
  *out = h;
  return true;
}

inline void KRWritePlnHeader(const KRPlnHeader& h, uint8_t out[kKRPlnHeaderSize]) {
  be::put16(out, h.dataOffset);
  be::put32(out + 2, 0);
  be::put32(out + 6, h.dataLength);
  be::put16(out + 10, h.width);
  be::put16(out + 12, h.height);
  out[14] = h.flags;
  out[15] = h.transparentIndex;
  out[16] = h.paletteCount;
}

// ---------------------------------------------------------------------------
// Three-stream LZ header (big-endian fields). The action stream starts at the
// header length; the instruction stream follows it and the data stream
// follows that.

constexpr uint32_t kKRLzHeaderSize = 28;

struct KRLzHeader {
  uint8_t headerLength = kKRLzHeaderSize;
  uint32_t unpackedSize = 0;
  uint32_t actionLength = 0;
  uint32_t instructionLength = 0;
  uint32_t dataLength = 0;
};

// Reads the header; false when it is short or its streams do not fit in
// `size` bytes.
inline bool KRReadLzHeader(const uint8_t* data, uint32_t size, KRLzHeader* out) {
  KRCursor c(data, size);
  KRLzHeader h;
  c.skip(1);
  h.headerLength = c.u8();
  c.skip(6);
  h.unpackedSize = c.be32();
  h.actionLength = c.be32();
  h.instructionLength = c.be32();
  h.dataLength = c.be32();
  c.skip(4);
  if (!c.ok()) return false;
  uint64_t end = uint64_t(h.headerLength) + h.actionLength + h.instructionLength + h.dataLength;
  if (end > size) return false;
  *out = h;
  return true;
}

inline void KRWriteLzHeader(const KRLzHeader& h, uint8_t out[kKRLzHeaderSize]) {
  for (uint32_t i = 0; i < kKRLzHeaderSize; ++i) out[i] = 0;
  out[1] = h.headerLength;
  be::put32(out + 8, h.unpackedSize);
  be::put32(out + 12, h.actionLength);
  be::put32(out + 16, h.instructionLength);
  be::put32(out + 20, h.dataLength);
}

// The largest distance a short back reference reaches (511 - 3).
constexpr uint32_t kKRLzFarDistanceMax = 508;

// ---------------------------------------------------------------------------
// JPEG-style stream: a little-endian {width, height, quality} header, then one
// entropy-coded segment (MSB first, no markers, no stuffing, no restarts) in
// 16 x 16 units of four luminance blocks, Cb and Cr.

constexpr uint32_t kKRJpegHeaderSize = 6;

struct KRJpegHeader {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t quality = 75;
};

inline void KRWriteJpegHeader(const KRJpegHeader& h, uint8_t out[kKRJpegHeaderSize]) {
  le::put16(out, h.width);
  le::put16(out + 2, h.height);
  le::put16(out + 4, h.quality);
}

// The standard tables (ITU-T T.81 Annex K), defined in kr_image_jpeg.cpp.
namespace krjpeg {
extern const uint8_t kZigzagToNatural[64];  // zigzag position -> natural index
extern const uint8_t kLumaQuant[64];        // natural order
extern const uint8_t kChromaQuant[64];
// A Huffman table as the stream format defines it: counts of codes of
// length 1..16, then the symbols in code order.
struct HuffmanTable {
  uint8_t counts[16];
  const uint8_t* symbols;
  int symbolCount;
};
extern const HuffmanTable kDcLuma, kDcChroma, kAcLuma, kAcChroma;
// The AAN scale factors of the fast inverse DCT, 14-bit fixed point.
extern const int16_t kAanScales[64];
// The quantisation scale of a quality (IJG rule).
int qualityScale(int quality);
// A table entry scaled for a quality: (entry x scale + 50) / 100, 1..255.
int scaledQuant(int entry, int scale);
}  // namespace krjpeg
