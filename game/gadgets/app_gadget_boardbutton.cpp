/*
 * Sizes and draws a button whose caption is laid out tile by tile. The shared game button calls
 * measureSize() whenever it lays out, and draw() then walks the caption with the same step(), so
 * the tiles fill exactly the measured width. Both must keep using step(), or the tiles and the
 * button's rectangle drift apart.
 */
#include "game/gadgets/app_gadget_boardbutton.h"

#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kSource = ".\\app_gadget_boardbutton";

}  // namespace

CAppGadgetBoardButton::CAppGadgetBoardButton() : CAppGadgetBoardButton(nullptr) {}

CAppGadgetBoardButton::CAppGadgetBoardButton(CKRFObject* parent)
    : CAppGadgetGameButton(parent, "gdtButt3", kSource) {}

KRStatus CAppGadgetBoardButton::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = CAppGadgetGameButton::create(tmpl);
  if (st < 0) return st;
  visible_ = 1;
  return 0;
}

int CAppGadgetBoardButton::step() const {
  return KRFImageWidth(graphics_, kTile) + KRFLayoutValue(applayout::kBoardButtonStep);
}

void CAppGadgetBoardButton::measureSize() {
  int length = text_ ? KRStrLen(text_) : 0;
  // The last tile has no gap after it, so one gap is taken off. With tiles 20 wide and a gap of 2,
  // three characters give 22 * 3 - 2 = 64. Spaces count like letters.
  int width = length > 0 ? step() * length - KRFLayoutValue(applayout::kBoardButtonStep) : 0;
  rect_.width = int16_t(width > 0 ? width : 0);
  rect_.height = int16_t(KRFImageHeight(graphics_, kTile));
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

void CAppGadgetBoardButton::drawFocus(const KRRect& rect, int alpha) {
  (void)rect;
  (void)alpha;
}

void CAppGadgetBoardButton::draw(const KRRect& rect, int alpha) {
  (void)alpha;
  if (!graphics_ || !text_ || !text_[0] || !graphics_->isRectRecordDirty(rect)) return;
  int x = rect.x + KRFLayoutValue(applayout::kBoardButtonPenX);
  const int y = rect.y + KRFLayoutValue(applayout::kBoardButtonPenY);
  int band = KRFLayoutValue(applayout::kBoardButtonGlyphBand);
  int glyphTop = KRFLayoutValue(applayout::kBoardButtonGlyphDrop);
  if (pressed_) {
    // A pressed letter is centred over the whole width of the pressed tile and drawn lower.
    band = KRFImageWidth(graphics_, kPressedTile);
    glyphTop += KRFLayoutValue(applayout::kBoardButtonSink);
  }
  const uint16_t tile = pressed_ ? kPressedTile : focused_ ? kFocusedTile : kTile;
  // Tiles stand as far apart as the measured width has them.
  const int advance = step();
  for (const char16_t* c = text_; *c; ++c, x += advance) {
    // The loop still advances x, which leaves the gap.
    if (*c == u' ') continue;
    graphics_->drawImage(tile, x, y, 0, 255);
    if (*c >= u'A' && *c <= u'Z') {
      // "A" is 65, so its picture is 85 + 65 = 150.
      uint16_t glyph = uint16_t(kGlyphBase + *c);
      graphics_->drawImage(glyph, x + (band - KRFImageWidth(graphics_, glyph)) / 2, y + glyphTop, 0, 255);
    } else if (fonts_) {
      const char16_t one[2] = {*c, 0};
      fonts_->drawTextLine(one, x, y + glyphTop, band, 1, kFont, 255);
    }
  }
}
