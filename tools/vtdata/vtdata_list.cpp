// vtdata list FILE.pdb: the header line, then one line per entry, read
// through the program's own database classes.
#include <cstdio>
#include <string>

#include "host/host.h"
#include "platform/storage/kr_database.h"
#include "platform/shell/kr_text.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_forms.h"
#include "tools/vtdata/vtdata_menu_writer.h"
#include "tools/vtdata/vtdata_puzzles.h"

namespace vtdata {

namespace {
// A four-character code as text; bytes that are not printable ASCII are
// shown as \xNN so the line stays one line.
std::string fourCC(uint32_t v) {
  // Takes the highest byte first. A space is escaped too, so the code stays one field of a
  // space-separated line, and so is the backslash, so that \x in the output always begins an
  // escape.
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned c = (v >> shift) & 0xFF;
    if (c >= 0x21 && c < 0x7F && c != '\\') {
      s += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    }
  }
  return s;
}

std::string printableName(const std::string& bytes) {
  std::string utf8 = host::toUtf8(KRWidenText(bytes));
  std::string out;
  for (char c : utf8) {
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would compare as
    // negative and be escaped. As it is, they pass through and only control characters are
    // replaced.
    if (uint8_t(c) < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(uint8_t(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

void headerLine(const KRDatabaseHeader& h, uint32_t count) {
  std::printf("name=%s type=%s creator=%s count=%u\n", printableName(h.name).c_str(), fourCC(h.type).c_str(),
              fourCC(h.creator).c_str(), count);
}
}  // namespace

// Expects just the arguments after the command name. Returns 2 for wrong usage, 1 when the file
// cannot be opened as a database or the output cannot be written, and 0 otherwise. A damaged form
// or menu inside a readable file is reported in the listing and does not change the result.
int commandList(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: vtdata list FILE.pdb\n");
    return 2;
  }
  const std::string path = argv[0];
  // The header is read on its own first, because its resource flag decides which of the two
  // database classes can open the file.
  KRDatabaseHeader probe;
  if (krdb::readFileHeader(path, probe) != kKROk) {
    std::fprintf(stderr, "vtdata list: %s: cannot be read as a database (missing, unreadable, or shorter than its header)\n",
                 path.c_str());
    return 1;
  }
  if (probe.isResourceDatabase()) {
    CKRResourceDatabaseWin32 db;
    if (db.openPath(path, false) != kKROk) {
      std::fprintf(stderr, "vtdata list: %s: damaged resource database (entry list or data does not fit the file)\n",
                   path.c_str());
      return 1;
    }
    headerLine(db.header(), db.resourceCount());
    for (uint32_t i = 0; i < db.resourceCount(); ++i) {
      uint32_t type = 0, size = 0;
      uint16_t id = 0;
      db.resourceAt(i, type, id, size);
      std::printf("%s %u %u\n", fourCC(type).c_str(), unsigned(id), size);
      if (type == kTypeForm || type == kTypeMenu) {
        // A form: its gadgets by kind and id; a menu: its items.
        const uint8_t* data = db.getResource(type, id);
        std::vector<std::string> lines;
        std::string error;
        // A null resource skips the describers and counts as not ok. The lines are strings of
        // their own, so the resource can be released before they are printed.
        const bool ok = data && (type == kTypeForm ? describeForm(data, size, lines, error)
                                                   : describeMenu(data, size, lines, error));
        if (data) db.releaseResource(type, id);
        // Lines gathered before a fault are still printed, with the damage note after them.
        for (const std::string& l : lines) std::printf("%s\n", l.c_str());
        // After the release, data serves only as a null test, choosing between the describer's
        // message and the note for a resource that could not be fetched.
        if (!ok) std::printf("  (damaged: %s)\n", data ? error.c_str() : "cannot be read");
      } else if (std::string line; describePuzzleResource(type, db.getResource(type, id), size, line)) {
        std::printf("%s\n", line.c_str());
      }
    }
    db.close();
  } else {
    CKRRecordDatabaseWin32 db;
    if (db.openPath(path, false) != kKROk) {
      std::fprintf(stderr, "vtdata list: %s: damaged record database (entry list or data does not fit the file)\n",
                   path.c_str());
      return 1;
    }
    headerLine(db.header(), db.getRecordCount());
    for (uint32_t i = 0; i < db.getRecordCount(); ++i) std::printf("record %u %u\n", i, db.getRecordSize(i));
    db.close();
  }
  // Output is buffered, so a failed write, such as on a full disk, may show only at this flush.
  // Checking it keeps a cut-off listing from being reported as success.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace vtdata
