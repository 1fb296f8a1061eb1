// Text conversions: the one Windows-1252 table through which 8-bit texts in
// data files are widened and narrowed (the program and the data tool both
// use it), and the project's own formatter of `%d`, `%ld`, `%s` into wide
// text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The wide character of a Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same value, so every byte reads back as itself.
char16_t KRWiden1252(uint8_t byte);
// The Windows-1252 byte of a wide character; false (and '?') when the code
// page has none.
bool KRNarrow1252(char16_t c, uint8_t& byte);

std::u16string KRWidenText(std::string_view bytes);
// Characters the code page lacks become '?'.
std::string KRNarrowText(std::u16string_view text);

// Into buffers of a capacity in units, always terminated when capacity > 0;
// the count written before the terminator.
int KRMultiByteToWide(const char* in, char16_t* out, int capacity);
int KRWideToMultiByte(const char16_t* in, char* out, int capacity);
// Buffers of this many units are what the conversions were made for.
constexpr int kKRConversionBuffer = 260;

// Length of a terminated wide text.
size_t KRWideLength(const char16_t* s);

// Formats into wide text. Understands %d %i %u %x %X %c %s (a char16_t
// text) %hs (an 8-bit text, widened) and %%, with the `l` size (long), the
// `0` and `-` flags and a width. An unknown conversion is copied as it
// stands. Writes at most capacity - 1 units and a terminator; returns the
// count written.
int KRFormatTextV(char16_t* out, size_t capacity, const char16_t* format, va_list args);
int KRFormatText(char16_t* out, size_t capacity, const char16_t* format, ...);
std::u16string KRFormatWide(const char16_t* format, ...);
std::u16string KRFormatWideV(const char16_t* format, va_list args);

// Replaces every occurrence of `find` by `replacement` in place. The work
// buffer holds 1,060 characters; a result that would not fit is refused
// (false) and the text is left as it was.
bool KRReplaceString(std::u16string& text, std::u16string_view find, std::u16string_view replacement);
constexpr size_t kKRReplaceBuffer = 1060;
// The same with the text of a string id from the resource manager.
bool KRReplaceStringWithResource(std::u16string& text, std::u16string_view find, uint16_t stringId);

// Letters, digits and * - . / & = ? _ stay; space becomes '+'; every other
// byte of the text's UTF-8 form becomes %xx.
std::string KRURLEncode(std::u16string_view text);
