// Alerts built from alert strings of four parts:
// "kind|title|text|buttons".
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"

// Shows the alert of a compiled-in string id: 0 for OK or Yes, 1 for Cancel
// or No, -1 when nothing was shown.
int KRShowAlert(uint16_t id);
int16_t KRAlert(uint16_t id);
// The same for an alert string itself.
int KRShowAlertText(const std::u16string& alert);

// A data file that is missing or damaged: the text (naming the file, and
// where it was looked for or what is wrong with it) on standard error and in
// an error box with the caption, with what mends it.
void KRShowDataFileAlert(const std::string& caption, const std::string& text);
