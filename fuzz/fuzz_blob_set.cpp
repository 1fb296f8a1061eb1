// Fuzzes the "qBST" loader, then draws and hit-tests whatever loaded with
// flips, clipping, alpha and additive modes on 16- and 32-bit planes.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/kr_blit.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

// Each input is parsed once per screen depth, and a set that parses is drawn into a small plane,
// with position, flags and alpha all taken from the input's last byte. Oversized input, and
// headers that announce more than 4 MiB unpacked, are turned away before parsing. The depth goes
// back to 16 at the end, so that the next input starts alike.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    KRGetStartupRecord().spriteMapLength = 5000;
    return KRStartGraphicsBlob() == 0;
  }();
  if (!started || size > (1u << 20)) return 0;
  const uint32_t n = uint32_t(size);
  KRBstHeader h;
  if (!KRReadBstHeader(data, n, &h) || h.unpackedSize > (1u << 22)) return 0;
  const uint8_t salt = size ? data[size - 1] : 0;
  for (int bpp : {16, 32}) {
    KRSetScreenBitsPerPixel(bpp);
    KRBlobSet set;
    if (set.parse(data, n, 0) == 0) {
      KRPlane plane;
      if (KRCreatePlaneBitmaps(&plane, 37, 23, bpp == 16) == 0) {
        KRDrawToPlanePtr(&plane);
        for (int i = 0; i < set.blobCount(); ++i) {
          const KRBlob* b = set.blob(i);
          // With a last byte of 69, blob 0 lands at x -1, y 2 with flags 0x2800 and alpha 256.
          const int x = int(salt % 50) - 20 + i, y = int((salt >> 2) % 40) - 15 - i;
          const uint16_t flags = uint16_t(((salt + i) & 7) << 11);
          const int alpha = (salt & 0x40) ? 256 : int(salt);
          KRDrawBlobPtr(b, x, y, flags, alpha);
          KRCheckForPointInBlobPtr(b, x, y, x + i, y + int(salt & 7));
        }
        // The plane is a local, so drawing is detached from it before its bitmaps go.
        KRResetDrawingState();
      }
      KRDeletePlaneBitmaps(&plane);
    }
    set.unload();
  }
  KRSetScreenBitsPerPixel(16);
  return 0;
}
