// The link: a caption that opens its web address in the user's browser when
// tapped or when Enter is pressed on it. With an address it shows its
// caption on one line in the platform font, in a normal, a focused or a
// pressed colour; without one it is plain text (the alternative caption, or
// the caption) wrapped in the framework font, and takes neither pen nor
// focus. It sends no event.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_lines.h"

class CKRFGadgetURL : public CKRFGadget {
 public:
  static constexpr uint16_t kNoColour = 0xFFFF;
  static constexpr uint16_t kAutomatic = 0xFFFF;
  enum : int { kNormal = 0, kFocused = 1, kPressed = 2 };

  CKRFGadgetURL();
  explicit CKRFGadgetURL(CKRFObject* parent);
  ~CKRFGadgetURL() override;

  // Caption, address and alternative caption as text fields, then the
  // visible flag.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  // The focus fill only without a focused colour.
  void drawFocus(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void layout() override;
  // A link without an address takes neither pen input nor the focus.
  int isEnabled() override { return hasURL_; }
  void setValue(uint32_t) override {}
  void setText(const char16_t*) override {}
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }

  // Each replaces its text by a copy (null clears it) and lays out again.
  void setCaption(const char16_t* caption);
  void setURL(const char16_t* url);
  void setAltCaption(const char16_t* caption);
  // Which caption shows, and the size it takes.
  void measure();
  // Hands the address to the platform's browser opener; nothing without an
  // address or for one whose scheme is neither http nor https. Whatever
  // the opener answers, the link stays as it is.
  void open();

  // Whether the address may go to the browser: no scheme (the opener makes
  // it an http address), or http or https.
  static bool isOpenableURL(const char16_t* url);

  const char16_t* caption() const { return caption_; }
  const char16_t* url() const { return url_; }
  const char16_t* altCaption() const { return altCaption_; }
  const char16_t* shownCaption() const { return shown_; }
  bool isPressed() const { return pressed_ != 0; }
  uint16_t colour(int which) const { return colours_[which]; }
  uint16_t font() const { return font_; }
  int16_t textBlockHeight() const { return textBlockHeight_; }
  // The platform look: an address, or no framework font.
  bool usesPlatformFont() const { return hasURL_ || font_ == 0xFFFF; }

 private:
  void replace(char16_t** field, const char16_t* text);

  uint8_t pressed_ = 0;
  uint16_t colours_[3] = {kNoColour, kNoColour, kNoColour};  // normal, focused, pressed
  char16_t* caption_ = nullptr;
  char16_t* url_ = nullptr;
  char16_t* altCaption_ = nullptr;
  uint16_t requestedWidth_ = kAutomatic;
  uint16_t font_ = 0xFFFF;
  uint8_t hasURL_ = 0;
  const char16_t* shown_ = nullptr;
  int16_t textBlockHeight_ = 0;
  int16_t wrapWidth_ = 0;
  KRFLineBuffer lines_;
};
