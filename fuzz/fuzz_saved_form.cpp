// The saved-form reader over arbitrary bytes: the input is split into up to
// three "Qfrm" records of a save database, which the form stack restores.
// The first byte chooses, per record, whether its checksum is put right
// (so that the fuzzer reaches the state reader), and the fallback form.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_form_app.h"
#include "host/bytes.h"
#include "krf/core/krf_stream.h"
#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_database.h"
#include "platform/storage/kr_checksum.h"

namespace {

const uint32_t kCreator = KRFourCC("KRZP");
const std::u16string kName = u"FuzzDorn-Save";

// A form with a field of its own, restored by its class name.
class FuzzForm : public CKRFForm {
 public:
  FuzzForm() { setName("frmfuzz"); }
  int16_t serialise(KRStream* s) override {
    KRStatus st = KRStreamSerialiseWord(s, value, 1);
    if (st < 0) return st;
    return KRStreamSerialiseCountedString(s, &text, 2);
  }
  ~FuzzForm() override { delete[] text; }
  uint16_t value = 0;
  char16_t* text = nullptr;
};

class NeutralForm : public FuzzForm {
 public:
  NeutralForm() {
    setName("frmneutr");
    languageNeutral_ = 1;
  }
};

void putForm(krtest::ScopedSource& source, uint16_t id, std::vector<uint8_t> records, uint16_t count) {
  std::vector<uint8_t> b(45, 0xFF);
  b[16] = b[23] = b[26] = b[29] = b[33] = 255;
  be::put16(b.data() + 37, 50);
  be::put16(b.data() + 39, id == 1 ? 0xFFFF : 30);
  be::put16(b.data() + 43, 0);
  std::vector<uint8_t> tail(6);
  be::put16(tail.data(), 0xFFFF);
  be::put16(tail.data() + 2, 0xFFFF);
  be::put16(tail.data() + 4, count);
  b.insert(b.end(), tail.begin(), tail.end());
  b.insert(b.end(), records.begin(), records.end());
  source.put(KRFourCC("qFRM"), id, std::move(b));
}

// A graphic gadget record (kind 7) of image 14 at layout entries (x, y).
std::vector<uint8_t> graphic(uint16_t id, uint16_t x, uint16_t y) {
  std::vector<uint8_t> r(29, 0);
  be::put16(r.data(), id);
  r[2] = 7;
  be::put16(r.data() + 6, x);
  be::put16(r.data() + 11, y);
  for (int d = 0; d < 4; ++d) be::put16(r.data() + 14 + 2 * d, 0xFFFF);
  be::put16(r.data() + 22, 14);
  r[24] = 255;
  be::put16(r.data() + 25, 0xFFFF);
  be::put16(r.data() + 27, 0xFFFF);
  return r;
}

struct Setup {
  Setup() {
    char tmpl[] = "/tmp/fuzz-saved-form-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    folder = dir ? dir : "/tmp";
    ::setenv("VANTELO_SaveDir", folder.c_str(), 1);
    ::setenv("VANTELO_InstallDir", folder.c_str(), 1);
    fuzzform::World& w = fuzzform::world();
    auto& registry = w.app->classRegistry();
    registry.add("frmfuzz", []() -> CKRFObject* { return new FuzzForm; });
    registry.add("frmneutr", []() -> CKRFObject* { return new NeutralForm; });
    registry.add("notaform", []() -> CKRFObject* { return new CKRFObject; });
    // Form 0 has no gadgets, form 1 two (auto height), form 2 one.
    putForm(*w.source, 0, {}, 0);
    std::vector<uint8_t> two = graphic(1, 0, 0);
    std::vector<uint8_t> second = graphic(2, 5, 10);
    two.insert(two.end(), second.begin(), second.end());
    putForm(*w.source, 1, two, 2);
    putForm(*w.source, 2, graphic(3, 1, 1), 1);
  }
  std::string folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  fuzzform::World& w = fuzzform::world();
  if (size < 1) return 0;
  const uint8_t options = data[0];
  KRCursor in(data + 1, size - 1);
  std::vector<std::vector<uint8_t>> records;
  while (in.remaining() >= 2 && records.size() < 3) {
    const uint16_t n = in.be16();
    const size_t take = n < in.remaining() ? n : in.remaining();
    const uint8_t* p = in.bytes(take);
    std::vector<uint8_t> r(p, p + take);
    if ((options >> records.size()) & 1 && r.size() >= 4)
      be::put32(r.data(), KRComputePrefsChecksum(r.data(), uint32_t(r.size())));
    records.push_back(std::move(r));
  }
  {
    CKRFRsrcDatabase db;
    if (db.create(kName, kCreator, KRFourCC("USER")) != 0 || db.open(kName, kCreator, KRFourCC("USER"), false) != 0)
      return 0;
    for (size_t i = 0; i < records.size(); ++i)
      if (!records[i].empty()) db.addResource(KRFourCC("Qfrm"), uint16_t(i), uint32_t(records[i].size()), records[i].data());
    db.close();
  }
  CKRFFormHandler* forms = w.app->userInterface()->formHandler();
  const uint16_t fallback = (options & 0x10) ? 0 : 0xFFFF;
  forms->restoreFormStack(kCreator, kName, (options & 0x20) ? 1 : 0, fallback);
  if (forms->formCount() && (options & 0x40)) forms->saveFormStack(kCreator, kName);
  forms->closeAllForms();
  forms->processClosedForms();
  return 0;
}
