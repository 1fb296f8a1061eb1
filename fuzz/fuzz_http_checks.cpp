// The HTTP client's checks of what a caller hands it: the URL split and the
// header text. The first byte chooses 8-bit or 16-bit characters and a
// secure default port; whatever passes must be safe to put in a request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/kr_http.h"

namespace {
bool printable(char c) { return c > 0x20 && c < 0x7F; }
bool hostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  uint8_t flags = data[0];
  std::u16string text;
  if (flags & 1) {
    for (size_t i = 1; i + 1 < size; i += 2) text += char16_t(data[i] | (data[i + 1] << 8));
  } else {
    for (size_t i = 1; i < size; ++i) text += char16_t(data[i]);
  }

  KRHttpTarget t;
  if (KRHttpParseUrl(text, flags & 2, &t) == kKROk) {
    if (t.host.empty() || t.port == 0 || t.path.empty() || t.path[0] != '/') std::abort();
    for (char c : t.host)
      if (!hostChar(c)) std::abort();
    for (char c : t.path)
      if (!printable(c) || c == '#') std::abort();
  }

  if (KRHttpHeadersValid(text)) {
    // No line may end the header section or smuggle a control character.
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      if (c >= 0x7F || (c < 0x20 && c != '\t' && c != '\r' && c != '\n')) std::abort();
      if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) std::abort();
      if (c == '\n' && (i + 1 < text.size()) && (text[i + 1] == '\n' || text[i + 1] == '\r' ||
                                                text[i + 1] == ' ' || text[i + 1] == '\t'))
        std::abort();
    }
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n')) std::abort();
  }
  return 0;
}
