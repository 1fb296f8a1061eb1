// The application's list of class names with their factories, by which
// saved forms and form resources recreate their objects.
#pragma once

#include <cstdint>

class CKRFObject;

using KRFClassFactory = CKRFObject* (*)();

struct KRFClassRecord {
  char name[12] = {};  // the first 10 bytes are significant
  KRFClassFactory factory = nullptr;
};

class KRFClassRegistry {
 public:
  KRFClassRegistry() = default;
  ~KRFClassRegistry() { clear(); }
  KRFClassRegistry(const KRFClassRegistry&) = delete;
  KRFClassRegistry& operator=(const KRFClassRegistry&) = delete;

  // Appends a copy of the record; registration order is kept. False without
  // memory.
  bool add(const KRFClassRecord& record);
  bool add(const char* name, KRFClassFactory factory);
  // The first record whose name matches in at most 10 characters, or null.
  const KRFClassRecord* find(const char* name) const;
  // A new object made by the first matching factory, or null.
  CKRFObject* create(const char* name) const;
  void clear();
  uint32_t count() const { return count_; }

 private:
  struct Node {
    KRFClassRecord record;
    Node* previous = nullptr;
    Node* next = nullptr;
  };
  uint32_t count_ = 0;
  Node* first_ = nullptr;
  Node* end_ = nullptr;
};
