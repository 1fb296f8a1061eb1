// The framework's text helpers: bounded copies and appends, comparison,
// conversions, search and replace, formatting, numbers as text, 8-bit
// strings, and the system wrappers this desktop answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "krf/core/krf_text.h"
#include "platform/shell/kr_device.h"

TEST(KrfText, LengthCopyAndAppendStayInTheirBuffers) {
  EXPECT_EQ(KRStrLen(u"abc"), 3);
  EXPECT_EQ(KRStrLen(u""), 0);
  EXPECT_EQ(KRStrLen(nullptr), 0);

  char16_t buf[6];
  // The filler leaves no terminator in the buffer, so any that is found later was put there by the
  // calls.
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(KRStrCopy(buf, u"abc"), 3u);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(KRStrCat(buf, u"de"), 5u);
  EXPECT_EQ(std::u16string(buf), u"abcde");
  // Six units hold five characters and the terminator. The result is the length the text ends up
  // with, not the length that was asked for.
  EXPECT_EQ(KRStrCat(buf, u"fgh"), 5u);  // full: cut, terminated
  EXPECT_EQ(std::u16string(buf), u"abcde");
  EXPECT_EQ(KRStrCopy(buf, u"a longer text"), 5u);
  EXPECT_EQ(std::u16string(buf), u"a lon");
  EXPECT_EQ(KRStrCopy(buf, nullptr), 0u);
  EXPECT_EQ(buf[0], 0);
  // With a size of 0 there is no room even for a terminator, and the result is 0.
  EXPECT_EQ(KRStrCopy(buf, 0, u"x"), 0u);

  char16_t n[4] = {u'#', u'#', u'#', u'#'};
  KRStrNCopy(n, u"abcdef", 3);  // no terminator when the source is longer
  EXPECT_EQ(n[2], u'c');
  EXPECT_EQ(n[3], u'#');
  // A shorter source is ended with a terminator but the rest is not padded, unlike strncpy, so
  // n[2] still holds the 'c' of the copy before.
  KRStrNCopy(n, u"x", 3);
  EXPECT_EQ(n[0], u'x');
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], u'c');
}

TEST(KrfText, Comparison) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    size_t n;
    // The first result is for the whole strings, the second for at most n units: "abc" against
    // "abd" gives -1, but 0 over two units. Results are exactly -1, 0 or 1, and null compares as
    // an empty string. U+00E9 is 233 and 'z' is 122, so the accented letter sorts after it.
    int want, wantN;
  } cases[] = {
      {u"abc", u"abc", 3, 0, 0},
      {u"abc", u"abd", 2, -1, 0},
      {u"abd", u"abc", 3, 1, 1},
      {u"ab", u"abc", 3, -1, -1},
      {u"", nullptr, 1, 0, 0},
      {u"\u00E9", u"z", 1, 1, 1},  // 16-bit units, not letters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KRStrCompare(c.a, c.b), c.want);
    EXPECT_EQ(KRStrNCompare(c.a, c.b, c.n), c.wantN);
  }
  EXPECT_EQ(KRStrCompareAscii("frmgame", "frmgame"), 0);
  EXPECT_EQ(KRStrCompareAscii("a", "b"), -1);
  EXPECT_EQ(KRStrCompareAscii("b", nullptr), 1);
}

TEST(KrfText, ConversionsAndUpperCase) {
  struct Case {
    const char16_t* text;
    int32_t want;
  } cases[] = {{u"42", 42},          {u"  -17x", -17},           {u"+5", 5},   {u"abc", 0}, {u"", 0},
               {u"99999999999", INT32_MAX}, {u"-99999999999", INT32_MIN}, {u"-2147483648", INT32_MIN}};
  // Leading spaces and a sign are accepted, and parsing stops at the first character that is not a
  // digit. Values out of range are held at the nearest limit instead of wrapping, and text without
  // a number gives 0.
  for (const Case& c : cases) EXPECT_EQ(KRStrToInt(c.text), c.want);
  EXPECT_EQ(KRStrToInt(nullptr), 0);

  // U+00F7 is the division sign: it sits among the small letters but has no capital and must stay.
  // The capital of U+00FF is U+0178, outside the 8-bit range, so subtracting 0x20 would not do for
  // it.
  char16_t t[] = u"ab\u00E9\u00F7\u00FFz1";
  KRStrToUpper(t);
  EXPECT_EQ(std::u16string(t), u"AB\u00C9\u00F7\u0178Z1");
}

TEST(KrfText, FindAndReplace) {
  const char16_t* text = u"a+b+c";
  // The first match counts: the plus at index 1, not the one at index 3.
  EXPECT_EQ(KRStrFind(text, u"+"), text + 1);
  EXPECT_EQ(KRStrFind(text, u"x"), nullptr);
  EXPECT_EQ(KRStrFind(text, u""), text);

  char16_t buf[16];
  KRStrCopy(buf, u"Hello %s!");
  EXPECT_EQ(KRStrReplace(buf, u"%s", u"Ruvanto"), 0);
  EXPECT_EQ(std::u16string(buf), u"Hello Ruvanto!");
  EXPECT_EQ(KRStrReplace(buf, u"Ruvanto", u""), 0);  // shrinking
  EXPECT_EQ(std::u16string(buf), u"Hello !");
  // A pattern that is absent, null or empty gives -1 and changes nothing. KRStrFind, in contrast,
  // matches an empty pattern at the start.
  EXPECT_EQ(KRStrReplace(buf, u"zz", u"y"), -1);
  EXPECT_EQ(KRStrReplace(buf, nullptr, u"y"), -1);
  EXPECT_EQ(KRStrReplace(buf, u"", u"y"), -1);
  // A result longer than the buffer is refused and the text kept.
  EXPECT_EQ(KRStrReplace(buf, u"!", u"a long replacement"), kKRErrOverrun);
  // The refused result would have been 6 + 18 = 24 characters in a buffer of 16 units.
  EXPECT_EQ(std::u16string(buf), u"Hello !");
  // Exactly filling the buffer (15 characters and the terminator) fits.
  EXPECT_EQ(KRStrReplace(buf, u"!", u"123456789"), 0);
  EXPECT_EQ(std::u16string(buf), u"Hello 123456789");
}

TEST(KrfText, FormattingAndNumbers) {
  char16_t buf[32];
  // The result is the number of characters written, without the terminator.
  EXPECT_EQ(KRStrPrintf(buf, u"%s has %d of %ld", u"Ruvanto", 3, 10L), 19);
  EXPECT_EQ(std::u16string(buf), u"Ruvanto has 3 of 10");
  char16_t small[5];
  KRStrPrintf(small, u"%d", 1234567);
  EXPECT_EQ(std::u16string(small), u"1234");  // cut, terminated

  // The longest text is that of INT64_MIN, 20 characters and a terminator, which fits the 24
  // units. Its magnitude is one more than INT64_MAX, so it cannot be converted by simply negating
  // the value.
  struct Case {
    int64_t v;
    const char16_t* want;
  } cases[] = {{0, u"0"}, {7, u"7"}, {-45, u"-45"}, {INT64_MIN, u"-9223372036854775808"},
               {INT64_MAX, u"9223372036854775807"}};
  for (const Case& c : cases) {
    char16_t out[24];
    EXPECT_EQ(KRInt64ToStr(c.v, out, 24), int(std::char_traits<char16_t>::length(c.want)));
    EXPECT_EQ(std::u16string(out), c.want);
  }
  char16_t out[24];
  KRUInt64ToStr(UINT64_MAX, out, 24);
  EXPECT_EQ(std::u16string(out), u"18446744073709551615");
  KRIntToStr(INT32_MIN, out, 24);
  EXPECT_EQ(std::u16string(out), u"-2147483648");
  // The width counts digits only and the sign comes on top, so -5 at width 3 takes four
  // characters. It is a minimum: 1234 at width 2 is not cut.
  KRIntToStrWidth(-5, 3, out, 24);
  EXPECT_EQ(std::u16string(out), u"-005");
  KRIntToStrWidth(1234, 2, out, 24);
  EXPECT_EQ(std::u16string(out), u"1234");
  // A number that does not fit leaves an empty text rather than a cut one.
  EXPECT_EQ(KRIntToStr(12345, out, 5), 0);
  EXPECT_EQ(out[0], 0);
  // Four digits and the terminator fill the five units exactly; 12345 would have needed six.
  EXPECT_EQ(KRIntToStr(1234, out, 5), 4);
}

TEST(KrfText, MemoryAndAsciiHelpers) {
  uint8_t b[4] = {1, 2, 3, 4};
  // The count comes before the value, the reverse of memset: the first two bytes become 9.
  KRMemSet(b, 2, 9);
  EXPECT_EQ(b[1], 9);
  EXPECT_EQ(b[2], 3);
  // The bytes are 9, 9, 3, 4 before the copy and 9, 9, 9, 3 after it. A plain forward byte loop
  // would carry the first 9 along and leave 9 in b[3].
  KRMemCopy(b + 1, b, 3);  // overlapping is safe
  EXPECT_EQ(b[3], 3);
  EXPECT_EQ(KRStrLenAscii("gdtDvdr"), 7u);
  EXPECT_EQ(KRStrLenAscii(nullptr), 0u);
  char name[5];
  // The size includes the terminator, so five bytes keep four characters. Unlike KRStrNCopy, this
  // one ends the text even when it cuts it.
  KRStrNCopyAscii(name, "frmgame", sizeof name);
  EXPECT_STREQ(name, "frmg");
}

TEST(KrfText, SystemWrappers) {
  // A bound of zero or less gives 0; otherwise the result runs from 0 up to, but not including,
  // the bound.
  EXPECT_EQ(KRFRandom(0), 0);
  EXPECT_EQ(KRFRandom(-3), 0);
  for (int i = 0; i < 50; ++i) {
    int32_t r = KRFRandom(7);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 7);
  }
  EXPECT_EQ(KRFGetDeviceType(), KRGetDeviceType());
  EXPECT_EQ(KRFGetCreatorCode(), KRGetCreatorCode());

  char16_t buf[16];
  // Equal years are written once, different ones as a range.
  KRFYearRangeText(2009, 2009, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"2009");
  KRFYearRangeText(2007, 2009, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"2007-2009");
  KRFDateTime when;
  when.year = 2009;
  when.month = 3;
  when.day = 4;
  when.hour = 17;
  when.minute = 5;
  KRFFormatTime(&when, true, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"17:05");
  KRFDateTime now;
  KRFGetDateTime(now);
  EXPECT_GE(now.year, 2000);

  // No telephony here: both answer -1 with an empty text.
  char16_t phone[8] = {u'#'};
  EXPECT_EQ(KRFGetPhoneNumber(phone, 8), -1);
  EXPECT_EQ(phone[0], 0);
  // The first character is set again so that the second call has something to clear.
  phone[0] = u'#';
  EXPECT_EQ(KRFGetOperatorName(phone, 8), -1);
  EXPECT_EQ(phone[0], 0);
  EXPECT_EQ(KRFGetOperatorName(nullptr, 0), -1);
  EXPECT_EQ(KRFOpenInputMethod(1), 0);
}
