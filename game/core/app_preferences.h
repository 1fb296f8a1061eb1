// The game's preferences: the list of users (at most eight, of at most ten
// characters each) and the current user. Only the current user survives a
// run, in the saved preference record "pr" of the settings database (32
// bytes: the checksum, then big-endian the user count, the current user
// (0xFFFF for none), the 11 units of the current user's name slot (slot 0
// when there is none) and the length 0 of an always-empty text). The rest of
// the list is found again from the save databases at every start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "krf/services/krf_preferences.h"

class CAppPreferences : public CKRFPreferences {
 public:
  static constexpr uint16_t kMaxUsers = 8;
  static constexpr uint16_t kNameSize = 11;  // ten characters and the terminator
  static constexpr uint16_t kMaxNameLength = kNameSize - 1;
  // What follows a user's name in the name of its save database.
  static constexpr char16_t kSaveSuffix[] = u"Dorn-Save";

  explicit CAppPreferences(CKRFObject* parent);
  ~CAppPreferences() override;

  void setDefaults() override;
  // Count, current user, the current user's slot and the text field. On
  // reading, the count is kept within 0 to 8 and the current user within -1
  // to count - 1 before the slot is chosen, and the name read is terminated
  // at ten characters.
  KRStatus serialiseFields(KRStream* stream) override;

  bool isValidUser(int i) const { return i >= 0 && i < count_; }
  void setCurrentUser(int16_t i) { current_ = i; }
  int16_t getCurrentUser() const { return current_; }
  int16_t getUserCount() const { return count_; }

  // Copies a name out or in; false when i is not valid (and, for setting,
  // when the name has more than ten characters).
  bool getUserName(int i, std::u16string& out) const;
  bool setUserName(int i, std::u16string_view name);
  // The name followed by "Dorn-Save"; false when i is not valid.
  bool getSaveName(int i, std::u16string& out) const;
  // The index of the first user of that name, whatever the case of its
  // letters (the rule by which a name finds its save); -1 when none.
  int16_t findUser(std::u16string_view name) const;
  // Appends a user and makes it current (a user of the same name, in any
  // case, is removed first); false when the name has more than ten characters or eight users
  // exist.
  bool addUser(std::u16string_view name, int16_t* index);
  // Removes a user; later users move down one place, and a current user
  // after it with them. False when i is not valid.
  bool deleteUser(int i);
  void clearUsers();

 private:
  // The slot that the record carries: the current user's, or slot 0 when
  // there is none.
  int recordSlot() const;

  char16_t* text_ = nullptr;
  char16_t names_[kMaxUsers][kNameSize] = {};
  int16_t current_ = -1;
  int16_t count_ = 0;
};
