// Pieces shared by the database classes and the layout code, not part of
// the public interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/kr_database.h"

namespace krdb {
namespace detail {
// A regular file open for reading, closed with the object.
class File {
 public:
  explicit File(const std::string& path);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  uint64_t size() const { return size_; }
  // Exactly count bytes at offset, or false.
  bool readAt(uint64_t offset, uint8_t* out, uint32_t count);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};
}  // namespace detail
}  // namespace krdb
