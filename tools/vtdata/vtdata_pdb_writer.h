// Writers of Palm resource and record databases for the data tool. They lay
// the file out through the program's own format code (platform/
// kr_database.h), so what the tool writes is what the program reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/kr_types.h"
#include "platform/storage/kr_database.h"

namespace vtdata {

// A resource database built in memory, then written whole.
class ResourceDatabaseWriter {
 public:
  // The header as the program's create writes it (attributes 9, version 1).
  ResourceDatabaseWriter(const std::u16string& name, uint32_t type, uint32_t creator);

  // Adds a resource; -1 when (type, id) is already there or the database
  // holds 65535 entries.
  KRStatus add(uint32_t type, uint16_t id, std::vector<uint8_t> data);
  bool has(uint32_t type, uint16_t id) const;
  size_t count() const { return entries_.size(); }
  KRDatabaseHeader& header() { return header_; }

  // The file's bytes; empty when the file would pass 4 GiB.
  std::vector<uint8_t> image() const;
  // Writes the file through a temporary file and a rename; 0 or -1.
  KRStatus write(const std::string& path) const;

 private:
  KRDatabaseHeader header_;
  std::vector<KRDatabaseEntry> entries_;
  std::vector<std::vector<uint8_t>> data_;
};

// A record database built in memory, then written whole.
class RecordDatabaseWriter {
 public:
  // The header as the program's create writes it (attributes 8, version 1).
  RecordDatabaseWriter(const std::u16string& name, uint32_t type, uint32_t creator);

  // Appends a record; -1 when the database holds 65535 records.
  KRStatus add(std::vector<uint8_t> data, uint8_t attributes = 0);
  size_t count() const { return entries_.size(); }
  KRDatabaseHeader& header() { return header_; }

  std::vector<uint8_t> image() const;
  KRStatus write(const std::string& path) const;

 private:
  KRDatabaseHeader header_;
  std::vector<KRDatabaseEntry> entries_;
  std::vector<std::vector<uint8_t>> data_;
};

}  // namespace vtdata
