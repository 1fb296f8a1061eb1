// The divider bar.
#include "krf/gadgets/krf_gadget_divider.h"

#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_divider";
}  // namespace

CKRFGadgetDivider::CKRFGadgetDivider() : CKRFGadgetDivider(nullptr) {}

CKRFGadgetDivider::CKRFGadgetDivider(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtDvdr"); }

// A null template is allowed: the images stay at 0xFFFF and alpha at 255. The images are copied
// before layout(), which takes the height from images_[0].
KRStatus CKRFGadgetDivider::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    for (int i = 0; i < 3; ++i) images_[i] = tmpl->divider.images[i];
    alpha_ = tmpl->divider.alpha;
  }
  layout();
  return 0;
}

void CKRFGadgetDivider::layout() {
  // Called before and after rect_ changes, so both the area the bar leaves and the one it takes
  // are marked.
  invalidate();
  CKRFGadget::layout();
  // Across the parent's whole outer width, in its client coordinates.
  if (parentHandler_) {
    // With the parent at x 20 and its client area at 28, x is -8, which puts the bar back on the
    // parent's outer edge.
    rect_.x = int16_t(parentHandler_->rect().x - parentHandler_->clientRect().x);
    rect_.width = parentHandler_->rect().width;
  } else {
    rect_.x = 0;
    rect_.width = int16_t(graphics_ ? graphics_->getScreenWidth() : 0);
  }
  rect_.y = yAnchor_.position;
  rect_.height = int16_t(KRFImageHeight(graphics_, images_[0]));
  invalidate();
}

void CKRFGadgetDivider::draw(const KRRect& rect, int alpha) {
  int a = KRFAlphaScale(alpha_, alpha);
  if (a < 1 || !graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  int leftEnd = rect.x + KRFImageWidth(graphics_, images_[0]);
  int rightX = rect.x + rect.width - KRFImageWidth(graphics_, images_[2]);
  graphics_->drawImage(images_[0], rect.x, rect.y, 0, a);
  graphics_->drawImage(images_[2], rightX, rect.y, 0, a);
  // Caps that meet leave no middle. In a rect at x 0, 200 wide, with 10-pixel caps, the tiles fill
  // 10 to 190.
  if (rightX <= leftEnd || !graphics_->isRectDirty(leftEnd, rect.y, rightX - leftEnd, rect.height)) return;
  graphics_->flip();
  // Keeps the last tile from running over the right cap, which is already drawn.
  graphics_->setClipRect(leftEnd, rect.y, rightX - leftEnd, rect.height);
  KRFTileImage(graphics_, images_[1], leftEnd, rightX, rect.y, a);
  graphics_->flip();
  graphics_->resetClipRect();
}
