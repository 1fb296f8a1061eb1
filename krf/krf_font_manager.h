// The framework's bitmap fonts.
#pragma once

#include "krf/krf_object.h"

class CKRFFontManager : public CKRFObject {
 public:
  // Hands its type code and its own pointer to setType.
  explicit CKRFFontManager(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeFontManager, this); }
};

