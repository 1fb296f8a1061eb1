// Static text: a caption word-wrapped into the label's width and drawn with
// the label's alignment. A label takes no input and no focus.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_lines.h"

class CKRFGadgetLabel : public CKRFGadget {
 public:
  static constexpr int16_t kAutomatic = -1;  // 0xFFFF

  CKRFGadgetLabel();
  explicit CKRFGadgetLabel(CKRFObject* parent);
  ~CKRFGadgetLabel() override;

  // The caption, then the visible flag.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  void layout() override;
  // A string resource id: the caption becomes that string (none when the id
  // has no string). The value field is not changed.
  void setValue(uint32_t stringId) override;
  void setText(const char16_t* text) override;
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  CKRFGadget* getGadget() override { return this; }
  void setFont(uint16_t font) override;

  // The size from the caption wrapped into the available width.
  void measure();

  uint16_t font() const { return font_; }
  int16_t textBlockHeight() const { return textBlockHeight_; }
  uint16_t lineCapacity() const { return lines_.capacity(); }
  // The width the caption was wrapped to at the last measure.
  int16_t wrapWidth() const { return wrapWidth_; }

 protected:

  int16_t requestedWidth_ = kAutomatic;
  int16_t requestedHeight_ = kAutomatic;
  int16_t textBlockHeight_ = 0;
  uint16_t font_ = 0xFFFF;
  KRFLineBuffer lines_;
  int16_t wrapWidth_ = 0;
};
