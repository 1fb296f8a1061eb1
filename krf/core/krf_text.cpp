/*
 * Text helpers for wide and 8-bit strings and for numbers, followed by thin adapters that pass
 * device requests to the platform layer. KRStrCopy and KRStrCat cut a long text at the capacity,
 * while the number converters all end in writeNumber, which gives the whole number or an empty
 * text. Dates travel from KRFDateTime through toPlatform to the platform's formatter, and copyOut
 * brings the result back into the caller's buffer. A null time there stands for the present
 * moment. No state is kept between calls.
 */
#include "krf/core/krf_text.h"

#include <cstdarg>
#include <cstring>
#include <limits>

#include "platform/shell/kr_device.h"
#include "platform/shell/kr_language.h"

namespace {

size_t lengthOf(const char16_t* s) {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Writes the digits of `magnitude` (after an optional minus) padded to
// `width`; 0 and an empty text when it does not fit.
int writeNumber(bool negative, uint64_t magnitude, int width, char16_t* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  // The largest 64-bit value has 20 digits and the width is capped at 20 below, so 24 units hold
  // any result.
  char16_t digits[24];
  int n = 0;
  // The digits come out lowest first, and the loop body runs once even for 0, which gives "0".
  do {
    digits[n++] = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (width > 20) width = 20;
  while (n < width) digits[n++] = u'0';
  // The minus is counted outside the width: -5 at width 3 becomes "-005", 4 units, and so needs a
  // capacity of 5.
  size_t total = size_t(n) + (negative ? 1 : 0);
  if (total + 1 > capacity) {
    out[0] = 0;
    return 0;
  }
  size_t at = 0;
  if (negative) out[at++] = u'-';
  while (n) out[at++] = digits[--n];
  out[at] = 0;
  return int(at);
}

int copyOut(const std::u16string& text, char16_t* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  // Unlike writeNumber, a text that is too long is cut here instead of being dropped; one unit is
  // kept for the terminator.
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), n * sizeof(char16_t));
  out[n] = 0;
  return int(n);
}

KRDateTime toPlatform(const KRFDateTime& w) {
  KRDateTime d;
  d.year = w.year;
  d.month = w.month;
  d.day = w.day;
  d.hour = w.hour;
  d.minute = w.minute;
  d.second = w.second;
  d.dayOfWeek = w.dayOfWeek;
  return d;
}

KRFDateTime now() {
  KRFDateTime w;
  KRFGetDateTime(w);
  return w;
}

}  // namespace

uint16_t KRStrLen(const char16_t* s) {
  size_t n = lengthOf(s);
  return n > 0xFFFF ? 0xFFFF : uint16_t(n);
}

uint32_t KRStrCopy(char16_t* dest, size_t capacity, const char16_t* src) {
  if (!dest || capacity == 0) return 0;
  size_t n = lengthOf(src);
  if (n > capacity - 1) n = capacity - 1;
  // A null source has length 0 and skips the move, leaving an empty text. memmove lets source and
  // destination overlap.
  if (n) std::memmove(dest, src, n * sizeof(char16_t));
  dest[n] = 0;
  return uint32_t(n);
}

uint32_t KRStrCat(char16_t* dest, size_t capacity, const char16_t* src) {
  if (!dest || capacity == 0) return 0;
  // The search for the end stops at the capacity, so a buffer without a terminator is not read
  // past its end.
  size_t have = 0;
  while (have < capacity && dest[have]) ++have;
  if (have == capacity) {  // unterminated: cut it at the capacity
    dest[capacity - 1] = 0;
    return uint32_t(capacity - 1);
  }
  // The copy gets only the room that is left, terminator included. With "ab" in 4 units it gets 2,
  // adds one character, and the answer is 3.
  return uint32_t(have + KRStrCopy(dest + have, capacity - have, src));
}

void KRStrNCopy(char16_t* dest, const char16_t* src, size_t n) {
  if (!dest) return;
  size_t i = 0;
  // A null source copies nothing, so just the terminator is written when n is above 0. The rest of
  // the buffer is not filled.
  for (; i < n && src && src[i]; ++i) dest[i] = src[i];
  if (i < n) dest[i] = 0;
}

int KRStrCompare(const char16_t* a, const char16_t* b) {
  // The limit is out of reach, so the comparison ends at a difference or at the common terminator.
  return KRStrNCompare(a, b, std::numeric_limits<size_t>::max());
}

int KRStrNCompare(const char16_t* a, const char16_t* b, size_t n) {
  static const char16_t kEmpty[1] = {0};
  if (!a) a = kEmpty;
  if (!b) b = kEmpty;
  for (size_t i = 0; i < n; ++i) {
    // The difference is tested before the end, so a shorter text sorts first: "ab" against "abc"
    // compares 0 with 'c' and gives -1.
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}

int32_t KRStrToInt(const char16_t* s) {
  if (!s) return 0;
  while (*s == u' ' || *s == u'\t' || *s == u'\n' || *s == u'\r' || *s == u'\v' || *s == u'\f') ++s;
  bool negative = false;
  if (*s == u'-' || *s == u'+') negative = *s++ == u'-';
  int64_t v = 0;
  // The limit is a magnitude: 2147483648 after a minus, otherwise 2147483647. Clamping after each
  // digit keeps v * 10 far inside 64 bits, however many digits follow.
  const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
  for (; *s >= u'0' && *s <= u'9'; ++s) {
    v = v * 10 + (*s - u'0');
    if (v > limit) v = limit;
  }
  // The sign is applied in 64 bits, because 2147483648 does not exist as a positive int32_t.
  return int32_t(negative ? -v : v);
}

void KRStrToUpper(char16_t* s) {
  if (!s) return;
  for (; *s; ++s) {
    char16_t c = *s;
    // Upper case lies 0x20 lower, so 0xE9 becomes 0xC9. 0xF7 is the division sign and stays, and
    // 0xDF, which has no single capital in Latin-1, is below the range.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) *s = char16_t(c - 0x20);
    else if (c == 0xFF) *s = 0x178;
  }
}

const char16_t* KRStrFind(const char16_t* text, const char16_t* token) {
  if (!text || !token) return nullptr;
  if (!*token) return text;
  for (; *text; ++text) {
    // The text's terminator cannot equal a token character that is not 0, so the comparison stops
    // before running past the text.
    size_t i = 0;
    while (token[i] && text[i] == token[i]) ++i;
    if (!token[i]) return text;
  }
  return nullptr;
}

char16_t* KRStrFind(char16_t* text, const char16_t* token) {
  return const_cast<char16_t*>(KRStrFind(static_cast<const char16_t*>(text), token));
}

KRStatus KRStrReplace(char16_t* text, size_t capacity, const char16_t* token, const char16_t* replacement) {
  if (!text || !token || !replacement || !*token || capacity == 0) return kKRErrGeneral;
  char16_t* at = KRStrFind(text, token);
  if (!at) return kKRErrGeneral;
  size_t before = size_t(at - text);
  size_t tokenLength = lengthOf(token);
  size_t rest = lengthOf(at + tokenLength);
  size_t add = lengthOf(replacement);
  // The size is checked before anything moves. Replacing "^1" with "Bob" in "Hi ^1!" gives 3 + 3 +
  // 1 units and a terminator, so a capacity of 8 is just enough.
  if (before + add + rest + 1 > capacity) return kKRErrOverrun;
  // The rest moves first (memmove handles the overlap), then the replacement.
  std::memmove(at + add, at + tokenLength, (rest + 1) * sizeof(char16_t));
  std::memcpy(at, replacement, add * sizeof(char16_t));
  return 0;
}

int KRStrPrintf(char16_t* buffer, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = KRFormatTextV(buffer, capacity, format, args);
  va_end(args);
  return n;
}

int KRIntToStr(int32_t value, char16_t* out, size_t capacity) { return KRIntToStrWidth(value, 0, out, capacity); }

int KRIntToStrWidth(int32_t value, int width, char16_t* out, size_t capacity) {
  // Widening before the negation keeps the lowest int32_t, whose magnitude does not fit 32 bits,
  // in range.
  uint64_t magnitude = value < 0 ? uint64_t(-int64_t(value)) : uint64_t(value);
  return writeNumber(value < 0, magnitude, width, out, capacity);
}

int KRInt64ToStr(int64_t value, char16_t* out, size_t capacity) {
  // Subtracting in unsigned arithmetic gives the right magnitude for the lowest int64_t too, where
  // a signed negation would overflow.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  return writeNumber(value < 0, magnitude, 0, out, capacity);
}

int KRUInt64ToStr(uint64_t value, char16_t* out, size_t capacity) { return writeNumber(false, value, 0, out, capacity); }

void KRMemSet(void* dest, uint32_t count, uint8_t value) {
  if (dest && count) std::memset(dest, value, count);
}

void KRMemCopy(void* dest, const void* src, uint32_t count) {
  // memmove allows overlapping ranges; a null pointer on either side makes the call do nothing.
  if (dest && src && count) std::memmove(dest, src, count);
}

uint32_t KRStrLenAscii(const char* s) { return s ? uint32_t(std::strlen(s)) : 0; }

void KRStrNCopyAscii(char* dest, const char* src, size_t n) {
  if (!dest || n == 0) return;
  size_t i = 0;
  // Stopping at i + 1 < n leaves the last unit for the terminator: n = 4 takes at most 3
  // characters.
  for (; i + 1 < n && src && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
}

int KRStrCompareAscii(const char* a, const char* b) {
  int r = std::strcmp(a ? a : "", b ? b : "");
  // strcmp promises only the sign of its answer, so it is reduced to -1, 0 or 1.
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int32_t KRFRandom(int32_t n) { return n <= 0 ? 0 : KRRandom(n); }

void KRFSleep(uint32_t hundredths) { KRSleep(hundredths); }

uint16_t KRFGetLanguage() { return KRGetLanguage(); }

void KRFSetLanguage(uint16_t language) { KRSetLanguage(language); }

uint32_t KRFGetCreatorCode() { return KRGetCreatorCode(); }

int KRFShowBuildDetails(const char16_t* appDate, const char16_t* appTime) {
  return KRShowBuildDetails(appDate ? appDate : u"", appTime ? appTime : u"");
}

int KRDebugPrint(const char16_t* format, ...) {
  char16_t text[kKRDebugPrintLimit + 1];
  va_list args;
  va_start(args, format);
  KRFormatTextV(text, sizeof text / sizeof text[0], format ? format : u"", args);
  va_end(args);
  return KRShowMessage(text);
}

int KRFMessageBox(const char16_t* text) { return KRShowMessage(text ? text : u""); }

uint32_t KRFGetFreeMemory() { return KRGetFreeMemory(); }

void KRFGetBatteryState(KRFBatteryState& out) {
  KRBatteryStatus s;
  KRGetBatteryStatus(s);
  out.level = s.level;
  out.percent = s.percent;
}

int KRFGetBatteryPercent() {
  KRFBatteryState s;
  KRFGetBatteryState(s);
  return s.percent;
}

bool KRFIsBatteryCharging() {
  KRFBatteryState s;
  KRFGetBatteryState(s);
  return s.level == 4;
}

void KRFGetDateTime(KRFDateTime& out) {
  KRDateTime d;
  KRGetDateTime(d);
  out.year = d.year;
  out.month = d.month;
  out.day = d.day;
  out.hour = d.hour;
  out.minute = d.minute;
  out.second = d.second;
  out.dayOfWeek = uint16_t(d.dayOfWeek);
}

int KRFFormatDate(const KRFDateTime* when, char16_t* out, size_t capacity) {
  KRFDateTime w = when ? *when : now();
  return copyOut(KRFormatDateOf(toPlatform(w)), out, capacity);
}

int KRFFormatTime(const KRFDateTime* when, bool hours24, char16_t* out, size_t capacity) {
  KRFDateTime w = when ? *when : now();
  // The 24-hour form is fixed and ignores the user's format: 9:05 becomes "09:05".
  if (hours24) return KRFormatText(out, capacity, u"%02d:%02d", int(w.hour), int(w.minute));
  return copyOut(KRFormatTimeOf(toPlatform(w), false), out, capacity);
}

int KRFFormatDateTime(const KRFDateTime* when, bool hours24, char16_t* out, size_t capacity) {
  // The clock is read once for both parts, so the date and the time cannot fall on different sides
  // of midnight.
  KRFDateTime w = when ? *when : now();
  char16_t date[64];
  char16_t time[64];
  KRFFormatDate(&w, date, 64);
  KRFFormatTime(&w, hours24, time, 64);
  return KRFormatText(out, capacity, u"%s %s", date, time);
}

int KRFYearRangeText(uint16_t startYear, uint16_t currentYear, char16_t* out, size_t capacity) {
  if (currentYear == startYear) return KRFormatText(out, capacity, u"%d", int(currentYear));
  return KRFormatText(out, capacity, u"%d-%d", int(startYear), int(currentYear));
}

int KRFGetYearRangeText(uint16_t startYear, char16_t* out, size_t capacity) {
  return KRFYearRangeText(startYear, now().year, out, capacity);
}

int KRFOpenInputMethod(int mode) {
  (void)mode;
  return 0;
}

KRStatus KRFGetPhoneNumber(char16_t* out, size_t capacity) {
  if (out && capacity) out[0] = 0;
  return kKRErrGeneral;
}

KRStatus KRFGetOperatorName(char16_t* out, size_t capacity) {
  if (out && capacity) out[0] = 0;
  return kKRErrGeneral;
}
