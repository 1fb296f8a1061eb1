// The game's close button: image 508 (509 while pressed) in the top right
// corner, the layout's margin (entry 852) from the top and the right edge.
#pragma once

#include "game/core/app_blob_ids.h"

#include "krf/services/krf_minimise.h"

class CAppMinimise : public CKRFMinimise {
 public:
  static constexpr int kImage = appblobs::kCloseButton;
  static constexpr int kPressedImage = appblobs::kCloseButtonPressed;

  // Takes its place from the image's size and the current layout table.
  explicit CAppMinimise(CKRFObject* parent = nullptr);
  void draw() override;
  // The place again (after the screen mode or the sprite sets changed).
  void place();
};
