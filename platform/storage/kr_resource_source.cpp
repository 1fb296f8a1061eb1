// The source base (string sets) and the program's compiled-in source.
#include "platform/storage/kr_resource_source.h"

#include <cstring>
#include <new>

#include "platform/storage/kr_exe_resources.h"
#include "platform/shell/kr_text.h"

KRStatus CKRResourceSource::initStrings(uint16_t language, int16_t mode) {
  // Cleared before the first return, so a missing header, a damaged one or no scoring set leaves
  // the source without strings, even when an earlier call had chosen a set.
  hasStrings_ = 0;
  blockCount_ = 0;
  firstBlock_ = 0;
  KRResource* r = getResource(krres::kTypeStringHeader, krres::kStringHeaderId);
  if (!r) return kKROk;
  KRStringSetHeader header;
  KRStatus st = KRParseStringSetHeader(r->data, r->size, header);
  // Freed ahead of the status check, so the damaged-header return does not keep the resource.
  KRFreeResource(r);
  if (st < 0) return st;
  int chosen = KRChooseStringSet(header, language, mode);
  if (chosen < 0) return kKROk;
  hasStrings_ = 1;
  blockCount_ = header.blockCount;
  firstBlock_ = header.sets[size_t(chosen)].firstBlock;
  return kKROk;
}

KRResource* CKRResourceSource::getString(uint16_t id) {
  if (!hasStrings_ || blockCount_ == 0) return nullptr;
  uint16_t blockId = krres::blockFor(firstBlock_, blockCount_, id);
  KRResource* block = getResource(krres::kTypeStringBlock, blockId);
  if (!block) return nullptr;
  const uint8_t* text = nullptr;
  uint16_t length = 0;
  KRResource* result = nullptr;
  if (KRFindStringInBlock(block->data, block->size, id, text, length) == kKROk) {
    // One 1252 byte becomes one 16-bit character, plus one for the terminator. The size set below
    // leaves the terminator out: a text of 5 has size 10 in a block of 12 bytes.
    char16_t* wide = new (std::nothrow) char16_t[size_t(length) + 1];
    result = wide ? new (std::nothrow) KRResource : nullptr;
    if (result) {
      KRInitResource(result);
      for (uint16_t i = 0; i < length; ++i) wide[i] = KRWiden1252(text[i]);
      wide[length] = 0;
      result->type = krres::kTypeText;
      result->id = id;
      result->data = reinterpret_cast<const uint8_t*>(wide);
      result->size = uint32_t(length) * 2;
      result->wideText = wide;
      result->wideCopy = wide;
      result->ownsWide = 1;
    } else {
      delete[] wide;
    }
  }
  // The text was copied out above, so the result does not depend on the block it came from.
  KRFreeResource(block);
  return result;
}

KRResource* CKRResourceSourceEXE::loadString(uint16_t id) {
  const char16_t* s = KRExeString(id);
  if (!s) return nullptr;
  constexpr size_t kChars = 1024;
  char16_t* block = new (std::nothrow) char16_t[kChars];
  if (!block) return nullptr;
  KRResource* r = new (std::nothrow) KRResource;
  if (!r) {
    delete[] block;
    return nullptr;
  }
  size_t n = 0;
  // Stops at 1023 characters, so a longer entry is cut and there is always room for a terminator.
  while (n < kChars - 1 && s[n]) {
    block[n] = s[n];
    ++n;
  }
  // Terminates the text and zeroes the rest: with 5 characters the other 1019 are cleared. The
  // size below is 2048 bytes whatever the text length.
  std::memset(block + n, 0, (kChars - n) * sizeof(char16_t));
  KRInitResource(r);
  r->source = this;
  r->type = krres::kTypeExeString;
  r->id = id;
  r->size = kChars * sizeof(char16_t);
  r->data = reinterpret_cast<const uint8_t*>(block);
  r->wideText = block;
  r->block = block;
  r->freesBlock = 1;
  return r;
}

KRResource* CKRResourceSourceEXE::getResource(uint32_t type, uint16_t id) {
  if (type == krres::kTypeExeString) return loadString(id);
  const KRExeResource* e = KRExeFindResource(type, id);
  if (!e) return nullptr;
  KRResource* r = new (std::nothrow) KRResource;
  if (!r) return nullptr;
  KRInitResource(r);
  r->source = this;
  r->type = type;
  r->id = id;
  r->data = e->data;
  r->size = e->size;
  // The data stays in the compiled-in table, so releasing this resource frees no block.
  r->freesBlock = 0;
  return r;
}

// Frees only a block marked as owned, which is how loadString marks its own. The fields are reset,
// but the KRResource object itself is not deleted here.
void CKRResourceSourceEXE::releaseResource(KRResource* r) {
  if (!r) return;
  if (r->block && r->freesBlock) delete[] static_cast<char16_t*>(r->block);
  KRInitResource(r);
}
