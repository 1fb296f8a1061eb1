// The avatar gadget: an avatar's layers drawn into the gadget's rectangle.
#include <algorithm>

#include "game/avatars/app_avatar.h"
#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/graphics/krf_graphics.h"

namespace {

// Turns an avatar's gender, parts, mood and animation frame into a list of picture numbers and
// paints them over one another in the gadget's rectangle. layerImages() does the arithmetic from
// the kBases table, and draw() paints the result in array order, so the first entry lies at the
// back. The avatar advances elsewhere; the gadget just reads its current state.
constexpr const char* kSource = ".\\app_gadget_avatar";
constexpr uint32_t kInitialState = 65537;  // two 16-bit halves of 1

// The first picture of each strip, by gender (index 0 and 1); the strips
// chosen by part 1 hold one row per variant.
struct Bases {
  // Indexed by part(0), so kPartRange[0] may not exceed 3. The bases lie one strip apart: for
  // gender 0 the faces start at 1505, 1522 and 1539, which is kFaces (17) pictures each.
  uint16_t body[3], face[3], faceArms[3], faceDismay[3];
  uint16_t clothes, hair, extra, armsRest, arms, armsUp, armsDismay;
  uint16_t spinBody[3], spinFace[3];
  uint16_t spinClothes, spinHair, spinArms, spinExtra;
};

// The values are assigned by position, so the order must follow the fields of Bases.
constexpr Bases kBases[2] = {
    {{1280, 1285, 1290}, {1505, 1522, 1539}, {1604, 1608, 1612}, {3152, 3160, 3168},
     1220, 1295, 1345, 1349, 1373, 1556, 3056,
     {1916, 1921, 1926}, {2011, 2016, 2021},
     1616, 2026, 1951, 1931},
    {{884, 889, 894}, {1109, 1126, 1143}, {1208, 1212, 1216}, {3032, 3040, 3048},
     824, 899, 949, 953, 977, 1160, 2936,
     {2576, 2581, 2586}, {2671, 2676, 2681},
     2276, 2686, 2611, 2591},
};

// Pictures per strip: a picture index beyond its strip would show another
// part's picture, so every index is kept inside.
constexpr uint32_t kMoods = 5;        // body + mood
constexpr uint32_t kFaces = 17;       // face + face frame
constexpr uint32_t kArmsUpFrames = 4;  // arms and faces of animations 11 and 12
// Both animations share this strip: kDismay uses frame values 1 to 3 and kDismayAlt 4 to 8, which
// become pictures 0 to 7.
constexpr uint32_t kDismayFrames = 8;  // arms and faces of animations 14 and 15
constexpr uint32_t kArmsFrames = 11;   // arms of animations 2-8 and 10
constexpr uint32_t kSpinFrames = CAppAvatar::kSpinFrames;

// The count must be at least 1, because count - 1 would wrap at 0. A value of 7 in a strip of 5
// gives 4.
uint32_t within(uint32_t value, uint32_t count) { return std::min(value, count - 1); }

}  // namespace

CAppGadgetAvatar::CAppGadgetAvatar() : CAppGadgetAvatar(nullptr) {}

CAppGadgetAvatar::CAppGadgetAvatar(CKRFObject* parent) : CKRFGadget(parent) { setName("gavatar"); }

KRFGadgetTemplate CAppGadgetAvatar::makeTemplate(uint16_t id, int16_t x, int16_t y, uint16_t width, uint16_t height,
                                                 uint32_t alignment) {
  KRFGadgetTemplate t;
  t.id = id;
  t.kind = kKind;
  t.x.position = x;
  t.y.position = y;
  t.alignment = alignment;
  t.graphic.width = width;
  t.graphic.height = height;
  return t;
}

KRStatus CAppGadgetAvatar::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  state_ = kInitialState;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    // The rectangle holds signed 16-bit sizes. A width of 40000 would turn negative, so it becomes
    // 0 instead.
    rect_.width = tmpl->graphic.width > 0x7FFF ? int16_t(0) : int16_t(tmpl->graphic.width);
    rect_.height = tmpl->graphic.height > 0x7FFF ? int16_t(0) : int16_t(tmpl->graphic.height);
  }
  // Needs the width set above, since the horizontal position is worked out from it.
  layout();
  invalidate();
  return 0;
}

void CAppGadgetAvatar::layout() {
  CKRFGadget::layout();
  rect_.x = alignedX(rect_.width);
  // The vertical position is taken as it stands, without alignment, so whoever builds the template
  // must centre it.
  rect_.y = yAnchor_.position;
  invalidate();
}

int16_t CAppGadgetAvatar::serialise(KRStream* stream) {
  if (!stream) return kKRErrGeneral;
  // Goes through a local copy, so a failed read leaves state_ as it was.
  uint32_t state = state_;
  KRStatus st = KRStreamSerialiseLong(stream, state, 1);
  if (st < 0) return KRFReported(this, kSource, __LINE__, st);
  state_ = state;
  return 0;
}

// Returns the number of layers written, at most 6 on either path: five plus the extra when
// spinning, otherwise three, the extra, arms and a face.
int CAppGadgetAvatar::layerImages(const CAppAvatar& a, uint16_t out[6]) {
  const Bases& b = kBases[a.gender() ? 1 : 0];
  const uint32_t p1 = within(a.part(0), CAppAvatar::kPartRange[0]);
  // These are not clamped here; they rely on the avatar keeping its parts within kPartRange.
  const uint32_t p2 = a.part(1), p3 = a.part(2), p4 = a.part(3), p5 = a.part(4), p6 = a.part(5);
  const bool extra = p6 != CAppAvatar::kNoExtraLayer && p6 < CAppAvatar::kPartRange[5];
  int n = 0;
  if (a.isSpinning()) {
    const uint32_t f = within(a.frame(), kSpinFrames);
    out[n++] = uint16_t(b.spinBody[p1] + f);
    out[n++] = uint16_t(b.spinClothes + kSpinFrames * (p4 + 5 * p5) + f);
    out[n++] = uint16_t(b.spinHair + kSpinFrames * (p2 + 10 * p3) + f);
    out[n++] = uint16_t(b.spinArms + kSpinFrames * p5 + f);
    out[n++] = uint16_t(b.spinFace[p1] + f);
    if (extra) out[n++] = uint16_t(b.spinExtra + kSpinFrames * p6 + f);
    return n;
  }
  const uint32_t v = a.getFrameValue();
  // Frame values count from 1 and pictures from 0; a value of 0 means no frame and falls back to
  // the first picture.
  const uint32_t w = v ? v - 1 : 0;
  const uint32_t e = a.getFaceFrame();
  out[n++] = uint16_t(b.body[p1] + within(a.mood(), kMoods));
  // Rows of 5: for gender 0, p4 = 2 and p5 = 3 give 1220 + 2 + 15 = 1237.
  out[n++] = uint16_t(b.clothes + p4 + 5 * p5);
  out[n++] = uint16_t(b.hair + p2 + 10 * p3);
  if (extra) out[n++] = uint16_t(b.extra + p6);
  switch (a.animation()) {
    case CAppAvatar::kIdle:
    case CAppAvatar::kFidgetBlink:
      // Two pictures per p5 value: the first is for resting, the second for kFidgetFace.
      out[n++] = uint16_t(b.armsRest + 2 * p5);
      break;
    case CAppAvatar::kFidgetFace:
      out[n++] = uint16_t(b.armsRest + 2 * p5 + 1);
      out[n++] = uint16_t(b.face[p1] + within(e, kFaces));
      break;
    case CAppAvatar::kFidgetArmsUp:
    case CAppAvatar::kFidgetArmsOut:
      out[n++] = uint16_t(b.armsUp + kArmsUpFrames * p5 + within(w, kArmsUpFrames));
      out[n++] = uint16_t(b.faceArms[p1] + within(e, kArmsUpFrames));
      break;
    case CAppAvatar::kDismay:
    case CAppAvatar::kDismayAlt:
      out[n++] = uint16_t(b.armsDismay + kDismayFrames * p5 + within(w, kDismayFrames));
      // Uses w, not e, because getFaceFrame() returns the dismay values still counted from 1.
      out[n++] = uint16_t(b.faceDismay[p1] + within(w, kDismayFrames));
      break;
    default:
      out[n++] = uint16_t(b.arms + kArmsFrames * p5 + within(w, kArmsFrames));
      if (v != 0) out[n++] = uint16_t(b.face[p1] + within(e, kFaces));
      break;
  }
  return n;
}

void CAppGadgetAvatar::draw(const KRRect& rect, int alpha) {
  (void)alpha;
  if (!graphics_ || !avatar_ || !shown_ || !graphics_->isRectRecordDirty(rect)) return;
  uint16_t layers[6];
  const int n = layerImages(*avatar_, layers);
  graphics_->flip();
  // Confines the layers to the gadget; the clip is reset afterwards so that later drawing is not
  // cut.
  graphics_->setClipRectRecord(rect);
  for (int i = 0; i < n; ++i) graphics_->drawImage(layers[i], rect.x, rect.y, 0, 255);
  graphics_->flip();
  graphics_->resetClipRect();
}
