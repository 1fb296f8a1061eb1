// Stand-ins for the controls hook until the controls manager exists.
#include "platform/kr_controls.h"

KRStatus KRStartControls() { return 0; }  // stand-in
void KRStopControls() {}                   // stand-in
