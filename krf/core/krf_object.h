// The root of every framework and game object: a type id, a parent, the
// object registered for the type and a class-factory name.
#pragma once

#include <cstdint>

class KRStream;

enum : uint16_t {
  kKRFTypeNone = 0xFFFF,
  kKRFTypeApplication = 1,
  kKRFTypeGraphics = 2,
  kKRFTypeMetrics = 3,
  kKRFTypeResourceCache = 4,
  kKRFTypeFontManager = 5,
  kKRFTypeUserInterface = 6,
  kKRFTypeFormHandler = 7,
  kKRFTypeForm = 8,
  kKRFTypeGadget = 9,
  kKRFTypeMinimise = 10,
  kKRFTypeMenuHandler = 11,
  kKRFTypeMenu = 12,
  kKRFTypePreferences = 13,
  kKRFTypeAudioManager = 14,
  kKRFTypeControls = 15,
  kKRFTypeHighscores = 16,
  kKRFTypeGadgetHandler = 19,
  kKRFTypeGameFirst = 4097,
};

class CKRFObject {
 public:
  CKRFObject() = default;
  explicit CKRFObject(CKRFObject* parent) : parent_(parent) {}
  virtual ~CKRFObject() = default;
  CKRFObject(const CKRFObject&) = delete;
  CKRFObject& operator=(const CKRFObject&) = delete;

  virtual int16_t serialise(KRStream* stream);
  virtual uint32_t getSerialisedSize();
  virtual int reserved3() { return 0; }
  virtual int reserved4() { return 0; }

  void setParent(CKRFObject* parent) { parent_ = parent; }
  CKRFObject* parent() const { return parent_; }
  void setType(uint16_t typeId, CKRFObject* registered) {
    typeId_ = typeId;
    registered_ = registered;
  }
  uint16_t typeId() const { return typeId_; }
  CKRFObject* registeredObject() const { return registered_; }
  // The parent's registered object, or null without a parent.
  CKRFObject* getParentObject() const { return parent_ ? parent_->registered_ : nullptr; }
  // The registered object of the nearest ancestor (never this object) of
  // that type, or null.
  CKRFObject* findAncestor(uint16_t typeId) const;
  // Copies at most 9 characters.
  void setName(const char* name);
  const char* name() const { return name_; }

 private:
  uint16_t typeId_ = kKRFTypeNone;
  CKRFObject* parent_ = nullptr;
  CKRFObject* registered_ = nullptr;
  char name_[10] = {};
};
