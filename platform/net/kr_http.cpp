/*
 * Runs one HTTP request at a time over a host socket, as a state machine that moves on by at most
 * one step per step() call. The setters check and store the URL, header text and body; start()
 * resets the result, queue and parser and enters step 1. Steps 1 to 5 connect, send and read, and
 * steps 6 to 8 close down; a failure records its code and jumps to the closing steps. The stored
 * URL, body and headers are read during steps 2 to 4, so they must be set before start() and left
 * alone until the request is sent.
 */
#include "platform/net/kr_http.h"

#include <chrono>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kDataConnectionTimeoutMs = 30000;
constexpr const char* kAgent = "CeHttp";
constexpr uint32_t kReadBuffer = 4096;

// A steady clock, so setting the system time neither cuts short nor stretches the idle wait.
uint64_t nowMs() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

size_t length16(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

char16_t lower16(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::u16string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lower16(s[i]) != char16_t(prefix[i])) return false;
  return true;
}

bool equalsNoCase(const std::u16string& s, const char* word) {
  return s.size() == std::strlen(word) && startsWithNoCase(s, word);
}

bool isAlnum(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters a request target may carry as they stand (percent-escapes
// included): printable ASCII but for space, quote, angle brackets, braces,
// backslash, caret, backquote and bar.
bool isTargetChar(char16_t c) {
  // The range test must come first: it makes the narrowing to char lossless and keeps out 0, which
  // strchr would match as the string's terminator.
  if (c <= 32 || c >= 127) return false;
  return !std::strchr("\"<>\\^`{|}", char(c));
}

bool isTokenChar(char16_t c) {
  if (c <= 32 || c >= 127) return false;
  return !std::strchr("\"(),/:;<=>?@[\\]{}", char(c));
}

// Drops the high byte, so it fits only text already checked to be ASCII, as the URL parser does
// before calling it.
std::string narrowAscii(const std::u16string& s, size_t from, size_t to) {
  std::string out;
  out.reserve(to - from);
  for (size_t i = from; i < to; ++i) out.push_back(char(s[i]));
  return out;
}

}  // namespace

// For "host:8080/a?b#c" the result is host "host", port 8080 and path "/a?b". The target is
// written only on success.
KRStatus KRHttpParseUrl(const std::u16string& stored, bool secure, KRHttpTarget* out) {
  if (stored.empty() || stored.size() > kKRHttpMaxUrl) return kKRErrGeneral;
  for (char16_t c : stored)
    if (!isTargetChar(c)) return kKRErrGeneral;  // also CR, LF, space, controls, non-ASCII
  size_t end = 0;
  while (end < stored.size() && stored[end] != '/' && stored[end] != '?' && stored[end] != '#') ++end;
  // Host name: letters, digits, '-' and '.'; another scheme ("https:") or
  // user information ("user@") has none of these.
  size_t hostEnd = 0;
  while (hostEnd < end && (isAlnum(stored[hostEnd]) || stored[hostEnd] == '-' || stored[hostEnd] == '.')) ++hostEnd;
  if (hostEnd == 0) return kKRErrGeneral;
  uint32_t port = secure ? 443 : 80;
  if (hostEnd < end) {
    // At most five digits are let through, so the sum below cannot exceed 99999 and the range test
    // after it catches the rest.
    if (stored[hostEnd] != ':' || hostEnd + 1 == end || end - hostEnd - 1 > 5) return kKRErrGeneral;
    port = 0;
    for (size_t i = hostEnd + 1; i < end; ++i) {
      if (stored[i] < '0' || stored[i] > '9') return kKRErrGeneral;
      port = port * 10 + uint32_t(stored[i] - '0');
    }
    if (port == 0 || port > 65535) return kKRErrGeneral;
  }
  size_t pathEnd = stored.find(u'#', end);
  if (pathEnd == std::u16string::npos) pathEnd = stored.size();
  KRHttpTarget t;
  t.host = narrowAscii(stored, 0, hostEnd);
  t.port = uint16_t(port);
  t.path = narrowAscii(stored, end, pathEnd);
  // A request target must begin with a slash: "host?q" yields "/?q", and a bare "host" yields "/".
  if (!(end < pathEnd && stored[end] == '/')) t.path.insert(t.path.begin(), '/');
  *out = std::move(t);
  return kKROk;
}

bool KRHttpHeadersValid(const std::u16string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find(u'\n', pos);
    size_t next = lf == std::u16string::npos ? text.size() : lf + 1;
    size_t end = lf == std::u16string::npos ? text.size() : lf;
    // A CR is dropped only when an LF follows it. One at the very end of the text stays in the
    // line and is refused by the character checks below.
    if (end > pos && text[end - 1] == '\r' && lf != std::u16string::npos) --end;
    if (end == pos) return false;  // an empty line would end the header section
    size_t colon = pos;
    while (colon < end && text[colon] != ':') {
      if (!isTokenChar(text[colon])) return false;
      ++colon;
    }
    if (colon == pos || colon == end) return false;
    for (size_t i = colon + 1; i < end; ++i) {
      char16_t c = text[i];
      if (c != '\t' && (c < 32 || c >= 127)) return false;  // bare CR, controls, non-ASCII
    }
    std::u16string name = text.substr(pos, colon - pos);
    // Step 3 writes Host, Connection and Content-Length itself; a second copy, or a
    // Transfer-Encoding beside the length, could make the server see the body end elsewhere.
    if (equalsNoCase(name, "host") || equalsNoCase(name, "content-length") ||
        equalsNoCase(name, "transfer-encoding") || equalsNoCase(name, "connection"))
      return false;
    pos = next;
  }
  return true;
}

// ---------------------------------------------------------------------------

CKRAsyncHttp::~CKRAsyncHttp() = default;

KRStatus CKRAsyncHttp::setUrl(const char16_t* url) {
  url_.clear();
  if (!url || !*url) return kKROk;
  std::u16string s(url, length16(url));
  if (startsWithNoCase(s, "http://")) s.erase(0, 7);
  KRHttpTarget target;
  // The secure flag only picks the default port, so false will do for checking; step 2 parses
  // again with the real flag.
  if (KRHttpParseUrl(s, false, &target) != kKROk) return kKRErrGeneral;
  url_ = std::move(s);
  return kKROk;
}

KRStatus CKRAsyncHttp::setHeaders(const char16_t* text) {
  headers_.clear();
  if (!text || !*text) return kKROk;
  size_t n = length16(text);
  if (n > kKRHttpMaxHeaderText) return kKRErrGeneral;
  std::u16string s(text, n);
  if (!KRHttpHeadersValid(s)) return kKRErrGeneral;
  headers_ = std::move(s);
  return kKROk;
}

// One byte per character, so U+20AC is sent as 0xAC and the byte count equals the character count.
KRStatus CKRAsyncHttp::setBody(const char16_t* text) {
  body_.clear();
  hasBody_ = false;
  if (!text) return kKROk;
  size_t n = length16(text);
  if (n > kKRHttpMaxBody) return kKRErrGeneral;
  body_.resize(n);
  for (size_t i = 0; i < n; ++i) body_[i] = char(uint8_t(text[i]));
  hasBody_ = true;
  return kKROk;
}

// ---------------------------------------------------------------------------

CKRAsyncHttpWin32::~CKRAsyncHttpWin32() { disconnect(); }

KRStatus CKRAsyncHttpWin32::connect() {
  if (host::establishDataConnection(kDataConnectionTimeoutMs) != kKROk) return kKRErrGeneral;
  dataConnection_ = true;
  return kKROk;
}

// The socket is closed before the data connection under it is released. The flag keeps a later
// call, such as the destructor's, from releasing it twice.
KRStatus CKRAsyncHttpWin32::disconnect() {
  cancel();
  if (dataConnection_) host::releaseDataConnection();
  dataConnection_ = false;
  return kKROk;
}

void CKRAsyncHttpWin32::closeAll() {
  request_ = false;
  requestText_.clear();
  socket_.close();
  session_ = false;
}

// Chunks already received stay readable until the next start(), and step 0 makes further step()
// calls do nothing.
KRStatus CKRAsyncHttpWin32::cancel() {
  closeAll();
  status_ = result_ = kKRHttpCancelled;
  busy_ = false;
  step_ = 0;
  return kKROk;
}

void CKRAsyncHttpWin32::setResult(int32_t status) { status_ = result_ = status; }

KRStatus CKRAsyncHttpWin32::start(bool secure) {
  if (busy_) {
    // The running request is left alone; it reports its own result when it
    // ends.
    status_ = kKRHttpBusy;
    return kKROk;
  }
  // Tested after the busy case, so a refused start never disturbs the result of a running request.
  if (url_.empty()) {
    setResult(kKRHttpNoUrl);
    return kKRErrGeneral;
  }
  secure_ = secure;
  setResult(kKRHttpOk);
  busy_ = true;
  received_.clear();
  // A fresh parser takes the limits as they are now; later changes to them apply from the next
  // start.
  parser_ = KRHttpResponseParser(limits_);
  step_ = 1;
  return kKROk;
}

// Returns kKROk whatever happens; failures show only in status().
KRStatus CKRAsyncHttpWin32::step() {
  switch (step_) {
    case 1:  // the session: nothing to open here beyond the client's state
      session_ = true;
      step_ = 2;
      break;
    case 2: {  // connect to the host; a secure request also sets up TLS,
               // and goes no further when the peer's certificate does not hold
      failure_.clear();
      if (KRHttpParseUrl(url_, secure_, &target_) != kKROk) {
        failure_ = "bad address";
      } else if (socket_.connect(target_.host, target_.port, timeouts_.connectMs) != kKROk) {
        failure_ = "cannot connect to " + target_.host;
      } else if (secure_ && socket_.startTls(target_.host, timeouts_.connectMs, trustFile_, &failure_) != kKROk) {
        socket_.close();
      }
      if (!failure_.empty()) {
        setResult(kKRHttpConnectFailed);
        // Steps 6 and 7 are skipped because no request text exists yet, and a socket whose TLS
        // setup failed was closed above.
        step_ = 8;
      } else {
        step_ = 3;
      }
      break;
    }
    case 3: {  // open the request: its line and fields
      std::string& r = requestText_;
      r.clear();
      r += hasBody_ ? "POST " : "GET ";
      r += target_.path;
      r += " HTTP/1.1\r\nHost: ";
      r += target_.host;
      // The port is named only when it is not the scheme's default: 443 is left out for a secure
      // request, but 80 is written.
      if (target_.port != (secure_ ? 443 : 80)) {
        r += ':';
        r += std::to_string(target_.port);
      }
      r += "\r\nUser-Agent: ";
      r += kAgent;
      // Always from the origin server, and nothing kept in a cache (this
      // client has none).
      r += "\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n";
      if (hasBody_) r += "Content-Length: " + std::to_string(body_.size()) + "\r\n";
      request_ = true;
      step_ = 4;
      break;
    }
    case 4: {  // send the request with the header text and the body
      std::string& r = requestText_;
      if (!headers_.empty()) {
        for (char16_t c : headers_)
          if (c != '\r') r.push_back(char(c));  // lines end in CR LF whatever they came with
        std::string joined;
        joined.reserve(r.size());
        // Runs over the whole text, request line included; lines that already end in CR LF pass
        // unchanged because the CR is found in front of the LF.
        for (char c : r) {
          if (c == '\n' && (joined.empty() || joined.back() != '\r')) joined.push_back('\r');
          joined.push_back(c);
        }
        r.swap(joined);
        // Ends a last header line that came without a line break; otherwise the CR LF below would
        // only end that line and the header section would stay open.
        if (r.back() != '\n') r += "\r\n";
      }
      r += "\r\n";
      r += body_;
      if (socket_.sendAll(reinterpret_cast<const uint8_t*>(r.data()), uint32_t(r.size()), timeouts_.sendMs) != kKROk) {
        setResult(kKRHttpSendFailed);
        step_ = 6;
      } else {
        // The idle wait counts from the moment the request is out.
        idleSinceMs_ = nowMs();
        step_ = 5;
      }
      r.clear();
      break;
    }
    case 5: {  // read what has arrived
      std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kReadBuffer]);
      if (!buffer) {
        setResult(kKRHttpNoMemory);
        step_ = 6;
        break;
      }
      uint32_t got = 0;
      // Blocks for at most about pollMs, so the caller's frame goes on; with no data the step
      // stays at 5 and the next call tries again.
      host::SocketResult r = socket_.receive(buffer.get(), kReadBuffer, timeouts_.pollMs, &got);
      if (r == host::SocketResult::kData) {
        idleSinceMs_ = nowMs();
        KRStatus s = parser_.feed(buffer.get(), got, received_);
        if (s == kKRErrNoMemory) {
          setResult(kKRHttpNoMemory);
          step_ = 6;
        } else if (s != kKROk) {
          setResult(kKRHttpReadFailed);
          step_ = 6;
        } else if (parser_.done()) {
          step_ = 6;
        }
      } else if (r == host::SocketResult::kClosed) {
        // A close can be the proper end of a response or a cut-off one; the parser decides which.
        if (parser_.finish() != kKROk) setResult(kKRHttpReadFailed);
        step_ = 6;
      } else if (r == host::SocketResult::kTimeout) {
        // Each arrival restarts this wait, so it limits silence and not the whole transfer. With
        // 30000, data last seen at 1000 means failure from 31000 on.
        if (nowMs() - idleSinceMs_ >= timeouts_.idleMs) {
          setResult(kKRHttpReadFailed);
          step_ = 6;
        }
      } else {
        setResult(kKRHttpReadFailed);
        step_ = 6;
      }
      break;
    }
    case 6:
      request_ = false;
      requestText_.clear();
      step_ = 7;
      break;
    case 7:
      socket_.close();
      step_ = 8;
      break;
    case 8:
      session_ = false;
      busy_ = false;
      // Replaces a kKRHttpBusy that a second start() may have left in the public status with the
      // request's own outcome.
      status_ = result_;
      step_ = 0;
      break;
    default:
      break;
  }
  return kKROk;
}
