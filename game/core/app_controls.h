// The game's default key map, handed to the platform's controls manager.
#pragma once

#include "platform/input/kr_controls.h"

// Up, Down, Left and Right drive controls 0 to 3 and Enter control 8; on the
// SmartPhone family the digits 2, 8, 4, 6 and 5 drive them too. 0.
KRStatus AppDefaultControlMapping(KRControlsManager* manager);
