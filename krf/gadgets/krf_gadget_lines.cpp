#include "krf/gadgets/krf_gadget_lines.h"
