// The framework's doubly linked list: a count, the first node and a
// sentinel end node made on first use. Each node holds one value; the list
// never frees what its values point to. Walk it as
//   for (KRFListNode* n = list.begin(); n && n != list.end(); n = n->next)
// Rows of a table, the spinner's items and the resource cache's entries
// are kept in one.
#pragma once

#include <cstdint>

struct KRFListNode {
  void* value = nullptr;
  KRFListNode* previous = nullptr;
  KRFListNode* next = nullptr;
};

class KRFList {
 public:
  KRFList() = default;
  ~KRFList() { clear(); }
  KRFList(const KRFList&) = delete;
  KRFList& operator=(const KRFList&) = delete;

  uint32_t count() const { return count_; }
  // The first node (the sentinel when the list is empty), making the
  // sentinel when there is none yet; null only when that needs memory that
  // cannot be had.
  KRFListNode* begin();
  // The sentinel: null before the list was first used.
  KRFListNode* end() const { return end_; }
  // A node for the value, linked in before the sentinel; null, and nothing
  // appended, without memory.
  KRFListNode* pushBack(void* value);
  // The node at `index` counted from the first; null past the last.
  KRFListNode* nodeAt(uint32_t index) const;
  // The value at `index`, null past the last.
  void* valueAt(uint32_t index) const;
  // Frees every node, the sentinel too; the values are left alone.
  void clear();

 private:
  bool makeSentinel();

  uint32_t count_ = 0;
  KRFListNode* first_ = nullptr;
  KRFListNode* end_ = nullptr;
};
