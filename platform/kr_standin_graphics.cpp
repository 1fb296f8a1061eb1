// Stand-ins for the graphics services until they exist: each answers 0 and
// the layout is the device screen unscaled.
#include "host/host.h"
#include "platform/kr_graphics.h"

namespace {
KRScreenLayout gLayout;
}

KRStatus KRStartGraphics() { return 0; }  // stand-in
void KRStopGraphics() {}                   // stand-in
KRStatus KRStartFont() { return 0; }       // stand-in
void KRStopFont() {}                       // stand-in
const KRScreenLayout& KRGetScreenLayout() { return gLayout; }
void KRComputeScreenLayout() {  // stand-in: the device screen, unscaled
  host::backend().clientSize(gLayout.deviceWidth, gLayout.deviceHeight);
}
void KRDrawScreenBorders() {}         // stand-in
void KRDeleteScaledScreenBitmap() {}  // stand-in
