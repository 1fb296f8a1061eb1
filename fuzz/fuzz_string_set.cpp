// The string-set, remap and graphics-mode readers, and a source's string
// lookup over them. The input is split into four resources by its first
// bytes: a "qSTH", a "qSTB", a "qRIL" and a "qGML".
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "host/bytes.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_format.h"
#include "platform/storage/kr_resource_source.h"
#include "tests/platform/kr_resource_test_source.h"

using FuzzSource = kr_test::MemorySource;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KRCursor in(data, size);
  uint16_t lengths[3] = {in.be16(), in.be16(), in.be16()};
  uint16_t language = in.be16();
  int16_t mode = in.bei16();
  uint16_t query = in.be16();
  if (!in.ok()) return 0;
  std::vector<uint8_t> parts[4];
  for (int i = 0; i < 3; ++i) {
    size_t n = lengths[i] < in.remaining() ? lengths[i] : in.remaining();
    const uint8_t* p = in.bytes(n);
    parts[i].assign(p, p + n);
  }
  const uint8_t* rest = in.bytes(in.remaining());
  parts[3].assign(rest, rest + (data + size - rest));

  // The readers over exact-size copies, so that a read past the end shows.
  KRStringSetHeader header;
  KRParseStringSetHeader(parts[0].data(), uint32_t(parts[0].size()), header);
  KRChooseStringSet(header, language, mode);
  const uint8_t* text;
  uint16_t length;
  if (KRFindStringInBlock(parts[1].data(), uint32_t(parts[1].size()), query, text, length) == 0 && length) {
    volatile uint8_t sink = text[length - 1];
    (void)sink;
  }
  std::vector<KRRemapEntry> remaps;
  KRParseRemapList(parts[2].data(), uint32_t(parts[2].size()), remaps);
  std::vector<uint16_t> modes;
  KRParseGraphicsModeList(parts[3].data(), uint32_t(parts[3].size()), modes);

  // A source's lookup: the block goes in at the id the chosen set names.
  FuzzSource source;
  source.items[{krres::kTypeStringHeader, 0}] = parts[0];
  if (source.initStrings(language, mode) == 0 && source.hasStringSet()) {
    uint16_t block = krres::blockFor(source.firstStringBlock(), source.stringBlockCount(), query);
    source.items[{krres::kTypeStringBlock, block}] = parts[1];
    KRFreeResource(source.getString(query));
  }
  return 0;
}
