// The controls hook of the platform: hardware-key input.
#pragma once

#include "host/kr_types.h"

KRStatus KRStartControls();
void KRStopControls();
