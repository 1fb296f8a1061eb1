// A minimal TCP client over POSIX sockets: the handheld's network stack as
// the HTTP client sees it. Name resolution, connection with a deadline,
// TLS over the connection (OpenSSL: the peer's certificate chain and name
// checked against the system's trust store), sending and receiving with
// timeouts, closing. Nothing here runs a shell or another program.
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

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
  // Turns the open connection into a TLS session with hostName (which the
  // peer's certificate must name) within timeoutMs. The chain is checked
  // against the system's trust store, or only against the certificates in
  // trustFile when one is given (tests trust their own that way). On
  // failure the connection is closed and *error says why ("certificate has
  // expired", "hostname mismatch", ...). From then on sendAll and receive
  // go through the session.
  KRStatus startTls(const std::string& hostName, uint32_t timeoutMs, const std::string& trustFile,
                    std::string* error);
  bool isSecure() const { return ssl_ != nullptr; }
  // Sends every byte or fails (timeoutMs bounds the whole send).
  KRStatus sendAll(const uint8_t* data, uint32_t size, uint32_t timeoutMs);
  // Waits up to timeoutMs (0: only looks) for bytes and reads at most
  // capacity of them; *received is the count read. Over TLS, a peer that
  // stops without closing the session properly is an error, not an end:
  // the response may have been cut short.
  SocketResult receive(uint8_t* out, uint32_t capacity, uint32_t timeoutMs, uint32_t* received);
  void close();

 private:
  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
};

// The device's data connection. A desktop is always connected, so
// establishing it is a no-op that succeeds and releasing it does nothing.
KRStatus establishDataConnection(uint32_t timeoutMs);
void releaseDataConnection();

}  // namespace host
