// The two frame renderers: the standard nine-piece frame with its title
// bar, and the full-screen frame with its tiled title bar and caption
// buttons.
#include "krf/forms/krf_form_core.h"

#include <algorithm>

#include "host/bytes.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {

// Works out where a form's frame, title, background and content lie on the screen, and paints
// them. A renderer reads its settings from the form it is bound to and writes the results into
// that form's public rectangles, which drawing later reads, so layout has to come before draw. In
// the standard frame, layout builds outward from the content size stored by setSize, and the title
// is measured after that. The full-screen frame takes its sizes from the screen and also keeps
// caption button state, which its layout, drawing and pen handling share.
constexpr uint16_t kNone = 0xFFFF;

// a rounded up to whole tiles of b; a tile of no size counts as 1.
int roundUpToTiles(int a, int b) {
  // The clamp avoids a division by zero when an image has no size. For a = 100 and b = 32 the
  // result is 131 / 32 * 32 = 128; a negative a is cut towards zero, so -5 with tiles of 4 gives
  // -4.
  if (b < 1) b = 1;
  if (a <= 0) return (a / b) * b;
  return (a + b - 1) / b * b;
}

// The right and bottom edges count as inside: a rectangle at x 0 with width 10 accepts x from 0 to
// 10.
bool contains(const KRRect& r, int x, int y) {
  return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

// Draws the image down a column from fromY while short of toY.
void tileDown(CKRFGraphics* g, uint16_t image, int x, int fromY, int toY, int alpha) {
  const int h = KRFImageHeight(g, image);
  // A height of 0 would never advance y, and the loop below would not end.
  if (h < 1) return;
  for (int y = fromY; y < toY; y += h) g->drawImage(image, x, y, 0, alpha);
}

// Layout sums run in int and are narrowed here, since the rectangle fields are 16 bits wide and
// brace initialisation refuses an implicit narrowing.
int16_t i16(int v) { return int16_t(v); }

}  // namespace

// The form is both the parent object and the plain pointer form_, which the methods here
// dereference without a null check.
CKRFFormCore::CKRFFormCore(CKRFForm* form) : CKRFObject(form), form_(form) {}

CKRFFormCore::~CKRFFormCore() = default;

int CKRFFormCore::imageWidth(uint16_t image) const { return KRFImageWidth(form_->graphics(), image); }

int CKRFFormCore::imageHeight(uint16_t image) const { return KRFImageHeight(form_->graphics(), image); }

// Without graphics the screen measures 0, so layout arithmetic still runs.
int CKRFFormCore::screenWidth() const { return form_->graphics() ? form_->graphics()->getScreenWidth() : 0; }

int CKRFFormCore::screenHeight() const { return form_->graphics() ? form_->graphics()->getScreenHeight() : 0; }

// Without graphics nothing counts as dirty.
bool CKRFFormCore::dirty(const KRRect& r) const {
  return form_->graphics() && form_->graphics()->isRectRecordDirty(r);
}

// ---------------------------------------------------------------------------
// The standard frame.

void CKRFFormCoreStandard::setSize(uint16_t widthIndex, uint16_t heightIndex) {
  // The arguments are layout-table indexes, not pixels. An auto-height form starts at height 0,
  // because its height comes from its gadgets once they are laid out.
  form_->contentRect.width = KRFLayoutValue(widthIndex);
  form_->contentRect.height = form_->hasAutoHeight() ? int16_t(0) : KRFLayoutValue(heightIndex);
}

void CKRFFormCoreStandard::layout() {
  CKRFForm& f = *form_;
  KRRect& content = f.contentRect;
  KRRect& frame = f.frameRect;
  KRRect& back = f.backgroundRect;
  // This centring decides the place of a form without frame images. With a frame, both values are
  // replaced further down from the frame's own position.
  content.x = i16((screenWidth() - content.width) / 2);
  content.y = i16((screenHeight() - content.height) / 2);
  if (f.frameImage(0) == kNone) {
    frame = content;
    back = content;
    if (f.getTitle() && f.fonts()) {
      const int g = f.fonts()->getLineHeight(f.titleFont());
      // The title has no bar of its own here, so frame and background both grow upwards by one
      // text line: the top moves up by g and the height gains g.
      for (KRRect* r : {&frame, &back}) {
        r->y = i16(r->y - g);
        r->height = i16(r->height + g);
      }
    }
  } else {
    // Frame images run clockwise from the top left corner: 0, 2, 4 and 6 are corners, and 1, 3, 5
    // and 7 are the top, right, bottom and left edges. frame.x and frame.y are read but not set in
    // this branch, so the frame keeps its current corner.
    const int cornerW = imageWidth(f.frameImage(0)), cornerH = imageHeight(f.frameImage(0));
    // The background is widened to whole edge tiles so that the top edge fits exactly between the
    // corners. Content 100 wide with 32-pixel tiles gives 128, and two 10-pixel corners make the
    // frame 148.
    back.width = i16(roundUpToTiles(content.width, imageWidth(f.frameImage(1))));
    frame.width = i16(cornerW + imageWidth(f.frameImage(2)) + back.width);
    back.x = i16(frame.x + (frame.width - back.width) / 2);
    back.height = i16(roundUpToTiles(content.height, imageHeight(f.frameImage(3))));
    frame.height = i16(back.height + imageHeight(f.frameImage(4)) + cornerH);
    back.y = i16(frame.y + cornerH);
    const uint16_t cap = f.titleImage(0);
    // A title cap taller than the corner needs more room, added in whole tiles of the left edge: a
    // cap of 40 over a corner of 24 with 10-pixel tiles adds 20 to background and frame alike.
    if (cap != kNone && imageHeight(cap) > cornerH) {
      const int excess = roundUpToTiles(imageHeight(cap) - cornerH, imageHeight(f.frameImage(7)));
      back.height = i16(back.height + excess);
      frame.height = i16(frame.height + excess);
    }
  }
  // The title starts with no size at the frame's top left corner; measureTitle later sets the
  // width, height and x but leaves this y alone.
  f.titleRect = KRRect{frame.x, frame.y, 0, 0};
  // The content is centred in what rounding to tiles added: 100 in a 148-pixel frame starts 24
  // pixels in.
  content.x = i16(frame.x + (frame.width - content.width) / 2);
  content.y = i16(back.y + (back.height - content.height) / 2);
  // Gadgets are placed from the content origin, so this has to follow the final content position.
  f.placeGadgets();
  // A move by nothing with the clamp argument set, made last because it works on the finished
  // rectangles.
  f.move(0, 0, 1);
}

void CKRFFormCoreStandard::measureTitle() {
  CKRFForm& f = *form_;
  const char16_t* title = f.getTitle();
  // Without a title the rectangle keeps the zero size that layout gave it.
  if (!title) return;
  CKRFFontManager* fonts = f.fonts();
  const int textWidth = fonts ? fonts->getTextWidth(title, f.titleFont()) : 0;
  int width = textWidth;
  int height = fonts ? fonts->getLineHeight(f.titleFont()) : 0;
  if (f.frameImage(0) != kNone) height = std::max(height, imageHeight(f.frameImage(0)));
  const uint16_t cap = f.titleImage(0);
  if (cap != kNone) {
    const int middle = imageWidth(f.titleImage(1));
    // Counts the middle tiles needed to cover the text: 100 pixels of text over 16-pixel tiles
    // gives 115 / 16 = 7 tiles, or 112 pixels, plus both caps. The test guards against dividing by
    // a middle image of no width.
    const int n = middle > 0 ? (textWidth + middle - 1) / middle : 1;
    width = n * middle + imageWidth(cap) + imageWidth(f.titleImage(2));
    height = std::max(height, imageHeight(cap));
  }
  f.titleRect.width = i16(width);
  f.titleRect.height = i16(height);
  // Centres the title over the content, so contentRect must already be laid out.
  f.titleRect.x = i16(f.contentRect.x + (f.contentRect.width - width) / 2);
}

void CKRFFormCoreStandard::draw() {
  CKRFForm& f = *form_;
  CKRFGraphics* g = f.graphics();
  if (!g) return;
  // Form transparency is subtracted from the alpha of each part. With a form alpha of 155 the fade
  // is 100: a part at 255 is drawn at 155, and a part at 80 is not drawn at all.
  const int fade = 255 - f.formAlpha();
  if (f.backgroundAlpha() > fade && dirty(f.backgroundRect))
    g->fillRectRecord(f.backgroundRect, f.colour(), 0, f.backgroundAlpha() - fade);
  // The form's hook runs even when the background is clean, unlike in the full-screen frame, so an
  // override has to do its own dirty checks.
  f.drawBackground();

  const KRRect& frame = f.frameRect;
  const int frameAlpha = f.frameAlpha() - fade;
  if (f.frameImage(0) != kNone && frameAlpha > 0) {
    const int cornerW = imageWidth(f.frameImage(0)), cornerH = imageHeight(f.frameImage(0));
    const int rightX = frame.x + frame.width - imageWidth(f.frameImage(2));
    const int bottomY = frame.y + frame.height - imageHeight(f.frameImage(4));
    // The four border strips, all with the thickness of image 0. If any one is dirty the whole
    // frame is drawn again, while a change confined to the interior leaves it alone.
    const KRRect strips[4] = {
        {frame.x, frame.y, frame.width, i16(cornerH)},
        {frame.x, frame.y, i16(cornerW), frame.height},
        {frame.x, i16(bottomY), frame.width, i16(cornerH)},
        {i16(rightX), frame.y, i16(cornerW), frame.height},
    };
    if (std::any_of(std::begin(strips), std::end(strips), [&](const KRRect& r) { return dirty(r); })) {
      g->drawImage(f.frameImage(0), frame.x, frame.y, 0, frameAlpha);
      g->drawImage(f.frameImage(6), frame.x, bottomY, 0, frameAlpha);
      g->drawImage(f.frameImage(2), rightX, frame.y, 0, frameAlpha);
      g->drawImage(f.frameImage(4), rightX, bottomY, 0, frameAlpha);
      KRFTileImage(g, f.frameImage(1), frame.x + cornerW, rightX, frame.y, frameAlpha);
      KRFTileImage(g, f.frameImage(5), frame.x + cornerW, rightX, bottomY, frameAlpha);
      // Layout made the background height a multiple of the right edge tile, so without extra
      // title height that column ends exactly at the bottom corner.
      tileDown(g, f.frameImage(7), frame.x, frame.y + cornerH, bottomY, frameAlpha);
      tileDown(g, f.frameImage(3), rightX, frame.y + cornerH, bottomY, frameAlpha);
    }
  }

  const KRRect& t = f.titleRect;
  const int titleAlpha = f.titleAlpha() - fade;
  // This test also governs the text: once the title images have faded out, the text goes too,
  // whatever its own alpha.
  if (f.getTitle() && titleAlpha > 0 && dirty(t)) {
    const uint16_t cap = f.titleImage(0);
    if (cap != kNone) {
      const int rightCapX = t.x + t.width - imageWidth(f.titleImage(2));
      g->drawImage(cap, t.x, t.y, 0, titleAlpha);
      KRFTileImage(g, f.titleImage(1), t.x + imageWidth(cap), rightCapX, t.y, titleAlpha);
      if (f.titleImage(2) != kNone) g->drawImage(f.titleImage(2), rightCapX, t.y, 0, titleAlpha);
    }
    if (f.titleTextAlpha() > fade && f.fonts()) {
      CKRFFontManager* fonts = f.fonts();
      // Centres the text line vertically: a line of 20 in a title of 30 starts 5 pixels down.
      const int y = t.y + (t.height - fonts->getLineHeight(f.titleFont())) / 2;
      fonts->drawTextLine(f.getTitle(), t.x, y, t.width, 1, f.titleFont(), f.titleTextAlpha() - fade);
    }
  }
}

// ---------------------------------------------------------------------------
// The full-screen frame.

void CKRFFormCoreIForm::setSize(uint16_t, uint16_t) {
  // The layout indexes are ignored, since this form always covers the screen.
  form_->contentRect.width = i16(screenWidth());
  form_->contentRect.height = i16(screenHeight());
}

int32_t CKRFFormCoreIForm::loadFromResource(uint16_t length, const uint8_t* data) {
  namespace f = krf_form_resource::iform;
  // Checked before any member changes, so a short block leaves the renderer as it was. The reads
  // below rely on it, as the second button ends at 5 + 2 * 20 = 45 bytes.
  if (!data || length < kBlockSize) return kKRErrSizeMismatch;
  titleTile_ = be::u16(data + f::kTitleTile);
  titleTileAlpha_ = data[f::kTitleAlpha];
  backgroundTile_ = be::u16(data + f::kBackgroundTile);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* p = data + f::kButtons + i * f::kButtonSize;
    CaptionButton& b = buttons_[i];
    // The reset drops the old rectangle, caption and pressed state; the rectangle and caption come
    // back with layoutButton.
    b = CaptionButton{};
    b.present = p[f::kPresent] == 1 ? 1 : 0;
    b.command = be::u16(p + f::kCommand);
    b.textId = be::u16(p + f::kText);
    b.font = be::u16(p + f::kFont);
    b.alpha = p[f::kAlpha];
    for (int k = 0; k < 3; ++k) {
      b.normal[k] = be::u16(p + f::kNormal + 2 * k);
      b.pressed[k] = be::u16(p + f::kPressed + 2 * k);
    }
  }
  // Returns the number of bytes taken, which tells the caller where the rest of the block begins.
  return int32_t(kBlockSize);
}

void CKRFFormCoreIForm::layout() {
  CKRFForm& f = *form_;
  f.titleRect.x = 0;
  f.titleRect.y = 0;
  f.contentRect = KRRect{0, 0, i16(screenWidth()), i16(screenHeight())};
  f.frameRect = f.contentRect;
  f.backgroundRect = f.contentRect;
  if (f.getTitle()) {
    const int glyph = f.fonts() ? f.fonts()->getLineHeight(f.titleFont()) : 0;
    const int bar = std::max(glyph, imageHeight(titleTile_));
    // Content and background give up the bar at their top while frameRect keeps the whole screen:
    // on a screen 480 high with a bar of 40, both start at y 40 with height 440.
    for (KRRect* r : {&f.contentRect, &f.backgroundRect}) {
      r->y = i16(r->y + bar);
      r->height = i16(r->height - bar);
    }
    f.titleRect.width = f.contentRect.width;
    f.titleRect.height = i16(bar);
  }
  f.placeGadgets();
  // The buttons are positioned inside titleRect, so they follow its measurement.
  layoutButton(buttons_[0], 0);
  layoutButton(buttons_[1], 1);
  f.move(0, 0, 1);
}

void CKRFFormCoreIForm::layoutButton(CaptionButton& b, int which) {
  // Cleared first, so an absent button or one whose caption fails to load keeps nothing from an
  // earlier layout.
  b.rect = KRRect{0, 0, 0, 0};
  b.text.clear();
  if (!b.present) return;
  CKRFForm& f = *form_;
  CKRFFontManager* fonts = f.fonts();
  int textWidth = 0, width = 0, height = 0;
  if (b.font != kNone && b.textId != kNone && fonts) {
    char16_t* text = KRFLoadCaption(f.resources(), b.textId);
    if (text && text[0]) {
      b.text = text;
      textWidth = fonts->getTextWidth(text, b.font);
      width = textWidth;
      height = fonts->getLineHeight(b.font);
    }
    // The loaded buffer belongs to this method; b.text holds its own copy. Deleting null is
    // harmless.
    delete[] text;
  }
  if (b.normal[0] != kNone) {
    const int left = imageWidth(b.normal[0]);
    // Without a caption or a middle image the button is just its first image. Otherwise the middle
    // is repeated to cover the text: 50 pixels over 16-pixel tiles takes 4 tiles, 64 pixels plus
    // the caps.
    if (b.text.empty() || b.normal[1] == kNone) {
      width = left;
    } else {
      const int middle = imageWidth(b.normal[1]);
      const int n = middle > 0 ? (textWidth + middle - 1) / middle : 1;
      width = n * middle + left + imageWidth(b.normal[2]);
    }
    height = std::max(height, imageHeight(b.normal[0]));
  }
  const KRRect& t = f.titleRect;
  // Button 0 sits at the left end and button 1 at the right, each kept off the edge by the form's
  // padding.
  const int x = which == 0 ? t.x + f.padding() : t.width - width - f.padding();
  b.rect = KRRect{i16(x), i16(t.y + (t.height - height) / 2), i16(width), i16(height)};
}

void CKRFFormCoreIForm::draw() {
  CKRFForm& f = *form_;
  CKRFGraphics* g = f.graphics();
  if (!g) return;
  const KRRect& t = f.titleRect;
  if (dirty(t)) {
    int a = KRFAlphaScale(f.formAlpha(), titleTileAlpha_);
    if (titleTile_ != kNone && a > 0) KRFTileImage(g, titleTile_, t.x, t.x + t.width, t.y, a);
    a = KRFAlphaScale(f.formAlpha(), f.titleTextAlpha());
    if (f.getTitle() && a > 0 && f.fonts()) {
      const int y = t.y + (t.height - f.fonts()->getLineHeight(f.titleFont())) / 2;
      f.fonts()->drawTextLine(f.getTitle(), t.x, y, t.width, 1, f.titleFont(), a);
    }
    // Buttons are reached only when the title bar is dirty, so a change to a button has to
    // invalidate the bar or it may not show.
    drawButton(buttons_[0]);
    drawButton(buttons_[1]);
  }
  const KRRect& back = f.backgroundRect;
  const int a = KRFAlphaScale(f.formAlpha(), f.backgroundAlpha());
  if (a > 0 && dirty(back)) {
    const int tileW = imageWidth(backgroundTile_), tileH = imageHeight(backgroundTile_);
    // Falls back to the plain colour; a tile of no height would also keep the row loop below from
    // ending.
    if (backgroundTile_ == kNone || tileW < 1 || tileH < 1) {
      g->fillRectRecord(back, f.colour(), 0, a);
    } else {
      for (int y = back.y; y < back.y + back.height; y += tileH) {
        // Each row is tested by itself, so a small change redraws only the rows it touches.
        if (g->isRectDirty(back.x, y, back.width, tileH)) KRFTileImage(g, backgroundTile_, back.x, back.x + back.width, y, a);
      }
    }
    f.drawBackground();
  }
}

void CKRFFormCoreIForm::drawButton(const CaptionButton& b) {
  CKRFForm& f = *form_;
  CKRFGraphics* g = f.graphics();
  const int a = KRFAlphaScale(f.formAlpha(), b.alpha);
  if (!g || !b.present || a <= 0 || !dirty(b.rect)) return;
  // A button without pressed images keeps its normal look while held down.
  const uint16_t* images = b.isPressed && b.pressed[0] != kNone ? b.pressed : b.normal;
  const KRRect& r = b.rect;
  const int left = imageWidth(images[0]), right = imageWidth(images[2]);
  // The caption is drawn only when the image set has a right cap as well as text.
  const bool captioned = !b.text.empty() && images[2] != kNone;
  if (images[0] != kNone) {
    g->drawImage(images[0], r.x, r.y, 0, a);
    if (captioned) {
      KRFTileImage(g, images[1], r.x + left, r.x + r.width - right, r.y, a);
      g->drawImage(images[2], r.x + r.width - right, r.y, 0, a);
    }
  }
  if (captioned && f.fonts()) {
    // Centred between the caps.
    int x = r.x, width = r.width;
    // Trims the side with the wider cap so the text centres on the gap. With caps of 20 and 12, x
    // moves right by 8 and the width shrinks by 8, shifting the centre by 4.
    if (right < left) {
      x += left - right;
      width -= left - right;
    } else if (left < right) {
      width -= right - left;
    }
    const int y = r.y + (r.height - f.fonts()->getLineHeight(b.font)) / 2;
    f.fonts()->drawTextLine(b.text.c_str(), x, y, width, 1, b.font, a);
  }
}

int CKRFFormCoreIForm::handlePen(uint32_t kind, int16_t x, int16_t y) {
  CKRFForm& f = *form_;
  const bool pressed = buttons_[0].isPressed || buttons_[1].isPressed;
  // A held button keeps receiving the pen outside the bar, so that leaving it or letting go is
  // noticed. Otherwise 2 passes the event on as not handled.
  if (!pressed && !contains(f.titleRect, x, y)) return 2;
  auto invalidateTitle = [&f] {
    if (f.graphics()) f.graphics()->invalidateRectRecord(f.titleRect);
  };
  switch (kind) {
    case 1:
      for (CaptionButton& b : buttons_) {
        if (b.present && contains(b.rect, x, y)) {
          b.isPressed = 1;
          invalidateTitle();
          return 1;
        }
      }
      // A press on the bar beside the buttons stays unhandled and free for other use.
      return 2;
    case 2:
      for (CaptionButton& b : buttons_) {
        if (!b.isPressed) continue;
        if (!contains(b.rect, x, y)) {
          // Sliding off releases the button for good: sliding back does not press it again, and no
          // command follows.
          b.isPressed = 0;
          invalidateTitle();
        }
        break;
      }
      // Uses the state from before the loop, so the very move that released the button still
      // counts as handled.
      return pressed ? 1 : 2;
    case 0:
      for (CaptionButton& b : buttons_) {
        if (!b.isPressed) continue;
        const bool inside = contains(b.rect, x, y);
        b.isPressed = 0;
        invalidateTitle();
        if (inside) {
          // Released first: the form may rebuild itself in the event.
          KRFGadgetEvent e;
          e.type = kKRFGadgetEventButton;
          // The button's command id travels as the gadget id, so the form receives it like a press
          // of an ordinary gadget.
          e.gadgetId = b.command;
          f.handleControlEvent(&e);
        }
        // Nothing of the renderer is read after the event, which matters if the form rebuilds
        // itself there. A release outside the button is handled too, but sends nothing.
        return 1;
      }
      return 2;
    default:
      return 2;
  }
}
