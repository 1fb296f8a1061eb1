// The user-interface object.
#include "krf/services/krf_ui.h"

#include <new>

#include "host/host.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_startup.h"
#include "platform/sound/kr_wave_volume.h"

namespace {
constexpr const char* kSource = ".\\krf_ui";
}

CKRFUI::CKRFUI(CKRFObject* parent) : CKRFObject(parent), deviceType_(KRFGetDeviceType()) {
  setType(kKRFTypeUserInterface, this);
}

CKRFUI::~CKRFUI() { shutdown(); }

CKRFFormHandler* CKRFUI::createFormHandler() { return new (std::nothrow) CKRFFormHandler(this); }

bool CKRFUI::getCompositionString(std::u16string& text) {
  text = host::backend().compositionText();
  return !text.empty();
}

KRStatus CKRFUI::init() {
  if (forms_) return kKROk;
  forms_ = createFormHandler();
  if (!forms_) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  return kKROk;
}

void CKRFUI::shutdown() {
  if (!forms_) return;
  forms_->closeAllForms();
  delete forms_;
  forms_ = nullptr;
}

void CKRFUI::processClosedForms() {
  if (forms_) forms_->processClosedForms();
}

void CKRFUI::drawForms() {
  if (forms_) forms_->drawForms();
}

int CKRFUI::handlePen(uint32_t kind, int16_t x, int16_t y) { return forms_ ? forms_->handlePen(kind, x, y) : 2; }

int CKRFUI::handleKey(uint16_t key, uint16_t modifiers, int navigation) {
  return forms_ ? forms_->handleKey(key, modifiers, navigation) : 2;
}

void CKRFUI::setActiveAll(int active) {
  if (forms_) forms_->setActiveAll(active);
}

int CKRFUI::toTopForm(uint16_t key, int navigation) { return handleKey(key, 0, navigation); }

uint16_t CKRFUI::topMenuId() const {
  CKRFForm* top = forms_ ? forms_->getTopForm() : nullptr;
  return top ? top->menuId() : 0xFFFF;
}

int CKRFUI::handleSystemEvent(KRFWindowMessage* message) {
  if (!message) return 2;
  switch (message->message) {
    case krui::kMsgKeyDown:
      return keyDown(uint16_t(message->wParam));
    case krui::kMsgKeyUp:
      return keyUp(uint16_t(message->wParam));
    case krui::kMsgChar:
      return character(uint16_t(message->wParam));
    case krui::kMsgEndComposition: {
      int length = 0;
      while (text_[length]) ++length;
      if (length > 1 && forms_) {
        forms_->handleText(nullptr);
        forms_->handleText(text_);
      }
      // The composition is over: the next one starts afresh.
      text_[0] = 0;
      composing_ = 0;
      return 2;
    }
    case krui::kMsgComposition: {
      if (!(message->lParam & krui::kCompositionString)) return 2;
      std::u16string text;
      if (!getCompositionString(text)) return 2;
      size_t n = text.size() < krui::kTextCapacity - 1 ? text.size() : krui::kTextCapacity - 1;
      for (size_t i = 0; i < n; ++i) text_[i] = text[i];
      text_[n] = 0;
      if (!composing_) {
        toTopForm(32, 0);
        composing_ = 1;
      }
      if (forms_) forms_->handleText(text_);
      return 2;
    }
    default:
      return 2;
  }
}

int CKRFUI::keyDown(uint16_t key) {
  if (key == krui::kKeyEscape) {
    KRCloseWindow();
    return 1;
  }
  if (key == krui::kKeyF4) {
    // The handheld first brings its desktop window to the front; a desktop
    // has no such window, so the program just closes.
    KRCloseWindow();
    return 1;
  }
  if (isPocketPC() && key == krui::kKeyAction) {
    enterPressed_ = 1;
    return 2;
  }
  switch (key) {
    case krui::kKeyEnter:
      enterPressed_ = 1;
      return toTopForm(krui::kKeyEnter, 1);
    case krui::kKeyF1:
    case krui::kKeyF2:
      softKeyPressed_ = 1;
      softKeyTop_ = forms_ ? forms_->topChanges() : 0;
      softKeyMenu_ = topMenuId();
      return 2;
    case 37:
    case 38:
    case 39:
    case 40:
      return toTopForm(key, 1);
    // The desktop's focus keys and menu key, decided here once: Tab and
    // reverse Tab (Shift+Tab) move the focus as navigation keys, and the
    // character a Tab also types is swallowed; the menu key (the Menu key
    // and F10) goes to the form, which hands it to its menus as pressed.
    case krui::kKeyTab:
      tabPressed_ = 1;
      return toTopForm(krui::kKeyTab, 1);
    case krui::kKeyReverseTab:
    case krui::kKeyMenu:
      return toTopForm(key, 1);
    case krui::kKeyF6:
    case krui::kKeyF7:
      return 1;
    default:
      return 2;
  }
}

int CKRFUI::keyUp(uint16_t key) {
  switch (key) {
    case krui::kKeyF1:
    case krui::kKeyF2: {
      // The soft key acts on the form and menu whose label it showed when
      // pressed: released over another form (the box it was pressed on
      // closed by itself meanwhile) or another menu of soft keys, it does
      // nothing.
      const bool sameForm =
          softKeyPressed_ && forms_ && forms_->topChanges() == softKeyTop_ && topMenuId() == softKeyMenu_;
      softKeyPressed_ = 0;
      return sameForm ? toTopForm(key, 1) : 1;
    }
    case krui::kKeyF6:
    case krui::kKeyF7:
      stepVolume(key == krui::kKeyF6);
      return 1;
    default:
      return 2;
  }
}

void CKRFUI::stepVolume(bool up) {
  KRCloseInputMode();
  uint32_t volume = KRGetWaveVolume();
  uint32_t low = volume & 0xFFFFu;
  // Clamped at both ends: a step never wraps past full or below silence.
  if (up)
    low = low + krui::kVolumeStep > 0xFFFFu ? 0xFFFFu : low + krui::kVolumeStep;
  else
    low = low < krui::kVolumeStep ? 0u : low - krui::kVolumeStep;
  KRSetWaveVolume((volume & 0xFFFF0000u) | low);
  KRRestoreInputMode();
}

int CKRFUI::character(uint16_t ch) {
  if (enterPressed_ && (ch == krui::kKeyEnter || isSmartPhone())) {
    enterPressed_ = 0;
    return 2;
  }
  if (tabPressed_ && ch == krui::kKeyTab) {
    tabPressed_ = 0;
    return 2;
  }
  if (isSmartPhone() && (deviceType_ & 0xFF) >= 5 && composing_ && ch == 8) {
    toTopForm(8, 0);
    composing_ = 0;
  }
  return toTopForm(ch, 0);
}
