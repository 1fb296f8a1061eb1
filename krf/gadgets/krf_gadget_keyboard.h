// The on-screen keyboard: a grid of cells holding keys, each key a lower-
// and an upper-case character with three looks (normal, highlighted,
// pressed). A key types into the top form as if the character came from the
// device's keys; the keyboard's shift and caps lock change the characters
// it types and, through the gadget handler, every typed letter.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFGadgetKeyboard : public CKRFGadget {
 public:
  // Key looks.
  enum : int { kNormal = 0, kHighlighted = 1, kPressed = 2 };
  // The characters of the shift and caps-lock keys.
  static constexpr uint16_t kShiftKey = 16, kCapsLockKey = 20;

  CKRFGadgetKeyboard();
  explicit CKRFGadgetKeyboard(CKRFObject* parent);
  // Frees the cell map and the key table.
  ~CKRFGadgetKeyboard() override;

  void draw(const KRRect& rect, int alpha) override;
  void drawFocus(const KRRect& rect, int alpha) override;
  // Takes the template's key table over only when it succeeds (-9,
  // reported, when the cell map cannot be had); the caller keeps it
  // otherwise.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  // Always 2: the pen goes on to the gadgets after the keyboard.
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void layout() override;
  void setValue(uint32_t) override {}
  void setText(const char16_t*) override {}
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }
  // A typed key as the gadget handler passes it on: a letter or digit while
  // shift or caps lock is on comes out capitalised. A navigation key is
  // never changed (the handler passes only typed keys through).
  uint16_t applyShift(uint16_t key) override { return applyShift(key, 0); }
  uint16_t applyShift(uint16_t key, uint8_t navigation) const;

  // Types the key of that cell (nothing for an empty cell) through the form
  // handler, as a typed character.
  void typeKey(int column, int row);
  // The key in that cell, null for an empty cell or one outside the grid.
  const KRFKeyboardKey* keyAt(int column, int row) const;
  // The character the key types now: upper case when exactly one of shift
  // and caps lock is on.
  char16_t keyCharacter(const KRFKeyboardKey& key) const;

  uint8_t columns() const { return columns_; }
  uint8_t rows() const { return rows_; }
  uint8_t keyCount() const { return keyCount_; }
  const KRFKeyboardKey* keys() const { return keys_; }
  int cursorColumn() const { return cursorColumn_; }
  int cursorRow() const { return cursorRow_; }
  bool shift() const { return shift_ != 0; }
  bool capsLock() const { return capsLock_ != 0; }
  bool isPressed() const { return pressed_ != 0; }

 private:
  void freeKeys();
  bool inside(int16_t x, int16_t y) const;
  // The cursor moves along its row (dx) or column (dy) to the first cell
  // holding another key; false at the edge or when there is none.
  bool moveCursor(int dx, int dy);
  KRRect cellRect(const KRRect& rect, int column, int row) const;

  uint8_t keyCount_ = 0;
  uint8_t columns_ = 0;
  uint8_t rows_ = 0;
  int16_t cellWidth_ = 0;
  int16_t cellHeight_ = 0;
  uint16_t labelFont_ = 0xFFFF;
  uint8_t shift_ = 0;
  uint8_t capsLock_ = 0;
  uint8_t pressed_ = 0;
  uint8_t cursorColumn_ = 0;
  uint8_t cursorRow_ = 0;
  // columns × rows cells, row by row.
  const KRFKeyboardKey** cells_ = nullptr;
  KRFKeyboardKey* keys_ = nullptr;
};
