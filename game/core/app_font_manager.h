// The game's font manager: the metrics of every glyph set come from the
// layout table of the screen mode, so text spacing follows the mode.
#pragma once

#include "krf/graphics/krf_font_manager.h"

class CAppFontManager : public CKRFFontManager {
 public:
  explicit CAppFontManager(CKRFObject* parent) : CKRFFontManager(parent) {}
  int getMetricA(uint16_t font) override;
  int getMetricB(uint16_t font) override;
  int getLineHeight(uint16_t font) override;
  int getCharSpacing(uint16_t font) override;
  int getSpaceWidth(uint16_t font) override;
};
