#include "game/core/app_application.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

#include "game/forms/app_demo_form.h"
#include "game/core/app_exe_resources.h"
#include "game/core/app_font_manager.h"
#include "host/bytes.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "layout/app_layout_index.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"

namespace {

const KRScreenModeEntry kScreenModes[] = {
    {67, 16, 240, 240, 0}, {68, 16, 240, 320, 0}, {69, 16, 320, 240, 0}, {70, 16, 320, 320, 0},
    {74, 16, 480, 640, 0}, {75, 16, 640, 480, 0}, {90, 16, 480, 800, 0}, {91, 16, 800, 480, 0},
};

struct ModeScales {
  uint16_t code;
  int nx, ny;
};
const ModeScales kModeScales[] = {{67, 86, 86}, {68, 86, 64}, {69, 64, 86}, {70, 64, 64},
                                  {74, 43, 32}, {75, 32, 43}, {90, 43, 26}, {91, 26, 43}};

constexpr char kSource[] = ".\\app_application";

// The demonstration's sprite set and glyph set (the large modes remap them).
constexpr int kDemoSprites = 900;
constexpr int kDemoGlyphs = 902;

}  // namespace

const char16_t kAppGlyphRepertoire[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!$'-,.?:/+()={}@abcdefghijklmnopqrstuvwxyz"
    u"\u00C0\u00C8\u00CC\u00D2\u00D9\u00E0\u00E8\u00EC\u00F2\u00F9\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD"
    u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD\u00C2\u00CA\u00CE\u00D4\u00DB\u00E2\u00EA\u00EE\u00F4\u00FB"
    u"\u00C3\u00D1\u00D5\u00E3\u00F1\u00F5\u00C4\u00CB\u00CF\u00D6\u00DC\u0178\u00E4\u00EB\u00EF\u00F6"
    u"\u00FC\u00FF\u00C5\u00E5\u00C6\u00E6\u00EE\u00A3\u00C7\u00E7\u00D0\u00F0\u00D8\u00F8\u00BF\u00A1"
    u"\u00DF&\"#";

CAppApplication::CAppApplication() = default;

CAppApplication::~CAppApplication() { CAppApplication::stop(); }

int CAppApplication::getScreenModes(const KRScreenModeEntry** table) {
  if (table) *table = kScreenModes;
  return int(std::size(kScreenModes));
}

// The tables come from data/layout/layout.toml (written by vtlayout at build
// time), one per mode code.
const KRFLayoutTable* CAppApplication::selectScreenMode(uint16_t modeCode) {
  const ModeScales* scales = nullptr;
  for (const ModeScales& m : kModeScales)
    if (m.code == modeCode) scales = &m;
  if (!scales) return nullptr;
  for (int i = 0; i < kAppLayoutModeCount; ++i) {
    if (kAppLayoutModes[i] != modeCode) continue;
    xToUnits = KRFScaleToUnits(scales->nx);
    xFromUnits = KRFScaleFromUnits(scales->nx);
    yToUnits = KRFScaleToUnits(scales->ny);
    yFromUnits = KRFScaleFromUnits(scales->ny);
    return &kAppLayoutTables[i];
  }
  return nullptr;
}

void CAppApplication::onIdle() {}

int CAppApplication::tick() { return 0; }

KRStatus CAppApplication::registerClasses() { return CKRFApplication::registerClasses(); }

int CAppApplication::handleCommandEvent(const void*) { return 2; }

void CAppApplication::requestSwitchUser(int16_t userIndex, uint16_t formId) {
  pendingOp_ = kOpSwitch;
  opUser_ = userIndex;
  opForm_ = formId;
}

void CAppApplication::requestRenameUser(std::u16string_view newName, int16_t userIndex) {
  pendingOp_ = kOpRename;
  opUser_ = userIndex;
  std::fill(std::begin(opName_), std::end(opName_), u'\0');
  newName.copy(opName_, std::size(opName_) - 1);
}

void CAppApplication::requestCreateUser(std::u16string_view name, int16_t userIndex, uint16_t returnForm,
                                        int16_t previousUser, uint32_t avatarKind) {
  pendingOp_ = kOpCreate;
  opUser_ = userIndex;
  std::fill(std::begin(opName_), std::end(opName_), u'\0');
  name.copy(opName_, std::size(opName_) - 1);
  opReturnForm_ = returnForm;
  opPreviousUser_ = previousUser;
  opAvatarKind_ = avatarKind;
}

void CAppApplication::setPendingAlert(uint32_t code) { pendingAlert_ = code; }

KRStatus CAppApplication::saveCurrentUser() { return kKROk; }

CAppAlertForm* CAppApplication::showAlertForm(uint16_t, uint16_t, uint16_t) { return nullptr; }

void CAppApplication::showFatalAlert() {}

KRStatus CAppApplication::start() {
  KRStatus st = CKRFApplication::start();
  if (st < 0) return st;
  return openDemo();
}

KRStatus CAppApplication::openDemo() {
  KRStatus st;
  if ((st = graphics_->loadBlobSet(kDemoSprites)) < 0 || (st = graphics_->loadBlobSet(kDemoGlyphs)) < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  fonts_ = new (std::nothrow) CAppFontManager(this);
  if (!fonts_) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  if ((st = fonts_->init(kAppGlyphRepertoire)) < 0) return st;
  CKRFFormHandler* forms = ui_->formHandler();
  if ((st = forms->openForm(CAppDemoForm::kBackdropId, new (std::nothrow) CKRFForm, 0)) < 0 ||
      (st = forms->openForm(CAppDemoForm::kFormId, new (std::nothrow) CAppDemoForm, 0)) < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  return kKROk;
}

KRStatus CAppApplication::stop() {
  if (graphics_) {
    graphics_->releaseBlobSet(kDemoSprites);
    graphics_->releaseBlobSet(kDemoGlyphs);
  }
  KRStatus st = CKRFApplication::stop();
  delete fonts_;
  fonts_ = nullptr;
  return st;
}

// Every failure the framework reports becomes one line on standard error,
// written with one call so that lines of other threads do not cut into it.
void CAppApplication::reportError(const char* sourceFile, int line, KRStatus status) {
  std::fprintf(stderr, "vantelo: %s:%d: failed with status %d\n", sourceFile && *sourceFile ? sourceFile : "?", line,
               int(status));
}

int AppFillStartupConfig(KRStartupRecord* record) {
  AppRegisterExeStrings();
  record->creatorCode = KRFourCC("KRZP");
  record->titleStringId = 7420;
  record->classNameStringId = 7421;
  record->installKeyStringId = 7423;
  record->iconId = 10;
  record->acceleratorId = 11;
  record->menuBarId = 7800;
  record->menuBarCallback = [](KRWindow) { return 0; };
  record->submissionStringId = 800;
  record->spriteMapLength = 5000;
  record->spriteSetSlots = 150;
  record->planeCount = 30;
  record->blackPaletteIndex = uint16_t(KRRGBToIndex(0, 0, 0));
  return 0;
}

CKRFApplication* CreateApplication() { return new (std::nothrow) CAppApplication; }
