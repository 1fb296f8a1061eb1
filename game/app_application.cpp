#include "game/app_application.h"

#include <new>

#include "host/bytes.h"
#include "layout/app_layout_index.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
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

}  // namespace

CAppApplication::CAppApplication() = default;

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

int CAppApplication::tick() {
  ++frames_;
  return 0;
}

// Until the game's screens exist the program shows a slowly moving colour
// field on its logical screen, so that a running frame loop can be seen.
void CAppApplication::drawFrame() {
  CKRFApplication::drawFrame();
  if (quitRequested()) return;
  KRPlane* screen = KRGetScreenPlane();
  if (!screen || !screen->pixels16() || screen->bitsPerPixel != 16) return;
  const int w = screen->width, h = screen->height;
  for (int y = 0; y < h; ++y) {
    uint16_t* row = screen->pixels16() + size_t(y) * screen->pitch;
    for (int x = 0; x < w; ++x) {
      uint32_t r = uint32_t(x * 31 / w), g = uint32_t((y + frames_) % 64), b = uint32_t((frames_ / 2) % 32);
      row[x] = uint16_t((r << 11) | (g << 5) | b);
    }
  }
  KRFlipScreen();
}

void CAppApplication::reportError(const char* sourceFile, int line, KRStatus status) {
  (void)sourceFile;
  (void)line;
  (void)status;
}

int AppFillStartupConfig(KRStartupRecord* record) {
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
