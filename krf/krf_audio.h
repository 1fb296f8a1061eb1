// The framework's audio manager: sound effects and music on the sample
// voices of the platform's audio device.
#pragma once

#include "host/kr_types.h"
#include "krf/krf_object.h"

class CKRFAudioManager : public CKRFObject {
 public:
  explicit CKRFAudioManager(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeAudioManager, this); }
  ~CKRFAudioManager() override;
  KRStatus open();
  void close();
  void update();
};

