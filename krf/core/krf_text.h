// The framework's text and system helpers: wide strings (16-bit units),
// 8-bit strings for class names, numbers as text, and thin wrappers over the
// platform's device services.
//
// Every helper that writes into a buffer takes the buffer's capacity in
// units (terminator included) and never writes past it; the array overloads
// take the capacity from the array itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/kr_types.h"
#include "platform/shell/kr_text.h"

// --- Wide strings. A null text counts as empty. ---

// Characters before the terminator (saturates at 0xFFFF).
uint16_t KRStrLen(const char16_t* s);
// Copy and append with terminator; a text that does not fit is cut at the
// capacity (always terminated when the capacity is not 0). The count of
// characters in the destination.
uint32_t KRStrCopy(char16_t* dest, size_t capacity, const char16_t* src);
uint32_t KRStrCat(char16_t* dest, size_t capacity, const char16_t* src);
template <size_t N>
uint32_t KRStrCopy(char16_t (&dest)[N], const char16_t* src) {
  return KRStrCopy(dest, N, src);
}
template <size_t N>
uint32_t KRStrCat(char16_t (&dest)[N], const char16_t* src) {
  return KRStrCat(dest, N, src);
}
// Copies at most n characters, stopping after the source's terminator; no
// terminator is added when the source has n characters or more.
void KRStrNCopy(char16_t* dest, const char16_t* src, size_t n);
// -1, 0 or 1 comparing 16-bit units (a null text is empty).
int KRStrCompare(const char16_t* a, const char16_t* b);
// The same over at most n characters.
int KRStrNCompare(const char16_t* a, const char16_t* b, size_t n);
// Decimal conversion: leading blanks, an optional sign, digits; 0 without
// digits; saturates at the 32-bit limits.
int32_t KRStrToInt(const char16_t* s);
// Upper-cases in place: a-z and the Latin-1 letters (0xFF becomes 0x178).
void KRStrToUpper(char16_t* s);
// The first occurrence of the token in the text, or null; an empty token is
// found at the start.
const char16_t* KRStrFind(const char16_t* text, const char16_t* token);
char16_t* KRStrFind(char16_t* text, const char16_t* token);
// When all three are given and the token (not empty) occurs: the text becomes
// the part before the first occurrence, the replacement, and the rest after
// the token. 0 when replaced; -1 when nothing was replaced; -10 when the
// result would not fit the capacity (the text is then unchanged).
KRStatus KRStrReplace(char16_t* text, size_t capacity, const char16_t* token, const char16_t* replacement);
template <size_t N>
KRStatus KRStrReplace(char16_t (&text)[N], const char16_t* token, const char16_t* replacement) {
  return KRStrReplace(text, N, token, replacement);
}
// Formatted wide output (%d, %ld, %s and the other directives of
// KRFormatText); at most capacity - 1 units and a terminator; the count.
int KRStrPrintf(char16_t* buffer, size_t capacity, const char16_t* format, ...);
template <size_t N, typename... Args>
int KRStrPrintf(char16_t (&buffer)[N], const char16_t* format, Args... args) {
  return KRFormatText(buffer, N, format, args...);
}

// --- Numbers as text: "0" for zero, a leading minus for negatives. The
// count written (0 when the capacity cannot hold the whole number and its
// terminator; the buffer then holds an empty text). ---

int KRIntToStr(int32_t value, char16_t* out, size_t capacity);
// At least `width` digits, padded with leading zeros (after the minus).
int KRIntToStrWidth(int32_t value, int width, char16_t* out, size_t capacity);
int KRInt64ToStr(int64_t value, char16_t* out, size_t capacity);
int KRUInt64ToStr(uint64_t value, char16_t* out, size_t capacity);

// --- Memory. ---

void KRMemSet(void* dest, uint32_t count, uint8_t value);
void KRMemCopy(void* dest, const void* src, uint32_t count);

// --- 8-bit strings (class names). ---

uint32_t KRStrLenAscii(const char* s);
// Copies at most n - 1 characters and always terminates (n > 0).
void KRStrNCopyAscii(char* dest, const char* src, size_t n);
int KRStrCompareAscii(const char* a, const char* b);

// --- System wrappers. ---

// A number below n from the platform's generator; 0 for n = 0 or less.
int32_t KRFRandom(int32_t n);
// The platform's sleep, in hundredths of a second.
void KRFSleep(uint32_t hundredths);
// The platform's device type code (defined with the application).
uint16_t KRFGetDeviceType();
uint16_t KRFGetLanguage();
void KRFSetLanguage(uint16_t language);
uint32_t KRFGetCreatorCode();
// The build-details box: the platform's build, then the given date and time.
int KRFShowBuildDetails(const char16_t* appDate, const char16_t* appTime);
// A formatted message box of at most 1024 characters.
int KRDebugPrint(const char16_t* format, ...);
constexpr size_t kKRDebugPrintLimit = 1024;
// The platform's message box.
int KRFMessageBox(const char16_t* text);
uint32_t KRFGetFreeMemory();

// Two helpers kept for callers that want a constant.
inline int KRFReturnZero() { return 0; }
inline int KRFReturnZeroToo() { return 0; }

// Battery: the state record, its percentage, and whether it is charging
// (battery level 4).
struct KRFBatteryState {
  uint8_t level = 0;
  uint8_t percent = 0;
};
void KRFGetBatteryState(KRFBatteryState& out);
int KRFGetBatteryPercent();
bool KRFIsBatteryCharging();

// The local date and time, and their formatted forms (the user's formats;
// with `hours24` the time is "HH:MM" on the 24-hour clock).
struct KRFDateTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t dayOfWeek = 0;
};
void KRFGetDateTime(KRFDateTime& out);
int KRFFormatDate(const KRFDateTime* when, char16_t* out, size_t capacity);
int KRFFormatTime(const KRFDateTime* when, bool hours24, char16_t* out, size_t capacity);
// Date, a space, time.
int KRFFormatDateTime(const KRFDateTime* when, bool hours24, char16_t* out, size_t capacity);
// "2009" when the current year equals startYear, else "2007-2009".
int KRFGetYearRangeText(uint16_t startYear, char16_t* out, size_t capacity);
// The same for a given current year.
int KRFYearRangeText(uint16_t startYear, uint16_t currentYear, char16_t* out, size_t capacity);

// Opens the input method in a mode; only the SmartPhone family has one, so
// here it answers 0 and does nothing.
int KRFOpenInputMethod(int mode);

// The phone's own number and the network operator's name: this desktop has
// no telephony, so both answer -1 with an empty text (terminated when the
// capacity is not 0).
KRStatus KRFGetPhoneNumber(char16_t* out, size_t capacity);
KRStatus KRFGetOperatorName(char16_t* out, size_t capacity);
