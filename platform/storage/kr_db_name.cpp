/*
 * Turns UTF-16 text into a restricted printable spelling and back. Both directions share one test
 * for the characters that stand for themselves, so a change there alters which stored names can
 * still be read. The reader accepts only what the writer produces.
 */
#include "platform/storage/kr_db_name.h"

namespace {

bool keptAsIs(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
  switch (c) {
    case u' ': case u'-': case u'_': case u'(': case u')': case u'!': case u'\'': case u',':
    case u'+': case u'=': case u'@': case u'#': case u'&': case u'~': case u'[': case u']':
    case u'{': case u'}': case u';': case u'$': case u'^': case u'`':
      return true;
    default:
      return false;
  }
}

// Lower-case digits give -1, because the writer uses upper case only and "%2f" would be a second
// spelling of "%2F".
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string KREscapeDatabaseName(std::u16string_view text) {
  static const char16_t* hex = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (keptAsIs(c)) {
      out += c;
    } else {
      out += u'%';
      int top = 4;
      if (c > 0xFF) {
        out += u'u';
        top = 12;
      }
      // The highest digit goes first: '/' (0x2F) becomes "%2F" and U+0416 becomes "%u0416".
      for (int shift = top; shift >= 0; shift -= 4) out += hex[(c >> shift) & 15];
    }
  }
  return out;
}

bool KRUnescapeDatabaseName(std::u16string_view escaped, std::u16string& out) {
  std::u16string result;
  for (size_t i = 0; i < escaped.size(); ++i) {
    char16_t c = escaped[i];
    if (c != u'%') {
      if (!keptAsIs(c)) return false;
      result += c;
      continue;
    }
    // 'u' is no hex digit, so it cannot be mistaken for the start of a two-digit form.
    bool wide = i + 1 < escaped.size() && escaped[i + 1] == u'u';
    size_t digits = wide ? 4 : 2;
    size_t first = i + (wide ? 2 : 1);
    if (escaped.size() < first + digits) return false;
    unsigned v = 0;
    for (size_t k = 0; k < digits; ++k) {
      int h = hexValue(escaped[first + k]);
      if (h < 0) return false;
      v = (v << 4) | unsigned(h);
    }
    // Only the one form the escaper writes is accepted, so that every name
    // has exactly one escaped spelling.
    if (keptAsIs(char16_t(v)) || (wide && v <= 0xFF)) return false;
    result += char16_t(v);
    // Stops on the last digit; the loop's own step moves past it.
    i = first + digits - 1;
  }
  out = std::move(result);
  return true;
}
