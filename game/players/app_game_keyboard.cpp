/*
 * Keeps a set of letter keys and turns pen and hardware key events into characters for the game
 * form. Each key object holds its own used, focus and pressed flags while the keyboard holds the
 * indexes of the focused and the last pressed key, so flag and index must change together. Input
 * is refused until create or a reading serialise has made the keys. State changes mark rectangles
 * with the graphics object, and a later draw paints them. Sending a letter does not itself mark it
 * used; disableLetter and reset do that.
 */
#include "game/players/app_game_keyboard.h"

#include <new>

#include "game/effects/app_fireworks_sparks.h"
#include "game/forms/game/app_game_form.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_graphics.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kKeyboardSource = "app_game_keyboard";
constexpr const char* kKeySource = "app_gadget_keyboardbutton";

// Hardware key codes.
enum : uint16_t { kKeyBackspace = 8, kKeyEnter = 13, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40 };

// Pen kinds.
enum : uint32_t { kPenUp = 0, kPenDown = 1, kPenMove = 2 };

// The picture whose height places every glyph.
constexpr uint16_t kGlyphHeightOf = 3176;

// Index of a character's key, or -1: 65 gives 0 and 91, the delete character, gives 26. Lower case
// is not folded, so 97 gives -1.
int keyOf(uint16_t character) {
  return character >= 65 && character <= 91 ? character - 65 : -1;
}

}  // namespace

// ---- A key ---------------------------------------------------------------------

CAppGadgetKeyboardButton::CAppGadgetKeyboardButton(CAppGameKeyboard* keyboard)
    : CKRFObject(keyboard), keyboard_(keyboard) {
  setName("keybtn");
  lookUpServices();
}

void CAppGadgetKeyboardButton::lookUpServices() {
  application_ = AppFindApplication(this);
  graphics_ = application_ ? application_->graphics() : nullptr;
}

void CAppGadgetKeyboardButton::setup(uint16_t character, int16_t x, int16_t y) {
  character_ = character;
  x_ = x;
  y_ = y;
  used_ = 0;
  pressed_ = 0;
}

// The size comes from the normal picture whatever the key's state, so pressing or focusing does
// not change the area hit and redrawn. Without graphics the rectangle is empty and hitTest fails
// everywhere.
KRRect CAppGadgetKeyboardButton::rect() const {
  const int ox = keyboard_ ? keyboard_->originX() : 0, oy = keyboard_ ? keyboard_->originY() : 0;
  const int w = graphics_ ? graphics_->getImageWidth(picture()) : 0;
  const int h = graphics_ ? graphics_->getImageHeight(picture()) : 0;
  return {int16_t(ox + x_), int16_t(oy + y_), int16_t(w), int16_t(h)};
}

bool CAppGadgetKeyboardButton::hitTest(int x, int y) const {
  const KRRect r = rect();
  return r.x < x && x < r.x + r.width && r.y < y && y < r.y + r.height;
}

void CAppGadgetKeyboardButton::invalidate() {
  if (graphics_) graphics_->invalidateRectRecord(rect());
}

bool CAppGadgetKeyboardButton::isDirty() const { return graphics_ && graphics_->isRectRecordDirty(rect()); }

void CAppGadgetKeyboardButton::setUsed(uint8_t on) {
  used_ = on ? 1 : 0;
  invalidate();
}
void CAppGadgetKeyboardButton::setFocus(uint8_t on) {
  focus_ = on ? 1 : 0;
  invalidate();
}
void CAppGadgetKeyboardButton::setPressed(uint8_t on) {
  pressed_ = on ? 1 : 0;
  invalidate();
}

void CAppGadgetKeyboardButton::draw() {
  if (!graphics_ || !isDirty()) return;
  const KRRect r = rect();
  const int alpha = used_ ? kUsedAlpha : 255;
  if (isDelete()) {
    if (pressed_) graphics_->drawImage(kDeletePressedImage, r.x, r.y);
    else if (focus_) graphics_->drawImage(kDeleteFocusedImage, r.x, r.y);
    else graphics_->drawImage(kDeleteImage, r.x, r.y, 0, alpha);
    return;
  }
  if (pressed_) graphics_->drawImage(kKeyPressedImage, r.x, r.y);
  else if (focus_) graphics_->drawImage(kKeyFocusedImage, r.x, r.y);
  else graphics_->drawImage(kKeyImage, r.x, r.y, 0, alpha);
  const int glyph = kGlyphBase + character_;
  const int gx = r.x + (graphics_->getImageWidth(kKeyImage) - graphics_->getImageWidth(glyph)) / 2;
  // One shared height for all letters keeps their tops on one line. The added 1 rounds an odd gap
  // up: a key 40 high and a height of 25 give 16 / 2 = 8 pixels.
  const int gy = r.y + (graphics_->getImageHeight(kKeyImage) - graphics_->getImageHeight(kGlyphHeightOf) + 1) / 2;
  graphics_->drawImage(glyph, gx, gy, 0, alpha);
}

int16_t CAppGadgetKeyboardButton::serialise(KRStream* stream) {
  KRStatus st = 0;
  if ((st = KRFReported(this, kKeySource, __LINE__, KRStreamSerialiseByte(stream, used_, 1))) < 0) return st;
  if ((st = KRFReported(this, kKeySource, __LINE__, KRStreamSerialiseWord(stream, x_, 1))) < 0) return st;
  if ((st = KRFReported(this, kKeySource, __LINE__, KRStreamSerialiseWord(stream, y_, 1))) < 0) return st;
  if ((st = KRFReported(this, kKeySource, __LINE__, KRStreamSerialiseWord(stream, character_, 1))) < 0) return st;
  if ((st = KRFReported(this, kKeySource, __LINE__, KRStreamSerialiseByte(stream, focus_, 1))) < 0) return st;
  if ((st = KRFReported(this, kKeySource, __LINE__, KRStreamSerialiseByte(stream, pressed_, 1))) < 0) return st;
  if (KRStreamDirection(stream) == 1) lookUpServices();
  return 0;
}

// ---- The keyboard ------------------------------------------------------------------

CAppGameKeyboard::CAppGameKeyboard(CKRFObject* parent) : CKRFObject(parent) {
  setName("keybd");
  lookUpServices();
}

CAppGameKeyboard::~CAppGameKeyboard() { deleteKeys(); }

void CAppGameKeyboard::lookUpServices() {
  application_ = AppFindApplication(this);
  graphics_ = application_ ? application_->graphics() : nullptr;
}

void CAppGameKeyboard::deleteKeys() {
  for (CAppGadgetKeyboardButton*& k : keys_) {
    delete k;
    k = nullptr;
  }
}

KRStatus CAppGameKeyboard::makeKeys() {
  deleteKeys();
  for (CAppGadgetKeyboardButton*& k : keys_) {
    k = new (std::nothrow) CAppGadgetKeyboardButton(this);
    // All keys or none: a failed allocation deletes those already made, which lets the input
    // handlers test keys_[0] alone.
    if (!k) {
      deleteKeys();
      return kKRErrNoMemory;
    }
  }
  return 0;
}

// Key 16 stands in column 16 % 7 = 2 and, in keyOffsetY, row 16 / 7 = 2.
int16_t CAppGameKeyboard::keyOffsetX(int i) {
  return int16_t(KRFLayoutValue(applayout::kKeyboardFirstX) +
                 (i % kPerRow) * KRFLayoutValue(applayout::kKeyboardColumnStep));
}
int16_t CAppGameKeyboard::keyOffsetY(int i) {
  return int16_t(KRFLayoutValue(applayout::kKeyboardFirstY) +
                 (i / kPerRow) * KRFLayoutValue(applayout::kKeyboardRowStep));
}

KRStatus CAppGameKeyboard::create(int16_t x, int16_t y) {
  lookUpServices();
  x_ = x;
  y_ = y;
  visible_ = 0;
  penDown_ = 0;
  pressedKey_ = 0;
  KRStatus st = makeKeys();
  if (st < 0) return KRFReported(this, kKeyboardSource, __LINE__, st);
  for (int i = 0; i < kKeyCount; ++i) keys_[i]->setup(uint16_t(65 + i), keyOffsetX(i), keyOffsetY(i));
  focus_ = 0;
  keys_[0]->setFocus(1);
  return 0;
}

void CAppGameKeyboard::layoutKeys() {
  for (int i = 0; i < kKeyCount; ++i)
    if (keys_[i]) keys_[i]->setOffset(keyOffsetX(i), keyOffsetY(i));
}

KRRect CAppGameKeyboard::bandRect() const {
  return {x_, y_, KRFLayoutValue(applayout::kLogicalWidth), KRFLayoutValue(applayout::kWheelWindowHeight)};
}

void CAppGameKeyboard::invalidate() {
  if (graphics_) graphics_->invalidateRectRecord(bandRect());
}

void CAppGameKeyboard::setVisible(uint8_t on) {
  visible_ = on ? 1 : 0;
  invalidate();
}

bool CAppGameKeyboard::isVowelKey(int i) {
  for (int v : kVowelKeys)
    if (v == i) return true;
  return false;
}

// Frees every key first, then applies the bans and the used letters on top, so no used mark
// carries over. Characters outside 65 to 91 are skipped, and a null string counts as empty.
void CAppGameKeyboard::reset(bool consonantsAllowed, bool vowelsAllowed, const char16_t* usedLetters) {
  for (CAppGadgetKeyboardButton* k : keys_) {
    if (!k) return;
    k->setUsed(0);
    k->setPressed(0);
  }
  if (!vowelsAllowed) disableVowels();
  if (!consonantsAllowed) disableConsonants();
  for (const char16_t* p = usedLetters; p && *p; ++p) {
    const int i = keyOf(*p);
    if (i >= 0) keys_[i]->setUsed(1);
  }
  // The bans above may have pushed the focus along, so it is cleared wherever it now stands. The
  // search then takes the first free key: key 1 when A is used and B free, or key 26 when every
  // letter is used, even if that one is used too.
  keys_[focus_]->setFocus(0);
  int i = 0;
  while (i < kKeyCount - 1 && keys_[i]->used()) ++i;
  moveFocusTo(i);
}

// Leaves the old key's focus flag alone; callers clear it first, or two keys would show the focus.
void CAppGameKeyboard::moveFocusTo(int i) {
  if (i < 0 || i >= kKeyCount || !keys_[i]) return;
  focus_ = uint8_t(i);
  keys_[i]->setFocus(1);
}

void CAppGameKeyboard::focusKey(int i) {
  if (i < 0 || i >= kKeyCount || !keys_[i]) return;
  keys_[focus_]->setFocus(0);
  moveFocusTo(i);
}

void CAppGameKeyboard::disableLetter(uint16_t character) {
  const int i = keyOf(character);
  if (i < 0 || !keys_[i]) return;
  // Marked before the focus moves, so the search in moveFocus sees this key as taken and returns
  // to it only when no other is free.
  keys_[i]->setUsed(1);
  if (focus_ == i) moveFocus(kKeyRight);
}

void CAppGameKeyboard::disableVowels() {
  for (int v : kVowelKeys) disableLetter(uint16_t(65 + v));
}

void CAppGameKeyboard::disableConsonants() {
  for (int i = 0; i < kDeleteKey; ++i)
    if (!isVowelKey(i)) disableLetter(uint16_t(65 + i));
}

void CAppGameKeyboard::moveFocus(uint16_t key) {
  if (!keys_[focus_]) return;
  const bool sideways = key == kKeyLeft || key == kKeyRight;
  const bool forward = key == kKeyRight || key == kKeyDown;
  // One step on the grid, wrapping at the ends. The last row has six keys, so the delete key
  // stands in for the missing seventh: down from 20 and up from 6 both reach 26. From there the
  // delete key counts as column 5, so down leads to 5 and up to 19.
  auto step = [key](int i) {
    switch (key) {
      case kKeyLeft:
        return i == 0 ? kDeleteKey : i - 1;
      case kKeyRight:
        return i == kDeleteKey ? 0 : i + 1;
      case kKeyUp:
        return i <= 5 ? i + 21 : i == 6 ? kDeleteKey : i - 7;
      default:  // down
        return i == 20 ? kDeleteKey : i >= 21 ? i - 21 : i + 7;
    }
  };
  const int start = focus_;
  // Four vertical steps go round a column and eight sideways steps pass more than a row. Reaching
  // the limit starts the scan below, even if the last key reached is free.
  const int limit = sideways ? 8 : 4;
  keys_[start]->setFocus(0);
  int i = start, steps = 0;
  do {
    i = step(i);
    ++steps;
  } while (keys_[i]->used() && i != start && steps < limit);
  if (steps == limit) {
    // Too far: the nearest free key in the direction of the move.
    i = start;
    int j = start;
    // Down from key 1 with 8, 15 and 22 used is back at 1 after four steps, so the scan tries 2, 3
    // and on. The start key comes last, and with all keys used the focus stays there.
    for (int n = 0; n < kKeyCount; ++n) {
      j = forward ? (j + 1) % kKeyCount : (j + kKeyCount - 1) % kKeyCount;
      if (!keys_[j]->used()) {
        i = j;
        break;
      }
    }
  }
  moveFocusTo(i);
}

int CAppGameKeyboard::handleKey(const KRFKeyEvent& event) {
  if (!visible_ || !keys_[0]) return 2;
  uint16_t key = event.key;
  // Typed characters call letters; the navigation keys (Enter and the
  // arrows) move and press the focus. The two never stand for each other:
  // the typed "%" (37) is not the Left arrow.
  if (!event.navigation) {
    if (key >= u'a' && key <= u'z') key = uint16_t(key - u'a' + u'A');
    if (key >= u'A' && key <= u'Z') {
      if (!keys_[key - u'A']->used()) sendLetter(key);
      return 1;
    }
    if (key == kKeyBackspace) sendLetter(CAppGadgetKeyboardButton::kDeleteCharacter);
    return 2;
  }
  switch (key) {
    case kKeyEnter:
      // A used key keeps the focus only when every key is used.
      if (!keys_[focus_]->used()) sendLetter(keys_[focus_]->character());
      return 1;
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
      moveFocus(key);
      return 1;
    default:
      return 2;
  }
}

int CAppGameKeyboard::handlePen(const KRFPenEvent& event) {
  if (!visible_ || !keys_[0]) return 2;
  // A key counts as held only while its pressed flag is set. Sliding off clears the flag, so
  // sliding back does not press it again and lifting there calls nothing.
  CAppGadgetKeyboardButton* held = keys_[pressedKey_]->pressed() ? keys_[pressedKey_] : nullptr;
  switch (event.kind) {
    case kPenDown:
      penDown_ = 1;
      for (int i = 0; i < kKeyCount; ++i) {
        if (!keys_[i]->used() && keys_[i]->hitTest(event.x, event.y)) {
          if (held) held->setPressed(0);
          pressedKey_ = uint8_t(i);
          keys_[i]->setPressed(1);
          return 1;
        }
      }
      return 2;
    case kPenMove:
      if (!penDown_ || !held || held->hitTest(event.x, event.y)) return 2;
      held->setPressed(0);
      return 1;
    case kPenUp:
      if (!penDown_) return 2;
      penDown_ = 0;
      if (!held) return 2;
      // Released before the hit test and the call, so the key is not left pressed on either way
      // out. The test is repeated because the pen may lift outside the key without a move event
      // before it.
      held->setPressed(0);
      if (!held->hitTest(event.x, event.y)) return 2;
      sendLetter(held->character());
      return 1;
    default:
      return 2;
  }
}

void CAppGameKeyboard::sendLetter(uint16_t character) {
  // With no parent, or one that is not the game form, the cast gives null and the character is
  // dropped.
  CAppGameForm* form = dynamic_cast<CAppGameForm*>(parent());
  if (form) form->callLetter(char16_t(character));
}

void CAppGameKeyboard::draw() {
  if (!visible_ || !graphics_ || !graphics_->isRectRecordDirty(bandRect())) return;
  const KRRect band = bandRect();
  // The fill covers the whole band, keys included, so it has to come before them.
  graphics_->fillRect(band.x, band.y, band.width, band.height,
                      CKRFGraphics::makeColour(kBandRed, kBandGreen, kBandBlue), 0, 255);
  for (CAppGadgetKeyboardButton* k : keys_)
    if (k) k->draw();
}

int16_t CAppGameKeyboard::serialise(KRStream* stream) {
  KRStatus st = 0;
  // Read into a local and checked before the old keys are replaced, so an index past the last key
  // never reaches focus_, which other methods use on keys_ without a range check.
  uint8_t focus = focus_;
  if ((st = KRFReported(this, kKeyboardSource, __LINE__, KRStreamSerialiseByte(stream, visible_, 1))) < 0) return st;
  if ((st = KRFReported(this, kKeyboardSource, __LINE__, KRStreamSerialiseByte(stream, focus, 1))) < 0) return st;
  const bool reading = KRStreamDirection(stream) == 1;
  if (reading) {
    if (focus >= kKeyCount) return KRFReported(this, kKeyboardSource, __LINE__, kKRErrOverrun);
    lookUpServices();
    if ((st = makeKeys()) < 0) return KRFReported(this, kKeyboardSource, __LINE__, st);
    focus_ = focus;
    penDown_ = 0;
    pressedKey_ = 0;
  }
  for (CAppGadgetKeyboardButton* k : keys_) {
    if (!k) return KRFReported(this, kKeyboardSource, __LINE__, kKRErrGeneral);
    if ((st = k->serialise(stream)) < 0) return st;
  }
  // Replaces the offsets just read with those of the current layout table, so a state saved under
  // another layout still lines up.
  if (reading) layoutKeys();
  return 0;
}
