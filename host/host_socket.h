// A minimal TCP client over POSIX sockets: the handheld's network stack as
// the HTTP client sees it. Name resolution, connection with a deadline,
// sending and receiving with timeouts, closing. Nothing here runs a shell or
// another program.
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"

namespace host {

enum class SocketResult : uint8_t {
  kData,     // some bytes arrived
  kClosed,   // the peer finished sending
  kTimeout,  // nothing arrived within the wait
  kError,    // the connection failed
};

class TcpSocket {
 public:
  TcpSocket() = default;
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  bool isOpen() const { return fd_ >= 0; }

  // Resolves the host name and connects to the first address that answers
  // within timeoutMs in all. kKRErrNotFound when the name does not resolve,
  // kKRErrGeneral when no address accepts in time.
  KRStatus connect(const std::string& hostName, uint16_t port, uint32_t timeoutMs);
  // Sends every byte or fails (timeoutMs bounds the whole send).
  KRStatus sendAll(const uint8_t* data, uint32_t size, uint32_t timeoutMs);
  // Waits up to timeoutMs (0: only looks) for bytes and reads at most
  // capacity of them; *received is the count read.
  SocketResult receive(uint8_t* out, uint32_t capacity, uint32_t timeoutMs, uint32_t* received);
  void close();

 private:
  int fd_ = -1;
};

// The device's data connection. A desktop is always connected, so
// establishing it is a no-op that succeeds and releasing it does nothing.
KRStatus establishDataConnection(uint32_t timeoutMs);
void releaseDataConnection();

}  // namespace host
