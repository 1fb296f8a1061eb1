// The host layer's folders.ini reader: the first byte gives the length of
// the setting's name that follows, the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t nameSize = data[0] % 16;
  if (nameSize > size - 1) nameSize = size - 1;
  std::string_view name(reinterpret_cast<const char*>(data + 1), nameSize);
  std::string_view text(reinterpret_cast<const char*>(data + 1 + nameSize), size - 1 - nameSize);
  for (std::string_view n : {name, std::string_view("SaveDir")}) {
    std::optional<std::string> v = host::folderSettingFromIni(text, n);
    if (!v) continue;
    if (v->find('\0') != std::string::npos || v->find('\n') != std::string::npos) std::abort();
    if (!v->empty() && (v->front() == ' ' || v->back() == ' ' || v->back() == '\r')) std::abort();
    if (text.find(*v) == std::string_view::npos) std::abort();
  }
  return 0;
}
