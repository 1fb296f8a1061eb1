// "qPLN" images decoded into planes, the three-stream LZ decompressor (also
// used by sprite sets), the JPEG-style decoder and the soft-shadow plane.
//
// Statuses of the image loaders: 0; -1 no pixel data, a corrupt or truncated
// stream, or a zlib failure; -2 a bitmap could not be made; -4 a size in the
// stream that disagrees with the image header; -5 no such resource; -18 a
// screen depth other than 16 or 32 bits. After any failure the plane is left
// unloaded with no bitmaps.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "platform/graphics/kr_image_format.h"
#include "platform/graphics/kr_plane.h"

// Fetches "qPLN" `resourceId` through the resource manager, decodes it into
// the record and releases it.
KRStatus KRLoadPlaneFromPln(KRPlane* plane, int resourceId, int unused, int noMask);
// Decodes one "qPLN" resource of `size` bytes into the record.
KRStatus KRLoadPlaneFromPLNMemPtr(KRPlane* plane, const uint8_t* data, uint32_t size, int unused, int noMask);

// Unpacks a three-stream LZ stream of `inputLength` bytes into `output`
// (`outputCapacity` bytes). Answers the unpacked size from the header, or -1
// when the stream is corrupt: its streams reach past the input, an action
// wants more bytes than its stream holds, a copy reaches before the output or
// at bytes not yet written, a write would pass the unpacked size or the
// capacity, or the actions end before the unpacked size is written.
int32_t decompress(const uint8_t* input, uint8_t* output, uint32_t inputLength, uint32_t outputCapacity);
// The unpacked size a stream declares, or -1 when its header is short or its
// streams do not fit in the input.
int32_t KRLzUnpackedSize(const uint8_t* input, uint32_t inputLength);

// Which inner loops the JPEG-style decoder runs: the best this build offers
// (SSE2 on x86-64, else plain C), or one form by name (tests and benchmarks
// compare them). Every form gives the same pixels.
enum class KRJpegKernels : uint8_t { kBest, kPlain, kSse2 };
// Whether this build and this processor have the form.
bool KRJpegKernelsAvailable(KRJpegKernels kernels);

struct KRJpegKernelSet;

// The JPEG-style decoder, made for one image.
class KRJpegDecoder {
 public:
  KRJpegDecoder();
  // Reads the 6-byte header; false when it is short or the width or the
  // height is 0.
  bool readHeader(const uint8_t* data, uint32_t length, int* width, int* height, int* headerSize);
  // Decodes the segment after the header into width x height RGB565 pixels
  // (rows `outputPitch` pixels apart, at least the width). False when the
  // segment ends before the last unit is decoded.
  bool decode(const uint8_t* data, uint32_t length, uint16_t* output, int outputPitch);
  // Chooses the inner loops; false (and no change) when they are not available.
  bool setKernels(KRJpegKernels kernels);
  int width() const { return width_; }
  int height() const { return height_; }
  int quality() const { return quality_; }
  // The dequantisation tables in use (natural order, AAN-scaled).
  const int16_t* lumaTable() const { return quant_[0]; }
  const int16_t* chromaTable() const { return quant_[1]; }

 private:
  int width_ = 0;
  int height_ = 0;
  int quality_ = 0;
  const KRJpegKernelSet* kernels_ = nullptr;
  alignas(16) int16_t quant_[2][64] = {};
};

// The fast integer inverse DCT of one block: coefficients (natural order)
// dequantised by the table, into 8 x 8 samples (0..255), rows `stride` bytes
// apart. Its arithmetic is 16-bit and wraps, as the SIMD forms compute it.
void KRJpegIdctBlock(const int16_t* coefficients, const int16_t* quant, uint8_t* out, int stride,
                     KRJpegKernels kernels = KRJpegKernels::kBest);
// The range-limit table, offset so that index 0 is sample value 0 of the
// plain table (negative indices down to -256 clamp to 0, indices past 255 to
// 255); the inverse DCT uses it at +128 with indices masked to 10 bits.
const uint8_t* KRJpegRangeLimit();

// A new plane with mask, the source region grown by `border` on each side,
// holding a soft shadow of the region's opaque pixels in `colour` (red in
// bits 8-15, green 16-23, blue 24-31), its strength limited to the minimum
// and maximum percentages. The caller deletes it with KRDeletePlaneBitmaps
// and delete. Null when the source has no mask or memory is short.
KRPlane* KRCreateShadowPlane(const KRPlane* source, int x, int y, int width, int height, int border,
                             uint32_t colour, int minPercent, int maxPercent);
