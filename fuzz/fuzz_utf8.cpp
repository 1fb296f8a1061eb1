// The host layer's UTF-8 decoder (and the encoder behind it) against a
// plain validator written from the definition: valid input decodes and
// encodes back to the same bytes, invalid input never does, and the wide
// text never holds a lone surrogate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/host.h"

namespace {

// Whether bytes are UTF-8: each sequence's value in the range of its
// length, no surrogate, nothing past U+10FFFF.
bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = uint8_t(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      uint8_t cb = uint8_t(s[i + k]);
      if ((cb >> 6) != 2) return false;
      c = (c << 6) | (cb & 0x3F);
    }
    static const uint32_t kLowest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLowest[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
    i += n;
  }
  return true;
}

void checkPairs(const std::u16string& w) {
  for (size_t i = 0; i < w.size(); ++i) {
    char16_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 1 >= w.size() || w[i + 1] < 0xDC00 || w[i + 1] >= 0xE000) std::abort();
      ++i;
    } else if (c >= 0xDC00 && c < 0xE000) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u16string wide = host::fromUtf8(bytes);
  checkPairs(wide);
  std::string back = host::toUtf8(wide);
  if ((back == bytes) != validUtf8(bytes)) std::abort();
  if (!validUtf8(back) || host::fromUtf8(back) != wide) std::abort();

  // The same bytes taken as UTF-16: encoded, then decoded, only lone
  // surrogates change (to U+FFFD).
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units += char16_t(data[i] | (data[i + 1] << 8));
  std::u16string round = host::fromUtf8(host::toUtf8(units));
  checkPairs(round);
  if (round.size() > units.size()) std::abort();
  return 0;
}
