/*
 * Converts text between Windows-1252 bytes and UTF-16, formats printf-style text, replaces
 * substrings and encodes text for URLs. The formatting entry points all end in formatCount, which
 * goes on counting past the end of its buffer. KRFormatTextV uses that to cut the text to a fixed
 * buffer, and KRFormatWideV to measure first and then write into a string of the right size.
 * KRReplaceStringWithResource takes its replacement from the resource manager and leaves the work
 * to KRReplaceString.
 */
#include "platform/shell/kr_text.h"

#include <vector>

#include "host/host.h"
#include "platform/storage/kr_resource.h"

namespace {

// 0x80..0x9F of Windows-1252; the rest of the page equals Latin-1.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void append(char16_t* out, size_t capacity, size_t& n, char16_t c) {
  // One slot stays free for the terminator, and n grows even when nothing is stored, so the caller
  // learns the full length. Writing n + 1 rather than capacity - 1 keeps a capacity of 0 from
  // wrapping round.
  if (n + 1 < capacity) out[n] = c;
  ++n;
}

void appendPadded(char16_t* out, size_t capacity, size_t& n, const std::u16string& body, int width, bool left,
                  char16_t pad) {
  int fill = width > int(body.size()) ? width - int(body.size()) : 0;
  if (!left) {
    // Zero padding goes after a sign.
    size_t start = 0;
    // The sign is part of the body and so counts toward the width: "-5" with width 4 and zero
    // padding has a fill of 2 and gives "-005".
    if (pad == u'0' && !body.empty() && body[0] == u'-') {
      append(out, capacity, n, u'-');
      start = 1;
    }
    for (int i = 0; i < fill; ++i) append(out, capacity, n, pad);
    for (size_t i = start; i < body.size(); ++i) append(out, capacity, n, body[i]);
  } else {
    for (char16_t c : body) append(out, capacity, n, c);
    for (int i = 0; i < fill; ++i) append(out, capacity, n, u' ');
  }
}

std::u16string digits(unsigned long long v, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string s;
  // The test comes last so that 0 still yields one digit.
  do {
    s.insert(s.begin(), char16_t(set[v % base]));
    v /= base;
  } while (v);
  return s;
}

}  // namespace

char16_t KRWiden1252(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh1252[byte - 0x80];
  return char16_t(byte);
}

bool KRNarrow1252(char16_t c, uint8_t& byte) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    byte = uint8_t(c);
    return true;
  }
  // Bytes without a character of their own, such as 0x81, stand in the table as themselves and so
  // survive a round trip. Other values from 0x80 to 0x9F, such as 0x80 itself, find no match and
  // become '?'.
  for (int i = 0; i < 32; ++i) {
    if (kHigh1252[i] == c) {
      byte = uint8_t(0x80 + i);
      return true;
    }
  }
  byte = '?';
  return false;
}

std::u16string KRWidenText(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char b : bytes) out += KRWiden1252(uint8_t(b));
  return out;
}

std::string KRNarrowText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    uint8_t b;
    // The result can be ignored because a failed conversion has already set b to '?', so the
    // output keeps one byte for each UTF-16 unit.
    KRNarrow1252(c, b);
    out += char(b);
  }
  return out;
}

int KRMultiByteToWide(const char* in, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  int n = 0;
  if (in) {
    // Stops one short of capacity to leave room for the terminator; the count returned leaves the
    // terminator out.
    for (; in[n] && n + 1 < capacity; ++n) out[n] = KRWiden1252(uint8_t(in[n]));
  }
  out[n] = 0;
  return n;
}

int KRWideToMultiByte(const char16_t* in, char* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  int n = 0;
  if (in) {
    for (; in[n] && n + 1 < capacity; ++n) {
      uint8_t b;
      KRNarrow1252(in[n], b);
      out[n] = char(b);
    }
  }
  out[n] = 0;
  return n;
}

size_t KRWideLength(const char16_t* s) {
  size_t n = 0;
  if (s) {
    while (s[n]) ++n;
  }
  return n;
}

namespace {
// The full count, written or not.
size_t formatCount(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
  size_t n = 0;
  if (!format) format = u"";
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      append(out, capacity, n, *p);
      continue;
    }
    const char16_t* start = p++;
    bool left = false;
    char16_t pad = u' ';
    for (; *p == u'-' || *p == u'0'; ++p) {
      if (*p == u'-') left = true;
      else pad = u'0';
    }
    int width = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) width = width * 10 + (*p - u'0');
    if (width > 1000) width = 1000;
    // An l changes the argument type read for numbers, and an h matters just for s, where it
    // selects a byte string. The type passed must match, or the arguments after it are misread.
    bool isLong = false, isShort = false;
    if (*p == u'l') {
      isLong = true;
      ++p;
    } else if (*p == u'h') {
      isShort = true;
      ++p;
    }
    if (left) pad = u' ';
    switch (*p) {
      case u'%':
        append(out, capacity, n, u'%');
        break;
      case u'd':
      case u'i': {
        long v = isLong ? va_arg(args, long) : long(va_arg(args, int));
        // Negating in unsigned arithmetic also works for the lowest long, whose positive value a
        // long cannot hold.
        std::u16string body = digits(v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v, 10, false);
        if (v < 0) body.insert(body.begin(), u'-');
        appendPadded(out, capacity, n, body, width, left, pad);
        break;
      }
      case u'u':
      case u'x':
      case u'X': {
        unsigned long v = isLong ? va_arg(args, unsigned long) : (unsigned long)va_arg(args, unsigned int);
        appendPadded(out, capacity, n, digits(v, *p == u'u' ? 10 : 16, *p == u'X'), width, left, pad);
        break;
      }
      case u'c': {
        char16_t c = char16_t(va_arg(args, int));
        appendPadded(out, capacity, n, std::u16string(1, c), width, left, u' ');
        break;
      }
      case u's': {
        std::u16string body;
        if (isShort) {
          const char* s = va_arg(args, const char*);
          body = s ? KRWidenText(s) : u"(null)";
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          body = s ? std::u16string(s) : u"(null)";
        }
        appendPadded(out, capacity, n, body, width, left, u' ');
        break;
      }
      default:
        // Not a conversion this formatter knows: copy it as written.
        for (const char16_t* q = start; q <= p && *q; ++q) append(out, capacity, n, *q);
        // The format ended inside a conversion, as in "50%". Stepping back lets the loop's own
        // increment land on the terminator instead of running past it.
        if (!*p) --p;
        break;
    }
  }
  if (capacity > 0) out[n < capacity ? n : capacity - 1] = 0;
  return n;
}
}  // namespace

int KRFormatTextV(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
  size_t n = formatCount(out, capacity, format, args);
  // Counts the characters stored, not those wanted: "hello" into a capacity of 4 leaves "hel" and
  // answers 3.
  return int(n < capacity ? n : (capacity ? capacity - 1 : 0));
}


int KRFormatText(char16_t* out, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = KRFormatTextV(out, capacity, format, args);
  va_end(args);
  return n;
}

std::u16string KRFormatWideV(const char16_t* format, va_list args) {
  va_list count;
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // writing pass.
  va_copy(count, args);
  size_t n = formatCount(nullptr, 0, format, count);
  va_end(count);
  // The extra unit holds the terminator that formatCount writes; the resize below drops it again.
  std::u16string s(n + 1, u'\0');
  formatCount(s.data(), s.size(), format, args);
  s.resize(n);
  return s;
}

std::u16string KRFormatWide(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string s = KRFormatWideV(format, args);
  va_end(args);
  return s;
}

bool KRReplaceString(std::u16string& text, std::u16string_view find, std::u16string_view replacement) {
  if (find.empty()) return true;
  std::u16string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(find, pos);
    if (hit == std::u16string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(replacement);
    // The search resumes after the match in the old text, so a replacement containing the search
    // text is not replaced again.
    pos = hit + find.size();
  }
  out.append(text, pos, std::u16string::npos);
  // The limit includes a terminator. On failure text is still untouched, as the result was built
  // apart.
  if (out.size() + 1 > kKRReplaceBuffer) return false;
  text = std::move(out);
  return true;
}

bool KRReplaceStringWithResource(std::u16string& text, std::u16string_view find, uint16_t stringId) {
  KRResource* r = KRGetResourceManager().getString(stringId);
  if (!r) return false;
  const char16_t* s = KRGetResourceText(r);
  // Copied before the resource is freed, since s comes from that resource.
  std::u16string replacement = s ? std::u16string(s, KRGetResourceTextLength(r)) : std::u16string();
  KRFreeResource(r);
  return KRReplaceString(text, find, replacement);
}

std::string KRURLEncode(std::u16string_view text) {
  std::string utf8 = host::toUtf8(std::u16string(text));
  std::string out;
  static const char* hex = "0123456789abcdef";
  for (char ch : utf8) {
    uint8_t c = uint8_t(ch);
    // Works on UTF-8 bytes, so é becomes "%c3%a9". The separators / & = ? pass through, which
    // keeps a path and its query in shape, while a literal + turns into "%2b" and stays distinct
    // from a space.
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                c == '-' || c == '.' || c == '/' || c == '&' || c == '=' || c == '?' || c == '_';
    if (keep) out += char(c);
    else if (c == ' ') out += '+';
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
