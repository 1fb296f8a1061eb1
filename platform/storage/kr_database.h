// Palm-format database files (".pdb"): the file layout, the folder search
// and the two database classes, one of typed and numbered resources and one
// of numbered records.
//
// File layout (every multi-byte field big-endian): a 78-byte header, the
// entry list (10 bytes per resource, 8 per record), two gap bytes, then the
// data of every entry in entry order. No entry stores its size: it runs to
// the next entry's offset, the last one to the end of the file.
//
// Folders searched, in order: 0 "SaveDir", 1 "InstallDir", 2..11
// "SaveDir0".."SaveDir9", 12 the current folder. A folder whose setting is
// missing is skipped. File names end in ".pdb", matched without regard to
// case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/bytes.h"
#include "host/kr_types.h"

// ---------------------------------------------------------------------------
// The layout, defined once for the program and the data tool.

namespace krdb {
constexpr uint32_t kHeaderSize = 78;
constexpr uint32_t kNameSize = 32;  // NUL-padded; at most 31 characters
constexpr uint32_t kMaxNameLength = kNameSize - 1;
constexpr uint32_t kGapSize = 2;
constexpr uint32_t kResourceEntrySize = 10;
constexpr uint32_t kRecordEntrySize = 8;
constexpr uint16_t kAttrResource = 0x0001;  // the file holds resources
constexpr uint16_t kAttrBackup = 0x0008;
constexpr uint16_t kResourceDatabaseAttributes = kAttrResource | kAttrBackup;  // 9
constexpr uint16_t kRecordDatabaseAttributes = kAttrBackup;                    // 8
constexpr uint16_t kMaxEntries = 0xFFFF;  // the count field is 16 bits

// Header field offsets.
constexpr uint32_t kOffName = 0;
constexpr uint32_t kOffAttributes = 32;
constexpr uint32_t kOffVersion = 34;
constexpr uint32_t kOffCreationDate = 36;
constexpr uint32_t kOffModificationDate = 40;
constexpr uint32_t kOffBackupDate = 44;
constexpr uint32_t kOffModificationNumber = 48;
constexpr uint32_t kOffAppInfo = 52;
constexpr uint32_t kOffSortInfo = 56;
constexpr uint32_t kOffType = 60;
constexpr uint32_t kOffCreator = 64;
constexpr uint32_t kOffUniqueIdSeed = 68;
constexpr uint32_t kOffNextRecordList = 72;
constexpr uint32_t kOffCount = 76;

// Folder numbers of the search.
constexpr int kFolderSaveDir = 0;
constexpr int kFolderInstallDir = 1;
constexpr int kFolderFirstNumbered = 2;  // SaveDir0 .. SaveDir9: 2 .. 11
constexpr int kFolderCurrent = 12;
constexpr int kFolderCount = 13;
// The setting that names a folder ("SaveDir", "InstallDir", "SaveDir0"..),
// empty for the current folder and out-of-range numbers.
std::string folderSettingName(int folder);

// The first data offset for a number of entries of a kind.
constexpr uint32_t firstDataOffset(bool resources, uint32_t count) {
  return kHeaderSize + (resources ? kResourceEntrySize : kRecordEntrySize) * count + kGapSize;
}
}  // namespace krdb

// The 78-byte header as fields. The name keeps the 8-bit characters before
// the first NUL.
struct KRDatabaseHeader {
  std::string name;  // 8-bit characters (Windows-1252), at most 31
  uint16_t attributes = 0;
  uint16_t version = 0;
  uint32_t creationDate = 0;
  uint32_t modificationDate = 0;
  uint32_t backupDate = 0;
  uint32_t modificationNumber = 0;
  uint32_t appInfo = 0;
  uint32_t sortInfo = 0;
  uint32_t type = 0;
  uint32_t creator = 0;
  uint32_t uniqueIdSeed = 0;
  uint32_t nextRecordList = 0;
  uint16_t count = 0;

  bool isResourceDatabase() const { return (attributes & krdb::kAttrResource) != 0; }
};

// One entry of either kind, as read or to be written. A resource has type
// and id; a record has its attribute byte.
struct KRDatabaseEntry {
  uint32_t type = 0;
  uint16_t id = 0;
  uint8_t attributes = 0;
  uint32_t offset = 0;  // data offset from the start of the file
  uint32_t size = 0;
};

namespace krdb {
// Reads the header; -1 when the data is shorter than the header or the name
// has no terminator within its 32 bytes.
KRStatus readHeader(KRCursor& in, KRDatabaseHeader& out);
// Writes the 78 header bytes (the name is cut to 31 characters and padded).
void writeHeader(uint8_t* out, const KRDatabaseHeader& h);

// Reads the header and the entry list of a whole file image and checks every
// offset and size against it: the list and the gap must fit, offsets must
// not lie before the data area, must not go down, and must lie within the
// file. On success `entries` holds the entries with their sizes. -1 on any
// inconsistency.
KRStatus readDirectory(const uint8_t* file, size_t size, KRDatabaseHeader& header,
                       std::vector<KRDatabaseEntry>& entries);
// The same over the first `headSize` bytes of a file of `fileSize` bytes
// (the data need not be present); used for lazy opening.
KRStatus readDirectoryHead(const uint8_t* head, size_t headSize, uint64_t fileSize, KRDatabaseHeader& header,
                           std::vector<KRDatabaseEntry>& entries);

// A whole file image: header (its count is taken from the entries), entry
// list with offsets from the first data offset, gap, then each entry's data
// in order. `data[i]` holds entries[i].size bytes. Empty on overflow (more
// than 65535 entries or a file past 4 GiB).
std::vector<uint8_t> buildImage(const KRDatabaseHeader& header, const std::vector<KRDatabaseEntry>& entries,
                                const std::vector<const uint8_t*>& data);

// The same with the kind given (a resource list of 10-byte entries, or a
// record list of 8-byte entries) whatever the header's attributes say.
KRStatus readDirectoryHead(bool resources, const uint8_t* head, size_t headSize, uint64_t fileSize,
                           KRDatabaseHeader& header, std::vector<KRDatabaseEntry>& entries);
KRStatus readDirectory(bool resources, const uint8_t* file, size_t size, KRDatabaseHeader& header,
                       std::vector<KRDatabaseEntry>& entries);
std::vector<uint8_t> buildImage(bool resources, const KRDatabaseHeader& header,
                                const std::vector<KRDatabaseEntry>& entries,
                                const std::vector<const uint8_t*>& data);

// Replaces a file with new contents through a temporary file in the same
// folder ("." + name + "." + six characters), flushed, renamed over it, and
// the folder synced. Temporary files that an earlier rewrite of the same
// file left behind (killed half-way) are removed first. On failure the old
// file stays as it was and `error`, when given, gets the errno. 0 or -1.
KRStatus writeFileReplacing(const std::string& path, const uint8_t* data, size_t size, int* error = nullptr);

// Reads a whole file; -1 when it cannot be read.
KRStatus readWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Reads just the header of a file; -1 when it cannot be read or is short.
KRStatus readFileHeader(const std::string& path, KRDatabaseHeader& out);

// Whether a name may be used as one file name in a folder: not empty, no
// '/', no NUL, not "." or "..". Names made from user text are escaped first
// (kr_db_name.h).
bool isSafeFileName(const std::string& name);

// Whether two database names name the same database: equal but for the
// case of the letters A-Z, the rule by which a name finds its file.
bool namesMatch(std::u16string_view a, std::u16string_view b);

// Moves the file that the database name finds (the first folder's, as
// opening searches them, whatever the file holds) to a name of its own: the
// file's name followed by the suffix, or by the suffix and "-2", "-3", ...
// when that is taken. A file already there is never replaced. The new path
// goes to `movedTo`. -12 when no file has that name, -1 when it could not
// be moved.
KRStatus setAside(const std::u16string& name, const std::string& suffix, std::string* movedTo = nullptr);
}  // namespace krdb

// ---------------------------------------------------------------------------
// The folder search, path building and big-endian field access.

class CKRCoreDatabase {
 public:
  virtual ~CKRCoreDatabase() = default;

  // Enumerates database files of a creator and type over the folders in
  // order. With `restart` the search starts again at folder 0; without it,
  // it goes on where the last call stopped. 0 with the name (the file name
  // less its extension, whole even when longer than the header's 31
  // characters, so that it opens again), or -1 after the last folder
  // (the next call starts over).
  virtual KRStatus findDatabase(uint32_t creator, uint32_t type, bool restart, std::u16string& name) = 0;

  // Field access on caller buffers (big-endian; the 64-bit value high word
  // first). The caller sizes the buffers.
  virtual void copyBytesIn(uint8_t* buffer, const uint8_t* source, uint32_t offset, uint32_t count) = 0;
  virtual void copyWideToBytesIn(uint8_t* buffer, const char16_t* source, uint32_t offset, uint32_t count) = 0;
  virtual void copyBytesOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count) = 0;
  virtual void copyBytesToWide(char16_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count) = 0;
  virtual void moveIn(uint8_t* buffer, uint32_t offset, const uint8_t* source, uint32_t count) = 0;
  virtual void moveOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count) = 0;
  virtual void putByte(uint8_t* buffer, uint32_t offset, uint8_t value) = 0;
  virtual uint8_t getByte(const uint8_t* buffer, uint32_t offset) = 0;
  virtual void putU16(uint8_t* buffer, uint32_t offset, uint16_t value) = 0;
  virtual uint16_t getU16(const uint8_t* buffer, uint32_t offset) = 0;
  virtual void putU32(uint8_t* buffer, uint32_t offset, uint32_t value) = 0;
  virtual uint32_t getU32(const uint8_t* buffer, uint32_t offset) = 0;
  virtual void putU64(uint8_t* buffer, uint32_t offset, uint64_t value) = 0;
  virtual uint64_t getU64(const uint8_t* buffer, uint32_t offset) = 0;
};

class CKRCoreDatabaseWin32 : public CKRCoreDatabase {
 public:
  CKRCoreDatabaseWin32();
  ~CKRCoreDatabaseWin32() override;
  CKRCoreDatabaseWin32(const CKRCoreDatabaseWin32&) = delete;
  CKRCoreDatabaseWin32& operator=(const CKRCoreDatabaseWin32&) = delete;

  KRStatus findDatabase(uint32_t creator, uint32_t type, bool restart, std::u16string& name) override;

  void copyBytesIn(uint8_t* buffer, const uint8_t* source, uint32_t offset, uint32_t count) override;
  void copyWideToBytesIn(uint8_t* buffer, const char16_t* source, uint32_t offset, uint32_t count) override;
  void copyBytesOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count) override;
  void copyBytesToWide(char16_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count) override;
  void moveIn(uint8_t* buffer, uint32_t offset, const uint8_t* source, uint32_t count) override;
  void moveOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count) override;
  void putByte(uint8_t* buffer, uint32_t offset, uint8_t value) override;
  uint8_t getByte(const uint8_t* buffer, uint32_t offset) override;
  void putU16(uint8_t* buffer, uint32_t offset, uint16_t value) override;
  uint16_t getU16(const uint8_t* buffer, uint32_t offset) override;
  void putU32(uint8_t* buffer, uint32_t offset, uint32_t value) override;
  uint32_t getU32(const uint8_t* buffer, uint32_t offset) override;
  void putU64(uint8_t* buffer, uint32_t offset, uint64_t value) override;
  uint64_t getU64(const uint8_t* buffer, uint32_t offset) override;

  // The path of a name in a folder (".pdb" appended when `withExtension`);
  // false when the folder has no setting or the name is not a safe file
  // name. With `createFolder` the folder is made with every missing level
  // (a failure is ignored).
  static bool buildPath(std::string& path, const std::u16string& name, bool withExtension, int folder,
                        bool createFolder);
  // The next file ending in ".pdb" (any case) in the search; false when no
  // folder has more. `folder` tells which folder it came from.
  bool nextFile(bool restart, int& folder, std::string& fileName);

 private:
  void endSearch();
  struct Search;
  Search* search_ = nullptr;
  int16_t folder_ = -1;
  bool exhausted_ = false;
};

// ---------------------------------------------------------------------------
// Resource databases.

class CKRResourceDatabase {
 public:
  virtual ~CKRResourceDatabase() = default;

  // Writes a new empty file in SaveDir (made when missing; the current
  // folder only when SaveDir has no setting), replacing one of the same
  // name; the database stays closed. -1 when it cannot be written there.
  virtual KRStatus create(const std::u16string& name, uint32_t creator, uint32_t type) = 0;
  // Finds the file over the folders and reads it: every entry's data at once,
  // or with `lazy` each when first asked for. Without `anyName` the stored
  // name must equal `name` ignoring case. 0, -1 (damaged file) or -12 (none
  // found, or already open).
  virtual KRStatus open(const std::u16string& name, uint32_t creator, uint32_t type, bool lazy, bool anyName) = 0;
  // Rewrites the file when anything changed; -1 when not open or lazy, or
  // when the file cannot be written: the old file then stays as it was and
  // the data stays in memory, still changed, for the next save.
  virtual KRStatus save() = 0;
  // Writes the file back when it changed (never in lazy mode) and forgets
  // everything; -1 when not open, or when the write fails, which leaves the
  // database open as a failed save does.
  virtual KRStatus close() = 0;
  // Deletes the file of the open database and forgets it; -1 when the file
  // could not be deleted; 0 for a closed database.
  virtual KRStatus remove() = 0;
  // Appends a copy; -1 when (type, id) exists, memory is short or the table
  // is full.
  virtual KRStatus addResource(uint32_t type, uint16_t id, uint32_t size, const void* data) = 0;
  // New data size keeping the bytes that fit; -1 when absent.
  virtual KRStatus resizeResource(uint32_t type, uint16_t id, uint32_t newSize) = 0;
  virtual KRStatus removeResource(uint32_t type, uint16_t id) = 0;
  // The data, read from the file when not in memory; null for id 0xFFFF,
  // when absent or unreadable. Owned by the database.
  virtual uint8_t* getResource(uint32_t type, uint16_t id) = 0;
  // Copies at most `maximum` bytes; the count copied (0 when absent).
  virtual uint32_t readResource(uint32_t type, uint16_t id, uint32_t maximum, void* buffer) = 0;
  // The full 32-bit size; 0 when absent.
  virtual uint32_t getResourceSize(uint32_t type, uint16_t id) = 0;
  // Nothing to give back: the data stays cached. Returns -1.
  virtual KRStatus releaseResource(uint32_t type, uint16_t id) = 0;
  // Brings the data into memory; -5 when absent, -1 when unreadable.
  virtual KRStatus loadResource(uint32_t type, uint16_t id) = 0;
  // Switches to lazy mode and frees the data; -5 when absent.
  virtual KRStatus unloadResource(uint32_t type, uint16_t id) = 0;
  // Reads every entry not in memory; 0 without reading when the file cannot
  // be opened, -1 when one cannot be read.
  virtual KRStatus loadAll() = 0;
  // Switches to lazy mode and frees all data.
  virtual KRStatus unloadAll() = 0;
};

class CKRResourceDatabaseWin32 : public CKRResourceDatabase {
 public:
  CKRResourceDatabaseWin32();
  ~CKRResourceDatabaseWin32() override;
  CKRResourceDatabaseWin32(const CKRResourceDatabaseWin32&) = delete;
  CKRResourceDatabaseWin32& operator=(const CKRResourceDatabaseWin32&) = delete;

  KRStatus create(const std::u16string& name, uint32_t creator, uint32_t type) override;
  KRStatus open(const std::u16string& name, uint32_t creator, uint32_t type, bool lazy, bool anyName) override;
  KRStatus save() override;
  KRStatus close() override;
  KRStatus remove() override;
  KRStatus addResource(uint32_t type, uint16_t id, uint32_t size, const void* data) override;
  KRStatus resizeResource(uint32_t type, uint16_t id, uint32_t newSize) override;
  KRStatus removeResource(uint32_t type, uint16_t id) override;
  uint8_t* getResource(uint32_t type, uint16_t id) override;
  uint32_t readResource(uint32_t type, uint16_t id, uint32_t maximum, void* buffer) override;
  uint32_t getResourceSize(uint32_t type, uint16_t id) override;
  KRStatus releaseResource(uint32_t type, uint16_t id) override;
  KRStatus loadResource(uint32_t type, uint16_t id) override;
  KRStatus unloadResource(uint32_t type, uint16_t id) override;
  KRStatus loadAll() override;
  KRStatus unloadAll() override;

  // Opens a file by its path, whatever its name, creator and type (the data
  // tool, tests). Same results as open; -12 when the file does not exist.
  KRStatus openPath(const std::string& path, bool lazy);
  // Creates a new empty file at a path (the data tool, tests).
  static KRStatus createPath(const std::string& path, const std::u16string& name, uint32_t creator,
                             uint32_t type);

  CKRCoreDatabaseWin32& core() { return *core_; }
  bool isOpen() const;
  bool isLazy() const;
  // Whether the content differs from the file as read or last written.
  bool isChanged() const;
  // Tells the database that a caller changed data in place.
  void markChanged();
  // The errno of the last write that failed; 0 after one that worked.
  int lastWriteError() const;
  const std::string& path() const;
  const KRDatabaseHeader& header() const;
  // The header's name widened (Windows-1252).
  std::u16string name() const;
  uint32_t resourceCount() const;
  // The entry at an index in table order: type, id, size; false past the end.
  bool resourceAt(uint32_t index, uint32_t& type, uint16_t& id, uint32_t& size) const;

 private:
  struct Impl;
  CKRCoreDatabaseWin32* core_;
  Impl* impl_;
};

// ---------------------------------------------------------------------------
// Record databases.

class CKRRecordDatabase {
 public:
  virtual ~CKRRecordDatabase() = default;
  virtual KRStatus create(const std::u16string& name, uint32_t creator, uint32_t type) = 0;
  // Finds and reads the file as the resource database does (all data at
  // once, or with `lazy` each record when first asked for).
  virtual KRStatus open(const std::u16string& name, uint32_t creator, uint32_t type, bool anyName,
                        bool lazy = false) = 0;
  virtual KRStatus save() = 0;
  virtual KRStatus close() = 0;
  virtual KRStatus remove() = 0;
  virtual uint32_t getRecordCount() = 0;
  // Data of record n; null past the end or when unreadable.
  virtual uint8_t* getRecord(uint32_t n) = 0;
  // The full 32-bit size; 0 past the end.
  virtual uint32_t getRecordSize(uint32_t n) = 0;
  // Appends a record of that size with attributes 0 and returns its buffer
  // (zeroed) for the caller to fill; null when memory is short or the table
  // is full. `index` gets the index of the record before it (0 when empty).
  virtual uint8_t* appendRecord(uint32_t size, uint32_t* index) = 0;
  virtual KRStatus releaseRecord(uint32_t n) = 0;
};

class CKRRecordDatabaseWin32 : public CKRRecordDatabase {
 public:
  CKRRecordDatabaseWin32();
  ~CKRRecordDatabaseWin32() override;
  CKRRecordDatabaseWin32(const CKRRecordDatabaseWin32&) = delete;
  CKRRecordDatabaseWin32& operator=(const CKRRecordDatabaseWin32&) = delete;

  KRStatus create(const std::u16string& name, uint32_t creator, uint32_t type) override;
  KRStatus open(const std::u16string& name, uint32_t creator, uint32_t type, bool anyName,
                bool lazy = false) override;
  KRStatus save() override;
  KRStatus close() override;
  KRStatus remove() override;
  uint32_t getRecordCount() override;
  uint8_t* getRecord(uint32_t n) override;
  uint32_t getRecordSize(uint32_t n) override;
  uint8_t* appendRecord(uint32_t size, uint32_t* index) override;
  KRStatus releaseRecord(uint32_t n) override;

  KRStatus openPath(const std::string& path, bool lazy);
  static KRStatus createPath(const std::string& path, const std::u16string& name, uint32_t creator,
                             uint32_t type);

  CKRCoreDatabaseWin32& core() { return *core_; }
  bool isOpen() const;
  bool isLazy() const;
  bool isChanged() const;
  void markChanged();
  int lastWriteError() const;
  const std::string& path() const;
  const KRDatabaseHeader& header() const;
  std::u16string name() const;
  // The attribute byte of record n (0 past the end).
  uint8_t getRecordAttributes(uint32_t n) const;

 private:
  struct Impl;
  CKRCoreDatabaseWin32* core_;
  Impl* impl_;
};

// A new database object, null when memory is short. The caller deletes it.
// (The resource database's core() gives the folder search.)
CKRResourceDatabaseWin32* KRNewResourceDatabase();
CKRRecordDatabaseWin32* KRNewRecordDatabase();

// Where a database of a name is looked for, to name it when it is missing
// or damaged: the folders searched, in order, each with its setting's name
// ("SaveDir", "InstallDir", "SaveDir0" ...; "" for the current folder), and
// the first file of that name found in them (empty when none is).
struct KRDatabaseLookup {
  std::vector<std::pair<std::string, std::string>> folders;  // setting, folder
  std::string path;
};
KRDatabaseLookup KRLookUpDatabaseFile(const std::u16string& name);
// Why the file at a path is no whole database of that creator: empty when
// it reads whole (header, entry list and every entry's data), else a short
// reason (the system's reason when it cannot be read, "too short for a
// data file", "not a data file of this game", "cut
// short or damaged: its entries do not fit the file").
std::string KRDatabaseFileDamage(const std::string& path, uint32_t creator);
