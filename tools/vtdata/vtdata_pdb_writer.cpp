/*
 * Builds Palm databases in memory and writes them out whole. Each successful add() appends one
 * entry header and one block of bytes, so the two vectors stay parallel: position i of one
 * describes position i of the other. image() lays both out behind the header through
 * krdb::buildImage, and write() builds that image anew on each call, so entries may still be added
 * after a write.
 */
#include "tools/vtdata/vtdata_pdb_writer.h"

#include "platform/shell/kr_text.h"

namespace vtdata {

namespace {
KRDatabaseHeader makeHeader(const std::u16string& name, uint32_t type, uint32_t creator, uint16_t attributes) {
  KRDatabaseHeader h;
  // The cut comes before the narrowing, so the limit counts UTF-16 units of the name.
  h.name = KRNarrowText(std::u16string_view(name).substr(0, krdb::kMaxNameLength));
  h.attributes = attributes;
  h.version = 1;
  h.type = type;
  h.creator = creator;
  return h;
}

std::vector<uint8_t> imageOf(bool resources, const KRDatabaseHeader& header,
                             const std::vector<KRDatabaseEntry>& entries,
                             const std::vector<std::vector<uint8_t>>& data) {
  // These pointers borrow from `data` and serve only for the call below.
  std::vector<const uint8_t*> ptrs;
  ptrs.reserve(data.size());
  for (const std::vector<uint8_t>& d : data) ptrs.push_back(d.data());
  return krdb::buildImage(resources, header, entries, ptrs);
}

KRStatus writeImage(const std::vector<uint8_t>& image, const std::string& path) {
  // An empty image means the layout was refused; stopping here leaves a file already at `path`
  // untouched.
  if (image.empty()) return kKRErrGeneral;
  return krdb::writeFileReplacing(path, image.data(), image.size());
}
}  // namespace

ResourceDatabaseWriter::ResourceDatabaseWriter(const std::u16string& name, uint32_t type, uint32_t creator)
    : header_(makeHeader(name, type, creator, krdb::kResourceDatabaseAttributes)) {}

bool ResourceDatabaseWriter::has(uint32_t type, uint16_t id) const {
  for (const KRDatabaseEntry& e : entries_) {
    if (e.type == type && e.id == id) return true;
  }
  return false;
}

KRStatus ResourceDatabaseWriter::add(uint32_t type, uint16_t id, std::vector<uint8_t> data) {
  // Checked before either vector grows, so a refused resource leaves them equally long.
  if (has(type, id) || entries_.size() >= krdb::kMaxEntries || data.size() > 0xFFFFFFFFull) return kKRErrGeneral;
  KRDatabaseEntry e;
  e.type = type;
  e.id = id;
  e.size = uint32_t(data.size());
  entries_.push_back(e);
  data_.push_back(std::move(data));
  return kKROk;
}

std::vector<uint8_t> ResourceDatabaseWriter::image() const { return imageOf(true, header_, entries_, data_); }

KRStatus ResourceDatabaseWriter::write(const std::string& path) const { return writeImage(image(), path); }

RecordDatabaseWriter::RecordDatabaseWriter(const std::u16string& name, uint32_t type, uint32_t creator)
    : header_(makeHeader(name, type, creator, krdb::kRecordDatabaseAttributes)) {}

// Records have no key to clash, so equal ones may be added twice; a record's place is the order of
// the calls.
KRStatus RecordDatabaseWriter::add(std::vector<uint8_t> data, uint8_t attributes) {
  if (entries_.size() >= krdb::kMaxEntries || data.size() > 0xFFFFFFFFull) return kKRErrGeneral;
  KRDatabaseEntry e;
  e.attributes = attributes;
  e.size = uint32_t(data.size());
  entries_.push_back(e);
  data_.push_back(std::move(data));
  return kKROk;
}

std::vector<uint8_t> RecordDatabaseWriter::image() const { return imageOf(false, header_, entries_, data_); }

KRStatus RecordDatabaseWriter::write(const std::string& path) const { return writeImage(image(), path); }

}  // namespace vtdata
