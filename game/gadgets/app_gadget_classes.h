// The class-factory names of the game's own gadgets, by which form
// resources and saved forms recreate them.
#pragma once

#include "host/kr_types.h"

class KRFClassRegistry;

// Adds "gdtMrq" (the caption strip), "gdtButt2" (the push button) and
// "gdtButt3" (the board button), in that order: 0, or -9 without memory.
KRStatus AppRegisterGameGadgets(KRFClassRegistry& registry);
