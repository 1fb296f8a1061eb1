/*
 * Keeps the one current back end and supplies the platform services shared by its users: settings
 * lookup, language choice, stop signals, the instance lock and text conversion. A setting is
 * looked up in the environment, then in folders.ini, then among built-in defaults. A stop signal
 * travels from the handler through a pipe to a watcher thread, which calls the registered waker;
 * the message loop then claims the request in popPosted and turns it into a close message. The
 * signal state is process-wide, so it is held in atomics and a mutex, and the pipe has to exist
 * before the handlers are installed.
 */
#include "host/host.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/headless/headless_backend.h"

#ifndef VANTELO_DEFAULT_INSTALL_DIR
#define VANTELO_DEFAULT_INSTALL_DIR "data"
#endif
// Where an installed program's data set lies, from the program's folder.
#ifndef VANTELO_INSTALLED_DATA_DIR
#define VANTELO_INSTALLED_DATA_DIR "../share/vantelo/data"
#endif

namespace host {

namespace {
// Never destroyed at exit: the back end goes when its owner clears it (the
// program's main, a test), so nothing of a window system runs from an exit
// handler, where a lost display would leave it waiting for good.
std::unique_ptr<Backend>& currentBackend() {
  static auto* b = new std::unique_ptr<Backend>;
  return *b;
}

// A variable that is set but empty counts as unset, so the fallback applies to it too.
std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string homeFolder() { return envOr("HOME", "."); }

// The result is a view into the caller's text and lives no longer than that text; input of blanks
// alone gives an empty view.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A folders.ini larger than this is not one.
constexpr size_t kMaxIniSize = 64 * 1024;

std::optional<std::string> iniValue(const std::string& name) {
  std::string path = envOr("XDG_CONFIG_HOME", homeFolder() + "/.config") + "/vantelo/folders.ini";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than the limit is asked for, so that a file of exactly 64 KiB can be told from a
  // larger one without knowing its size first.
  std::string text(kMaxIniSize + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  size_t got = size_t(in.gcount());
  if (got > kMaxIniSize) return std::nullopt;
  text.resize(got);
  return folderSettingFromIni(text, name);
}

// The data folder beside the program when there is one, else the installed
// one (share/vantelo/data beside the program's bin folder), else the one
// the build made.
std::string defaultInstallDir() {
  char buf[4096];
  // readlink writes no terminator, so one byte of the buffer is held back for the zero added
  // below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    std::string exe(buf);
    size_t slash = exe.rfind('/');
    if (slash != std::string::npos) {
      const std::string folder = exe.substr(0, slash);
      for (const std::string& candidate : {folder + "/data", folder + "/" + VANTELO_INSTALLED_DATA_DIR}) {
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          return std::filesystem::path(candidate).lexically_normal().string();
      }
    }
  }
  return VANTELO_DEFAULT_INSTALL_DIR;
}
}  // namespace

Backend& backend() {
  auto& b = currentBackend();
  if (!b) b = std::make_unique<HeadlessBackend>();
  return *b;
}

// The previous back end is destroyed here, so references obtained from backend() end with it.
// Passing null clears the slot, and the next backend() call makes a headless one.
void setBackend(std::unique_ptr<Backend> b) { currentBackend() = std::move(b); }

uint16_t Backend::userLanguageId() const {
  // The first variable with a value decides, even when its locale is unknown: LC_ALL=C gives
  // 0x0409 without a look at LANG.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return languageIdFromLocale(v);
  }
  return 0x0409;
}

intptr_t Backend::sendMessage(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam) {
  if (!proc_) return 0;
  return proc_(window, message, wParam, lParam);
}

// The window is tested before the stop request because takeStopRequest uses the request up; a
// signal that arrives before the window exists thus stays pending until there is one to close. The
// close message joins the end of the queue, behind messages already posted.
bool Backend::popPosted(Message& out) {
  // A stop signal closes the main window, as its close button does.
  if (window_ && takeStopRequest()) posted_.push_back({window_, wm::CLOSE, 0, 0});
  if (posted_.empty()) return false;
  out = posted_.front();
  posted_.pop_front();
  return true;
}

// Splits at the first '=' only, so " SaveDir = /a=b " gives "/a=b" for SaveDir. Names are compared
// with case. An empty value is still a found value, and a line passed over for its NUL leaves a
// later line of the same name to answer.
std::optional<std::string> folderSettingFromIni(std::string_view text, std::string_view name) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    // For a last line without a newline this lands one past the end, which ends the loop.
    pos = end + 1;
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)) != name) continue;
    std::string_view value = trim(line.substr(eq + 1));
    // A NUL would cut the path short wherever it is used.
    if (value.find('\0') != std::string_view::npos) continue;
    return std::string(value);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Stop signals

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> gStopSignalCount{0};
std::atomic<bool> gStopTaken{false};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");
int gStopPipeWrite = -1;  // set before the handlers are installed

std::mutex gStopWakerMutex;
void (*gStopWaker)(void*) = nullptr;
void* gStopWakerUser = nullptr;

// Runs in signal context, so it keeps to atomics and async-signal-safe calls. fetch_add gives the
// count before this signal: 0 for the first, which writes to the pipe, and more for later ones.
// errno is restored because the interrupted code may be about to read it.
extern "C" void onStopSignal(int sig) {
  const int savedErrno = errno;
  if (gStopSignalCount.fetch_add(1) > 0) {
    // The second signal: end now, as if nothing had caught it.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its own handler runs, so the raised one stays pending and takes
    // its default action when the handler returns.
    raise(sig);
  } else if (gStopPipeWrite >= 0) {
    const char byte = 's';
    ssize_t ignored = write(gStopPipeWrite, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

// Owns the pipe and the thread that reads it; at exit the handlers go back
// to the default and the thread is told to end.
class StopWatcher {
 public:
  StopWatcher() {
    int fds[2];
    // Without a pipe no thread starts and the write end stays -1; signals are still counted and
    // found by takeStopRequest, but no waker is called.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);  // the handler never blocks
    readFd_ = fds[0];
    gStopPipeWrite = fds[1];
    thread_ = std::thread([fd = readFd_] { watch(fd); });
  }
  ~StopWatcher() {
    // The handlers go first, so that a late signal cannot write to the pipe's descriptor after it
    // is closed below.
    for (int sig : kStopSignals) std::signal(sig, SIG_DFL);
    if (thread_.joinable()) {
      const char quit = 'q';
      while (write(gStopPipeWrite, &quit, 1) < 0 && errno == EINTR) {
      }
      // The thread must have ended before its read end is closed and before the std::thread member
      // is destroyed, since destroying a joinable one terminates the program.
      thread_.join();
    }
    if (gStopPipeWrite >= 0) ::close(gStopPipeWrite);
    if (readFd_ >= 0) ::close(readFd_);
    gStopPipeWrite = readFd_ = -1;
  }
  StopWatcher(const StopWatcher&) = delete;
  StopWatcher& operator=(const StopWatcher&) = delete;

 private:
  static void watch(int fd) {
    // The signals go to the other threads; this one only reads the pipe.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kStopSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    for (;;) {
      char byte = 0;
      ssize_t n = read(fd, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == 'q') return;
      // The lock is held during the call, so once setStopWaker returns, the old waker is no longer
      // running and its user data can go. For the same reason a waker must not call setStopWaker
      // itself: the mutex is not recursive.
      std::lock_guard<std::mutex> lock(gStopWakerMutex);
      if (gStopWaker) gStopWaker(gStopWakerUser);
    }
  }

  int readFd_ = -1;
  std::thread thread_;
};

}  // namespace

void installStopSignals() {
  // Built on the first call only, before the handlers below are set; later calls reuse the pipe
  // and thread and just reset the counters.
  static StopWatcher watcher;
  gStopSignalCount = 0;
  gStopTaken = false;
  struct sigaction sa {};
  sa.sa_handler = &onStopSignal;
  sigemptyset(&sa.sa_mask);
  // Lets interrupted system calls that can be restarted resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
}

// The exchange lets one caller win if several ask at once, and it is reached only after a signal
// has been counted, so asking early does not use up the request.
bool takeStopRequest() { return gStopSignalCount.load() > 0 && !gStopTaken.exchange(true); }

void setStopWaker(void (*waker)(void*), void* user) {
  std::lock_guard<std::mutex> lock(gStopWakerMutex);
  gStopWaker = waker;
  gStopWakerUser = user;
}

namespace {
std::atomic<void (*)()> gLostDisplayHandler{nullptr};
std::atomic<bool> gDisplayLost{false};
}  // namespace

void setLostDisplayHandler(void (*handler)()) { gLostDisplayHandler = handler; }

void displayLost() {
  // Only the first caller runs the handler; a loss reported from inside the handler skips to the
  // exit instead of recursing.
  if (!gDisplayLost.exchange(true)) {
    std::fputs("vantelo: the display is gone: writing the settings and the player, then ending\n", stderr);
    if (auto handler = gLostDisplayHandler.load()) handler();
  }
  // _exit does not flush stdio buffers, so what the handler wrote through them is pushed out here.
  std::fflush(nullptr);
  _exit(kLostDisplayStatus);
}

// An empty environment value falls through to the file, whereas an empty value in the file is
// returned as it stands and hides the default.
std::optional<std::string> registryValue(const std::string& name) {
  std::string envName = "VANTELO_" + name;
  if (const char* v = std::getenv(envName.c_str()); v && *v) return std::string(v);
  if (auto v = iniValue(name)) return v;
  if (name == "InstallDir") return defaultInstallDir();
  if (name == "SaveDir") return envOr("XDG_DATA_HOME", homeFolder() + "/.local/share") + "/vantelo";
  return std::nullopt;
}

std::optional<DeviceScreen> parseDeviceScreen(std::string_view text) {
  for (const DeviceScreen& d : kDeviceScreens) {
    // Compares the exact text form, so "480x640" matches but "480X640" and "0480x640" do not.
    if (text == std::to_string(d.width) + "x" + std::to_string(d.height)) return d;
  }
  return std::nullopt;
}

bool debugLinesWanted() {
  const char* v = std::getenv("VANTELO_DEBUG");
  if (!v || !*v) return false;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end != v && *end == 0 && n != 0;
}

// Reads letters up to the first other character, so an encoding suffix is ignored. "pt_BR.UTF-8"
// gives "pt" and "BR", misses the PT row, matches the row for any region and yields 22 | 1 << 10,
// which is 0x0416.
uint16_t languageIdFromLocale(const std::string& locale) {
  std::string lang, region;
  size_t i = 0;
  while (i < locale.size() && std::isalpha(uint8_t(locale[i]))) lang += char(std::tolower(uint8_t(locale[i++])));
  if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
    ++i;
    while (i < locale.size() && std::isalpha(uint8_t(locale[i]))) region += char(std::toupper(uint8_t(locale[i++])));
  }
  struct Entry {
    const char* lang;
    const char* region;  // null: any region
    uint16_t primary;
    uint16_t sub;
  };
  // The first match wins, so rows with a region must stand before the row of the same language
  // that takes any region.
  static const Entry table[] = {
      {"zh", "TW", 4, 1}, {"zh", "CN", 4, 2}, {"zh", nullptr, 4, 2},  {"da", nullptr, 6, 1},
      {"de", nullptr, 7, 1}, {"el", nullptr, 8, 1}, {"en", "GB", 9, 2}, {"en", nullptr, 9, 1},
      {"es", "ES", 10, 3}, {"es", nullptr, 10, 2}, {"fi", nullptr, 11, 1}, {"fr", nullptr, 12, 1},
      {"it", nullptr, 16, 1}, {"ja", nullptr, 17, 1}, {"ko", nullptr, 18, 1}, {"nl", nullptr, 19, 1},
      {"nb", nullptr, 20, 1}, {"no", nullptr, 20, 1}, {"pl", nullptr, 21, 1}, {"pt", "PT", 22, 2},
      {"pt", nullptr, 22, 1}, {"ru", nullptr, 25, 1}, {"sv", nullptr, 29, 1},
  };
  for (const Entry& e : table) {
    if (lang == e.lang && (!e.region || region == e.region)) return uint16_t(e.primary | (e.sub << 10));
  }
  return 0x0409;
}

InstanceLock::~InstanceLock() { release(); }

// Gives up a lock already held before trying, so a failed call leaves the object holding nothing,
// even if it held this same folder before.
bool InstanceLock::acquire(const std::string& folder) {
  release();
  error_ = 0;
  if (!makeFolders(folder)) {
    error_ = errno ? errno : ENOTDIR;
    return false;
  }
  std::string path = folder + "/.vantelo.lock";
  // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to programs this one
  // executes. The file stays behind after release; the lock, not the file's existence, marks a
  // running instance.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close, which may change errno.
    error_ = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::release() {
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

bool makeFolders(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // Makes each prefix in turn, "/a" and then "/a/b" for "/a/b"; starting at 1 skips the empty
  // prefix before a leading slash.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // mkdir also reports EEXIST when the name belongs to a file, so the final path is checked to be
  // a folder.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::string toUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below
      // as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string fromUtf8(const std::string& s) {
  // Well-formed sequences only (the table of the Unicode standard, 3.9):
  // surrogates, overlong forms and values past U+10FFFF never decode. Each
  // ill-formed piece (the longest start of a valid sequence, or one byte)
  // becomes one U+FFFD.
  std::u16string out;
  out.reserve(s.size());
  const size_t size = s.size();
  size_t i = 0;
  while (i < size) {
    uint8_t b = uint8_t(s[i]);
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
      continue;
    }
    size_t length;
    uint32_t c;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      c = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      c = b & 0x0Fu;
      if (b == 0xE0) low = 0xA0;   // below: overlong
      if (b == 0xED) high = 0x9F;  // above: surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      c = b & 0x07u;
      if (b == 0xF0) low = 0x90;   // below: overlong
      if (b == 0xF4) high = 0x8F;  // above: past U+10FFFF
    } else {
      out += u'\xFFFD';  // a continuation byte, C0, C1 or F5..FF
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < length && i + k < size; ++k) {
      uint8_t cb = uint8_t(s[i + k]);
      // The narrowed range applies to the second byte alone; later ones take the full 80..BF.
      if (cb < (k == 1 ? low : 0x80) || cb > (k == 1 ? high : 0xBF)) break;
      c = (c << 6) | (cb & 0x3Fu);
    }
    // Steps over the accepted bytes only, so the byte that broke the sequence is read again as a
    // new start: E2 82 41 gives one U+FFFD and then "A".
    i += k;
    if (k < length) {
      out += u'\xFFFD';
    } else if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

namespace {
// Stands in when no device can be opened: it takes no callback, so it never asks for samples, and
// callers can tell by canPlay.
class NullAudioOutput : public AudioOutput {
 public:
  explicit NullAudioOutput(const AudioFormat& f) : format_(f) {}
  bool canPlay() const override { return false; }
  void start() override {}
  void stop() override {}
  const AudioFormat& format() const override { return format_; }

 private:
  AudioFormat format_;
};
}  // namespace

std::unique_ptr<AudioOutput> makeNullAudioOutput(const AudioFormat& format) {
  return std::make_unique<NullAudioOutput>(format);
}

}  // namespace host
