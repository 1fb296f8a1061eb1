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
// The same for an alert string itself. These alerts tell of failures at
// the start or that end the program, so they always take the host's own
// message box.
int KRShowAlertText(const std::u16string& alert);

// Notices while the program runs (the build details, a program message).
// Once the program's framework draws, a handler shows them as a box of the
// program's own over its window and answers at once; true when it took the
// notice. Without a handler (before the framework can draw, or once it has
// stopped) or when the handler cannot show it, the host's message box does.
using KRNoticeHandler = bool (*)(const std::u16string& text, const std::u16string& caption, void* user);
void KRSetNoticeHandler(KRNoticeHandler handler, void* user);
// A notice with an OK button: IDOK when the handler took it, else the
// host's message box's answer.
int KRShowNotice(const std::u16string& text, const std::u16string& caption, uint32_t flags);

// A data file that is missing or damaged: the text (naming the file, and
// where it was looked for or what is wrong with it) on standard error and in
// an error box with the caption, with what mends it.
void KRShowDataFileAlert(const std::string& caption, const std::string& text);
