/*
 * Gives a push button a width from the layout table instead of from its caption, and shifts it
 * sideways through whichever part of its x anchor is in force.
 */
#include "game/gadgets/app_gadget_mybutton.h"

#include <algorithm>

#include "krf/gadgets/krf_gadget_template.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "layout/app_layout_index.h"

namespace {
constexpr const char* kSource = ".\\app_gadget_mybutton";
}  // namespace

CAppGadgetMyButton::CAppGadgetMyButton() : CAppGadgetMyButton(nullptr) {}

CAppGadgetMyButton::CAppGadgetMyButton(CKRFObject* parent) : CAppGadgetGameButton(parent, "gdtButt2", kSource) {}

void CAppGadgetMyButton::measureSize() {
  // Without a font the line height counts as 0, so the left cap's picture decides the height.
  int lineHeight = font_ != 0xFFFF && fonts_ ? fonts_->getLineHeight(font_) : 0;
  int height = std::max(lineHeight, KRFImageHeight(graphics_, images_[kNormal * 3 + kLeft]));
  rect_.width = int16_t(KRFLayoutValue(applayout::kPushButtonWidth) + 2 * padding_);
  rect_.height = int16_t(height + 2 * padding_);
  // alignedX takes the final width, so the width comes first.
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

void CAppGadgetMyButton::moveBy(int16_t dx) {
  // An anchored axis keeps its anchor and moves by its offset.
  if (xAnchor_.anchored) {
    xAnchor_.offset = int16_t(xAnchor_.offset + dx);
  } else {
    xAnchor_.position = int16_t(xAnchor_.position + dx);
  }
  layout();
}
