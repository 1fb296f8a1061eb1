/*
 * Keeps class records in a doubly linked list that ends in a sentinel node, and makes objects by
 * finding a name and calling its factory. The first add makes the sentinel; before that, and after
 * clear, lookups find nothing. A second record with the same name is kept and counted, but find
 * stops at the earlier one.
 */
#include "krf/core/krf_class_registry.h"

#include <cstring>
#include <new>

bool KRFClassRegistry::add(const KRFClassRecord& record) {
  if (!end_) {
    end_ = new (std::nothrow) Node;
    if (!end_) return false;
    first_ = end_;
  }
  Node* n = new (std::nothrow) Node;
  if (!n) return false;
  n->record = record;
  n->next = end_;
  n->previous = end_->previous;
  // In an empty list the sentinel has no previous node, so the new node becomes first_.
  if (end_->previous) end_->previous->next = n;
  else first_ = n;
  end_->previous = n;
  ++count_;
  return true;
}

bool KRFClassRegistry::add(const char* name, KRFClassFactory factory) {
  KRFClassRecord r;
  // The array is zero-filled and 12 bytes long, so a name cut at 10 characters is still
  // terminated.
  std::strncpy(r.name, name ? name : "", 10);
  r.factory = factory;
  return add(r);
}

const KRFClassRecord* KRFClassRegistry::find(const char* name) const {
  if (!name) return nullptr;
  for (Node* n = first_; n && n != end_; n = n->next) {
    if (std::strncmp(n->record.name, name, 10) == 0) return &n->record;
  }
  return nullptr;
}

CKRFObject* KRFClassRegistry::create(const char* name) const {
  const KRFClassRecord* r = find(name);
  return (r && r->factory) ? r->factory() : nullptr;
}

void KRFClassRegistry::clear() {
  Node* n = first_;
  while (n) {
    Node* next = n->next;
    delete n;
    n = next;
  }
  count_ = 0;
  first_ = end_ = nullptr;
}
