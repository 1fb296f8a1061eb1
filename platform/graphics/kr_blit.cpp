// Sprite blitters: clipping, flips, the run-list walks and the pixel rules.
#include "platform/graphics/kr_blit.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Shared by all draws that go through _ClipBlob(). gClipRect counts only while the mode is
// kKRBlobClipRect.
int gClipMode = kKRBlobClipPlane;
KRRect gClipRect;

// Cuts the destination rectangle (x, y, src.width, src.height) to the area
// [left, right) x [top, bottom), moving the source rectangle so that a
// mirrored blob loses the part that would have fallen outside. 0 nothing
// left, 1 cut, 2 unchanged.
int clipToArea(KRRect& src, int& x, int& y, uint16_t flags, int left, int top, int right, int bottom) {
  int sx = src.x, sy = src.y, w = src.width, h = src.height;
  if (w <= 0 || h <= 0) return 0;
  // Right and bottom are exclusive, so a blob that merely touches an edge is outside; an empty
  // area leaves nothing either.
  if (x + w <= left || y + h <= top || x >= right || y >= bottom || left >= right || top >= bottom) return 0;
  const int cutL = x < left ? left - x : 0;
  const int cutR = x + w > right ? x + w - right : 0;
  const int cutT = y < top ? top - y : 0;
  const int cutB = y + h > bottom ? y + h - bottom : 0;
  if (!(cutL | cutR | cutT | cutB)) return 2;
  // A blob 10 wide at x = -3 loses 3 columns on the left. Unmirrored, the source starts 3 columns
  // later; mirrored, the columns lost are the source's last ones, so its start stays and only the
  // width drops to 7.
  sx += (flags & kKRBlobFlipHorizontal) ? cutR : cutL;
  sy += (flags & kKRBlobFlipVertical) ? cutB : cutT;
  w -= cutL + cutR;
  h -= cutT + cutB;
  x += cutL;
  y += cutT;
  src = KRRect{int16_t(sx), int16_t(sy), int16_t(w), int16_t(h)};
  return 1;
}

// The pitch counts 16-bit units and serves both arrays, so a pixel and its mask entry have the
// same offset.
struct Target16 {
  uint16_t* pixels;
  uint16_t* mask;  // null: leave masks alone
  int pitch;
};

// Calls span(destination, stored, n, step) for every run of stored pixels
// of the source rectangle that lands on one destination row, mirrored by the
// flags (step -1: the destination runs leftward from its first pixel); marks
// the mask opaque for pixels of opaque runs.
template <typename Span>
void walk16(const Target16& t, const KRBlob* b, int x, int y, const KRRect& r, uint16_t flags, Span span) {
  const bool hf = (flags & kKRBlobFlipHorizontal) != 0, vf = (flags & kKRBlobFlipVertical) != 0;
  const int x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  const uint16_t* px = b->pixels16();
  const uint32_t stored = b->pixelBytes / 2;
  // With a vertical flip the last source row lands on y: of rows 0 to 3, row 0 goes to y + 3.
  auto rowPtr = [&](int sy, uint16_t* base) { return base + size_t(y + (vf ? (y1 - 1 - sy) : (sy - y0))) * t.pitch; };
  // Destination column offset of a source column; the step along a row.
  const int step = hf ? -1 : 1;
  // Mirrored, source column x0 lands on the rightmost destination column, and the step of -1
  // carries the run leftward from there.
  auto col = [&](int sx) { return x + (hf ? (x1 - 1 - sx) : (sx - x0)); };

  if (!b->runList) {
    // Without a run list every pixel of the blob must be stored; if fewer are, nothing is drawn,
    // so no read goes past the data.
    if (uint64_t(b->width) * uint64_t(b->height) > stored) return;
    for (int sy = y0; sy < y1; ++sy) span(rowPtr(sy, t.pixels) + col(x0), px + size_t(sy) * b->width + x0, x1 - x0, step);
    return;
  }
  uint32_t k = 0;  // stored pixel index
  int row = 0, c = 0;
  bool opaque = false;
  // Runs alternate between transparent and opaque, starting with transparent, and the alternation
  // carries on across rows. A run of length 0 draws nothing but still switches the kind, so 200,
  // 0, 100 acts as 300 pixels of one kind.
  for (uint32_t i = 0; i < b->runListBytes && row < y1; ++i, opaque = !opaque) {
    const int len = b->runList[i];
    if (len == 0) continue;
    if (opaque) {
      // A run that claims more pixels than are stored ends the walk; what was drawn before it
      // stays.
      if (k + uint32_t(len) > stored) return;
      if (row >= y0) {
        // The part of the run inside the source rectangle. A run of 6 from column 4, cut to
        // columns 6 to 8, gives a = 6 and e = 9: 3 pixels, starting 2 into the run's stored data.
        const int a = c > x0 ? c : x0, e = c + len < x1 ? c + len : x1;
        if (a < e) {
          uint16_t* d = rowPtr(row, t.pixels) + col(a);
          span(d, px + k + (a - c), e - a, step);
          if (t.mask) {
            uint16_t* m = rowPtr(row, t.mask) + col(a);
            // memset() runs upward, while a mirrored run's first pixel is its rightmost, so for 3
            // pixels the start moves back by 2.
            std::memset(hf ? m - (e - a - 1) : m, 0, size_t(e - a) * 2);
          }
        }
      }
      // Advanced for rows above the rectangle and for clipped runs too; otherwise later runs would
      // take the wrong pixels.
      k += uint32_t(len);
    }
    c += len;
    // The next run begins at column 0 of the next row; anything beyond the width is not carried
    // over.
    if (c >= b->width) {
      c = 0;
      ++row;
    }
  }
}

// A span that applies op(destinationPixel, storedPixel) pixel by pixel.
template <typename Op>
auto eachPixel(Op op) {
  // op is captured by value because the returned span outlives this function's parameter.
  return [op](uint16_t* d, const uint16_t* s, int n, int step) {
    for (int i = 0; i < n; ++i, d += step) op(*d, s[i]);
  };
}

// The opaque copy: whole runs at once unless mirrored.
void copySpan(uint16_t* d, const uint16_t* s, int n, int step) {
  if (step > 0) {
    std::memcpy(d, s, size_t(n) * 2);
    return;
  }
  // The source is read forward while the destination goes backward, which memcpy() cannot do.
  for (int i = 0; i < n; ++i) d[-i] = s[i];
}

// The 32-bit walk knows neither run lists nor masks: each pixel of the rectangle is handed to op,
// which decides from the pixel's own alpha.
template <typename Op>
void walk32(uint32_t* pixels, int pitch32, const KRBlob* b, int x, int y, const KRRect& r, uint16_t flags, Op op) {
  const bool hf = (flags & kKRBlobFlipHorizontal) != 0, vf = (flags & kKRBlobFlipVertical) != 0;
  const int x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  // Multiplied in 64 bits so that large dimensions cannot wrap and pass the test.
  if (uint64_t(b->width) * uint64_t(b->height) * 4 > b->pixelBytes) return;
  const int step = hf ? -1 : 1;
  for (int sy = y0; sy < y1; ++sy) {
    uint32_t* d = pixels + size_t(y + (vf ? (y1 - 1 - sy) : (sy - y0))) * pitch32 + x + (hf ? (x1 - 1 - x0) : 0);
    const uint8_t* s = b->pixels + (size_t(sy) * b->width + x0) * 4;
    for (int sx = x0; sx < x1; ++sx, d += step, s += 4) {
      uint32_t v;
      // Copied bytewise because the pixel data is a byte array with no promise of 32-bit
      // alignment.
      std::memcpy(&v, s, 4);
      op(*d, v);
    }
  }
}

// Prepares a depth-specific draw: the source rectangle (whole blob when
// null) and the cut to the plane. False when nothing is left.
bool prepare(const KRBlob* blob, const KRRect* src, int& x, int& y, uint16_t flags, int planeWidth, int planeHeight,
             KRRect& r) {
  r = src ? *src : KRRect{0, 0, blob->width, blob->height};
  // The source rectangle must lie inside the blob.
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > blob->width ||
      r.y + r.height > blob->height)
    return false;
  // This cut to the plane happens whatever the clip mode or kKRBlobNoClip says, and it keeps the
  // walks within the plane's rows and columns.
  return clipToArea(r, x, y, flags, 0, 0, planeWidth, planeHeight) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Clip mode

void KRClipBlobsToPlane() { gClipMode = kKRBlobClipPlane; }
void KRClipBlobsToRectangle(const KRRect& r) {
  // The rectangle is kept as given, even where it reaches beyond the plane; prepare() makes that
  // cut later.
  gClipRect = r;
  gClipMode = kKRBlobClipRect;
}
void KRClipBlobsToRectangleXYWH(int x, int y, int width, int height) {
  KRClipBlobsToRectangle(KRRect{int16_t(x), int16_t(y), int16_t(width), int16_t(height)});
}
void KRNoBlobClipping() { gClipMode = kKRBlobClipNone; }
int KRGetBlobClipMode() { return gClipMode; }

int _ClipBlob(const KRBlob* blob, KRRect& src, int& x, int& y, uint16_t flags) {
  (void)blob;
  // Answers "unchanged" without looking at the position; the draw functions still cut to the plane
  // afterwards.
  if (gClipMode == kKRBlobClipNone) return 2;
  int left, top, right, bottom;
  if (gClipMode == kKRBlobClipRect) {
    left = gClipRect.x;
    top = gClipRect.y;
    right = gClipRect.x + gClipRect.width;
    bottom = gClipRect.y + gClipRect.height;
  } else {
    KRPlane* p = KRGetDrawPlane();
    left = top = 0;
    // Without a draw plane the area is empty, so clipToArea() answers 0 and nothing is drawn.
    right = p ? p->width : 0;
    bottom = p ? p->height : 0;
  }
  return clipToArea(src, x, y, flags, left, top, right, bottom);
}

// ---------------------------------------------------------------------------
// Pixel rules

uint16_t KRWiden4444(uint16_t s) {
  const uint32_t r4 = s >> 12, g4 = (s >> 8) & 15, b4 = (s >> 4) & 15;
  // Each channel's top bit is repeated below it: red 15 becomes 31, 8 becomes 17 and 7 becomes 14.
  // Green gets two more bits, the lowest of which stays 0, so 15 becomes 62.
  const uint32_t r5 = (r4 << 1) | (r4 >> 3), g6 = (g4 << 2) | ((g4 >> 3) << 1), b5 = (b4 << 1) | (b4 >> 3);
  return uint16_t((r5 << 11) | (g6 << 5) | b5);
}

namespace {
// RGBA4444 colour over an RGB565 pixel with a weight of 0..15 sixteenths.
// Each channel is interpolated on its own and masked to its own field, so no
// channel carries into another.
inline uint16_t blend4444(uint16_t d, uint16_t s, int w) {
  const int r4 = s >> 12, g4 = (s >> 8) & 15, b4 = (s >> 4) & 15;
  const int g6 = (g4 << 2) | ((g4 >> 3) << 1), b5 = (b4 << 1) | (b4 >> 3);
  const int d5 = d >> 11, dg = d & 0x07E0, d5b = d & 31;
  // A red of 10 under a source red of 15 with weight 8 gives 10 + ((30 - 10) * 8 >> 4) = 20. The
  // eight-pixel path also starts from r4 << 1, so the two must change together.
  const int red = d5 + ((((r4 << 1) - d5) * w) >> 4);
  // Green is blended in place at bit 5, so fraction bits fall below its field and are masked off:
  // 62 over 0 with weight 5 gives 620, masked to 608, which is a green of 19.
  const int green = (dg + ((((g6 << 5) - dg) * w) >> 4)) & 0x07E0;
  const int blue = d5b + (((b5 - d5b) * w) >> 4);
  return uint16_t(green | ((red & 31) << 11) | (blue & 31));
}

// The 4444 rule over a run of pixels: the same pixels as KRBlend4444Alpha
// one by one, written without branches (a weight of 0 leaves the pixel as
// it is), so that the compiler does several pixels at once.
template <bool kWholeAlpha>
void blend4444Span(uint16_t* d, const uint16_t* s, int n, int step, int alpha) {
  auto one = [alpha](uint16_t dp, uint16_t sp) {
    const int a = sp & 15;
    // The pixel's 4-bit alpha is scaled by the draw's alpha: 12 at 128 gives a weight of 6.
    const int w = kWholeAlpha ? a : (alpha * a) >> 8;
    // The highest weight is 15 sixteenths, which never quite reaches the source colour, so a fully
    // opaque pixel takes the widened colour instead.
    const bool whole = kWholeAlpha ? a == 15 : (a == 15 && alpha >= 255);
    const uint16_t blended = blend4444(dp, sp, w);
    return whole ? KRWiden4444(sp) : blended;
  };
  if (step < 0) {
    // Mirrored runs go one pixel at a time, since the lanes below need source and destination to
    // run the same way.
    for (int i = 0; i < n; ++i) d[-i] = one(d[-i], s[i]);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  // Eight pixels at a time in 16-bit lanes: every product and sum of the
  // rule fits a lane, and the shifts of negative values round down as the
  // plain rule's do, so the pixels come out the same.
  const __m128i m15 = _mm_set1_epi16(15), m31 = _mm_set1_epi16(31), mGreen = _mm_set1_epi16(0x07E0);
  // All ones or all zeros in every lane, so that it can be combined with the comparison below as a
  // mask.
  const __m128i wholeOk = _mm_set1_epi16(kWholeAlpha || alpha >= 255 ? -1 : 0);
  const __m128i alphaLanes = _mm_set1_epi16(int16_t(alpha));
  for (; i + 8 <= n; i += 8) {
    // Unaligned loads, because a run can start at any pixel.
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i a = _mm_and_si128(sp, m15);
    const __m128i w = kWholeAlpha ? a : _mm_srli_epi16(_mm_mullo_epi16(alphaLanes, a), 8);
    const __m128i r4 = _mm_srli_epi16(sp, 12);
    const __m128i g4 = _mm_and_si128(_mm_srli_epi16(sp, 8), m15);
    const __m128i b4 = _mm_and_si128(_mm_srli_epi16(sp, 4), m15);
    const __m128i r5 = _mm_or_si128(_mm_slli_epi16(r4, 1), _mm_srli_epi16(r4, 3));
    const __m128i g6 = _mm_or_si128(_mm_slli_epi16(g4, 2), _mm_slli_epi16(_mm_srli_epi16(g4, 3), 1));
    const __m128i b5 = _mm_or_si128(_mm_slli_epi16(b4, 1), _mm_srli_epi16(b4, 3));
    const __m128i d5 = _mm_srli_epi16(dp, 11), dg = _mm_and_si128(dp, mGreen), d5b = _mm_and_si128(dp, m31);
    // The arithmetic shift keeps the sign and rounds down: going from 20 to 0 with weight 5 gives
    // -100 >> 4 = -7, hence 13. Rounding toward zero would give 14 and differ from the plain rule.
    const __m128i red =
        _mm_add_epi16(d5, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_slli_epi16(r4, 1), d5), w), 4));
    // The widest product of the rule: the difference is at most 2016 either way, and 2016 * 15 =
    // 30240 still fits a signed 16-bit lane.
    const __m128i green = _mm_and_si128(
        _mm_add_epi16(dg, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_slli_epi16(g6, 5), dg), w), 4)), mGreen);
    const __m128i blue = _mm_add_epi16(d5b, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b5, d5b), w), 4));
    const __m128i blended = _mm_or_si128(
        green, _mm_or_si128(_mm_slli_epi16(_mm_and_si128(red, m31), 11), _mm_and_si128(blue, m31)));
    const __m128i widened = _mm_or_si128(_mm_slli_epi16(r5, 11), _mm_or_si128(_mm_slli_epi16(g6, 5), b5));
    // Both results are computed for each lane, and this mask picks the widened colour where it is
    // set and the blended one elsewhere.
    const __m128i whole = _mm_and_si128(_mm_cmpeq_epi16(a, m15), wholeOk);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(whole, widened), _mm_andnot_si128(whole, blended)));
  }
#endif
  // Finishes what the groups of eight leave, 3 pixels of a run of 19, or does the whole run when
  // SSE2 is not compiled in.
  for (; i < n; ++i) d[i] = one(d[i], s[i]);
}
}  // namespace

uint16_t KRBlend4444(uint16_t d, uint16_t s) {
  const int a = s & 15;
  if (a == 15) return KRWiden4444(s);
  if (a == 0) return d;
  return blend4444(d, s, a);
}

uint16_t KRBlend4444Alpha(uint16_t d, uint16_t s, int alpha) {
  const int a = s & 15;
  // Needed at 255 as well as 256: (255 * 15) >> 8 is 14, so the weight alone would leave some of
  // the background in an opaque pixel.
  if (a >= 15 && alpha >= 255) return KRWiden4444(s);
  if (a == 0) return d;
  return blend4444(d, s, (alpha * a) >> 8);
}

uint16_t KRBlendAddPixel565(uint16_t d, uint16_t colour, int alpha) { return KRAdd565(d, colour, alpha); }

uint16_t KRBlendPixel(uint16_t d, uint16_t s, int format, int alpha, int additive) {
  if (alpha <= 0) return d;
  // The format is tested before the additive flag, so a 4444 pixel is blended by its alpha even
  // when additive is set. KRDrawBlobTo16() chooses in the same order.
  if (format == kKRBlobFormat4444) return alpha >= 256 ? KRBlend4444(d, s) : KRBlend4444Alpha(d, s, alpha);
  if (additive) return KRAdd565(d, s, alpha);
  if (alpha >= 256) return s;
  return KRBlend565(d, s, alpha);
}

// ---------------------------------------------------------------------------
// Drawing

KRStatus KRDrawBlobTo16(uint16_t* pixels, uint16_t* mask, int pitch, int planeWidth, int planeHeight,
                        const KRBlob* blob, int x, int y, const KRRect* src, uint16_t flags, int alpha) {
  if (!pixels || !blob) return kKRErrGeneral;
  if (alpha <= 0) return kKROk;
  // Full strength is 256, and the tests for whole copies below rely on nothing being larger.
  if (alpha > 256) alpha = 256;
  KRRect r;
  // A pitch smaller than the width would make rows overlap, so nothing is drawn; this counts as
  // success, as does a blob wholly outside the plane.
  if (pitch < planeWidth || !prepare(blob, src, x, y, flags, planeWidth, planeHeight, r)) return kKROk;
  // The mask is passed on only for blobs with a run list; a blob without one leaves it unchanged.
  const Target16 t{pixels, blob->runList ? mask : nullptr, pitch};
  if (blob->format == kKRBlobFormat4444) {
    if (alpha >= 256)
      walk16(t, blob, x, y, r, flags,
             [](uint16_t* d, const uint16_t* s, int n, int step) { blend4444Span<true>(d, s, n, step, 256); });
    else
      walk16(t, blob, x, y, r, flags,
             [alpha](uint16_t* d, const uint16_t* s, int n, int step) { blend4444Span<false>(d, s, n, step, alpha); });
  } else if (flags & kKRBlobAdditive) {
    walk16(t, blob, x, y, r, flags, eachPixel([alpha](uint16_t& d, uint16_t s) { d = KRAdd565(d, s, alpha); }));
  } else if (alpha >= 256) {
    walk16(t, blob, x, y, r, flags, copySpan);
  } else {
    walk16(t, blob, x, y, r, flags, eachPixel([alpha](uint16_t& d, uint16_t s) { d = KRBlend565(d, s, alpha); }));
  }
  return kKROk;
}

KRStatus KRDrawBlobTo32(uint32_t* pixels, int pitch, int planeWidth, int planeHeight, const KRBlob* blob, int x,
                        int y, const KRRect* src, uint16_t flags, int alpha) {
  if (!pixels || !blob) return kKRErrGeneral;
  if (alpha <= 0) return kKROk;
  if (alpha > 256) alpha = 256;
  KRRect r;
  const int pitch32 = pitch / 2;  // the pitch counts 16-bit units
  if (pitch32 < planeWidth || !prepare(blob, src, x, y, flags, planeWidth, planeHeight, r)) return kKROk;
  walk32(pixels, pitch32, blob, x, y, r, flags, [alpha](uint32_t& d, uint32_t s) {
    const int a = int(s >> 24);
    // Opaque pixels at 255 or more are stored whole, and pixels with alpha 0 are left out. Others
    // are weighted: 200 at a draw alpha of 128 gives 100.
    if (a == 255 && alpha >= 255) {
      d = s | 0xFF000000u;
    } else if (a) {
      d = KRBlend8888(d, s, ((alpha * a) >> 8) & 255);
    }
  });
  return kKROk;
}

KRStatus KRDrawBlobPtr(const KRBlob* blob, int x, int y, uint16_t flags, int alpha) {
  if (!blob || !blob->loaded) return kKRErrGeneral;
  KRPlane* p = KRGetDrawPlane();
  if (!p || !p->pixels16()) return kKRErrGeneral;
  if (p->bitsPerPixel != 16 && p->bitsPerPixel != 32) return kKRErrSpriteInactive;
  KRRect src{0, 0, blob->width, blob->height};
  // The first of two cuts, by the current clip mode. It changes src, x and y together, and the
  // draw functions then cut that result to the plane.
  if (!(flags & kKRBlobNoClip) && _ClipBlob(blob, src, x, y, flags) == 0) return kKROk;
  if (p->bitsPerPixel == 16)
    return KRDrawBlobTo16(p->pixels16(), p->mask16(), p->pitch, p->width, p->height, blob, x, y, &src, flags, alpha);
  return KRDrawBlobTo32(p->pixels32(), p->pitch, p->width, p->height, blob, x, y, &src, flags, alpha);
}

KRStatus KRDrawBlob(int blobId, int x, int y, uint16_t flags, int alpha) {
  // The id is checked against the map's length before the lookup; a null or unloaded blob is
  // refused in KRDrawBlobPtr().
  if (blobId < 0 || blobId >= KRGetBlobMapLength()) return kKRErrGeneral;
  return KRDrawBlobPtr(KRGetBlob(blobId), x, y, flags, alpha);
}

// Draws in list order at full strength, on 16-bit planes only. A null list or a count of 0
// succeeds without drawing.
KRStatus KRDrawBlobs(int count, const KRBlobDrawEntry* list) {
  KRPlane* p = KRGetDrawPlane();
  if (!p || !p->pixels16()) return kKRErrGeneral;
  if (p->bitsPerPixel != 16) return kKRErrSpriteInactive;
  for (int i = 0; i < count && list; ++i) {
    const KRBlobDrawEntry& e = list[i];
    const KRBlob* b = KRGetBlob(e.id);
    // Ends the whole list with an error, but the entries before it are already on the plane; an
    // entry that is merely clipped away is skipped.
    if (!b || !b->loaded) return kKRErrGeneral;
    // Copies, because _ClipBlob() moves the position and the list is const.
    int x = e.x, y = e.y;
    KRRect src{0, 0, b->width, b->height};
    if (!(e.flags & kKRBlobNoClip) && _ClipBlob(b, src, x, y, e.flags) == 0) continue;
    KRDrawBlobTo16(p->pixels16(), p->mask16(), p->pitch, p->width, p->height, b, x, y, &src, e.flags, 256);
  }
  return kKROk;
}

// ---------------------------------------------------------------------------
// Plotting

void KRLLPlot(int x, int y, uint32_t colour) {
  KRPlane* p = KRGetDrawPlane();
  // Points are tested against the plane alone; the clip mode and its rectangle play no part in
  // plotting.
  if (!p || !p->pixels16() || x < 0 || y < 0 || x >= p->width || y >= p->height) return;
  if (p->bitsPerPixel == 32)
    p->pixels32()[size_t(y) * (p->pitch / 2) + x] = colour;
  else if (p->bitsPerPixel == 16)
    p->pixels16()[size_t(y) * p->pitch + x] = uint16_t(colour);
}

void KRLLPlotList(const KRPlotPoint* list, int count) {
  KRPlane* p = KRGetDrawPlane();
  // Unlike KRLLPlot(), the list form draws on 16-bit planes only and does nothing at other depths.
  if (!p || !p->pixels16() || p->bitsPerPixel != 16 || !list) return;
  for (int i = 0; i < count; ++i) {
    const KRPlotPoint& e = list[i];
    // A point outside the plane is skipped by itself, and the rest of the list is still plotted.
    if (e.x < 0 || e.y < 0 || e.x >= p->width || e.y >= p->height) continue;
    p->pixels16()[size_t(e.y) * p->pitch + e.x] = uint16_t(e.colour);
  }
}

void KRPlot(int x, int y, uint32_t colour) { KRLLPlot(x, y, colour); }
void KRPlotList(const KRPlotPoint* list, int count) { KRLLPlotList(list, count); }
