// The folder search and the resource and record database classes.
#include "platform/storage/kr_database.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "host/host.h"
#include "platform/storage/kr_database_internal.h"
#include "platform/shell/kr_text.h"

namespace {

// Upper-cases a-z and the Latin-1 letters 0xE0 to 0xFE, whose capitals lie 32 lower: 0xE9 becomes
// 0xC9. 0xF7 is the division sign, not a letter, and 0xFF has its capital outside Latin-1, so both
// stay as they are.
char16_t foldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
  return c;
}

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

// Folds a-z only, byte by byte. The bytes of a multi-byte UTF-8 character must therefore match
// exactly.
bool asciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The size must exceed 4, so a file called just ".pdb" is refused and cutting off the last four
// characters leaves a name that is not empty.
bool hasDatabaseExtension(const std::string& fileName) {
  return fileName.size() > 4 && asciiEqualIgnoringCase(std::string_view(fileName).substr(fileName.size() - 4), ".pdb");
}

// stat follows symbolic links, so a link to a regular file counts as one; a path that cannot be
// examined does not.
bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of a folder number, false when its setting is missing.
bool folderPath(int folder, std::string& out) {
  if (folder == krdb::kFolderCurrent) {
    out.assign(1, '.');
    return true;
  }
  // A folder number without a setting name, a missing setting and an empty one all end the same
  // way: the folder is left out of the search.
  std::string setting = krdb::folderSettingName(folder);
  if (setting.empty()) return false;
  std::optional<std::string> value = host::registryValue(setting);
  if (!value || value->empty()) return false;
  out = *value;
  // A setting longer than the registry buffer could not be read.
  if (out.size() >= 256) return false;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return true;
}

// The file of a database name in a folder: the exact name first, else one
// whose name differs only in the case of A-Z (krdb::namesMatch).
bool findFileInFolder(const std::string& folder, const std::string& fileName, std::string& path) {
  std::string exact = folder + "/" + fileName;
  if (isRegularFile(exact)) {
    path = exact;
    return true;
  }
  // Only reached when the exact spelling is missing. If several files differ from the name in case
  // alone, the first regular one that readdir returns is taken, and that order is up to the file
  // system.
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* d = ::readdir(dir)) {
    if (asciiEqualIgnoringCase(d->d_name, fileName)) {
      std::string candidate = folder + "/" + d->d_name;
      if (isRegularFile(candidate)) {
        path = candidate;
        found = true;
        break;
      }
    }
  }
  ::closedir(dir);
  return found;
}

// The zlib CRC-32, started from 0. It serves to notice changed bytes in memory and is compared
// only with values computed here.
uint32_t checksumOf(const uint8_t* data, uint32_t size) {
  return uint32_t(crc32(0L, data, size));
}

// One entry in memory. `data` is null while not loaded; a loaded entry of
// size 0 still has a buffer so that its pointer is not null.
struct Entry {
  uint32_t type = 0;
  uint16_t id = 0;
  uint8_t attributes = 0;
  uint32_t size = 0;
  // Means something only while inFile is set; an added entry gets its offset when the database is
  // next written.
  uint32_t offset = 0;
  bool inFile = false;  // its data can be read again from the file
  std::unique_ptr<uint8_t[]> data;
  uint32_t checksum = 0;  // of the data as read or last written
};

// Returns null when memory runs out instead of throwing. The bytes are not initialised, so the
// caller has to fill them; size 0 gets one byte so that the pointer can still tell loaded from not
// loaded.
std::unique_ptr<uint8_t[]> allocate(uint32_t size) {
  std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[size ? size : 1]);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared state of both database classes.

struct DatabaseState {
  explicit DatabaseState(bool res) : resources(res) {}

  // Selects the entry list layout, for resources or for records, when the file is read and
  // written. It is fixed at construction and survives reset.
  bool resources;
  bool isOpen = false;
  // Set when entries may be without their data. save refuses such a database and close drops it
  // without writing, because a write needs the data of every entry.
  bool lazy = false;
  // Covers only changes made through the methods. Bytes edited in place through a handed-out
  // pointer are found by contentChanged.
  bool changed = false;
  int writeError = 0;  // errno of the last write that failed, 0 after one that worked
  std::string path;
  // The path and name asked for when the file was found under another
  // case; empty otherwise.
  std::string spelledPath;
  // Cut to the length the header can hold, while spelledPath carries the name in full.
  std::u16string spelledName;
  // Its count is that of the last read or write; the live number of entries is entries.size().
  KRDatabaseHeader header;
  // Kept in file order. Growing the vector moves the Entry objects but not the buffers they own,
  // so data pointers handed out survive an addition, while Entry pointers do not.
  std::vector<Entry> entries;

  // Throws away everything without writing and frees the buffers, so data pointers handed out
  // earlier are dead afterwards. Callers that want changes kept must write first.
  void reset() {
    isOpen = false;
    lazy = false;
    changed = false;
    writeError = 0;
    path.clear();
    spelledPath.clear();
    spelledName.clear();
    header = KRDatabaseHeader{};
    entries.clear();
    entries.shrink_to_fit();
  }

  // Reads the file at `p`: header and list, then (unless lazy) the data of
  // every entry at its own offset.
  KRStatus readFile(const std::string& p, bool lazyMode) {
    krdb::detail::File f(p);
    if (!f) return kKRErrGeneral;
    // Offsets are held in 32 bits, so a file of 4 GiB or more is refused, as is one too short for
    // the header.
    uint64_t fileSize = f.size();
    if (fileSize < krdb::kHeaderSize || fileSize > 0xFFFFFFFFull) return kKRErrGeneral;
    uint8_t head0[krdb::kHeaderSize];
    if (!f.readAt(0, head0, krdb::kHeaderSize)) return kKRErrGeneral;
    // The count from the fixed header tells how long header and list are together. That length is
    // checked against the file size before a buffer is allocated for it, so a wrong count cannot
    // ask for more than the file holds.
    uint16_t count = be::u16(head0 + krdb::kOffCount);
    uint64_t headSize = krdb::firstDataOffset(resources, count);
    if (headSize > fileSize) return kKRErrGeneral;
    std::vector<uint8_t> head(static_cast<size_t>(headSize));
    if (!f.readAt(0, head.data(), uint32_t(headSize))) return kKRErrGeneral;
    KRDatabaseHeader h;
    std::vector<KRDatabaseEntry> list;
    if (krdb::readDirectoryHead(resources, head.data(), head.size(), fileSize, h, list) != kKROk)
      return kKRErrGeneral;

    std::vector<Entry> table;
    // Leaves room for 40 additions before the vector has to move its entries.
    table.reserve(list.size() + 40);
    for (const KRDatabaseEntry& e : list) {
      Entry en;
      en.type = e.type;
      en.id = e.id;
      en.attributes = e.attributes;
      en.size = e.size;
      en.offset = e.offset;
      en.inFile = true;
      // In lazy mode an entry gets its size and offset only; load fetches the data later from that
      // offset.
      if (!lazyMode) {
        en.data = allocate(e.size);
        if (!en.data || !f.readAt(e.offset, en.data.get(), e.size)) return kKRErrGeneral;
        en.checksum = checksumOf(en.data.get(), e.size);
      }
      table.push_back(std::move(en));
    }
    // The members are set only from here on, once everything has been read. A failure above leaves
    // the state as it was.
    header = std::move(h);
    entries = std::move(table);
    path = p;
    lazy = lazyMode;
    changed = false;
    isOpen = true;
    return kKROk;
  }

  // Brings one entry's data into memory from the file.
  KRStatus load(Entry& e) {
    if (e.data) return kKROk;
    // An entry that was added or resized since the last write has no matching bytes in the file to
    // fall back on.
    if (!e.inFile) return kKRErrGeneral;
    krdb::detail::File f(path);
    if (!f) return kKRErrGeneral;
    return loadFrom(f, e);
  }

  // Works on a file that is already open, so that loadAll can fetch many entries with one opening.
  // The entry is touched only after a complete read; a failed one leaves it unloaded.
  KRStatus loadFrom(krdb::detail::File& f, Entry& e) {
    if (e.data) return kKROk;
    // Added in 64 bits so that the sum cannot wrap: offset 0xFFFFFFF0 with size 0x20 gives
    // 0x100000010, which is past the end, where 32 bits would give a harmless-looking 0x10.
    if (!e.inFile || uint64_t(e.offset) + e.size > f.size()) return kKRErrGeneral;
    std::unique_ptr<uint8_t[]> buf = allocate(e.size);
    if (!buf || !f.readAt(e.offset, buf.get(), e.size)) return kKRErrGeneral;
    e.checksum = checksumOf(buf.get(), e.size);
    e.data = std::move(buf);
    return kKROk;
  }

  // Whether the content differs from the file: a change through the
  // interface, or bytes changed in place in a buffer handed out.
  bool contentChanged() const {
    if (changed) return true;
    // Every loaded entry is hashed again until one differs, so the cost grows with the data in
    // memory. Entries that are not loaded have no buffer that could have been edited.
    for (const Entry& e : entries) {
      if (e.data && checksumOf(e.data.get(), e.size) != e.checksum) return true;
    }
    return false;
  }

  // Builds the whole file anew from memory, then brings offsets, checksums and flags into line
  // with it. It needs the data of every entry and gives up before touching the file if one is
  // missing.
  KRStatus write() {
    std::vector<KRDatabaseEntry> list;
    std::vector<const uint8_t*> data;
    list.reserve(entries.size());
    data.reserve(entries.size());
    for (const Entry& e : entries) {
      if (!e.data) return kKRErrGeneral;
      KRDatabaseEntry d;
      d.type = e.type;
      d.id = e.id;
      d.attributes = e.attributes;
      d.size = e.size;
      list.push_back(d);
      data.push_back(e.data.get());
    }
    const bool respell = !spelledPath.empty();
    // A copy takes the new name, so that the header in memory keeps the old one if the write
    // fails.
    KRDatabaseHeader h = header;
    if (respell) h.name = KRNarrowText(std::u16string_view(spelledName).substr(0, krdb::kMaxNameLength));
    std::vector<uint8_t> image = krdb::buildImage(resources, h, list, data);
    // An empty image means that none could be built. No system call has set an error at this
    // point, so one is supplied for lastWriteError.
    if (image.empty()) {
      writeError = EFBIG;
      return kKRErrGeneral;
    }
    // On failure everything stays in memory, still marked changed, for the
    // next save to try again.
    const std::string& target = respell ? spelledPath : path;
    if (krdb::writeFileReplacing(target, image.data(), image.size(), &writeError) != kKROk) return kKRErrGeneral;
    if (respell) {
      // The old spelling goes, unless the file system ignores case and it
      // is the file just written.
      struct stat was, now;
      // Device and inode together identify a file. If both paths lead to the same one, removing
      // the old spelling would delete what was just written. It goes only after the new file is in
      // place, so a failed write costs nothing.
      if (::stat(path.c_str(), &was) == 0 && ::stat(target.c_str(), &now) == 0 &&
          (was.st_ino != now.st_ino || was.st_dev != now.st_dev))
        ::unlink(path.c_str());
      path = target;
      header.name = h.name;
      spelledPath.clear();
      spelledName.clear();
    }
    // The file now holds exactly what is in memory.
    uint32_t offset = krdb::firstDataOffset(resources, uint32_t(entries.size()));
    // Entries lie back to back behind the list: with the first offset at F and sizes 10, 0 and 6,
    // they get F, F + 10 and F + 10. The new checksums make the present bytes the reference for
    // later in-place edits.
    for (Entry& e : entries) {
      e.offset = offset;
      e.inFile = true;
      e.checksum = checksumOf(e.data.get(), e.size);
      offset += e.size;
    }
    header.count = uint16_t(entries.size());
    changed = false;
    return kKROk;
  }

  // Succeeds without touching the file when nothing differs from it. A lazy database is refused
  // even if all its entries happen to be loaded.
  KRStatus save() {
    if (!isOpen || lazy) return kKRErrGeneral;
    if (!contentChanged()) return kKROk;
    return write();
  }

  // A write that fails leaves the database open with its data, so that a
  // later save or close can try again.
  KRStatus close() {
    // Closing twice is an error, unlike removing twice.
    if (!isOpen) return kKRErrGeneral;
    if (!lazy && contentChanged() && write() != kKROk) return kKRErrGeneral;
    reset();
    return kKROk;
  }

  // Deletes the file under the name it was found by. The state is cleared even if the deletion
  // fails, so unsaved changes are gone either way; a database that is not open counts as success.
  KRStatus remove() {
    if (!isOpen) return kKROk;
    KRStatus st = ::unlink(path.c_str()) == 0 ? kKROk : kKRErrGeneral;
    reset();
    return st;
  }

  // Finds the file over the folders.
  KRStatus open(const std::u16string& name, uint32_t creator, uint32_t type, bool lazyMode, bool anyName) {
    // A database that is already open is left untouched; it has to be closed before this object
    // can open another.
    if (isOpen) return kKRErrNoDatabase;
    reset();
    // The name stored in a file's header is cut to this length, so the comparison below has to use
    // an equally cut name. The file itself is looked up by the full name.
    std::u16string wanted = name.substr(0, krdb::kMaxNameLength);
    // Folder numbers are the search order: a fitting file in a lower-numbered folder hides one of
    // the same name in a later folder.
    for (int folder = 0; folder < krdb::kFolderCount; ++folder) {
      std::string dir;
      if (!folderPath(folder, dir)) continue;
      std::string fileName = host::toUtf8(name) + ".pdb";
      // The name is the same for all folders, so one that cannot be a file name ends the search at
      // once.
      if (!krdb::isSafeFileName(fileName.substr(0, fileName.size() - 4))) return kKRErrNoDatabase;
      std::string p;
      if (!findFileInFolder(dir, fileName, p)) continue;
      KRDatabaseHeader h;
      // A file with an unreadable header, another creator or type, or another name inside is
      // passed over and the next folder is tried.
      if (krdb::readFileHeader(p, h) != kKROk) continue;
      if (h.creator != creator || h.type != type) continue;
      if (!anyName && !equalIgnoringCase(KRWidenText(h.name), wanted)) continue;
      // From here the file counts as the one asked for. If its contents cannot be read, that
      // failure is returned and later folders are not searched.
      KRStatus st = readFile(p, lazyMode);
      if (st != kKROk) {
        reset();
      } else if (p != dir + "/" + fileName) {
        // Found under another case: written back, the file takes the
        // spelling it was asked for.
        spelledPath = dir + "/" + fileName;
        spelledName = wanted;
      }
      return st;
    }
    return kKRErrNoDatabase;
  }

  // Opens exactly this file: no folder search, no matching under another case and no check of
  // creator, type or name. The caller can examine header() afterwards.
  KRStatus openPath(const std::string& p, bool lazyMode) {
    if (isOpen) return kKRErrNoDatabase;
    reset();
    if (!isRegularFile(p)) return kKRErrNoDatabase;
    KRStatus st = readFile(p, lazyMode);
    if (st != kKROk) reset();
    return st;
  }

  // Writes a database without entries and leaves it closed; it has to be opened in a separate
  // step. The name inside is cut to the header's length, but the path is used as given.
  static KRStatus createAt(const std::string& p, const std::u16string& name, uint32_t creator, uint32_t type,
                           bool resourceKind) {
    KRDatabaseHeader h;
    h.name = KRNarrowText(std::u16string_view(name).substr(0, krdb::kMaxNameLength));
    h.attributes = resourceKind ? krdb::kResourceDatabaseAttributes : krdb::kRecordDatabaseAttributes;
    h.version = 1;
    h.type = type;
    h.creator = creator;
    std::vector<uint8_t> image = krdb::buildImage(resourceKind, h, {}, {});
    if (image.empty()) return kKRErrGeneral;
    return krdb::writeFileReplacing(p, image.data(), image.size());
  }

  // In SaveDir; the current folder only when SaveDir has no setting. A
  // SaveDir that cannot be made or written is a failure: the file must not
  // land in whatever folder the program was started from.
  static KRStatus create(const std::u16string& name, uint32_t creator, uint32_t type, bool resourceKind) {
    std::string dir;
    // The folder text obtained here serves only to see whether SaveDir has a setting; buildPath
    // works the path out again.
    int folder = folderPath(krdb::kFolderSaveDir, dir) ? krdb::kFolderSaveDir : krdb::kFolderCurrent;
    std::string p;
    if (!CKRCoreDatabaseWin32::buildPath(p, name, true, folder, folder == krdb::kFolderSaveDir)) return kKRErrGeneral;
    return createAt(p, name, creator, type, resourceKind);
  }

  // A linear search that returns the first match, so of two list entries with the same type and id
  // only the earlier can be reached this way. The pointer holds until entries are added or
  // removed.
  Entry* find(uint32_t type, uint16_t id) {
    for (Entry& e : entries) {
      if (e.type == type && e.id == id) return &e;
    }
    return nullptr;
  }
  Entry* at(uint32_t n) { return n < entries.size() ? &entries[n] : nullptr; }
};

// ---------------------------------------------------------------------------
// The core: folder search and field access.

struct CKRCoreDatabaseWin32::Search {
  // Owned by the search and closed in endSearch.
  DIR* dir = nullptr;
  std::string folderPath;
};

CKRCoreDatabaseWin32::CKRCoreDatabaseWin32() = default;

CKRCoreDatabaseWin32::~CKRCoreDatabaseWin32() { endSearch(); }

// Closes the current folder but leaves folder_ alone, so nextFile must step on itself. Calling it
// with no search running does nothing.
void CKRCoreDatabaseWin32::endSearch() {
  if (search_) {
    if (search_->dir) ::closedir(search_->dir);
    delete search_;
    search_ = nullptr;
  }
}

// Joins folder and name; false means that the folder has no setting or the name cannot be a file
// name. The path is left unchanged in that case, and no folder is made for a refused name.
bool CKRCoreDatabaseWin32::buildPath(std::string& path, const std::u16string& name, bool withExtension, int folder,
                                     bool createFolder) {
  std::string dir;
  if (!folderPath(folder, dir)) return false;
  std::string fileName = host::toUtf8(name);
  if (!krdb::isSafeFileName(fileName)) return false;
  // The outcome is not looked at here: a folder that could not be made shows up when the file is
  // written.
  if (createFolder && folder != krdb::kFolderCurrent) host::makeFolders(dir);
  path = dir + "/" + fileName;
  if (withExtension) path += ".pdb";
  return true;
}

// Hands out one database file per call and keeps the folder open in search_ between calls, so the
// next call goes on behind the last file. Folders that are not set or cannot be opened are
// skipped.
bool CKRCoreDatabaseWin32::nextFile(bool restart, int& folder, std::string& fileName) {
  // After a search has run out, the next call begins again at folder 0 even without restart.
  if (restart || exhausted_ || folder_ < 0) {
    endSearch();
    folder_ = 0;
    exhausted_ = false;
  }
  for (;;) {
    if (!search_) {
      while (folder_ < krdb::kFolderCount) {
        std::string dir;
        if (folderPath(folder_, dir)) {
          if (DIR* d = ::opendir(dir.c_str())) {
            search_ = new (std::nothrow) Search;
            if (!search_) {
              ::closedir(d);
              return false;
            }
            search_->dir = d;
            search_->folderPath = dir;
            break;
          }
        }
        ++folder_;
      }
      if (!search_) {
        // Remembered so that the call after this one starts over.
        exhausted_ = true;
        return false;
      }
    }
    while (dirent* d = ::readdir(search_->dir)) {
      std::string n = d->d_name;
      if (!hasDatabaseExtension(n)) continue;
      if (!isRegularFile(search_->folderPath + "/" + n)) continue;
      folder = folder_;
      fileName = n;
      return true;
    }
    // This folder is used up. Closing it clears search_, which makes the next round of the loop
    // open the following folder.
    endSearch();
    ++folder_;
  }
}

// Goes through the files of nextFile until one has the wanted creator and type. Without restart it
// continues behind the last hit, so repeated calls list all matches, including the same name in
// different folders.
KRStatus CKRCoreDatabaseWin32::findDatabase(uint32_t creator, uint32_t type, bool restart, std::u16string& name) {
  int folder = 0;
  std::string fileName;
  bool first = true;
  // The restart applies to the first file only. Repeated in each round, it would return to the
  // same first file forever whenever that one did not match.
  while (nextFile(restart && first, folder, fileName)) {
    first = false;
    // nextFile leaves the search open when it returns a file, so the folder of that file can be
    // read from it.
    std::string dir = search_ ? search_->folderPath : std::string();
    KRDatabaseHeader h;
    if (krdb::readFileHeader(dir + "/" + fileName, h) != kKROk) continue;
    if (h.creator != creator || h.type != type) continue;
    // The whole file name: a name cut to the header's 31 characters would
    // not find its file again. A file name that is not valid UTF-8 has no
    // name that leads back to it, so it is passed over.
    std::string stem = fileName.substr(0, fileName.size() - 4);
    std::u16string wide = host::fromUtf8(stem);
    if (host::toUtf8(wide) != stem) continue;
    name = std::move(wide);
    return kKROk;
  }
  return kKRErrGeneral;
}

// None of these field helpers checks bounds: the caller must make sure that offset + count lies
// within the buffer. Source and buffer must not overlap here; moveIn and moveOut allow it. With
// count 0 the pointers are not used.
void CKRCoreDatabaseWin32::copyBytesIn(uint8_t* buffer, const uint8_t* source, uint32_t offset, uint32_t count) {
  if (count) std::memcpy(buffer + offset, source, count);
}
void CKRCoreDatabaseWin32::copyWideToBytesIn(uint8_t* buffer, const char16_t* source, uint32_t offset,
                                             uint32_t count) {
  // Keeps only the low byte of each character: U+00E9 is stored as 0xE9, but U+0141 as 0x41. No
  // terminator is written.
  for (uint32_t i = 0; i < count; ++i) buffer[offset + i] = uint8_t(source[i]);
}
void CKRCoreDatabaseWin32::copyBytesOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset,
                                        uint32_t count) {
  if (count) std::memcpy(destination, buffer + offset, count);
}
void CKRCoreDatabaseWin32::copyBytesToWide(char16_t* destination, const uint8_t* buffer, uint32_t offset,
                                           uint32_t count) {
  // Each byte becomes the character with the same number, 0 to 255, which reverses
  // copyWideToBytesIn for characters in that range. No terminator is added.
  for (uint32_t i = 0; i < count; ++i) destination[i] = char16_t(buffer[offset + i]);
}
void CKRCoreDatabaseWin32::moveIn(uint8_t* buffer, uint32_t offset, const uint8_t* source, uint32_t count) {
  if (count) std::memmove(buffer + offset, source, count);
}
void CKRCoreDatabaseWin32::moveOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count) {
  if (count) std::memmove(destination, buffer + offset, count);
}
void CKRCoreDatabaseWin32::putByte(uint8_t* buffer, uint32_t offset, uint8_t value) { buffer[offset] = value; }
uint8_t CKRCoreDatabaseWin32::getByte(const uint8_t* buffer, uint32_t offset) { return buffer[offset]; }
void CKRCoreDatabaseWin32::putU16(uint8_t* buffer, uint32_t offset, uint16_t value) {
  be::put16(buffer + offset, value);
}
uint16_t CKRCoreDatabaseWin32::getU16(const uint8_t* buffer, uint32_t offset) { return be::u16(buffer + offset); }
void CKRCoreDatabaseWin32::putU32(uint8_t* buffer, uint32_t offset, uint32_t value) {
  be::put32(buffer + offset, value);
}
uint32_t CKRCoreDatabaseWin32::getU32(const uint8_t* buffer, uint32_t offset) { return be::u32(buffer + offset); }
// The high 32 bits go first: 0x0000000100000002 puts 1 at offset and 2 at offset + 4. getU64 reads
// the halves in the same order, so the two must be changed together.
void CKRCoreDatabaseWin32::putU64(uint8_t* buffer, uint32_t offset, uint64_t value) {
  be::put32(buffer + offset, uint32_t(value >> 32));
  be::put32(buffer + offset + 4, uint32_t(value));
}
uint64_t CKRCoreDatabaseWin32::getU64(const uint8_t* buffer, uint32_t offset) {
  return (uint64_t(be::u32(buffer + offset)) << 32) | be::u32(buffer + offset + 4);
}

// ---------------------------------------------------------------------------
// Resource databases.

struct CKRResourceDatabaseWin32::Impl : DatabaseState {
  Impl() : DatabaseState(true) {}
};

CKRResourceDatabaseWin32::CKRResourceDatabaseWin32()
    : core_(new CKRCoreDatabaseWin32), impl_(new Impl) {}

// Closing writes unsaved changes if the database is not lazy. A failed write cannot be reported
// from here and the data is freed all the same, so a caller who must know the outcome calls close
// first.
CKRResourceDatabaseWin32::~CKRResourceDatabaseWin32() {
  if (impl_->isOpen) impl_->close();
  delete impl_;
  delete core_;
}

KRStatus CKRResourceDatabaseWin32::create(const std::u16string& name, uint32_t creator, uint32_t type) {
  return DatabaseState::create(name, creator, type, true);
}

KRStatus CKRResourceDatabaseWin32::createPath(const std::string& path, const std::u16string& name, uint32_t creator,
                                              uint32_t type) {
  return DatabaseState::createAt(path, name, creator, type, true);
}

// Succeeds only if the file is found, its header fits and its entries can be read; with lazy the
// data stays in the file until it is asked for.
KRStatus CKRResourceDatabaseWin32::open(const std::u16string& name, uint32_t creator, uint32_t type, bool lazy,
                                        bool anyName) {
  return impl_->open(name, creator, type, lazy, anyName);
}

KRStatus CKRResourceDatabaseWin32::openPath(const std::string& path, bool lazy) {
  return impl_->openPath(path, lazy);
}

KRStatus CKRResourceDatabaseWin32::save() { return impl_->save(); }
KRStatus CKRResourceDatabaseWin32::close() { return impl_->close(); }
KRStatus CKRResourceDatabaseWin32::remove() { return impl_->remove(); }

// Copies the data, so the caller keeps its own buffer. A type and id pair already present is
// refused and not replaced, which keeps find unambiguous for entries made here.
KRStatus CKRResourceDatabaseWin32::addResource(uint32_t type, uint16_t id, uint32_t size, const void* data) {
  if (!impl_->isOpen || impl_->find(type, id)) return kKRErrGeneral;
  if (impl_->entries.size() >= krdb::kMaxEntries) return kKRErrGeneral;
  if (size && !data) return kKRErrGeneral;
  // inFile stays false until the next write, which stops the unload methods from discarding the
  // only copy.
  Entry e;
  e.type = type;
  e.id = id;
  e.size = size;
  e.data = allocate(size);
  if (!e.data) return kKRErrGeneral;
  if (size) std::memcpy(e.data.get(), data, size);
  impl_->entries.push_back(std::move(e));
  impl_->changed = true;
  return kKROk;
}

// The old content is loaded first, since the kept part comes from it. Growing from 4 to 6 bytes
// keeps 4 and zeroes 2; shrinking cuts the end off. The buffer is replaced, so pointers from
// getResource are dead afterwards.
KRStatus CKRResourceDatabaseWin32::resizeResource(uint32_t type, uint16_t id, uint32_t newSize) {
  Entry* e = impl_->find(type, id);
  if (!e || impl_->load(*e) != kKROk) return kKRErrGeneral;
  std::unique_ptr<uint8_t[]> buf = allocate(newSize);
  if (!buf) return kKRErrGeneral;
  uint32_t keep = e->size < newSize ? e->size : newSize;
  if (keep) std::memcpy(buf.get(), e->data.get(), keep);
  if (newSize > keep) std::memset(buf.get() + keep, 0, newSize - keep);
  e->data = std::move(buf);
  e->size = newSize;
  // The file still holds the old bytes under the old size, so this entry must not be read from
  // there again before the next write.
  e->inFile = false;
  impl_->changed = true;
  return kKROk;
}

// Frees the entry's buffer and with it any pointer handed out for it. Later entries move down by
// one, which shifts the indexes of resourceAt.
KRStatus CKRResourceDatabaseWin32::removeResource(uint32_t type, uint16_t id) {
  for (size_t i = 0; i < impl_->entries.size(); ++i) {
    if (impl_->entries[i].type == type && impl_->entries[i].id == id) {
      impl_->entries.erase(impl_->entries.begin() + long(i));
      impl_->changed = true;
      return kKROk;
    }
  }
  return kKRErrGeneral;
}

// Returns the database's own buffer, loading it if needed. The caller must not free it, and may
// edit it in place: save and close notice by checksum. It lasts until the resource is resized,
// removed or unloaded, or the database is closed.
uint8_t* CKRResourceDatabaseWin32::getResource(uint32_t type, uint16_t id) {
  // This id is answered with null before the entries are searched.
  if (id == 0xFFFF) return nullptr;
  Entry* e = impl_->find(type, id);
  if (!e || impl_->load(*e) != kKROk) return nullptr;
  return e->data.get();
}

uint32_t CKRResourceDatabaseWin32::readResource(uint32_t type, uint16_t id, uint32_t maximum, void* buffer) {
  Entry* e = impl_->find(type, id);
  if (!e || !buffer || impl_->load(*e) != kKROk) return 0;
  // Copies at most `maximum` bytes: with 10 stored and a maximum of 4, the first 4 are copied and
  // 4 is returned. A result of 0 can mean an empty resource as well as a failure.
  uint32_t n = e->size < maximum ? e->size : maximum;
  if (n) std::memcpy(buffer, e->data.get(), n);
  return n;
}

// Known from the entry list without loading the data. 0 stands for a missing resource as well as
// an empty one.
uint32_t CKRResourceDatabaseWin32::getResourceSize(uint32_t type, uint16_t id) {
  Entry* e = impl_->find(type, id);
  return e ? e->size : 0;
}

KRStatus CKRResourceDatabaseWin32::releaseResource(uint32_t, uint16_t) { return kKRErrGeneral; }

KRStatus CKRResourceDatabaseWin32::loadResource(uint32_t type, uint16_t id) {
  Entry* e = impl_->find(type, id);
  // A missing entry gets its own code, so that it can be told from one whose data could not be
  // read.
  if (!e) return kKRErrNotFound;
  return impl_->load(*e);
}

KRStatus CKRResourceDatabaseWin32::unloadResource(uint32_t type, uint16_t id) {
  Entry* e = impl_->find(type, id);
  if (!e) return kKRErrNotFound;
  // The whole database becomes lazy, even if this entry's data stays in memory. From then on save
  // refuses and close does not write, until the database is opened again.
  impl_->lazy = true;
  // Data that exists only in memory stays; it cannot be read again.
  if (e->inFile) e->data.reset();
  return kKROk;
}

KRStatus CKRResourceDatabaseWin32::loadAll() {
  if (!impl_->isOpen) return kKRErrGeneral;
  krdb::detail::File f(impl_->path);
  if (!f) return kKROk;
  // Stops at the first entry that cannot be read; those loaded before it stay loaded. The lazy
  // flag is not cleared.
  for (Entry& e : impl_->entries) {
    if (!e.data && impl_->loadFrom(f, e) != kKROk) return kKRErrGeneral;
  }
  return kKROk;
}

// Entries that exist only in memory keep their data. Pointers handed out for the others are dead
// afterwards.
KRStatus CKRResourceDatabaseWin32::unloadAll() {
  if (!impl_->isOpen) return kKRErrGeneral;
  impl_->lazy = true;
  for (Entry& e : impl_->entries) {
    if (e.inFile) e.data.reset();
  }
  return kKROk;
}

bool CKRResourceDatabaseWin32::isOpen() const { return impl_->isOpen; }
bool CKRResourceDatabaseWin32::isLazy() const { return impl_->lazy; }
// Unless a change is already flagged, this hashes all loaded data, so it is not a cheap test to
// repeat often.
bool CKRResourceDatabaseWin32::isChanged() const { return impl_->isOpen && impl_->contentChanged(); }
int CKRResourceDatabaseWin32::lastWriteError() const { return impl_->writeError; }
// Makes the next save write even if no checksum differs. Opening, writing and closing clear the
// mark.
void CKRResourceDatabaseWin32::markChanged() { impl_->changed = true; }
// A reference to the live member: it is empty while closed and changes when a save gives the file
// the spelling it was opened by.
const std::string& CKRResourceDatabaseWin32::path() const { return impl_->path; }
const KRDatabaseHeader& CKRResourceDatabaseWin32::header() const { return impl_->header; }
std::u16string CKRResourceDatabaseWin32::name() const { return KRWidenText(impl_->header.name); }
uint32_t CKRResourceDatabaseWin32::resourceCount() const { return uint32_t(impl_->entries.size()); }

// The index is the position in the list and shifts when an earlier resource is removed. The
// outputs are left unchanged when it is out of range, and the data need not be loaded.
bool CKRResourceDatabaseWin32::resourceAt(uint32_t index, uint32_t& type, uint16_t& id, uint32_t& size) const {
  if (index >= impl_->entries.size()) return false;
  const Entry& e = impl_->entries[index];
  type = e.type;
  id = e.id;
  size = e.size;
  return true;
}

// ---------------------------------------------------------------------------
// Record databases.

struct CKRRecordDatabaseWin32::Impl : DatabaseState {
  // false selects the record layout. Records are reached by position, so type and id keep their
  // defaults in entries added here.
  Impl() : DatabaseState(false) {}
};

CKRRecordDatabaseWin32::CKRRecordDatabaseWin32() : core_(new CKRCoreDatabaseWin32), impl_(new Impl) {}

// As with resources, unsaved changes are written if possible, but a failure is not reported.
CKRRecordDatabaseWin32::~CKRRecordDatabaseWin32() {
  if (impl_->isOpen) impl_->close();
  delete impl_;
  delete core_;
}

KRStatus CKRRecordDatabaseWin32::create(const std::u16string& name, uint32_t creator, uint32_t type) {
  return DatabaseState::create(name, creator, type, false);
}

KRStatus CKRRecordDatabaseWin32::createPath(const std::string& path, const std::u16string& name, uint32_t creator,
                                            uint32_t type) {
  return DatabaseState::createAt(path, name, creator, type, false);
}

// anyName comes before lazy here, the reverse of the resource class. Both are bool, so a mix-up
// compiles without complaint.
KRStatus CKRRecordDatabaseWin32::open(const std::u16string& name, uint32_t creator, uint32_t type, bool anyName,
                                      bool lazy) {
  return impl_->open(name, creator, type, lazy, anyName);
}

KRStatus CKRRecordDatabaseWin32::openPath(const std::string& path, bool lazy) { return impl_->openPath(path, lazy); }
KRStatus CKRRecordDatabaseWin32::save() { return impl_->save(); }
KRStatus CKRRecordDatabaseWin32::close() { return impl_->close(); }
KRStatus CKRRecordDatabaseWin32::remove() { return impl_->remove(); }
uint32_t CKRRecordDatabaseWin32::getRecordCount() { return uint32_t(impl_->entries.size()); }

// The buffer belongs to the database and may be edited in place; changed bytes are found by
// checksum on save. Null means that the index is out of range or the data could not be read.
uint8_t* CKRRecordDatabaseWin32::getRecord(uint32_t n) {
  Entry* e = impl_->at(n);
  if (!e || impl_->load(*e) != kKROk) return nullptr;
  return e->data.get();
}

uint32_t CKRRecordDatabaseWin32::getRecordSize(uint32_t n) {
  Entry* e = impl_->at(n);
  return e ? e->size : 0;
}

// Adds a zero-filled record at the end and returns its buffer for the caller to fill. Null means
// the database is closed, full or out of memory, and then nothing has been added.
uint8_t* CKRRecordDatabaseWin32::appendRecord(uint32_t size, uint32_t* index) {
  if (!impl_->isOpen || impl_->entries.size() >= krdb::kMaxEntries) return nullptr;
  Entry e;
  e.size = size;
  e.data = allocate(size);
  if (!e.data) return nullptr;
  std::memset(e.data.get(), 0, size ? size : 1);
  if (index) *index = impl_->entries.empty() ? 0 : uint32_t(impl_->entries.size() - 1);
  impl_->entries.push_back(std::move(e));
  impl_->changed = true;
  // Taken from the stored entry, because e gave its buffer away in the move. Later additions do
  // not move the buffer.
  return impl_->entries.back().data.get();
}

// Records are not locked when handed out, so there is nothing to undo.
KRStatus CKRRecordDatabaseWin32::releaseRecord(uint32_t) { return kKROk; }

bool CKRRecordDatabaseWin32::isOpen() const { return impl_->isOpen; }
bool CKRRecordDatabaseWin32::isLazy() const { return impl_->lazy; }
bool CKRRecordDatabaseWin32::isChanged() const { return impl_->isOpen && impl_->contentChanged(); }
int CKRRecordDatabaseWin32::lastWriteError() const { return impl_->writeError; }
void CKRRecordDatabaseWin32::markChanged() { impl_->changed = true; }
const std::string& CKRRecordDatabaseWin32::path() const { return impl_->path; }
const KRDatabaseHeader& CKRRecordDatabaseWin32::header() const { return impl_->header; }
std::u16string CKRRecordDatabaseWin32::name() const { return KRWidenText(impl_->header.name); }
// An index past the end gives 0, the same as a record without attributes.
uint8_t CKRRecordDatabaseWin32::getRecordAttributes(uint32_t n) const {
  return n < impl_->entries.size() ? impl_->entries[n].attributes : 0;
}

CKRResourceDatabaseWin32* KRNewResourceDatabase() { return new (std::nothrow) CKRResourceDatabaseWin32; }
CKRRecordDatabaseWin32* KRNewRecordDatabase() { return new (std::nothrow) CKRRecordDatabaseWin32; }

// Reports every folder that is searched, even after the file has been found; path is the first hit
// and stays empty if there is none. Only names are compared: no header is read, so open may still
// pass this file over.
KRDatabaseLookup KRLookUpDatabaseFile(const std::u16string& name) {
  KRDatabaseLookup out;
  const std::string fileName = host::toUtf8(name) + ".pdb";
  if (!krdb::isSafeFileName(fileName)) return out;
  for (int folder = 0; folder < krdb::kFolderCount; ++folder) {
    std::string dir;
    if (!folderPath(folder, dir)) continue;
    if (folder == krdb::kFolderCurrent) {
      // Named as the folder it is.
      char here[4096];
      // If the working directory cannot be determined, the "." from folderPath stays.
      if (::getcwd(here, sizeof here)) dir = here;
    }
    // The current folder has no setting, so its entry carries an empty setting name.
    out.folders.emplace_back(folder == krdb::kFolderCurrent ? std::string() : krdb::folderSettingName(folder), dir);
    if (out.path.empty()) findFileInFolder(dir, fileName, out.path);
  }
  return out;
}

// Returns a text for the first problem found, or an empty string if there is none. The checks go
// from cheap to thorough: access, header, creator, then the entry list.
std::string KRDatabaseFileDamage(const std::string& path, uint32_t creator) {
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  KRDatabaseHeader h;
  if (krdb::readFileHeader(path, h) != kKROk) return "too short for a data file";
  if (h.creator != creator) return "not a data file of this game";
  // The header says which list layout the file uses. This state is temporary and never written
  // back.
  DatabaseState whole(h.isResourceDatabase());
  // The entry table against the file's size: the data itself is read later, once, by
  // whoever takes the file.
  if (whole.readFile(path, true) != kKROk) return "cut short or damaged: its entries do not fit the file";
  return {};
}

// ---------------------------------------------------------------------------
// Names.

namespace krdb {

// Folds a-z only, so 0xE9 and 0xC9 count as different here, although equalIgnoringCase treats them
// as equal. This follows the matching of file names, not that of header names.
bool namesMatch(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Moves the file that the folder search finds to a free name beside it, so that the search no
// longer finds it there.
KRStatus setAside(const std::u16string& name, const std::string& suffix, std::string* movedTo) {
  // A slash would carry the file into another folder.
  if (suffix.find('/') != std::string::npos) return kKRErrNoDatabase;
  const std::string p = KRLookUpDatabaseFile(name).path;
  if (p.empty()) return kKRErrNoDatabase;
  // Tries up to 999 names: for a.pdb and the suffix .old these are a.pdb.old, then a.pdb.old-2,
  // a.pdb.old-3 and so on.
  for (int n = 1; n < 1000; ++n) {
    const std::string target = p + suffix + (n > 1 ? "-" + std::to_string(n) : std::string());
    // A hard link is made only where nothing is: an earlier file of that
    // name stays as it was.
    if (::link(p.c_str(), target.c_str()) == 0) {
      // For a moment the file has both names. If the old one cannot be removed, the new one is
      // taken back, so a failure leaves the file where it was.
      if (::unlink(p.c_str()) != 0) {
        ::unlink(target.c_str());
        return kKRErrGeneral;
      }
      if (movedTo) *movedTo = target;
      return kKROk;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: a free name, then a rename.
    struct stat st;
    // rename would replace an existing file, so the name has to be seen to be free first. lstat
    // also counts a symbolic link whose target is gone as taken.
    if (::lstat(target.c_str(), &st) == 0) continue;
    if (::rename(p.c_str(), target.c_str()) != 0) return kKRErrGeneral;
    if (movedTo) *movedTo = target;
    return kKROk;
  }
  // All 999 names were in use; the file has not been moved.
  return kKRErrGeneral;
}

}  // namespace krdb
