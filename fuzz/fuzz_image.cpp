// Fuzzes the "qPLN" loader (every storage kind, 16- and 32-bit screens), the
// three-stream decompressor and the JPEG-style decoder on their own, whose
// SIMD kernels must give the plain kernels' pixels for any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint32_t n = uint32_t(size);

  // The loader, when the picture is of a size worth allocating.
  KRPlnHeader h;
  if (KRReadPlnHeader(data, n, &h) && uint32_t(h.width) * h.height <= (1u << 20)) {
    for (int bpp : {16, 32}) {
      KRSetScreenBitsPerPixel(bpp);
      KRPlane plane;
      if (KRLoadPlaneFromPLNMemPtr(&plane, data, n, 0, size & 1) == 0) {
        // A loaded plane holds its whole picture; touch its last pixel.
        volatile uint16_t last = plane.pixels16()[uint32_t(plane.pitch) * plane.height - 1];
        (void)last;
      }
      KRDeletePlaneBitmaps(&plane);
    }
    KRSetScreenBitsPerPixel(16);
  }

  // The decompressor into an output exactly as large as the stream says.
  const int32_t unpacked = KRLzUnpackedSize(data, n);
  if (unpacked >= 0 && unpacked <= (1 << 22)) {
    std::vector<uint8_t> out(static_cast<size_t>(unpacked));
    decompress(data, out.data(), n, uint32_t(out.size()));
  }

  // The JPEG-style decoder over the whole input, with every kernel form.
  KRJpegDecoder dec;
  int w = 0, ht = 0, hs = 0;
  if (dec.readHeader(data, n, &w, &ht, &hs) && uint32_t(w) * uint32_t(ht) <= (1u << 20)) {
    std::vector<uint16_t> plain(size_t(w) * size_t(ht)), px(plain.size());
    dec.setKernels(KRJpegKernels::kPlain);
    const bool plainOk = dec.decode(data + hs, n - uint32_t(hs), plain.data(), w);
    if (dec.setKernels(KRJpegKernels::kSse2)) {
      const bool ok = dec.decode(data + hs, n - uint32_t(hs), px.data(), w);
      if (ok != plainOk || px != plain) std::abort();
    }
  }
  return 0;
}
