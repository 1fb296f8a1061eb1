// The progress bar the program shows while it starts and stops: a backdrop,
// the title pieces and a bar that fills with the steps done.
#pragma once

#include "game/core/app_blob_ids.h"

#include "host/kr_types.h"
#include "krf/graphics/krf_load_screen.h"

class CKRFGraphics;

class CAppLoadScreen : public CKRFLoadScreen {
 public:
  // The backdrop plane and the sprite sets of the pieces.
  static constexpr int kBackdrop = 0;
  static constexpr int kSpriteSets[2] = {8, 9};
  // The pieces: two halves of the title, two ornaments, the empty and the
  // full bar.
  static constexpr uint16_t kTitleLeft = appblobs::kLoadTitleLeft, kTitleRight = appblobs::kLoadTitleRight,
                            kEmptyBar = appblobs::kLoadBarEmpty, kFullBar = appblobs::kLoadBarFull,
                            kOrnamentA = appblobs::kLoadOrnamentA, kOrnamentB = appblobs::kLoadOrnamentB;

  explicit CAppLoadScreen(CKRFObject* parent = nullptr) : CKRFLoadScreen(parent) {}
  ~CAppLoadScreen() override;

  // The backdrop, the bar and a whole picture copied to the window, since
  // no frame loop runs while the program starts or stops. Nothing before
  // begin, after end or before a screen mode is chosen.
  void draw() override;
  // Loads the backdrop and the pieces and asks for a full redraw: -50
  // without an application or its graphics, or the failing load's status.
  KRStatus begin() override;
  // Releases what begin loaded.
  void end() override;

  bool begun() const { return graphics_ != nullptr; }

 private:
  void release();

  CKRFGraphics* graphics_ = nullptr;
  // What begin has loaded: the backdrop, then the sprite sets.
  int loaded_ = 0;
};
