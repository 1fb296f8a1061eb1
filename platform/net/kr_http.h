// The asynchronous HTTP client. A request (URL, optional header text,
// optional body) is started and then advanced one step per call from the
// application's frame: open the session, connect, open and send the
// request, read the response in pieces, close everything again. The caller
// polls busy() and status() and reads received() once the request is no
// longer busy.
//
// A secure request (start(true)) speaks TLS to port 443 (or the URL's
// port): the server's certificate must chain to the system's trust store
// and name the URL's host, or the request ends at its connection step with
// status 6 and failure() saying why; nothing is sent before that. Redirects
// are not followed: a 3xx answer's body is delivered like any other, with
// httpStatus() telling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host_socket.h"
#include "host/kr_types.h"
#include "platform/net/kr_http_queue.h"
#include "platform/net/kr_http_response.h"

// Request status codes.
enum : int32_t {
  kKRHttpOk = 0,               // running, or finished without error
  kKRHttpCancelled = 1,
  kKRHttpNoUrl = 2,
  kKRHttpBusy = 3,             // a request is already running
  kKRHttpSendFailed = 4,
  kKRHttpOpenRequestFailed = 5,
  kKRHttpConnectFailed = 6,
  kKRHttpSessionFailed = 7,
  kKRHttpReadFailed = 8,       // also a malformed, cut-off, too large or too slow response
  kKRHttpNoMemory = 9,
};

// Longest URL, header text and body a request accepts.
constexpr uint32_t kKRHttpMaxUrl = 2048;
constexpr uint32_t kKRHttpMaxHeaderText = 8192;
constexpr uint32_t kKRHttpMaxBody = 1024 * 1024;

// Where a stored URL (without "http://") leads.
struct KRHttpTarget {
  std::string host;
  uint16_t port = 0;
  std::string path;  // the request target, from the first "/" ("/" when none)
};

// Splits a URL as setUrl stores it: the host is everything up to the first
// "/" (or "?", "#"), optionally ":port" (1..65535); the default port is 80,
// 443 when secure. A fragment is not sent. kKRErrGeneral for a missing or
// malformed host or port, or a character that has no place in a request line.
KRStatus KRHttpParseUrl(const std::u16string& stored, bool secure, KRHttpTarget* out);
// Whether header text is a series of "Name: value" lines (separated by CR LF
// or LF) that cannot change the request's framing: no empty line, no bare CR,
// no folded line, no control character, and none of the fields the client
// sets itself (Host, Content-Length, Transfer-Encoding, Connection).
bool KRHttpHeadersValid(const std::u16string& text);

struct KRHttpTimeouts {
  uint32_t connectMs = 15000;  // resolving and connecting
  uint32_t sendMs = 15000;     // sending the whole request
  uint32_t idleMs = 30000;     // the longest wait for more of the response
  uint32_t pollMs = 5;         // how long one read step waits for bytes
};

class CKRAsyncHttp {
 public:
  virtual ~CKRAsyncHttp();

  // A copy of the URL without a leading "http://"; an empty or null URL
  // clears it. kKRErrGeneral (and no URL) for a URL that is too long, has
  // another scheme, or has no usable host, port or path.
  KRStatus setUrl(const char16_t* url);
  // Extra header text; null or empty clears it. kKRErrGeneral (and no
  // headers) for text that KRHttpHeadersValid refuses or that is too long.
  KRStatus setHeaders(const char16_t* text);
  // The request body, each character narrowed to its low byte; null clears
  // it (a set body, even an empty one, makes the request a POST).
  KRStatus setBody(const char16_t* text);

  virtual KRStatus connect() = 0;
  virtual KRStatus disconnect() = 0;
  virtual KRStatus start(bool secure) = 0;
  virtual KRStatus cancel() = 0;
  virtual KRStatus step() = 0;

  bool busy() const { return busy_; }
  int32_t status() const { return status_; }
  KRChunkQueue& received() { return received_; }
  const std::u16string& url() const { return url_; }
  const std::u16string& headers() const { return headers_; }
  bool hasBody() const { return hasBody_; }
  const std::string& body() const { return body_; }

 protected:
  bool busy_ = false;
  int32_t status_ = kKRHttpOk;
  KRChunkQueue received_;
  std::u16string url_;
  std::u16string headers_;
  bool hasBody_ = false;
  std::string body_;
};

// The client over the host layer's sockets and its data connection.
class CKRAsyncHttpWin32 : public CKRAsyncHttp {
 public:
  CKRAsyncHttpWin32() = default;
  ~CKRAsyncHttpWin32() override;

  // Establishes the data connection (up to 30 s); -1 on failure.
  KRStatus connect() override;
  // Cancels, then releases the data connection.
  KRStatus disconnect() override;
  // Status 3 when busy (the running request goes on and reports its own
  // result when it ends), status 2 and -1 without a URL, else starts.
  KRStatus start(bool secure) override;
  // Closes whatever is open; status 1, not busy, idle.
  KRStatus cancel() override;
  // Performs the current step.
  KRStatus step() override;

  int currentStep() const { return step_; }
  bool secure() const { return secure_; }
  // The final response's status code, 0 until a status line arrived.
  uint16_t httpStatus() const { return parser_.httpStatus(); }
  // Why the last request could not connect ("certificate has expired",
  // "hostname mismatch", ...); empty when it connected.
  const std::string& failure() const { return failure_; }
  // Trusts only the certificates in this PEM file instead of the system's
  // store, for tests against a server of their own; empty: the system's.
  void setTrustFile(const std::string& path) { trustFile_ = path; }
  void setTimeouts(const KRHttpTimeouts& t) { timeouts_ = t; }
  void setLimits(const KRHttpLimits& l) { limits_ = l; }

 private:
  void setResult(int32_t status);
  void closeAll();

  bool secure_ = false;
  int step_ = 0;
  bool dataConnection_ = false;
  bool session_ = false;
  host::TcpSocket socket_;   // the connection to the host
  bool request_ = false;
  std::string requestText_;  // the request as it goes out
  KRHttpTarget target_;
  KRHttpResponseParser parser_;
  KRHttpLimits limits_;
  KRHttpTimeouts timeouts_;
  int32_t result_ = kKRHttpOk;  // the running request's own status
  std::string failure_;
  std::string trustFile_;
  uint64_t idleSinceMs_ = 0;
};
