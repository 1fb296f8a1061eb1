// The user form's record (the player's journey, statistics and avatar
// slots, as the save database's "Qusr" keeps it) read through the game's
// own user form. The first byte is the stream's version; the rest is the
// record. A record the form takes must write back and read again to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_stream.h"

namespace {

bool written(CAppUserForm& f, uint16_t version, std::vector<uint8_t>& out) {
  KRStream m = KRStream::measure(version);
  if (f.serialise(&m) != 0) return false;
  out.assign(m.position, 0xEE);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), version);
  if (f.serialise(&w) != 0 || w.position != out.size()) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const uint16_t version = uint16_t(data[0] % 6);
  CAppUserForm form;
  KRStream r = KRStream::readMemory(data + 1, uint16_t(size - 1), version);
  if (form.serialise(&r) != 0) return 0;
  std::vector<uint8_t> once;
  if (!written(form, version, once)) return 0;
  CAppUserForm again;
  KRStream back = KRStream::readMemory(once.data(), uint16_t(once.size()), version);
  if (again.serialise(&back) != 0) std::abort();
  std::vector<uint8_t> twice;
  if (!written(again, version, twice) || twice != once) std::abort();
  return 0;
}
