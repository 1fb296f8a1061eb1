// A word-wrapped text in a frame, scrolled line by line with the up and
// down keys or a scroll-bar column at its right edge. A text that fits
// needs no column and wraps to the full width. It sends no event.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_scrollbar.h"

class CKRFGadgetScrollText : public CKRFGadget {
 public:
  static constexpr uint16_t kAutomatic = 0xFFFF;

  CKRFGadgetScrollText();
  explicit CKRFGadgetScrollText(CKRFObject* parent);
  ~CKRFGadgetScrollText() override;

  void draw(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void layout() override;
  // A string resource id: the text becomes that string (none when the id
  // has no string).
  void setValue(uint32_t stringId) override;
  // Both scroll back to the first line.
  void setText(const char16_t* text) override;
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  CKRFGadget* getGadget() override { return this; }

  // Wraps the text, decides whether the column shows, and sizes the gadget.
  void measure();

  uint16_t topLine() const { return topLine_; }
  uint16_t visibleLines() const { return visibleLines_; }
  uint16_t totalLines() const { return totalLines_; }
  bool hasBar() const { return hasBar_ != 0; }
  int16_t wrapWidth() const { return wrapWidth_; }
  int16_t textBlockHeight() const { return textBlockHeight_; }
  const KRFScrollBar& bar() const { return bar_; }
  uint16_t lineCapacity() const { return lines_.capacity(); }

 private:
  int lineHeight() const;
  // The most the top line can be: total − visible, 0 when that is negative.
  uint16_t lastTopLine() const;
  void scrollTo(uint16_t top);

  uint16_t requestedWidth_ = kAutomatic;
  uint16_t requestedHeight_ = kAutomatic;
  int16_t wrapWidth_ = 0;
  int16_t textBlockHeight_ = 0;
  uint16_t font_ = 0xFFFF;
  uint16_t topLine_ = 0;
  uint16_t visibleLines_ = 0;
  uint16_t totalLines_ = 0;
  KRFLineBuffer lines_;
  uint16_t frameColour_ = 0;
  uint8_t frameAlpha_ = 0;
  uint16_t backgroundColour_ = 0;
  uint8_t backgroundAlpha_ = 0;
  uint8_t hasBar_ = 0;
  KRFScrollBar bar_;
};
