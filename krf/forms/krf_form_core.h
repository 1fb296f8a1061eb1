// A form's frame renderer. It computes the form's four rectangles (frame,
// title, background, content; screen coordinates, held by the form), draws
// what is dirty and may take pen input. The standard frame centres the
// content and surrounds it with a nine-piece frame of tiled images and an
// optional title bar; the full-screen frame covers the whole screen with a
// tiled or plain background, a tiled title bar and up to two caption buttons
// that report like button gadgets.
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFForm;

class CKRFFormCore : public CKRFObject {
 public:
  explicit CKRFFormCore(CKRFForm* form);
  ~CKRFFormCore() override;

  // The content size from two layout-table indexes.
  virtual void setSize(uint16_t widthIndex, uint16_t heightIndex) = 0;
  // Takes its settings from the start of the form-specific block; the bytes
  // consumed (0 when it takes none). A block too short for it: -4.
  virtual int32_t loadFromResource(uint16_t length, const uint8_t* data) = 0;
  virtual void draw() = 0;
  virtual void layout() = 0;
  virtual void measureTitle() = 0;
  // 1 handled, 2 not.
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y) = 0;

  CKRFForm* form() const { return form_; }

 protected:
  // Image sizes through the form's graphics facade, 0 for a missing image.
  int imageWidth(uint16_t image) const;
  int imageHeight(uint16_t image) const;
  int screenWidth() const;
  int screenHeight() const;
  // Whether the rectangle meets a dirty, unhidden cell.
  bool dirty(const KRRect& r) const;

  CKRFForm* form_;
};

class CKRFFormCoreStandard : public CKRFFormCore {
 public:
  explicit CKRFFormCoreStandard(CKRFForm* form) : CKRFFormCore(form) {}

  void setSize(uint16_t widthIndex, uint16_t heightIndex) override;
  int32_t loadFromResource(uint16_t, const uint8_t*) override { return 0; }
  void draw() override;
  void layout() override;
  void measureTitle() override;
  int handlePen(uint32_t, int16_t, int16_t) override { return 2; }
};

class CKRFFormCoreIForm : public CKRFFormCore {
 public:
  // One caption button of the title bar.
  struct CaptionButton {
    uint8_t present = 0;
    uint16_t command = 0;
    uint16_t textId = 0xFFFF;
    uint16_t font = 0xFFFF;
    uint8_t alpha = 0;
    uint16_t normal[3] = {0xFFFF, 0xFFFF, 0xFFFF};   // left cap, middle (tiled), right cap
    uint16_t pressed[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    KRRect rect{0, 0, 0, 0};
    uint8_t isPressed = 0;
    // The caption loaded by layoutButton (empty: none).
    std::u16string text;
  };

  // The block it reads: title-bar tile (u16), its alpha (u8), background
  // tile (u16), two 20-byte caption buttons.
  static constexpr uint32_t kBlockSize = 45;

  explicit CKRFFormCoreIForm(CKRFForm* form) : CKRFFormCore(form) {}

  void setSize(uint16_t widthIndex, uint16_t heightIndex) override;
  int32_t loadFromResource(uint16_t length, const uint8_t* data) override;
  void draw() override;
  void layout() override;
  void measureTitle() override {}
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;

  // which: 0 the left button, 1 the right one.
  void layoutButton(CaptionButton& button, int which);
  void drawButton(const CaptionButton& button);

  uint16_t titleTile() const { return titleTile_; }
  uint8_t titleTileAlpha() const { return titleTileAlpha_; }
  uint16_t backgroundTile() const { return backgroundTile_; }
  const CaptionButton& button(int which) const { return buttons_[which & 1]; }

 private:
  uint16_t titleTile_ = 0xFFFF;
  uint8_t titleTileAlpha_ = 0;
  uint16_t backgroundTile_ = 0xFFFF;
  CaptionButton buttons_[2];
};
