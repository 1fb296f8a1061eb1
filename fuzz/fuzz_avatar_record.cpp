// The avatar's 43-byte record ("AVTR" 0 of a save database) read through
// the game's own avatar. A record the avatar takes must write back to the
// bytes it reads as, and read again to the same avatar; a refused one must
// leave the avatar as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/avatars/app_avatar.h"
#include "krf/core/krf_stream.h"

namespace {

std::vector<uint8_t> written(CAppAvatar& a) {
  std::vector<uint8_t> out(CAppAvatar::kRecordSize, 0xEE);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), CAppAvatar::kStreamVersion);
  if (a.serialise(&w) != 0 || w.position != out.size()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  CAppAvatar avatar;
  const std::vector<uint8_t> before = written(avatar);
  KRStream r = KRStream::readMemory(data, uint16_t(size), CAppAvatar::kStreamVersion);
  if (avatar.serialise(&r) != 0) {
    if (written(avatar) != before) std::abort();
    return 0;
  }
  const std::vector<uint8_t> once = written(avatar);
  CAppAvatar again;
  KRStream back = KRStream::readMemory(once.data(), uint16_t(once.size()), CAppAvatar::kStreamVersion);
  if (again.serialise(&back) != 0 || written(again) != once) std::abort();
  return 0;
}
