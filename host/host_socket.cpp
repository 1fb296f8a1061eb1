#include "host/host_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline, 0 once it has passed.
int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Waits for the events on fd until the deadline; the poll result.
int waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, msLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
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

}  // namespace

TcpSocket::~TcpSocket() { close(); }

void TcpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

KRStatus TcpSocket::connect(const std::string& hostName, uint16_t port, uint32_t timeoutMs) {
  close();
  if (hostName.empty() || port == 0) return kKRErrGeneral;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  char service[8];
  std::snprintf(service, sizeof service, "%u", unsigned(port));
  addrinfo* list = nullptr;
  if (::getaddrinfo(hostName.c_str(), service, &hints, &list) != 0 || !list) return kKRErrNotFound;
  for (const addrinfo* ai = list; ai && fd_ < 0 && msLeft(deadline) > 0; ai = ai->ai_next)
    fd_ = connectOne(ai, deadline);
  ::freeaddrinfo(list);
  return fd_ >= 0 ? kKROk : kKRErrGeneral;
}

KRStatus TcpSocket::sendAll(const uint8_t* data, uint32_t size, uint32_t timeoutMs) {
  if (fd_ < 0) return kKRErrGeneral;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  uint32_t sent = 0;
  while (sent < size) {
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
