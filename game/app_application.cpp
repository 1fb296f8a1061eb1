#include "game/app_application.h"

#include <cstdio>
#include <new>

#include "host/bytes.h"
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

// The layout tables, one per screen mode; until the game's screens exist
// only the entries of the logical screen are filled.
KRFLayoutTable gLayouts[8];

}  // namespace

CAppApplication::CAppApplication() = default;

int CAppApplication::getScreenModes(const KRScreenModeEntry** table) {
  if (table) *table = kScreenModes;
  return int(std::size(kScreenModes));
}

const KRFLayoutTable* CAppApplication::selectScreenMode(uint16_t modeCode) {
  for (size_t i = 0; i < std::size(kScreenModes); ++i) {
    if (kScreenModes[i].modeCode != modeCode) continue;
    KRFLayoutTable& t = gLayouts[i];
    t.values[862] = int16_t(kScreenModes[i].width / 2);
    t.values[863] = int16_t(kScreenModes[i].height);
    t.values[864] = int16_t(kScreenModes[i].width);
    xToUnits = KRFScaleToUnits(kModeScales[i].nx);
    xFromUnits = KRFScaleFromUnits(kModeScales[i].nx);
    yToUnits = KRFScaleToUnits(kModeScales[i].ny);
    yFromUnits = KRFScaleFromUnits(kModeScales[i].ny);
    return &t;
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

// Every failure the framework reports becomes one line on standard error,
// written with one call so that lines of other threads do not cut into it.
void CAppApplication::reportError(const char* sourceFile, int line, KRStatus status) {
  std::fprintf(stderr, "vantelo: %s:%d: failed with status %d\n", sourceFile && *sourceFile ? sourceFile : "?", line,
               int(status));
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
