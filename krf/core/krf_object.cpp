/*
 * Gives the base object its defaults: nothing is serialised, ancestors are found by walking the
 * parent links, and names are stored zero-padded.
 */
#include "krf/core/krf_object.h"

int16_t CKRFObject::serialise(KRStream* stream) {
  (void)stream;
  return 0;
}

uint32_t CKRFObject::getSerialisedSize() { return 0; }

CKRFObject* CKRFObject::findAncestor(uint16_t typeId) const {
  for (CKRFObject* o = parent_; o; o = o->parent_) {
    if (o->typeId_ == typeId) return o->registered_;
  }
  return nullptr;
}

void CKRFObject::setName(const char* name) {
  int i = 0;
  if (name) {
    for (; i < 9 && name[i]; ++i) name_[i] = name[i];
  }
  // The copy stops at index 9 at the latest, so the last byte is always zero.
  for (; i < 10; ++i) name_[i] = 0;
}
