// The quick menu: two soft keys in the bottom (or top) corners of the
// screen, each an image with a centred text, chosen by a tap or by the
// device's soft-key buttons (F1 the left key, F2 the right). It opens itself
// at load and stays shown while it is the form's menu.
#pragma once

#include <cstdint>
#include <memory>

#include "krf/menus/krf_menu.h"

// One soft key.
struct KRFQuickMenuItem {
  CKRFGraphics* graphics = nullptr;
  CKRFResourceManager* resources = nullptr;
  CKRFFontManager* fonts = nullptr;
  uint8_t enabled = 0;
  uint8_t pressed = 0;
  uint16_t textId = 0xFFFF;
  uint16_t command = 0xFFFF;  // or the submenu's id
  uint8_t flags = 0;          // bit 1: opens the submenu
  uint16_t pressedImage = 0xFFFF;
  uint8_t pressedAlpha = 255;
  uint16_t image = 0xFFFF;
  uint8_t alpha = 255;
  uint8_t position = 0;  // the menu's flags with 8 for the left key, 4 for the right
  int16_t x = 0;
  int16_t y = 0;
  std::unique_ptr<char16_t[]> text;

  // Reads the key's 11 bytes (the cursor stays within the record).
  void init(KRCursor& in);
  int handledResult() const { return enabled ? 1 : 2; }
  // The image's rectangle.
  KRRect rect() const;
  void invalidate() const;
  bool isDirty() const;
};

class CKRFMenuQuick : public CKRFMenu {
 public:
  enum : int { kLeftKey = 0, kRightKey = 1 };

  explicit CKRFMenuQuick(CKRFObject* parent) : CKRFMenu(parent) {}

  KRStatus load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags) override;
  KRStatus init(uint16_t id, const uint8_t* record, uint32_t size) override;
  // Never closed by the handler, and nothing to change on its keys.
  void setOpen(bool open) override { (void)open; }
  void setItemFlags(uint16_t itemId, uint16_t flags) override {
    (void)itemId;
    (void)flags;
  }
  uint8_t getKind() const override { return 0; }
  int handleKey(uint16_t key, bool down) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void draw() override;

  // Sends the key's command, or opens its submenu.
  void activateItem(int n);
  // 0 chosen, 1 handled, 2 not.
  int handleItemPen(int n, uint32_t kind, int16_t x, int16_t y);
  void drawItem(int n, int fade);

  const KRFQuickMenuItem& key(int n) const { return keys_[n & 1]; }
  uint8_t flags() const { return flags_; }

 private:
  uint8_t flags_ = 0;
  uint16_t font_ = 0xFFFF;
  KRFQuickMenuItem keys_[2];
};
