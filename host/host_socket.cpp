/*
 * Opens a TCP connection, optionally wraps it in TLS, and moves bytes through it under deadlines.
 * The socket is switched to non-blocking before it connects, so an operation that cannot proceed
 * goes to waitFor, which polls until the call's deadline; TLS calls get there through waitForTls.
 * Calls go in the order connect, startTls if wanted, then sendAll and receive, which choose the
 * TLS or plain path by whether ssl_ is set. connect and a failed startTls both go through close(),
 * which returns the object to its unconnected state.
 */
#include "host/host_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdio>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline, 0 once it has passed.
int msLeft(Clock::time_point deadline) {
  // The cast drops fractions: 1.9 ms left gives 1, and 0.4 ms gives 0, which makes poll look once
  // without sleeping.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Waits for the events on fd until the deadline; the poll result.
int waitFor(int fd, short events, Clock::time_point deadline) {
  // The remaining time is worked out afresh on each pass, so repeated signals cannot stretch the
  // wait.
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, msLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    // An error that arrives together with the wanted event still counts as ready; the caller's
    // next socket call then picks up the actual error.
    if (r > 0 && (p.revents & (POLLERR | POLLNVAL)) && !(p.revents & events)) return -1;
    return r;
  }
}

bool setNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// One non-blocking connection attempt to one address, bounded by deadline.
int connectOne(const addrinfo* ai, Clock::time_point deadline) {
  int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
  if (fd < 0) return -1;
  if (!setNonBlocking(fd)) {
    ::close(fd);
    return -1;
  }
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
  // EINPROGRESS is the normal answer of a non-blocking connect. The socket turns writable when the
  // attempt ends, whether it succeeded or failed, so SO_ERROR must be read afterwards to tell
  // which.
  if (errno != EINPROGRESS || waitFor(fd, POLLOUT, deadline) <= 0) {
    ::close(fd);
    return -1;
  }
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether a host name is an IP address literal (checked as an address,
// not as a DNS name, against the certificate).
bool isAddressLiteral(const std::string& name) {
  // Sized for an IPv6 address, the larger of the two; the parsed bytes themselves are not used.
  unsigned char buf[16];
  return ::inet_pton(AF_INET, name.c_str(), buf) == 1 || ::inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

// What OpenSSL's error queue holds, as one line, and the queue emptied.
std::string sslErrorText(const char* fallback) {
  // Takes the oldest entry, then drops the rest: entries left behind could make SSL_get_error
  // misjudge a later call.
  unsigned long e = ERR_get_error();
  std::string text = e ? ERR_reason_error_string(e) ? ERR_reason_error_string(e) : "TLS error" : fallback;
  ERR_clear_error();
  return text;
}

// Waits for what a TLS call asked for (more to read or room to write);
// false on an error other than those or when the deadline passes.
bool waitForTls(SSL* ssl, int fd, int ret, Clock::time_point deadline, bool* timedOut) {
  // Must directly follow the TLS call that returned ret, since it also looks at the thread's error
  // queue. The direction comes from OpenSSL because a read may need to write first, and the
  // reverse.
  const int err = SSL_get_error(ssl, ret);
  short events = err == SSL_ERROR_WANT_READ ? POLLIN : err == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
  if (!events) return false;
  int r = waitFor(fd, events, deadline);
  if (r == 0 && timedOut) *timedOut = true;
  return r > 0;
}

}  // namespace

TcpSocket::~TcpSocket() { close(); }

void TcpSocket::close() {
  // The session goes before the descriptor because the shutdown notice is written through it.
  // SSL_free leaves fd_ open, so it is closed separately below.
  if (ssl_) {
    // One attempt at telling the peer, without waiting for its answer.
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
    ssl_ = nullptr;
    ERR_clear_error();
  }
  if (ctx_) SSL_CTX_free(ctx_);
  ctx_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

KRStatus TcpSocket::startTls(const std::string& hostName, uint32_t timeoutMs, const std::string& trustFile,
                             std::string* error) {
  // The text is built before close() runs, which matters because close() frees the session and
  // empties the error queue it came from.
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    close();
    return kKRErrGeneral;
  };
  if (fd_ < 0 || ssl_) return fail("no connection");
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  ctx_ = SSL_CTX_new(TLS_client_method());
  if (!ctx_) return fail(sslErrorText("cannot make a TLS context"));
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
  const int trusted = trustFile.empty() ? SSL_CTX_set_default_verify_paths(ctx_)
                                        : SSL_CTX_load_verify_locations(ctx_, trustFile.c_str(), nullptr);
  if (trusted != 1) return fail(sslErrorText("cannot read the trusted certificates"));
  ssl_ = SSL_new(ctx_);
  if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) return fail(sslErrorText("cannot make a TLS session"));
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
  // A wildcard must stand for a whole label: *.host can match, w*.host cannot.
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // An address is compared with the certificate's IP entries, and no server name is sent for it.
  if (isAddressLiteral(hostName)) {
    if (X509_VERIFY_PARAM_set1_ip_asc(param, hostName.c_str()) != 1) return fail("bad address");
  } else {
    // The first call tells the server which certificate to present, the second sets the name that
    // certificate is checked against.
    if (SSL_set_tlsext_host_name(ssl_, hostName.c_str()) != 1 || SSL_set1_host(ssl_, hostName.c_str()) != 1)
      return fail("bad host name");
  }
  for (;;) {
    int r = SSL_connect(ssl_);
    if (r == 1) break;
    bool timedOut = false;
    if (waitForTls(ssl_, fd_, r, deadline, &timedOut)) continue;
    // Read while the session still exists. A verification failure gives a more exact reason than
    // the general handshake error, so it is preferred.
    const long verify = SSL_get_verify_result(ssl_);
    if (timedOut) return fail("TLS handshake timed out");
    if (verify != X509_V_OK) return fail(X509_verify_cert_error_string(verify));
    return fail(sslErrorText("TLS handshake failed"));
  }
  if (SSL_get_verify_result(ssl_) != X509_V_OK) return fail(X509_verify_cert_error_string(SSL_get_verify_result(ssl_)));
  return kKROk;
}

KRStatus TcpSocket::connect(const std::string& hostName, uint16_t port, uint32_t timeoutMs) {
  close();
  if (hostName.empty() || port == 0) return kKRErrGeneral;
  // Set before the lookup, so time spent resolving is taken from what the connection attempts get.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  char service[8];
  std::snprintf(service, sizeof service, "%u", unsigned(port));
  addrinfo* list = nullptr;
  if (::getaddrinfo(hostName.c_str(), service, &hints, &list) != 0 || !list) return kKRErrNotFound;
  // The attempts share one deadline: with 5000 ms, a first address that refuses after 200 ms
  // leaves 4800 ms for the next. A timeout of 0 makes no attempt.
  for (const addrinfo* ai = list; ai && fd_ < 0 && msLeft(deadline) > 0; ai = ai->ai_next)
    fd_ = connectOne(ai, deadline);
  ::freeaddrinfo(list);
  return fd_ >= 0 ? kKROk : kKRErrGeneral;
}

KRStatus TcpSocket::sendAll(const uint8_t* data, uint32_t size, uint32_t timeoutMs) {
  if (fd_ < 0) return kKRErrGeneral;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  uint32_t sent = 0;
  // After a wait, sent is unchanged, so SSL_write is repeated with the same pointer and length, as
  // OpenSSL requires. Lengths are capped at 2^30 to fit its int parameter. Once everything is
  // sent, the plain loop below has nothing left to do.
  while (ssl_ && sent < size) {
    int n = SSL_write(ssl_, data + sent, int(std::min<uint32_t>(size - sent, 1u << 30)));
    if (n > 0) {
      sent += uint32_t(n);
      continue;
    }
    if (!waitForTls(ssl_, fd_, n, deadline, nullptr)) {
      ERR_clear_error();
      return kKRErrGeneral;
    }
  }
  while (sent < size) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the process.
    ssize_t n = ::send(fd_, data + sent, size - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += uint32_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waitFor(fd_, POLLOUT, deadline) <= 0) return kKRErrGeneral;
      continue;
    }
    return kKRErrGeneral;
  }
  return kKROk;
}

SocketResult TcpSocket::receive(uint8_t* out, uint32_t capacity, uint32_t timeoutMs, uint32_t* received) {
  *received = 0;
  if (fd_ < 0 || !out || capacity == 0) return SocketResult::kError;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Reads before polling, because OpenSSL may already hold decrypted bytes that poll on the
  // descriptor would not show.
  while (ssl_) {
    int n = SSL_read(ssl_, out, int(std::min<uint32_t>(capacity, 1u << 30)));
    if (n > 0) {
      *received = uint32_t(n);
      return SocketResult::kData;
    }
    // Reported when the peer sent its TLS closing notice; a bare end of the TCP stream falls
    // through to kError.
    if (SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN) return SocketResult::kClosed;
    bool timedOut = false;
    if (waitForTls(ssl_, fd_, n, deadline, &timedOut)) continue;
    ERR_clear_error();
    return timedOut ? SocketResult::kTimeout : SocketResult::kError;
  }
  // Trying recv first lets a timeout of 0 still return bytes that are already queued.
  for (;;) {
    ssize_t n = ::recv(fd_, out, capacity, 0);
    if (n > 0) {
      *received = uint32_t(n);
      return SocketResult::kData;
    }
    if (n == 0) return SocketResult::kClosed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return SocketResult::kError;
    int r = waitFor(fd_, POLLIN, deadline);
    if (r == 0) return SocketResult::kTimeout;
    if (r < 0) return SocketResult::kError;
  }
}

KRStatus establishDataConnection(uint32_t) { return kKROk; }
void releaseDataConnection() {}

}  // namespace host
