#include <cstdio>

#include "host/host.h"
#include "krf/krf_graphics.h"
#include "platform/kr_alert.h"
#include "platform/kr_graphics.h"
#include "platform/kr_pipe.h"
#include "platform/kr_resource.h"

CKRFGraphics::CKRFGraphics(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeGraphics, this); }
CKRFGraphics::~CKRFGraphics() = default;
KRFUpdateGrid::KRFUpdateGrid() = default;
int CKRFGraphics::getScreenWidth() const { return KRGetScreenWidth(); }
int CKRFGraphics::getScreenHeight() const { return KRGetScreenHeight(); }

// Stand-in until the graphics facade exists: it chooses and sets the screen
// mode and makes the screen bitmap; the pipe and the update grid are not
// made yet.
KRStatus CKRFGraphics::init(const KRScreenModeEntry* modes, int count) {
  int mode = 99, row = 99;
  KRStatus st = KRChooseScreenMode(count, modes, &mode, &row, nullptr, nullptr);
  if (st < 0 || row < 0 || row >= count) {
    // Usually the data set is missing: no data file names a screen mode.
    auto install = host::registryValue("InstallDir");
    std::fprintf(stderr, "vantelo: no screen mode fits this window with the data files found (InstallDir: %s)\n",
                 install ? install->c_str() : "not set");
    KRAlert(51);
    return kKRErrQuitting;
  }
  const KRScreenModeEntry& e = modes[row];
  modeCode_ = e.modeCode;
  KRSetGraphicsMode(int16_t(modeCode_));
  if ((st = KRSetScreenMode(e.bitsPerPixel, e.width, e.height)) < 0) return st;
  return KRCreateScreenBitmap(e.width, e.height);
}
void CKRFGraphics::shutdown() {}             // stand-in
int CKRFGraphics::setOption(int, int) { return 0; }    // stand-in
void KRFUpdateGrid::buildUpdateRects() {}     // stand-in
void KRFUpdateGrid::clearUpdateRegion() {}     // stand-in
void CKRFGraphics::flip() {}                 // stand-in
void CKRFGraphics::presentUpdateRects() {}   // stand-in

