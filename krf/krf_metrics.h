// The framework's frame metrics.
#pragma once

#include "host/kr_types.h"
#include "krf/krf_object.h"

class CKRFMetrics : public CKRFObject {
 public:
  // Passes its type code and its own pointer to setType, like the other services.
  explicit CKRFMetrics(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeMetrics, this); }
  void step();
};

