// The menu button whose caption is a row of letter-board tiles: one tile per
// character (a space leaves a gap), a letter drawn on each; pressing sinks
// the letters and shows the pressed tile, the focus shows the lit tile.
#pragma once

#include "game/core/app_blob_ids.h"

#include <cstdint>

#include "game/gadgets/app_gadget_gamebutton.h"

class CAppGadgetBoardButton : public CAppGadgetGameButton {
 public:
  // The tiles: normal, pressed, focused.
  static constexpr uint16_t kTile = appblobs::kBoardTile, kPressedTile = appblobs::kBoardTilePressed,
                            kFocusedTile = appblobs::kBoardTileFocused;
  // The glyph of letter c ("A" to "Z") is picture kGlyphBase + c; other
  // characters are drawn in kFont.
  static constexpr uint16_t kGlyphBase = 85;
  static constexpr uint16_t kFont = 150;

  CAppGadgetBoardButton();
  explicit CAppGadgetBoardButton(CKRFObject* parent);

  void draw(const KRRect& rect, int alpha) override;
  // The tiles show the focus; there is no focus fill.
  void drawFocus(const KRRect& rect, int alpha) override;
  // As the game's buttons, and shown.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;

  // From one tile's left edge to the next: a tile and the gap.
  int step() const;

 protected:
  // A tile per character with the gap between tiles; a tile high.
  void measureSize() override;
};
