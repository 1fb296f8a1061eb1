// A picture.
#include "krf/gadgets/krf_gadget_graphic.h"

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_graphic";
}  // namespace

CKRFGadgetGraphic::CKRFGadgetGraphic() : CKRFGadgetGraphic(nullptr) {}

CKRFGadgetGraphic::CKRFGadgetGraphic(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtGrphc");
  // With no image, layout() skips the sizing and draw() does nothing.
  value_ = kKRFNoImage;
}

KRStatus CKRFGadgetGraphic::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    value_ = tmpl->graphic.image;
    alpha_ = tmpl->graphic.alpha;
    requestedWidth_ = tmpl->graphic.width;
    requestedHeight_ = tmpl->graphic.height;
  }
  layout();
  return 0;
}

void CKRFGadgetGraphic::layout() {
  CKRFGadget::layout();
  if (value_ != kKRFNoImage) {
    // 0xFFFF asks for the image's own size, separately for width and height. Padding counts on
    // both sides: a 40-wide image with padding 3 gives a width of 46.
    int width = requestedWidth_ != 0xFFFF ? requestedWidth_ : KRFImageWidth(graphics_, image());
    int height = requestedHeight_ != 0xFFFF ? requestedHeight_ : KRFImageHeight(graphics_, image());
    rect_.width = int16_t(width + 2 * padding_);
    rect_.height = int16_t(height + 2 * padding_);
  }
  // Needs the final width, so it follows the sizing.
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

void CKRFGadgetGraphic::draw(const KRRect& rect, int alpha) {
  if (value_ == kKRFNoImage || !graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  // The image is not scaled. In a 100-wide rect a 40-wide image starts 30 in; a 120-wide one
  // starts at -10 and overhangs both sides.
  int x = rect.x + (rect.width - KRFImageWidth(graphics_, image())) / 2;
  int y = rect.y + (rect.height - KRFImageHeight(graphics_, image())) / 2;
  graphics_->drawImage(image(), x, y, 0, KRFAlphaAdd(alpha_, alpha));
}

void CKRFGadgetGraphic::setValue(uint32_t imageId) {
  // The new image may differ in size, so the old and the new rectangle are both marked.
  invalidate();
  value_ = imageId;
  layout();
  invalidate();
}

int16_t CKRFGadgetGraphic::serialise(KRStream* stream) {
  // Reading replaces the id without a layout; the handler's serialise() calls layout() on the
  // gadget afterwards.
  KRStatus st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, value_, 1));
  if (st < 0) return st;
  return CKRFGadget::serialise(stream);
}
