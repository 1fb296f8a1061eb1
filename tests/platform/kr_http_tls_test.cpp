// The HTTP client's secure requests against a TLS server of the test's own
// on 127.0.0.1, with certificates made here: one the client trusts for the
// host it asks for, one for another name, one expired, and one it was never
// told to trust.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/kr_http.h"
#include "support/loopback_listener.h"
#include "support/temp_dir.h"

namespace {

// A self-signed certificate for one DNS name, valid from `fromDays` to
// `toDays` days from now, with its key, written as PEM files.
struct TestCertificate {
  std::string certFile, keyFile;
};

TestCertificate makeCertificate(const std::string& dir, const std::string& name, long fromDays, long toDays) {
  TestCertificate out{dir + "/" + name + std::to_string(toDays) + ".crt", dir + "/" + name + std::to_string(toDays) + ".key"};
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(x), toDays * 86400);
  X509_set_pubkey(x, key);
  X509_NAME* subject = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                             -1, 0);
  X509_set_issuer_name(x, subject);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
  const std::string san = "DNS:" + name;
  for (auto [nid, value] : {std::pair<int, std::string>{NID_subject_alt_name, san},
                            {NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(x, key, EVP_sha256());
  FILE* f = std::fopen(out.certFile.c_str(), "w");
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(out.keyFile.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(x);
  EVP_PKEY_free(key);
  return out;
}

// Serves one TLS connection on 127.0.0.1 with the given certificate: reads
// the request head and answers `reply`, then closes the session properly
// (or, with `cutShort`, drops the connection without closing it).
class TlsServer {
 public:
  TlsServer(const TestCertificate& cert, std::string reply, bool cutShort = false)
      : reply_(std::move(reply)), cutShort_(cutShort) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_ || SSL_CTX_use_certificate_file(ctx_, cert.certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, cert.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
      ADD_FAILURE() << "test server cannot load its certificate";
      return;
    }
    fd_ = listenOnLoopback(&port_);
    if (fd_ < 0) {
      ADD_FAILURE() << "test server cannot listen";
      return;
    }
    thread_ = std::thread([this] { run(); });
  }
  ~TlsServer() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    SSL_CTX_free(ctx_);
  }
  std::u16string url(const std::string& host, const char* path) const {
    std::string s = "http://" + host + ":" + std::to_string(port_) + path;
    return std::u16string(s.begin(), s.end());
  }
  // The request the server read in the clear after its handshake (empty
  // when the handshake failed), once it stopped.
  std::string request() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  void run() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    timeval tv{5, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, c);
    if (SSL_accept(ssl) == 1) {
      char buf[1024];
      std::string r;
      while (r.find("\r\n\r\n") == std::string::npos && r.size() < 65536) {
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) break;
        r.append(buf, size_t(n));
      }
      request_ = r;
      SSL_write(ssl, reply_.data(), int(reply_.size()));
      if (!cutShort_) SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ERR_clear_error();
    ::close(c);
  }

  std::string reply_;
  bool cutShort_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::string request_;
};

void runToEnd(CKRAsyncHttpWin32& http) {
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (http.busy() && std::chrono::steady_clock::now() < guard) http.step();
  EXPECT_FALSE(http.busy());
}

std::string bodyOf(CKRAsyncHttp& http) {
  std::string s(http.received().total(), '\0');
  http.received().copyOut(0, uint32_t(s.size()), reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

class HttpTls : public ::testing::Test {
 protected:
  TempDir dir;
};

}  // namespace

TEST_F(HttpTls, TrustedCertificateForTheHostServesTheRequest) {
  TestCertificate cert = makeCertificate(dir.path(), "localhost", -1, 30);
  TlsServer server(cert, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
  CKRAsyncHttpWin32 http;
  http.setTrustFile(cert.certFile);
  ASSERT_EQ(http.setUrl(server.url("localhost", "/score?x=1").c_str()), kKROk);
  ASSERT_EQ(http.start(true), kKROk);
  runToEnd(http);
  EXPECT_EQ(http.status(), kKRHttpOk) << http.failure();
  EXPECT_EQ(http.httpStatus(), 200);
  EXPECT_EQ(bodyOf(http), "secret");
  EXPECT_TRUE(http.failure().empty());
  const std::string request = server.request();
  EXPECT_EQ(request.rfind("GET /score?x=1 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nHost: localhost:"), std::string::npos) << request;
}

TEST_F(HttpTls, InvalidCertificatesAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::string certName;  // the name the server's certificate carries
    long fromDays, toDays;
    bool trusted;          // the client is given the certificate to trust
    const char* failure;   // what failure() says
  } cases[] = {
      {"another host's name", "elsewhere.test", -1, 30, true, "hostname mismatch"},
      {"expired", "localhost", -30, -1, true, "certificate has expired"},
      {"not yet valid", "localhost", 5, 30, true, "certificate is not yet valid"},
      {"self-signed, not in the system's store", "localhost", -1, 30, false, "self-signed certificate"},
  };
  for (const Case& c : cases) {
    TestCertificate cert = makeCertificate(dir.path(), c.certName, c.fromDays, c.toDays);
    TlsServer server(cert, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    CKRAsyncHttpWin32 http;
    if (c.trusted) http.setTrustFile(cert.certFile);
    ASSERT_EQ(http.setUrl(server.url("localhost", "/secret").c_str()), kKROk);
    ASSERT_EQ(http.start(true), kKROk);
    runToEnd(http);
    EXPECT_EQ(http.status(), kKRHttpConnectFailed) << c.what;
    EXPECT_EQ(http.failure(), c.failure) << c.what;
    EXPECT_EQ(http.received().total(), 0u) << c.what;
    EXPECT_TRUE(server.request().empty()) << c.what;
  }
}

TEST_F(HttpTls, ABodyCutShortWithoutTheSessionsCloseFailsTheRead) {
  // A body that runs to the connection's end is only whole when the server
  // closes its TLS session; a dropped connection may have lost its tail.
  TestCertificate cert = makeCertificate(dir.path(), "localhost", -1, 30);
  for (bool cut : {false, true}) {
    TlsServer server(cert, "HTTP/1.1 200 OK\r\n\r\nto the end", cut);
    CKRAsyncHttpWin32 http;
    http.setTrustFile(cert.certFile);
    ASSERT_EQ(http.setUrl(server.url("localhost", "/").c_str()), kKROk);
    ASSERT_EQ(http.start(true), kKROk);
    runToEnd(http);
    EXPECT_EQ(http.status(), cut ? kKRHttpReadFailed : kKRHttpOk) << cut;
    if (!cut) {
      EXPECT_EQ(bodyOf(http), "to the end");
    }
  }
}
