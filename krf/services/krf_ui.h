// The user-interface object: owns the form handler and turns the raw key,
// character and input-method messages of the window into form input. Esc
// and F4 close the program; F6 and F7 raise and lower the wave volume.
// Keys and typed characters stay apart: a key goes to the forms with the
// navigation flag, a typed character without it, and no character is ever
// taken for a key (the typed "p", 112, is not F1).
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"
#include "host/win_messages.h"
#include "krf/core/krf_object.h"

class CKRFFormHandler;
struct KRFWindowMessage;

namespace krui {
constexpr uint32_t kMsgKeyDown = wm::KEYDOWN;
constexpr uint32_t kMsgKeyUp = wm::KEYUP;
constexpr uint32_t kMsgChar = wm::CHAR;
constexpr uint32_t kMsgEndComposition = wm::IME_ENDCOMPOSITION;
constexpr uint32_t kMsgComposition = wm::IME_COMPOSITION;
constexpr uint32_t kCompositionString = wm::GCS_COMPSTR;  // flag of a composition message's second parameter

constexpr uint16_t kKeyTab = vk::TAB;
constexpr uint16_t kKeyReverseTab = vk::REVERSE_TAB;
constexpr uint16_t kKeyMenu = vk::MENU_KEY;
constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kKeyEscape = 27;
constexpr uint16_t kKeyF1 = 112;
constexpr uint16_t kKeyF2 = 113;
constexpr uint16_t kKeyF4 = 115;
constexpr uint16_t kKeyF6 = 117;
constexpr uint16_t kKeyF7 = 118;
constexpr uint16_t kKeyAction = 134;
constexpr uint32_t kVolumeStep = 16384;
constexpr uint32_t kTextCapacity = 100;  // characters of the input-method buffer, terminator included
}  // namespace krui

class CKRFUI : public CKRFObject {
 public:
  explicit CKRFUI(CKRFObject* parent);
  ~CKRFUI() override;
  CKRFUI(const CKRFUI&) = delete;
  CKRFUI& operator=(const CKRFUI&) = delete;

  // Makes the form handler: -9 (reported) without memory.
  virtual KRStatus init();
  // Every form marked closing, then the form handler deleted.
  virtual void shutdown();
  virtual void processClosedForms();
  virtual void drawForms();
  // Key, character and input-method messages; 1 handled, 2 not.
  virtual int handleSystemEvent(KRFWindowMessage* message);
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  virtual int handleKey(uint16_t key, uint16_t modifiers, int navigation);
  virtual void setActiveAll(int active);

  CKRFFormHandler* formHandler() const { return forms_; }
  bool enterPressed() const { return enterPressed_ != 0; }
  bool softKeyPressed() const { return softKeyPressed_ != 0; }
  bool composing() const { return composing_ != 0; }
  const char16_t* compositionText() const { return text_; }
  uint16_t deviceType() const { return deviceType_; }

 protected:
  // A new form handler (null without memory).
  virtual CKRFFormHandler* createFormHandler();
  // The input method's current composition string (the host's, which the
  // sdl back end fills from the desktop's text editing); false when there
  // is none.
  virtual bool getCompositionString(std::u16string& text);

 private:
  int keyDown(uint16_t key);
  int keyUp(uint16_t key);
  int character(uint16_t ch);
  void stepVolume(bool up);
  int toTopForm(uint16_t key, int navigation);
  // The top form's menu id, 0xFFFF without one.
  uint16_t topMenuId() const;
  bool isPocketPC() const { return (deviceType_ >> 8) == 3; }
  bool isSmartPhone() const { return (deviceType_ >> 8) == 4; }

  uint8_t enterPressed_ = 0;
  uint8_t softKeyPressed_ = 0;  // a soft key is held down
  uint32_t softKeyTop_ = 0;     // the form handler's top-form count at its press
  uint16_t softKeyMenu_ = 0;    // the top form's menu at its press
  uint8_t tabPressed_ = 0;
  uint16_t deviceType_ = 0;
  char16_t text_[krui::kTextCapacity] = {};
  uint8_t composing_ = 0;
  CKRFFormHandler* forms_ = nullptr;
};
