// The game's classes in the application's class registry: its forms,
// gadgets and objects, each made by its tag without a parent.
#pragma once

#include "host/kr_types.h"

class KRFClassRegistry;

// After the framework's gadget classes: 0, or -9 without memory.
KRStatus AppRegisterGameClasses(KRFClassRegistry& registry);
