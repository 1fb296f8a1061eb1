// The controls front end.
#include "krf/services/krf_controls.h"

#include <cstdio>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/services/krf_resource.h"
#include "platform/input/kr_controls.h"
#include "platform/shell/kr_startup.h"

namespace {
// Puts key handling behind a manager object that init creates and shutdown stops and deletes. In
// between, key messages, mappings and state queries pass through to it; without it they do nothing
// or answer 0. Reserved keys are screened out here before a mapping or a state query reaches the
// manager. To name a control, its keys are fetched from the manager and turned into text by
// nameKey, which tries the application's strings first and builds plain text otherwise.
constexpr const char* kSource = ".\\krf_controls";

// Copies ASCII text with its terminator into at most `capacity` characters.
void putAscii(const char* text, char16_t* buffer, int capacity) {
  // Needs a capacity of at least 1, because the terminator is written even when no character fits;
  // nameKey refuses less. Capacity 4 cuts "Btn 200" to "Btn".
  int i = 0;
  for (; text[i] && i < capacity - 1; ++i) buffer[i] = char16_t(uint8_t(text[i]));
  buffer[i] = 0;
}
}  // namespace

CKRFControls::CKRFControls(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeControls, this); }

CKRFControls::~CKRFControls() { shutdown(); }

KRStatus CKRFControls::init(int enabled) {
  enabled_ = enabled ? 1 : 0;
  // A repeated init must stop the old manager before its pointer is overwritten, or it would leak
  // while still running.
  if (manager_) shutdown();
  manager_ = new (std::nothrow) KRWindowsControlsManager();
  if (!manager_) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  KRStatus st = manager_->start(&KRGetStartupRecord(), KRGetDefaultControlMapping());
  if (st < 0) {
    // manager_ stays set after a failed start, so shutdown still stops and deletes it.
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  if ((KRFGetDeviceType() >> 8) == 3) manager_->openInput();
  return kKROk;
}

void CKRFControls::shutdown() {
  if (!manager_) return;
  manager_->stop();
  delete manager_;
  manager_ = nullptr;
}

void CKRFControls::onKeyMessage(uint16_t keyCode, uint32_t lParam, int down) {
  if (manager_) manager_->onKeyMessage(keyCode, lParam, down);
}

void CKRFControls::clearKeyStates() {
  if (manager_) manager_->clearKeyStates();
}

bool CKRFControls::isReservedKey(uint32_t key) {
  switch (key) {
    case 115:
    case 131:
    case 132:
    case 145:
    case 176:
    case 177:
    case 179:
      return true;
    default:
      return false;
  }
}

KRStatus CKRFControls::mapKey(uint32_t control, uint32_t key) {
  if (!manager_) return 0;
  if (isReservedKey(key)) return 2;
  // The manager takes the key first and the control second, the reverse of this method.
  return manager_->mapKey(key, control);
}

int CKRFControls::isControlDown(uint32_t key) {
  if (!enabled_ || isReservedKey(key) || !manager_) return 0;
  return manager_->getKeyState(key);
}

bool CKRFControls::nameKey(uint32_t key, bool shortForm, char16_t* buffer, int capacity) {
  CKRFObject* appObject = findAncestor(kKRFTypeApplication);
  if (!appObject || !buffer || capacity <= 0) return false;
  CKRFResourceManager* strings = static_cast<CKRFApplication*>(appObject)->resourceManager();
  uint16_t id = 0;
  switch (key) {
    case 0: id = krfctl::kStringNoKey; break;
    case 38: id = krfctl::kStringUp; break;
    case 40: id = krfctl::kStringDown; break;
    case 37: id = krfctl::kStringLeft; break;
    case 39: id = krfctl::kStringRight; break;
    case 13: id = krfctl::kStringEnter; break;
    case 114: id = krfctl::kStringF3; break;
    case 115: id = krfctl::kStringF4; break;
    case 117: id = krfctl::kStringF6; break;
    case 118: id = krfctl::kStringF7; break;
    default:
      // Key 195 gives 15 + 2, string 17. An id still 0 after the switch means there is no string,
      // and the key falls through to the letter, digit or numbered forms below.
      if (key >= 193 && key <= 198) id = uint16_t(krfctl::kStringApp1 + (key - 193));
      if (shortForm && key == 134) id = krfctl::kStringEnter;
      break;
  }
  if (id && strings && strings->getString(id, buffer, capacity)) return true;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    if (capacity >= 2) {
      buffer[0] = char16_t(key);
      buffer[1] = 0;
    } else {
      buffer[0] = 0;
    }
    return true;
  }
  char text[24];
  std::snprintf(text, sizeof text, shortForm ? "Btn %u" : "Button %u", unsigned(key));
  putAscii(text, buffer, capacity);
  return true;
}

void CKRFControls::getKeyName(uint32_t control, char16_t* buffer, int capacity) {
  uint32_t key = manager_ ? manager_->getKeyForControl(control) : 0;
  if (capacity > krfctl::kNameCapacity) capacity = krfctl::kNameCapacity;
  nameKey(key, false, buffer, capacity);
}

void CKRFControls::getKeyNamesShort(uint32_t control, char16_t* buffer, int capacity) {
  // nameKey writes nothing without an application, so that case is ruled out here; otherwise the
  // local name below would be read uninitialised.
  if (!buffer || capacity <= 0 || !findAncestor(kKRFTypeApplication)) return;
  uint16_t keys[krfctl::kShortNamesMax] = {};
  uint32_t count = manager_ ? manager_->getKeysForControl(control, krfctl::kShortNamesMax, keys) : 0;
  if (count > uint32_t(krfctl::kShortNamesMax)) count = krfctl::kShortNamesMax;
  if (count == 0) {
    nameKey(0, true, buffer, capacity);
    return;
  }
  int at = 0;
  buffer[0] = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) {
      if (at >= capacity - 1) break;
      buffer[at++] = u'/';
      buffer[at] = 0;
    }
    char16_t name[krfctl::kShortNameLength + 1];
    nameKey(keys[i], true, name, krfctl::kShortNameLength + 1);
    // One place is kept for the terminator throughout. With capacity 6, "Up" and "Down" give
    // "Up/Do": five characters, then the terminator at index 5.
    for (int j = 0; name[j] && at < capacity - 1; ++j) buffer[at++] = name[j];
    buffer[at] = 0;
  }
}
