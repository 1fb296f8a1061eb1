// The high-score front end: the program's tables, read from the settings
// database at start (or filled from their default strings) and written
// back at the stop.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

struct KRHighscoreTable;

namespace krfhs {
constexpr uint16_t kFirstPreference = 0x6830;  // table i: preference 0x6830 + i
constexpr int kCodeCapacity = 21;               // a submission code and its terminator
}  // namespace krfhs

class CKRFHighscores : public CKRFObject {
 public:
  explicit CKRFHighscores(CKRFObject* parent);
  ~CKRFHighscores() override;
  CKRFHighscores(const CKRFHighscores&) = delete;
  CKRFHighscores& operator=(const CKRFHighscores&) = delete;

  // Makes the tables (-9 reported without memory) and reads each; one that
  // cannot be read is filled from its default strings.
  KRStatus init(uint16_t tableCount, uint16_t entriesPerTable, uint16_t firstStringId, uint16_t secondStringBase);
  // Writes every table; the first failure is reported and returned.
  KRStatus save();
  // Saves, then deletes the tables.
  void shutdown();

  void resetAll();
  void reset(int table);
  // Where a score would rank; -1 when it does not enter or the index is bad.
  int getPosition(int table, uint32_t score) const;
  int insert(int table, uint32_t score, const char16_t* name, uint32_t extra);
  // The n-th 32-byte entry; null for a bad table index.
  const uint8_t* getEntry(int table, int n) const;
  void setLowerIsBetter(int table);
  // The submission code of the table's top score when it beats its default
  // table's top score: the buffer (krfhs::kCodeCapacity characters), else
  // null.
  char16_t* getSubmissionCode(int table, char16_t* buffer);

  uint16_t tableCount() const { return count_; }
  KRHighscoreTable* table(int n) const;

 private:
  uint16_t firstString_ = 0;
  uint16_t secondString_ = 0;
  uint16_t count_ = 0;
  uint16_t entries_ = 0;
  KRHighscoreTable** tables_ = nullptr;
};
