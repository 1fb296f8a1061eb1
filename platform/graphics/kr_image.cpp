// "qPLN" images: the header, the four storage kinds decoded straight into a
// plane's pixel buffer, and loading by resource id.
#include "platform/graphics/kr_image.h"

#include <zlib.h>

#include <cstring>

#include "platform/storage/kr_resource.h"

namespace {

// Widens the first count RGB565 pixels of a 32-bit buffer in place, from the
// last to the first, to 0xFFRRGGBB (bits repeated into the low ends).
void widenTo32(uint32_t* buffer, uint32_t count) {
  const uint16_t* src = reinterpret_cast<const uint16_t*>(buffer);
  for (uint32_t i = count; i-- > 0;) {
    uint16_t p = src[i];
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    buffer[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

KRStatus decodeRaw(KRPlane* plane, const KRPlnHeader& h, const uint8_t* data) {
  const uint32_t count = uint32_t(h.width) * h.height;
  if (plane->bitsPerPixel == 32) {
    if (h.dataLength != count * 4) return kKRErrSizeMismatch;
    uint32_t* out = plane->pixels32();
    for (uint32_t i = 0; i < count; ++i) out[i] = le::u32(data + i * 4);
  } else {
    if (h.dataLength != count * 2) return kKRErrSizeMismatch;
    uint16_t* out = plane->pixels16();
    for (uint32_t i = 0; i < count; ++i) out[i] = le::u16(data + i * 2);
  }
  return kKROk;
}

KRStatus decodeZlib(KRPlane* plane, const KRPlnHeader& h, const uint8_t* data) {
  const uint32_t capacity = uint32_t(plane->pitch) * uint32_t(h.height) * 2u;
  uLongf outLen = capacity;
  uint8_t* out = static_cast<uint8_t*>(plane->image.bits());
  if (uncompress(out, &outLen, data, h.dataLength) != Z_OK) return kKRErrGeneral;
  if (outLen != capacity) return kKRErrSizeMismatch;
  // The inflated rows are little-endian pixels; put them in host order.
  const uint32_t count = uint32_t(h.width) * h.height;
  if (plane->bitsPerPixel == 32) {
    uint32_t* px = plane->pixels32();
    for (uint32_t i = 0; i < count; ++i) px[i] = le::u32(out + i * 4);
  } else {
    uint16_t* px = plane->pixels16();
    for (uint32_t i = 0; i < count; ++i) px[i] = le::u16(out + i * 2);
  }
  return kKROk;
}

KRStatus decodePalette(KRPlane* plane, const KRPlnHeader& h, const uint8_t* data) {
  const uint32_t entries = uint32_t(h.paletteEntries());
  const uint32_t paletteBytes = entries * 2;
  if (paletteBytes > h.dataLength) return kKRErrGeneral;  // palette past the resource
  uint16_t palette[256];
  for (uint32_t i = 0; i < entries; ++i) palette[i] = le::u16(data + i * 2);
  const uint8_t* lz = data + paletteBytes;
  const uint32_t lzLength = h.dataLength - paletteBytes;
  const uint32_t count = uint32_t(h.width) * h.height;
  const int32_t unpacked = KRLzUnpackedSize(lz, lzLength);
  if (unpacked < 0) return kKRErrGeneral;
  if (uint32_t(unpacked) != count) return kKRErrSizeMismatch;
  uint8_t* indices = static_cast<uint8_t*>(plane->image.bits());
  if (decompress(lz, indices, lzLength, plane->image.bytes()) != unpacked) return kKRErrGeneral;
  // The transparent index stands for the transparent pixel and needs no
  // palette entry; every other index must have one.
  const int transparent = h.hasTransparent() ? h.transparentIndex : -1;
  for (uint32_t i = 0; i < count; ++i)
    if (indices[i] >= entries && indices[i] != transparent) return kKRErrGeneral;

  const bool masked = plane->hasMask();
  // Without a mask the transparent index shows its palette colour, or the
  // transparent pixel's 0 when the palette has no entry for it.
  auto colourOf = [&](uint8_t index) -> uint16_t { return index < entries ? palette[index] : 0; };
  // Expanded in place from the last index to the first, so that no index is
  // overwritten before it is read.
  if (plane->bitsPerPixel == 32) {
    uint32_t* px = plane->pixels32();
    uint32_t wide[256];
    for (uint32_t i = 0; i < entries; ++i) {
      uint16_t p = palette[i];
      uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      wide[i] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    if (transparent >= 0 && uint32_t(transparent) >= entries) wide[transparent] = 0;
    for (uint32_t i = count; i-- > 0;) {
      uint8_t index = indices[i];
      px[i] = (masked && index == transparent) ? 0u : wide[index];
    }
  } else {
    uint16_t* px = plane->pixels16();
    uint16_t* mask = plane->mask16();
    for (uint32_t i = count; i-- > 0;) {
      uint8_t index = indices[i];
      if (masked) {
        const bool clear = index == transparent;
        px[i] = clear ? 0 : palette[index];
        mask[i] = clear ? 0xFFFF : 0;
      } else {
        px[i] = colourOf(index);
      }
    }
  }
  return kKROk;
}

KRStatus decodeJpeg(KRPlane* plane, const KRPlnHeader& h, const uint8_t* data) {
  KRJpegDecoder decoder;
  int w = 0, ht = 0, headerSize = 0;
  if (!decoder.readHeader(data, h.dataLength, &w, &ht, &headerSize)) {
    return KRStatus(h.dataLength < kKRJpegHeaderSize ? kKRErrGeneral : kKRErrSizeMismatch);
  }
  if (w != h.width || ht != h.height) return kKRErrSizeMismatch;
  const uint8_t* segment = data + headerSize;
  const uint32_t segmentLength = h.dataLength - uint32_t(headerSize);
  // Decoded as RGB565 rows of width pixels at the start of the buffer.
  if (!decoder.decode(segment, segmentLength, static_cast<uint16_t*>(plane->image.bits()), w))
    return kKRErrGeneral;
  if (plane->bitsPerPixel == 32) widenTo32(plane->pixels32(), uint32_t(w) * uint32_t(ht));
  return kKROk;
}

// The sizes a kind's stream declares, checked against the header before the
// plane is made.
KRStatus checkSizes(const KRPlnHeader& h, const uint8_t* data, int bpp) {
  const uint64_t count = uint64_t(h.width) * h.height;
  switch (h.kind()) {
    case kKRPlnKindPalette: {
      const uint32_t paletteBytes = uint32_t(h.paletteEntries()) * 2;
      if (paletteBytes > h.dataLength) return kKRErrGeneral;
      const int32_t unpacked = KRLzUnpackedSize(data + paletteBytes, h.dataLength - paletteBytes);
      if (unpacked < 0) return kKRErrGeneral;
      return uint64_t(unpacked) == count ? kKROk : kKRErrSizeMismatch;
    }
    case kKRPlnKindJpeg: {
      if (h.dataLength < kKRJpegHeaderSize) return kKRErrGeneral;
      const uint16_t w = le::u16(data), ht = le::u16(data + 2);
      return (w == h.width && ht == h.height) ? kKROk : kKRErrSizeMismatch;
    }
    case kKRPlnKindZlib:
      return kKROk;
    default:
      return h.dataLength == count * uint64_t(bpp / 8) ? kKROk : kKRErrSizeMismatch;
  }
}

}  // namespace

KRStatus KRLoadPlaneFromPLNMemPtr(KRPlane* plane, const uint8_t* data, uint32_t size, int unused, int noMask) {
  (void)unused;
  if (!plane) return kKRErrBadPlane;
  KRDeletePlaneBitmaps(plane);  // whatever happens, the old contents go
  KRPlnHeader h;
  if (!data || !KRReadPlnHeader(data, size, &h)) return kKRErrGeneral;
  if (uint64_t(h.dataOffset) + h.dataLength > size) return kKRErrGeneral;
  const int bpp = KRGetScreenBitsPerPixel();
  if (bpp != 16 && bpp != 32) return kKRErrNoSamples;  // -18: unsupported depth
  KRStatus pre = checkSizes(h, data + h.dataOffset, bpp);
  if (pre < 0) return pre;  // refused before any picture-sized allocation
  const bool withMask = h.hasTransparent() && !noMask;
  KRStatus st = KRCreatePlaneBitmaps(plane, h.width, h.height, withMask ? 1 : 0);
  if (st < 0) return st;
  plane->transparentIndex = h.hasTransparent() ? h.transparentIndex : 0;
  if (!plane->pixels16() || plane->image.bytes() < uint32_t(plane->pitch) * h.height * 2u) {
    KRDeletePlaneBitmaps(plane);
    return kKRErrFull;
  }
  const uint8_t* pixels = data + h.dataOffset;
  switch (h.kind()) {
    case kKRPlnKindPalette:
      st = decodePalette(plane, h, pixels);
      break;
    case kKRPlnKindJpeg:
      st = decodeJpeg(plane, h, pixels);
      break;
    case kKRPlnKindZlib:
      st = decodeZlib(plane, h, pixels);
      break;
    default:
      st = decodeRaw(plane, h, pixels);
      break;
  }
  if (st < 0) {
    KRDeletePlaneBitmaps(plane);
    return st;
  }
  if (withMask && h.kind() != kKRPlnKindPalette && plane->hasMask())
    std::memset(plane->mask.bits(), 0, plane->mask.bytes());  // every pixel opaque
  return kKROk;
}

KRStatus KRLoadPlaneFromPln(KRPlane* plane, int resourceId, int unused, int noMask) {
  if (!plane) return kKRErrBadPlane;
  KRResource* r = KRGetResourceManager().getResource(kKRTypePln, uint16_t(resourceId));
  if (!r) return kKRErrNotFound;
  const uint8_t* data = r->data;
  KRStatus st = kKRErrGeneral;
  if (data && r->size) st = KRLoadPlaneFromPLNMemPtr(plane, data, r->size, unused, noMask);
  KRFreeResource(r);
  return st;
}

KRStatus _LoadPlanePln(KRPlane* plane, int index, int noMask) {
  return KRLoadPlaneFromPln(plane, index, 0, noMask);
}
