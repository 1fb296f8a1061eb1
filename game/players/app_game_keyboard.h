// The on-screen letter keyboard of the game: 27 keys (A to Z and a delete
// key) in rows of seven on a coloured band, taken by the pen and by the
// hardware keys. A chosen key's character goes to the game form's
// callLetter (91 for the delete key).
//
// Key i has character 65 + i: keys 0 to 25 are "A" to "Z", key 26 the
// delete key; they stand in rows A-G, H-N, O-U and V-Z with the delete key.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFApplication;
class CKRFGraphics;
class CAppGameKeyboard;
struct KRFPenEvent;
struct KRFKeyEvent;

// One key of the letter keyboard (a plain object, not a gadget).
class CAppGadgetKeyboardButton : public CKRFObject {
 public:
  // Pictures: letter key normal, pressed, focused; delete key likewise; the
  // first letter glyph (image kGlyphBase + character).
  static constexpr uint16_t kKeyImage = 475, kKeyPressedImage = 476, kKeyFocusedImage = 477;
  static constexpr uint16_t kDeleteImage = 481, kDeletePressedImage = 482, kDeleteFocusedImage = 483;
  static constexpr uint16_t kGlyphBase = 3111;
  static constexpr uint16_t kDeleteCharacter = 91;
  static constexpr int kUsedAlpha = 120;

  explicit CAppGadgetKeyboardButton(CAppGameKeyboard* keyboard = nullptr);
  ~CAppGadgetKeyboardButton() override = default;

  int16_t serialise(KRStream* stream) override;
  // Free and not pressed.
  void setup(uint16_t character, int16_t x, int16_t y);
  void setOffset(int16_t x, int16_t y) {
    x_ = x;
    y_ = y;
  }
  // Strictly inside the key picture.
  bool hitTest(int x, int y) const;
  KRRect rect() const;
  void invalidate();
  bool isDirty() const;
  // When its rectangle needs drawing.
  void draw();

  bool isDelete() const { return character_ == kDeleteCharacter; }
  uint16_t picture() const { return isDelete() ? kDeleteImage : kKeyImage; }
  bool used() const { return used_ != 0; }
  void setUsed(uint8_t on);
  bool focused() const { return focus_ != 0; }
  void setFocus(uint8_t on);
  bool pressed() const { return pressed_ != 0; }
  void setPressed(uint8_t on);
  uint16_t character() const { return character_; }
  int16_t offsetX() const { return x_; }
  int16_t offsetY() const { return y_; }
  CAppGameKeyboard* keyboard() const { return keyboard_; }

 private:
  void lookUpServices();

  CKRFApplication* application_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  CAppGameKeyboard* keyboard_ = nullptr;
  uint8_t used_ = 0;
  int16_t x_ = 0;
  int16_t y_ = 0;
  uint16_t character_ = u'A';
  uint8_t focus_ = 0;
  uint8_t pressed_ = 0;
};

class CAppGameKeyboard : public CKRFObject {
 public:
  static constexpr int kKeyCount = 27;
  static constexpr int kPerRow = 7;
  static constexpr int kDeleteKey = 26;
  static constexpr int kVowelKeys[5] = {0, 4, 8, 14, 20};
  // The band's colour.
  static constexpr uint8_t kBandRed = 50, kBandGreen = 0, kBandBlue = 220;

  // The parent is the game form (or null in a bare keyboard).
  explicit CAppGameKeyboard(CKRFObject* parent = nullptr);
  ~CAppGameKeyboard() override;

  // Visible, focus and the 27 keys; reading makes new keys and places them.
  int16_t serialise(KRStream* stream) override;

  // Origin, hidden, 27 keys placed; the focus on key 0. -9 without memory.
  KRStatus create(int16_t x, int16_t y);
  // Every key's offset from the current layout table.
  void layoutKeys();
  void setVisible(uint8_t on);
  bool isVisible() const { return visible_ != 0; }
  void reset(bool consonantsAllowed, bool vowelsAllowed, const char16_t* usedLetters);
  void disableLetter(uint16_t character);
  // The focus to key i (0 to 26).
  void focusKey(int i);
  void disableVowels();
  void disableConsonants();
  // 1 handled, 2 not. A typed character (the event's navigation flag 0)
  // calls its letter, a backspace the delete; Enter and the arrows act only
  // as navigation keys.
  int handlePen(const KRFPenEvent& event);
  int handleKey(const KRFKeyEvent& event);
  void draw();

  KRRect bandRect() const;
  void invalidate();
  CAppGadgetKeyboardButton* key(int i) const { return i >= 0 && i < kKeyCount ? keys_[i] : nullptr; }
  static bool isVowelKey(int i);
  int16_t originX() const { return x_; }
  int16_t originY() const { return y_; }
  uint8_t focusIndex() const { return focus_; }
  uint8_t pressedIndex() const { return pressedKey_; }
  bool penDown() const { return penDown_ != 0; }

 protected:
  // Where a chosen key's character goes: the game form's callLetter.
  virtual void sendLetter(uint16_t character);

 private:
  void lookUpServices();
  void deleteKeys();
  KRStatus makeKeys();
  static int16_t keyOffsetX(int i);
  static int16_t keyOffsetY(int i);
  void moveFocusTo(int i);
  void moveFocus(uint16_t key);
  // The focus moves on from a used key (as a right arrow would).
  void moveFocusOffUsed(int i);

  CKRFApplication* application_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  CAppGadgetKeyboardButton* keys_[kKeyCount] = {};
  uint8_t visible_ = 0;
  int16_t x_ = 0;
  int16_t y_ = 0;
  uint8_t penDown_ = 0;
  uint8_t focus_ = 0;
  uint8_t pressedKey_ = 0;
};
