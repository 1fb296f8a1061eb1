// A game in progress as the saved-game slot keeps it, read through the
// game's own game form: its fields, the board, the keyboard, the
// contestants and the kept extras. A record the form takes must write back
// and read again to the same bytes; a refused one is refused whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_form_app.h"
#include "game/forms/game/app_game_form.h"
#include "host/bytes.h"
#include "krf/core/krf_stream.h"

namespace {

constexpr uint16_t kVersion = 4;

// A frameless form resource without gadgets for the game form's id.
void putGameForm(krtest::ScopedSource& source) {
  std::vector<uint8_t> b(45, 0xFF);
  b[16] = b[23] = b[26] = b[29] = b[33] = 255;
  be::put16(b.data() + 37, 120);
  be::put16(b.data() + 39, 160);
  be::put16(b.data() + 43, 0);
  std::vector<uint8_t> tail(6);
  be::put16(tail.data(), 0xFFFF);
  be::put16(tail.data() + 2, 0xFFFF);
  be::put16(tail.data() + 4, 0);
  b.insert(b.end(), tail.begin(), tail.end());
  source.put(KRFourCC("qFRM"), CAppGameForm::kFormId, std::move(b));
}

std::unique_ptr<CAppGameForm> openForm() {
  auto form = std::make_unique<CAppGameForm>();
  form->setParent(fuzzform::world().app.get());
  if (form->CKRFForm::open(CAppGameForm::kFormId, 0) < 0) std::abort();
  return form;
}

std::vector<uint8_t> written(CAppGameForm& f) {
  KRStream m = KRStream::measure(kVersion);
  if (f.serialise(&m) != 0) std::abort();
  std::vector<uint8_t> out(m.position, 0xEE);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), kVersion);
  if (f.serialise(&w) != 0 || w.position != out.size()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    putGameForm(*fuzzform::world().source);
    return true;
  }();
  (void)ready;
  if (size > 8192) return 0;
  auto form = openForm();
  KRStream r = KRStream::readMemory(data, uint16_t(size), kVersion);
  if (form->serialise(&r) != 0) return 0;
  const std::vector<uint8_t> once = written(*form);
  auto again = openForm();
  KRStream back = KRStream::readMemory(once.data(), uint16_t(once.size()), kVersion);
  if (again->serialise(&back) != 0) std::abort();
  if (written(*again) != once) std::abort();
  return 0;
}
