/*
 * Answers each text metric with a single value of the current layout table, whichever glyph set is
 * asked about: the font argument is ignored, so all glyph sets share the same spacing.
 */
#include "game/core/app_font_manager.h"

#include "krf/gadgets/krf_gadget_template.h"
#include "layout/app_layout_index.h"

int CAppFontManager::getMetricA(uint16_t) { return KRFLayoutValue(applayout::kFontMetricA); }
int CAppFontManager::getMetricB(uint16_t) { return KRFLayoutValue(applayout::kFontMetricB); }
int CAppFontManager::getLineHeight(uint16_t) { return KRFLayoutValue(applayout::kFontLineHeight); }
int CAppFontManager::getCharSpacing(uint16_t) { return KRFLayoutValue(applayout::kFontCharSpacing); }
int CAppFontManager::getSpaceWidth(uint16_t) { return KRFLayoutValue(applayout::kFontSpaceWidth); }
