/*
 * Implements the list around a sentinel that begin or pushBack makes when there is none. New nodes
 * go in just before it, so end() stays the same while values are appended. clear frees the
 * sentinel too, which ends the life of every node pointer held outside, and the next use makes a
 * new one.
 */
#include "krf/core/krf_list.h"

#include <new>

bool KRFList::makeSentinel() {
  if (end_) return true;
  end_ = new (std::nothrow) KRFListNode;
  if (!end_) return false;
  first_ = end_;
  return true;
}

KRFListNode* KRFList::begin() { return makeSentinel() ? first_ : nullptr; }

KRFListNode* KRFList::pushBack(void* value) {
  if (!makeSentinel()) return nullptr;
  KRFListNode* node = new (std::nothrow) KRFListNode;
  if (!node) return nullptr;
  node->value = value;
  node->next = end_;
  node->previous = end_->previous;
  if (end_->previous) end_->previous->next = node;
  else first_ = node;
  end_->previous = node;
  ++count_;
  return node;
}

KRFListNode* KRFList::nodeAt(uint32_t index) const {
  // The check keeps the walk off the sentinel: with three values, index 2 follows two links and
  // index 3 gives null.
  if (index >= count_) return nullptr;
  KRFListNode* n = first_;
  for (uint32_t i = 0; i < index; ++i) n = n->next;
  return n;
}

void* KRFList::valueAt(uint32_t index) const {
  KRFListNode* n = nodeAt(index);
  return n ? n->value : nullptr;
}

void KRFList::clear() {
  KRFListNode* n = first_;
  while (n) {
    KRFListNode* next = n->next;
    delete n;
    n = next;
  }
  first_ = end_ = nullptr;
  count_ = 0;
}
