// The editable single-line text field: a three-piece frame (left cap, tiled
// middle, right cap; a focused version), the text in a buffer of the
// maximum length allocated once at create, a blinking caret, and a filter
// that decides which typed characters the field takes. Typed changes report
// event 5 to the form; setting or replacing the text reports nothing.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFMetrics;

class CKRFGadgetTextEntry : public CKRFGadget {
 public:
  // Filter flags: letters and space, digits, anything the font draws, keep
  // lower case (without it letters are stored as capitals).
  static constexpr uint8_t kFilterLetters = 0x01, kFilterDigits = 0x02, kFilterFont = 0x04, kFilterLower = 0x08;
  // Frame pieces; the focused frame follows the normal one.
  enum : int { kLeft = 0, kMiddle = 1, kRight = 2, kFocusedFrame = 3 };
  // The caret shows while the counter is 1 or more; it runs down from 40 to
  // below -40 and restarts.
  static constexpr int16_t kBlinkTicks = 40;
  static constexpr char16_t kBackspace = 8;

  CKRFGadgetTextEntry();
  explicit CKRFGadgetTextEntry(CKRFObject* parent);

  // The text (length with terminator, 0 for none, then the characters; read
  // back through setText, so filtered), then the visible flag.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  void drawFocus(const KRRect& rect, int alpha) override;
  // -50 (reported) without the application's metrics.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  // Input-method text: none empties the field, one character replaces the
  // one before the caret, more replace the whole text. Always 1.
  int handleText(const char16_t* text) override;
  // The caret's blink.
  void update() override;
  void layout() override;
  // A string resource id: its text through setText (none when absent).
  void setValue(uint32_t stringId) override;
  // The characters that pass the filter among the first maximum-length ones
  // of the text; the caret goes to the end. No event.
  void setText(const char16_t* text) override;
  // The first occurrence of the token replaced (unfiltered), cut to the
  // maximum length; the caret goes to the end. No event.
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  CKRFGadget* getGadget() override { return this; }

  // One character inserted at the caret, or a backspace deleting the one
  // before it; event 5 when the text changed. A full field takes nothing.
  void typeChar(char16_t c);
  // Scrolls the view so that it ends two characters after the caret (or at
  // the end of the text) and reaches back as far as fits.
  void scrollToCaret();
  // The size from the frame and the font, then the position.
  void measure();
  // The character the filter makes of `c`, or 0 when it refuses it.
  char16_t filter(char16_t c) const;

  uint16_t length() const { return length_; }
  uint16_t maxLength() const { return maxLength_; }
  uint16_t caret() const { return caret_; }
  uint16_t firstShown() const { return firstShown_; }
  int16_t blinkCounter() const { return blink_; }
  int16_t textX() const { return textX_; }
  int16_t visibleWidth() const { return visibleWidth_; }
  uint8_t filterFlags() const { return filter_; }
  uint16_t font() const { return font_; }

 private:
  bool inside(int16_t x, int16_t y) const;
  void post();

  uint8_t filter_ = 0;
  int16_t requestedWidth_ = 0;
  uint16_t frame_[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t alpha_[2] = {255, 255};  // normal, focused
  uint16_t font_ = 0xFFFF;
  uint16_t caretImage_ = 0xFFFF;
  int16_t textX_ = 0;
  int16_t visibleWidth_ = 0;
  uint16_t caret_ = 0;  // in characters, at most the length
  int16_t blink_ = 0;
  uint16_t firstShown_ = 0;
  uint16_t length_ = 0;
  uint16_t maxLength_ = 0;
  CKRFMetrics* metrics_ = nullptr;
};
