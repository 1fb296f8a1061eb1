// The JPEG-style decoder against libjpeg-turbo on photo-like pictures that
// libjpeg-turbo itself encoded, and its SIMD kernels against the plain ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kr_image_jpeg_reference.h"
#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_image_jpeg_kernels.h"

namespace {

// One form of the kernels and the name that failure traces print. The tests walk kForms and skip a
// form that KRJpegKernelsAvailable rejects, so the same loops run on machines without SSE2.
struct Form {
  KRJpegKernels kernels;
  const char* name;
};
const Form kForms[] = {{KRJpegKernels::kPlain, "plain"}, {KRJpegKernels::kSse2, "SSE2"}};

// Decodes a whole JPEG-style stream with the given kernels; the pixels
// (width x height) and whether the decoder reported success.
std::vector<uint16_t> decodeStream(const std::vector<uint8_t>& s, KRJpegKernels kernels, bool* ok = nullptr) {
  KRJpegDecoder dec;
  int w = 0, h = 0, hs = 0;
  EXPECT_TRUE(dec.setKernels(kernels));
  // A refused header returns an empty picture and leaves *ok as the caller set it.
  if (!dec.readHeader(s.data(), uint32_t(s.size()), &w, &h, &hs)) return {};
  // The fill gives pixels the decoder does not reach a fixed value, so two forms that stop early
  // on a bad stream can still be compared whole.
  std::vector<uint16_t> out(size_t(w) * size_t(h), 0x5A5A);
  const bool good = dec.decode(s.data() + hs, uint32_t(s.size()) - uint32_t(hs), out.data(), w);
  if (ok) *ok = good;
  return out;
}

// How many pixels differ, with the first difference described.
size_t differences(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want, int width, std::string* first) {
  size_t n = 0;
  for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
    if (got[i] == want[i]) continue;
    // The count before the increment is tested, so only the first difference is described. At
    // width 320, index 650 reads as (10, 2).
    if (!n++ && first) {
      char text[80];
      std::snprintf(text, sizeof text, "(%zu, %zu): %u instead of %u", i % size_t(width), i / size_t(width),
                    unsigned(got[i]), unsigned(want[i]));
      *first = text;
    }
  }
  // A size mismatch counts as one more difference, so an empty picture cannot pass for a full one.
  return n + (got.size() == want.size() ? 0 : 1);
}

// A picture's size in pixels and its photoPicture seed. At 4:2:0 a unit covers 16 x 16 pixels, so
// 33 x 17 takes three units by two and 8 x 100 one by seven.
struct PictureCase {
  int width, height;
  uint32_t seed;
};
// Whole units, partial units at the right and bottom, a single unit and a
// strip narrower than one.
const PictureCase kPictures[] = {{320, 240, 1}, {237, 181, 2}, {16, 16, 3}, {33, 17, 4}, {8, 100, 5}};
// These lie on both sides of 50, where the scale is 100 and the base tables apply unchanged.
const int kQualities[] = {30, 50, 75, 95};

}  // namespace

// Both decoders get the same entropy-coded data, one as a JPEG file and one re-wrapped, so a
// difference comes from decoding and not from the encoder.
TEST(JpegStyleAgainstLibjpegTurbo, PhotoLikePicturesDecodeToTheSamePixels) {
  for (const PictureCase& pc : kPictures) {
    const std::vector<uint8_t> pic = krtest::photoPicture(pc.width, pc.height, pc.seed);
    for (int quality : kQualities) {
      SCOPED_TRACE(std::to_string(pc.width) + " x " + std::to_string(pc.height) + " at quality " +
                   std::to_string(quality));
      const std::vector<uint8_t> file = krtest::encodeJpegFile(pic, pc.width, pc.height, quality);
      // The quality must be the one the file was encoded with: the stream carries that number
      // instead of tables, and a file whose tables do not match it comes back empty.
      const std::vector<uint8_t> stream = krtest::jpegFileToStream(file, quality);
      ASSERT_FALSE(stream.empty()) << "libjpeg-turbo wrote a file the JPEG-style format cannot carry";
      int w = 0, h = 0;
      std::vector<uint16_t> want;
      ASSERT_TRUE(krtest::decodeJpegFile565(file, want, &w, &h));
      ASSERT_EQ(w, pc.width);
      ASSERT_EQ(h, pc.height);
      for (const Form& form : kForms) {
        if (!KRJpegKernelsAvailable(form.kernels)) continue;
        SCOPED_TRACE(form.name);
        bool ok = false;
        const std::vector<uint16_t> got = decodeStream(stream, form.kernels, &ok);
        EXPECT_TRUE(ok);
        std::string first;
        // No tolerance is needed, because the reference decode uses the fast integer transform,
        // plain upsampling and no dithering.
        EXPECT_EQ(differences(got, want, w, &first), 0u) << first;
      }
    }
  }
}

TEST(JpegStyleKernels, SimdFormOnX8664AndThePlainOneEverywhere) {
  EXPECT_TRUE(KRJpegKernelsAvailable(KRJpegKernels::kPlain));
  EXPECT_TRUE(KRJpegKernelsAvailable(KRJpegKernels::kBest));
#if defined(__x86_64__)
  EXPECT_TRUE(KRJpegKernelsAvailable(KRJpegKernels::kSse2));
#else
  KRJpegDecoder dec;
  EXPECT_FALSE(dec.setKernels(KRJpegKernels::kSse2));
#endif
}

// Streams of random bytes decode to wild coefficients that wrap the 16-bit
// lanes; every form must wrap them alike.
TEST(JpegStyleKernels, EveryFormGivesThePlainPixelsEvenForGarbage) {
  std::vector<std::vector<uint8_t>> streams;
  for (const PictureCase& pc : kPictures) {
    const std::vector<uint8_t> pic = krtest::photoPicture(pc.width, pc.height, pc.seed + 100);
    streams.push_back(krtest::jpegFileToStream(krtest::encodeJpegFile(pic, pc.width, pc.height, 85), 85));
  }
  uint32_t seed = 99;
  for (int quality : {1, 20, 50, 90, 100}) {
    // 64 x 48 is four units by three, fed from 3000 bytes after the header.
    std::vector<uint8_t> s(kKRJpegHeaderSize + 3000);
    KRWriteJpegHeader(KRJpegHeader{64, 48, uint16_t(quality)}, s.data());
    for (size_t i = kKRJpegHeaderSize; i < s.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      // Bits 23 to 30 are taken because the low bits of such a generator repeat after short
      // periods. The fixed seed keeps a failure reproducible.
      s[i] = uint8_t(seed >> 23);
    }
    streams.push_back(s);
  }
  for (size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE("stream " + std::to_string(i));
    ASSERT_FALSE(streams[i].empty());
    bool plainOk = false;
    const std::vector<uint16_t> plain = decodeStream(streams[i], KRJpegKernels::kPlain, &plainOk);
    for (const Form& form : kForms) {
      if (form.kernels == KRJpegKernels::kPlain || !KRJpegKernelsAvailable(form.kernels)) continue;
      SCOPED_TRACE(form.name);
      // Starting from the opposite answer makes the check below fail if decodeStream returns
      // without setting it.
      bool ok = !plainOk;
      std::string first;
      EXPECT_EQ(differences(decodeStream(streams[i], form.kernels, &ok), plain, le::u16(streams[i].data()), &first),
                0u)
          << first;
      // Garbage need not decode; the forms only have to agree on whether it did.
      EXPECT_EQ(ok, plainOk);
    }
  }
}

TEST(JpegStyleKernels, InverseDctMatchesThePlainFormOverTheWholeRange) {
  uint32_t seed = 7;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 3000; ++trial) {
    alignas(16) int16_t coef[64], quant[64];
    // Small, realistic, large and extreme terms; some blocks with a single
    // row of terms take the shortcut of the SIMD forms.
    const int kind = trial % 4;
    for (int i = 0; i < 64; ++i) {
      const uint32_t r = next();
      // Kind 0 gives -20 to 20, kind 1 gives -1023 to 1023, and the others any 16-bit value.
      int v = kind == 0 ? int(r % 41) - 20 : kind == 1 ? int(r % 2047) - 1023 : int16_t(uint16_t(r));
      if (kind == 3 && i >= 8) v = 0;
      // About a third of the terms become zero, but the DC term at index 0 is spared.
      if (r % 3 == 0 && i) v = 0;
      coef[i] = int16_t(v);
      quant[i] = int16_t(kind >= 2 ? int16_t(uint16_t(next())) : int(next() % 1962) + 1);
    }
    // Rows are 12 bytes apart for an 8-byte block, so comparing the whole buffer also catches a
    // write into the four filler bytes.
    uint8_t plain[8 * 12];
    std::memset(plain, 0xEE, sizeof plain);
    KRJpegIdctBlock(coef, quant, plain, 12, KRJpegKernels::kPlain);
    for (const Form& form : kForms) {
      if (form.kernels == KRJpegKernels::kPlain || !KRJpegKernelsAvailable(form.kernels)) continue;
      uint8_t got[8 * 12];
      std::memset(got, 0xEE, sizeof got);
      KRJpegIdctBlock(coef, quant, got, 12, form.kernels);
      ASSERT_EQ(std::memcmp(got, plain, sizeof got), 0) << form.name << ", trial " << trial;
    }
  }
}

TEST(JpegStyleKernels, ColourConversionMatchesThePlainFormForEveryChromaPair) {
  // Every (Cb, Cr) pair once per pass, 64 to a unit, under luminance 0 and
  // 255 and two varying values, so every clamp is reached.
  std::vector<const KRJpegKernelSet*> forms;
  // A null set means this build has no SSE2 form, and the list stays empty.
  if (krjpeg::sse2Kernels()) forms.push_back(krjpeg::sse2Kernels());
  alignas(16) uint8_t lum[256], cb[64], cr[64];
  alignas(16) uint16_t want[16 * 20], got[16 * 20];
  for (int pass = 0; pass < 2; ++pass) {
    for (int unit = 0; unit < 65536 / 64; ++unit) {
      for (int i = 0; i < 64; ++i) {
        // 1024 units of 64 pairs cover all 65536. Unit 5, i = 10 is pair 330: Cb 74, Cr 1.
        const int pair = unit * 64 + i;
        cb[i] = uint8_t(pair & 255);
        cr[i] = uint8_t(pair >> 8);
      }
      for (int i = 0; i < 256; ++i) {
        // Each chroma sample covers 2 x 2 luminance samples: the top two get 0 and 255, the bottom
        // two vary. For unit 1, i = 17 gives 244 in the first pass and 228 in the second.
        const int corner = ((i >> 4) & 1) * 2 + (i & 1);
        lum[i] = corner == 0 ? 0 : corner == 1 ? 255 : uint8_t((unit * 7 + i * (pass ? 13 : 29)) & 255);
      }
      krjpeg::plainKernels().colour(lum, cb, cr, want, 20);
      for (const KRJpegKernelSet* k : forms) {
        k->colour(lum, cb, cr, got, 20);
        // Only the 16 pixels (32 bytes) of each row are compared, since the four beyond them in
        // the 20-pixel pitch are never initialised here.
        for (int y = 0; y < 16; ++y)
          ASSERT_EQ(std::memcmp(got + y * 20, want + y * 20, 32), 0) << "unit " << unit << ", row " << y;
      }
    }
  }
}
