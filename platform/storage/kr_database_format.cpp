// The Palm database layout: header, entry lists and whole images, and the
// file helpers every rewrite goes through.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

#include "platform/storage/kr_database.h"
#include "platform/storage/kr_database_internal.h"

namespace krdb {

// Folder 2 gives "SaveDir0" and folder 11 gives "SaveDir9". Folder 12 fails the last range test
// and falls through to the empty string, as negative numbers do.
std::string folderSettingName(int folder) {
  if (folder == kFolderSaveDir) return "SaveDir";
  if (folder == kFolderInstallDir) return "InstallDir";
  if (folder >= kFolderFirstNumbered && folder < kFolderCurrent)
    return "SaveDir" + std::to_string(folder - kFolderFirstNumbered);
  return std::string();
}

// Leaves the cursor just past the 78 bytes, where readDirectoryHead goes on with the entry list.
// The fields are gathered in a local header, so a failure leaves `out` untouched.
KRStatus readHeader(KRCursor& in, KRDatabaseHeader& out) {
  const uint8_t* p = in.bytes(kHeaderSize);
  if (!p) return kKRErrGeneral;
  size_t len = 0;
  while (len < kNameSize && p[kOffName + len]) ++len;
  // A name of 31 characters with its NUL in byte 31 still passes; 32 bytes without a NUL do not.
  if (len == kNameSize) return kKRErrGeneral;  // no terminator
  KRDatabaseHeader h;
  h.name.assign(reinterpret_cast<const char*>(p + kOffName), len);
  h.attributes = be::u16(p + kOffAttributes);
  h.version = be::u16(p + kOffVersion);
  h.creationDate = be::u32(p + kOffCreationDate);
  h.modificationDate = be::u32(p + kOffModificationDate);
  h.backupDate = be::u32(p + kOffBackupDate);
  h.modificationNumber = be::u32(p + kOffModificationNumber);
  h.appInfo = be::u32(p + kOffAppInfo);
  h.sortInfo = be::u32(p + kOffSortInfo);
  h.type = be::u32(p + kOffType);
  h.creator = be::u32(p + kOffCreator);
  h.uniqueIdSeed = be::u32(p + kOffUniqueIdSeed);
  h.nextRecordList = be::u32(p + kOffNextRecordList);
  h.count = be::u16(p + kOffCount);
  out = std::move(h);
  return kKROk;
}

void writeHeader(uint8_t* out, const KRDatabaseHeader& h) {
  // Clearing first supplies the name's padding and its terminator: at most bytes 0 to 30 are
  // copied, so byte 31 stays 0 and readHeader accepts the result.
  std::memset(out, 0, kHeaderSize);
  size_t len = h.name.size() < kMaxNameLength ? h.name.size() : kMaxNameLength;
  for (size_t i = 0; i < len; ++i) {
    // Stops at an embedded NUL, because readHeader would end the name there too and later
    // characters would only be hidden bytes in the padding.
    if (h.name[i] == 0) break;
    out[kOffName + i] = uint8_t(h.name[i]);
  }
  be::put16(out + kOffAttributes, h.attributes);
  be::put16(out + kOffVersion, h.version);
  be::put32(out + kOffCreationDate, h.creationDate);
  be::put32(out + kOffModificationDate, h.modificationDate);
  be::put32(out + kOffBackupDate, h.backupDate);
  be::put32(out + kOffModificationNumber, h.modificationNumber);
  be::put32(out + kOffAppInfo, h.appInfo);
  be::put32(out + kOffSortInfo, h.sortInfo);
  be::put32(out + kOffType, h.type);
  be::put32(out + kOffCreator, h.creator);
  be::put32(out + kOffUniqueIdSeed, h.uniqueIdSeed);
  be::put32(out + kOffNextRecordList, h.nextRecordList);
  be::put16(out + kOffCount, h.count);
}

// Two passes: the first reads and checks the offsets, the second derives the sizes, since an
// entry's size needs the next entry's offset. `entries` is emptied at once, but `header` changes
// only on success.
KRStatus readDirectoryHead(bool resources, const uint8_t* head, size_t headSize, uint64_t fileSize,
                           KRDatabaseHeader& header, std::vector<KRDatabaseEntry>& entries) {
  entries.clear();
  // Offsets are 32 bits wide, so a larger file could not be addressed; the limit also lets every
  // size computed below fit in 32 bits.
  if (fileSize > 0xFFFFFFFFull || headSize > fileSize) return kKRErrGeneral;
  KRCursor in(head, headSize);
  KRDatabaseHeader h;
  if (readHeader(in, h) != kKROk) return kKRErrGeneral;
  const uint32_t entrySize = resources ? kResourceEntrySize : kRecordEntrySize;
  // For 3 resources the data starts at 78 + 30 + 2 = 110, for 3 records at 78 + 24 + 2 = 104.
  const uint64_t dataStart = firstDataOffset(resources, h.count);
  // The entry list and the gap must be in the file (and in what we were given).
  if (dataStart > fileSize || !in.has(size_t(entrySize) * h.count + kGapSize)) return kKRErrGeneral;

  std::vector<KRDatabaseEntry> list;
  list.reserve(h.count);
  for (uint32_t i = 0; i < h.count; ++i) {
    KRDatabaseEntry e;
    if (resources) {
      e.type = in.be32();
      e.id = in.be16();
      e.offset = in.be32();
    } else {
      e.offset = in.be32();
      e.attributes = in.u8();
      in.skip(3);  // unique id, not kept
    }
    if (!in.ok()) return kKRErrGeneral;
    // Data may not overlap the list, must lie in the file and come in order.
    if (e.offset < dataStart || e.offset > fileSize) return kKRErrGeneral;
    // Equal offsets are allowed and mean an empty entry. Refusing a falling offset keeps the size
    // subtraction below from wrapping.
    if (!list.empty() && e.offset < list.back().offset) return kKRErrGeneral;
    list.push_back(e);
  }
  if (!in.skip(kGapSize)) return kKRErrGeneral;
  // With offsets 110, 150 and 150 in a file of 200 bytes the sizes come out as 40, 0 and 50.
  for (size_t i = 0; i < list.size(); ++i) {
    uint64_t end = i + 1 < list.size() ? list[i + 1].offset : fileSize;
    list[i].size = uint32_t(end - list[i].offset);
  }
  header = std::move(h);
  entries = std::move(list);
  return kKROk;
}

// Parses the header once with a cursor of its own just to learn the kind from the attributes; the
// other overload then starts again from the first byte.
KRStatus readDirectoryHead(const uint8_t* head, size_t headSize, uint64_t fileSize, KRDatabaseHeader& header,
                           std::vector<KRDatabaseEntry>& entries) {
  KRCursor peek(head, headSize);
  KRDatabaseHeader h;
  if (readHeader(peek, h) != kKROk) return kKRErrGeneral;
  return readDirectoryHead(h.isResourceDatabase(), head, headSize, fileSize, header, entries);
}

KRStatus readDirectory(bool resources, const uint8_t* file, size_t size, KRDatabaseHeader& header,
                       std::vector<KRDatabaseEntry>& entries) {
  return readDirectoryHead(resources, file, size, size, header, entries);
}

KRStatus readDirectory(const uint8_t* file, size_t size, KRDatabaseHeader& header,
                       std::vector<KRDatabaseEntry>& entries) {
  return readDirectoryHead(file, size, size, header, entries);
}

// The offsets stored in `entries` are ignored and worked out afresh from the sizes, so entries may
// be added, removed or resized before the call without fixing them.
std::vector<uint8_t> buildImage(bool resources, const KRDatabaseHeader& header,
                                const std::vector<KRDatabaseEntry>& entries,
                                const std::vector<const uint8_t*>& data) {
  if (entries.size() > kMaxEntries || data.size() != entries.size()) return {};
  const uint32_t count = uint32_t(entries.size());
  uint64_t total = firstDataOffset(resources, count);
  // Summed in 64 bits, because the sizes together can pass 4 GiB and a 32-bit sum would wrap and
  // slip through the check below.
  for (const KRDatabaseEntry& e : entries) total += e.size;
  if (total > 0xFFFFFFFFull) return {};

  std::vector<uint8_t> out;
  out.resize(size_t(total));
  KRDatabaseHeader h = header;
  h.count = uint16_t(count);
  writeHeader(out.data(), h);
  uint8_t* list = out.data() + kHeaderSize;
  // Two resources of 5 and 3 bytes get the offsets 100 and 105, and the image is 108 bytes long.
  // The check on the total keeps this 32-bit offset from wrapping.
  uint32_t offset = firstDataOffset(resources, count);
  for (uint32_t i = 0; i < count; ++i) {
    const KRDatabaseEntry& e = entries[i];
    if (resources) {
      be::put32(list, e.type);
      be::put16(list + 4, e.id);
      be::put32(list + 6, offset);
      list += kResourceEntrySize;
    } else {
      be::put32(list, offset);
      list[4] = e.attributes;
      // The three unique id bytes are written as 0; readDirectoryHead skips them.
      list[5] = list[6] = list[7] = 0;
      list += kRecordEntrySize;
    }
    // An empty entry's pointer is not used, so it may be null.
    if (e.size) std::memcpy(out.data() + offset, data[i], e.size);
    offset += e.size;
  }
  // The gap bytes are already 0.
  return out;
}

std::vector<uint8_t> buildImage(const KRDatabaseHeader& header, const std::vector<KRDatabaseEntry>& entries,
                                const std::vector<const uint8_t*>& data) {
  return buildImage(header.isResourceDatabase(), header, entries, data);
}

namespace {
// Whether a file name is one of the temporary files a rewrite of `base`
// makes: "." + base + "." and the six characters mkostemp chose.
bool isTemporaryOf(std::string_view fileName, std::string_view base) {
  constexpr size_t kSuffix = 6;
  // For the base "a.pdb" the length must be 5 + 2 + 6 = 13, as in ".a.pdb.Xy12Z9". Testing it
  // first keeps the indexing below in range.
  if (fileName.size() != base.size() + 2 + kSuffix) return false;
  if (fileName[0] != '.' || fileName.substr(1, base.size()) != base || fileName[base.size() + 1] != '.') return false;
  for (char c : fileName.substr(base.size() + 2)) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// Removes what rewrites of `base` that were killed half-way left behind.
void removeStaleTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  // Names are copied and deleted after the scan, since readdir may reuse its entry and need not
  // give a settled listing while the folder changes.
  std::vector<std::string> stale;
  while (dirent* d = ::readdir(dir)) {
    if (isTemporaryOf(d->d_name, base)) stale.emplace_back(d->d_name);
  }
  for (const std::string& name : stale) ::unlinkat(::dirfd(dir), name.c_str(), 0);
  ::closedir(dir);
}

// Makes a rename in a folder durable; a file system that cannot sync a
// folder has nothing more to do.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Loops because write may take only part of the data. On false, errno holds the reason, which the
// caller reads.
bool writeAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // A write of 0 bytes sets no errno. Without a value here the caller could read 0, take the
      // write as good and rename a cut file into place.
      errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}
}  // namespace

// The order matters: the data is synced before the rename, so the name leads to either the whole
// old file or the whole new one. The temporary file shares the folder because rename cannot cross
// file systems.
KRStatus writeFileReplacing(const std::string& path, const uint8_t* data, size_t size, int* error) {
  if (error) *error = 0;
  auto fail = [error](int err) {
    // Falls back to EIO so that a failure never reports 0, which stands for success.
    if (error) *error = err ? err : EIO;
    return kKRErrGeneral;
  };
  if (path.empty()) return fail(ENOENT);
  size_t slash = path.rfind('/');
  // "x.pdb" gives ".", "/a/x.pdb" gives "/a", and "/x.pdb" gives "/" rather than an empty folder.
  std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  removeStaleTemporaries(folder, base);
  std::string tmpl = folder + "/." + base + ".XXXXXX";
  // mkostemp writes its chosen characters over the X's, so it needs a writable, NUL-terminated
  // buffer, which afterwards holds the real path.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back(0);
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // Keep the permissions of the file replaced; a new file gets the usual ones.
  struct stat st;
  // Set explicitly because mkostemp creates the file readable and writable by its owner alone.
  mode_t mode = 0644;
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  ::fchmod(fd, mode);
  int err = 0;
  if (!writeAll(fd, data, size) || ::fsync(fd) != 0) err = errno;
  // Closes after a failed write too, so the descriptor is not leaked, but keeps the earlier error.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(name.data(), path.c_str()) != 0) err = errno;
  // The error was saved beforehand, so the unlink cannot overwrite the errno reported.
  if (err) {
    ::unlink(name.data());
    return fail(err);
  }
  syncFolder(folder);
  return kKROk;
}

// An empty file succeeds with an empty `out`; a failure leaves it empty as well.
KRStatus readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  detail::File f(path);
  if (!f) return kKRErrGeneral;
  uint64_t size = f.size();
  if (size > 0xFFFFFFFFull) return kKRErrGeneral;
  out.resize(size_t(size));
  if (!f.readAt(0, out.data(), uint32_t(size))) {
    out.clear();
    return kKRErrGeneral;
  }
  return kKROk;
}

KRStatus readFileHeader(const std::string& path, KRDatabaseHeader& out) {
  detail::File f(path);
  if (!f) return kKRErrGeneral;
  uint8_t head[kHeaderSize];
  if (!f.readAt(0, head, kHeaderSize)) return kKRErrGeneral;
  KRCursor in(head, kHeaderSize);
  return readHeader(in, out);
}

bool isSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == 0) return false;
  }
  return true;
}

namespace detail {

File::File(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0) {
    struct stat st;
    // Opening a folder read-only succeeds, so the type must be checked; anything but a regular
    // file counts as not opened.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
    } else {
      size_ = uint64_t(st.st_size);
    }
  }
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

// All or nothing: reaching the end of the file early is a failure, though `out` may already be
// partly filled. Each pread names its own offset, so calls can come in any order.
bool File::readAt(uint64_t offset, uint8_t* out, uint32_t count) {
  if (fd_ < 0) return false;
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, out + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += uint32_t(n);
  }
  return true;
}

}  // namespace detail
}  // namespace krdb
