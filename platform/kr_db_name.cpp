/*
 * Turns any UTF-16 text into a name of limited characters and back again. Characters on one fixed
 * list pass unchanged, and each other code unit becomes "%" and four upper-case hex digits. Both
 * directions consult the same list, so a change to it also changes which stored names can be read
 * back.
 */
#include "platform/kr_db_name.h"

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

// Lower-case digits are refused because the escaper writes upper case only; accepting them would
// give a name two spellings.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// Works per code unit: "a.b" becomes "a%002Eb", and a surrogate pair becomes two escapes.
std::u16string KREscapeDatabaseName(std::u16string_view text) {
  static const char16_t* hex = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (keptAsIs(c)) {
      out += c;
    } else {
      out += u'%';
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 15];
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
    // The percent sign and its four digits must all be there, which also keeps the reads below in
    // bounds.
    if (escaped.size() - i < 5) return false;
    unsigned v = 0;
    for (size_t k = 1; k <= 4; ++k) {
      int h = hexValue(escaped[i + k]);
      if (h < 0) return false;
      v = (v << 4) | unsigned(h);
    }
    // Only the one form the escaper writes is accepted, so that every name
    // has exactly one escaped spelling.
    if (keptAsIs(char16_t(v))) return false;
    result += char16_t(v);
    i += 4;
  }
  // Assigned only on success, so a refused name leaves the caller's string as it was.
  out = std::move(result);
  return true;
}
