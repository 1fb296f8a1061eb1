/*
 * Checks the conversions between Windows-1252 bytes and UTF-16, a printf-like formatter, text
 * replacement and URL encoding. The tests share no state and compare results with fixed texts.
 * Functions that fill a caller's buffer are also run with too little room, where they must cut the
 * text and still end it with a zero.
 */
#include "platform/shell/kr_text.h"

#include <gtest/gtest.h>

TEST(KRText, Windows1252BothWays) {
  struct {
    uint8_t byte;
    char16_t wide;
  } table[] = {{0x41, u'A'}, {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x92, 0x2019},
               {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x81, 0x0081}};
  // Byte 0x81 has no Windows-1252 character and pairs with U+0081, which lets all 256 bytes
  // survive the round trip.
  for (auto& t : table) {
    EXPECT_EQ(KRWiden1252(t.byte), t.wide);
    uint8_t b = 0;
    EXPECT_TRUE(KRNarrow1252(t.wide, b));
    EXPECT_EQ(b, t.byte);
  }
  // Every byte reads back as itself.
  for (int i = 0; i < 256; ++i) {
    uint8_t b = 0;
    ASSERT_TRUE(KRNarrow1252(KRWiden1252(uint8_t(i)), b));
    EXPECT_EQ(b, i);
  }
  // A failed narrowing still writes a question mark, as KRNarrowText shows for U+4E2D.
  uint8_t b = 0;
  EXPECT_FALSE(KRNarrow1252(0x0100, b));
  EXPECT_EQ(b, '?');
  EXPECT_FALSE(KRNarrow1252(0x0080, b));  // 0x80 is the euro sign's byte
  EXPECT_EQ(KRNarrowText(u"\u20ACx\u4E2D"), std::string("\x80x?"));
  EXPECT_EQ(KRWidenText("caf\xE9"), u"café");
}

TEST(KRText, BufferConversionsStopAtTheirCapacity) {
  // The capacity includes the closing zero but the returned count does not: four units take three
  // letters.
  char16_t wide[4];
  EXPECT_EQ(KRMultiByteToWide("abcdef", wide, 4), 3);
  EXPECT_EQ(std::u16string(wide), u"abc");
  char narrow[3];
  EXPECT_EQ(KRWideToMultiByte(u"\u20ACzz", narrow, 3), 2);
  EXPECT_EQ(std::string(narrow), "\x80z");
  EXPECT_EQ(KRMultiByteToWide(nullptr, wide, 4), 0);
  EXPECT_EQ(wide[0], 0);
}

TEST(KRText, Formatter) {
  // The sign counts towards the width, so -7 in %03d is "-07". An unknown conversion and a lone
  // percent sign are copied as they stand.
  struct {
    std::u16string want, got;
  } cases[] = {
      {u"n=-42", KRFormatWide(u"n=%d", -42)},
      {u"2147483648", KRFormatWide(u"%ld", 2147483648L)},
      {u"[007]", KRFormatWide(u"[%03d]", 7)},
      {u"[-07]", KRFormatWide(u"[%03d]", -7)},
      {u"[7  ]", KRFormatWide(u"[%-3d]", 7)},
      {u"[  hi]", KRFormatWide(u"[%4s]", u"hi")},
      {u"wide caf\u00E9", KRFormatWide(u"%s %hs", u"wide", "caf\xE9")},
      {u"100% ff FF 9 c", KRFormatWide(u"100%% %x %X %u %c", 255u, 255u, 9u, int(u'c'))},
      {u"odd %q", KRFormatWide(u"odd %q")},
      {u"end %", KRFormatWide(u"end %")},
      {u"-2147483648", KRFormatWide(u"%d", int(0x80000000u))},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);

  char16_t small[6];
  EXPECT_EQ(KRFormatText(small, 6, u"%d-%s", 1234, u"long"), 5);
  EXPECT_EQ(std::u16string(small), u"1234-");
}

TEST(KRText, ReplaceString) {
  std::u16string t = u"Hello NAME, NAME!";
  EXPECT_TRUE(KRReplaceString(t, u"NAME", u"Ann"));
  EXPECT_EQ(t, u"Hello Ann, Ann!");
  EXPECT_TRUE(KRReplaceString(t, u"Ann", u"Ann Ann"));  // no re-scan of the replacement
  EXPECT_EQ(t, u"Hello Ann Ann, Ann Ann!");
  EXPECT_TRUE(KRReplaceString(t, u"", u"x"));
  EXPECT_EQ(t, u"Hello Ann Ann, Ann Ann!");
  std::u16string big(1000, u'a');
  // The result would be 2000 letters; the refusal must leave the text untouched.
  EXPECT_FALSE(KRReplaceString(big, u"a", u"bb"));  // would not fit the work buffer
  EXPECT_EQ(big, std::u16string(1000, u'a'));
}

TEST(KRText, URLEncode) {
  EXPECT_EQ(KRURLEncode(u"a-z_0.9/*&=?"), "a-z_0.9/*&=?");
  EXPECT_EQ(KRURLEncode(u"two words"), "two+words");
  EXPECT_EQ(KRURLEncode(u"50%#:"), "50%25%23%3a");
  // The letter is encoded as its two UTF-8 bytes, in lower-case hex.
  EXPECT_EQ(KRURLEncode(u"é"), "%c3%a9");
}
