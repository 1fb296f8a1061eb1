// The database reader over arbitrary bytes: the layout parser from memory
// for both kinds, then both database classes in full and lazy mode from a
// file holding the bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/storage/kr_database.h"

namespace {

const std::string& scratchPath() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/fuzz-database-XXXXXX";
    int fd = ::mkstemp(tmpl);
    if (fd >= 0) ::close(fd);
    return std::string(tmpl);
  }();
  return path;
}

void exerciseResources(const std::string& path, bool lazy) {
  CKRResourceDatabaseWin32 db;
  if (db.openPath(path, lazy) != 0) return;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < db.resourceCount(); ++i) {
    uint32_t type = 0, size = 0;
    uint16_t id = 0;
    db.resourceAt(i, type, id, size);
    const uint8_t* p = db.getResource(type, id);
    if (p && size) sum += p[0] + p[size - 1];
    uint8_t buf[16];
    db.readResource(type, id, sizeof buf, buf);
  }
  db.loadAll();
  db.unloadAll();
  (void)sum;
  db.close();
}

void exerciseRecords(const std::string& path, bool lazy) {
  CKRRecordDatabaseWin32 db;
  if (db.openPath(path, lazy) != 0) return;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < db.getRecordCount(); ++i) {
    const uint8_t* p = db.getRecord(i);
    uint32_t size = db.getRecordSize(i);
    if (p && size) sum += p[0] + p[size - 1];
  }
  (void)sum;
  db.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool resources : {true, false}) {
    KRDatabaseHeader h;
    std::vector<KRDatabaseEntry> entries;
    if (krdb::readDirectory(resources, data, size, h, entries) == 0) {
      // Every entry found lies inside the data.
      for (const KRDatabaseEntry& e : entries) {
        if (uint64_t(e.offset) + e.size > size) __builtin_trap();
      }
    }
  }

  const std::string& path = scratchPath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  for (bool lazy : {false, true}) {
    exerciseResources(path, lazy);
    exerciseRecords(path, lazy);
  }
  return 0;
}
