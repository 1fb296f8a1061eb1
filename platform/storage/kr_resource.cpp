// KRResource, the resource holder and the string copy helper.
#include "platform/storage/kr_resource.h"

#include <new>

#include "platform/storage/kr_resource_source.h"
#include "platform/shell/kr_text.h"

void KRInitResource(KRResource* r) {
  *r = KRResource{};
  r->freesBlock = 1;
}

const uint8_t* KRGetResourceData(const KRResource* r) { return r ? r->data : nullptr; }

// The result is cached in wideText, so a second call returns the same pointer. That pointer is
// good only until KRReleaseResource, which frees a widened copy.
const char16_t* KRGetResourceText(KRResource* r) {
  if (!r) return nullptr;
  if (r->wideText) return r->wideText;
  if (r->type == krres::kTypeExeString) {
    // These bytes are already 16-bit text, so the data is used in place. ownsWide stays 0, which
    // keeps KRReleaseResource from deleting memory the resource did not allocate.
    r->wideText = reinterpret_cast<const char16_t*>(r->data);
    return r->wideText;
  }
  if (!r->data) return nullptr;
  // 8-bit text up to its NUL (or the end of the data), widened.
  uint32_t n = 0;
  while (n < r->size && r->data[n]) ++n;
  char16_t* copy = new (std::nothrow) char16_t[size_t(n) + 1];
  if (!copy) return nullptr;
  for (uint32_t i = 0; i < n; ++i) copy[i] = KRWiden1252(r->data[i]);
  copy[n] = 0;
  r->wideCopy = copy;
  r->ownsWide = 1;
  r->wideText = copy;
  return copy;
}

uint16_t KRGetResourceTextLength(KRResource* r) {
  const char16_t* t = KRGetResourceText(r);
  if (!t) return 0;
  // A text from the string table lives in a block of known size.
  uint32_t limit = r->type == krres::kTypeExeString && !r->ownsWide ? r->size / 2 : 0xFFFFu;
  // Stops at the NUL or at the limit, whichever comes first: a string-table block of 10 bytes
  // yields at most 5 characters even without a NUL.
  uint32_t n = 0;
  while (n < limit && t[n]) ++n;
  return uint16_t(n);
}

// The buffer is emptied before the lookup, so a missing text leaves a valid empty string. With
// capacity 5, a text of 9 characters gives 4 characters, the NUL at index 4 and a return value of
// 4.
int KRCopyResourceText(KRResource* r, int capacity, char16_t* buffer) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  const char16_t* t = KRGetResourceText(r);
  if (!t) return 0;
  int n = KRGetResourceTextLength(r);
  if (n > capacity - 1) n = capacity - 1;
  for (int i = 0; i < n; ++i) buffer[i] = t[i];
  buffer[n] = 0;
  return n;
}

void KRReleaseResource(KRResource* r) {
  if (!r) return;
  if (r->ownsWide) {
    delete[] r->wideCopy;
    r->wideCopy = nullptr;
    r->ownsWide = 0;
  }
  // A text made from a string set has its wide copy as data: forget both.
  if (!r->source && r->data == reinterpret_cast<const uint8_t*>(r->wideText)) r->data = nullptr;
  // Cleared only now because the test above still compares data with wideText.
  r->wideText = nullptr;
  if (r->source && r->data) r->source->releaseResource(r);
}

void KRFreeResource(KRResource* r) {
  if (!r) return;
  KRReleaseResource(r);
  delete r;
}

const uint8_t* KRResourceRef::lock(uint32_t type, uint16_t id) {
  release();
  resource_ = KRGetResourceManager().getResource(type, id, false);
  return resource_ ? resource_->data : nullptr;
}

const char16_t* KRResourceRef::lockString(uint16_t id) {
  release();
  resource_ = KRGetResourceManager().getString(id);
  return resource_ ? KRGetResourceText(resource_) : nullptr;
}

// Takes over the holder like the lock methods do, so a pointer obtained earlier from lock or
// lockString must not be used after this call.
uint16_t KRResourceRef::getStringLength(uint16_t id) {
  release();
  resource_ = KRGetResourceManager().getString(id);
  return resource_ ? KRGetResourceTextLength(resource_) : 0;
}

void KRResourceRef::release() {
  KRFreeResource(resource_);
  resource_ = nullptr;
}

// The result tells whether the id was found, not whether the text fitted: a cut or empty text
// still returns 1.
int KRCopyStringResource(uint16_t id, char16_t* buffer, int capacity) {
  if (buffer && capacity > 0) buffer[0] = 0;
  KRResource* r = KRGetResourceManager().getString(id);
  if (!r) return 0;
  KRCopyResourceText(r, capacity, buffer);
  KRFreeResource(r);
  return 1;
}
