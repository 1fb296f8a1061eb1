// The database reader over arbitrary bytes: the layout parser from memory
// for both kinds, then both database classes in full and lazy mode from a
// file holding the bytes (in memory: nothing is written to disk).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/kr_database.h"

namespace {

// The file the database classes read: an anonymous file in memory, reached
// by its /proc path, so that no run leaves a file behind.
struct Scratch {
  int fd = -1;
  std::string path;
};

const Scratch& scratch() {
  static const Scratch s = [] {
    Scratch made;
    made.fd = ::memfd_create("fuzz-database", MFD_CLOEXEC);
    if (made.fd >= 0) made.path = "/proc/self/fd/" + std::to_string(made.fd);
    return made;
  }();
  return s;
}

bool fillScratch(const uint8_t* data, size_t size) {
  const Scratch& s = scratch();
  if (s.fd < 0 || ::ftruncate(s.fd, 0) != 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(s.fd, data + done, size - done, off_t(done));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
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

  if (!fillScratch(data, size)) return 0;
  const std::string& path = scratch().path;
  for (bool lazy : {false, true}) {
    exerciseResources(path, lazy);
    exerciseRecords(path, lazy);
  }
  return 0;
}
