// The HTTP client against a small scripted server of its own on 127.0.0.1,
// the response reader over memory, URL and header checks, the chunk queue.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/kr_http.h"
#include "support/loopback_listener.h"

namespace {

// One scripted answer: the bytes to send (in pieces of `piece` bytes when
// non-zero), then how long to keep the connection open waiting for the
// client to close it.
struct Reply {
  // Sent byte for byte, so a script can hold broken or cut-off HTTP.
  std::string bytes;
  uint32_t piece = 0;
  int holdMs = 0;
};

// Serves a fixed list of replies, one connection each, on 127.0.0.1 and an
// ephemeral port, and stops by itself when they are served or when no
// client comes within acceptWaitMs.
class TestServer {
 public:
  // The socket listens before the constructor returns, so port() and url() are valid and a client
  // may connect at once, even before the thread reaches its accept.
  explicit TestServer(std::vector<Reply> replies, int acceptWaitMs = 5000)
      : replies_(std::move(replies)), acceptWaitMs_(acceptWaitMs) {
    fd_ = listenOnLoopback(&port_);
    // No thread is started in this case; the joinable() checks in the destructor and in requests()
    // cover that.
    if (fd_ < 0) {
      ADD_FAILURE() << "test server cannot listen";
      return;
    }
    // Started last, in the constructor's body, when the members that run() uses are already built.
    thread_ = std::thread([this] { run(); });
  }
  ~TestServer() {
    // The join must come before the close, as run() still polls fd_. If a client never comes, the
    // destructor waits until acceptWaitMs has run out.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }
  std::u16string url(const char* path) const {
    std::string s = "http://127.0.0.1:" + std::to_string(port_) + path;
    return std::u16string(s.begin(), s.end());
  }
  // What the clients sent, after the server stopped.
  std::vector<std::string> requests() {
    // After the join the thread no longer touches requests_, which is why there is no lock. A
    // second call finds nothing to join and returns the same list. With replies still unserved,
    // this waits for the accept to time out.
    if (thread_.joinable()) thread_.join();
    return requests_;
  }

 private:
  void run() {
    for (const Reply& reply : replies_) {
      pollfd p{fd_, POLLIN, 0};
      // A timeout or an error ends the whole run, and the replies left over are dropped.
      if (::poll(&p, 1, acceptWaitMs_) <= 0) return;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      // The request is taken in before the answer is sent. Closing a socket with unread input can
      // make TCP reset the connection, and the client could then lose the reply.
      requests_.push_back(readRequest(c));
      const std::string& b = reply.bytes;
      for (size_t at = 0; at < b.size();) {
        // The last piece is whatever is left: 5 bytes in pieces of 3 go out as 3 and 2. Without a
        // piece size, everything goes in one call.
        size_t n = reply.piece ? std::min<size_t>(reply.piece, b.size() - at) : b.size() - at;
        // The client may have closed already. MSG_NOSIGNAL turns that into an error return;
        // otherwise SIGPIPE could end the whole test program.
        if (::send(c, b.data() + at, n, MSG_NOSIGNAL) <= 0) break;
        at += n;
        // The pause gives the client a chance to read the pieces separately, though TCP may still
        // join some of them.
        if (reply.piece) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (reply.holdMs) {  // until the client gives up and closes
        char sink[256];
        pollfd q{c, POLLIN, 0};
        // recv returns 0 once the client closes, and poll returns 0 after holdMs of silence;
        // either one ends the wait. Whatever the client still sends is thrown away.
        while (::poll(&q, 1, reply.holdMs) > 0 && ::recv(c, sink, sizeof sink, 0) > 0) {
        }
      }
      ::close(c);
    }
  }
  // The request head and as much body as its Content-Length says (bounded).
  static std::string readRequest(int c) {
    std::string r;
    char buf[1024];
    // npos means the end of the head has not been seen yet. Once it has, this is the full size of
    // the request and is not worked out again.
    size_t need = std::string::npos;
    while (r.size() < 65536) {
      size_t head = r.find("\r\n\r\n");
      if (head != std::string::npos && need == std::string::npos) {
        need = head + 4;
        size_t cl = r.find("Content-Length: ");
        // The field counts only if it lies before the blank line, so the same words in a body are
        // ignored. 16 is the length of "Content-Length: ", and stoul stops at the line end. With a
        // length of 8, need becomes head + 4 + 8.
        if (cl != std::string::npos && cl < head) need += std::stoul(r.substr(cl + 16));
      }
      if (need != std::string::npos && r.size() >= need) break;
      pollfd p{c, POLLIN, 0};
      // Two seconds of silence end the reading, and what has arrived so far is returned. A client
      // that sends no blank line therefore still gets its reply.
      if (::poll(&p, 1, 2000) <= 0) break;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      r.append(buf, size_t(n));
    }
    return r;
  }

  std::vector<Reply> replies_;
  int acceptWaitMs_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::vector<std::string> requests_;
};

// Steps the client until it is idle again (a guard stops a hung client).
void runToEnd(CKRAsyncHttpWin32& http) {
  // A client that stays busy ends in a failed check after 20 seconds instead of an endless test,
  // provided that each step() returns.
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (http.busy() && std::chrono::steady_clock::now() < guard) http.step();
  EXPECT_FALSE(http.busy());
  // Step 0 is the idle state, so the closing steps have run as well.
  EXPECT_EQ(http.currentStep(), 0);
}

std::string bodyOf(CKRAsyncHttp& http) {
  // copyOut leaves the queue as it is, so the body can be read more than once. The string is sized
  // first because copyOut writes straight into it.
  std::string s(http.received().total(), '\0');
  http.received().copyOut(0, uint32_t(s.size()), reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

// Widens char by char, which is right for ASCII text only.
std::u16string w(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// -------------------------------------------------------------------------
// Requests against the scripted server

TEST(HttpClient, GetWithContentLengthInSmallPieces) {
  // Pieces of 3 bytes cut through the status line and the field names. The piece at offset 48 is
  // "\r\nh": the end of the head together with the first byte of the body, which must not be lost.
  TestServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Other: a\r\n\r\nhello", 3}});
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.connect(), kKROk);
  ASSERT_EQ(http.setUrl(server.url("/dir/file?x=1").c_str()), kKROk);
  // The scheme is dropped when the URL is stored; the host, port, path and query remain.
  EXPECT_EQ(http.url(), w("127.0.0.1:" + std::to_string(server.port()) + "/dir/file?x=1"));
  // One line ends in a bare LF and the other in CRLF; the check on the request below expects CRLF
  // after both.
  ASSERT_EQ(http.setHeaders(u"X-Test: yes\nX-More: 2\r\n"), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  EXPECT_TRUE(http.busy());
  // start() only gets the request going; the work is done by the step() calls that follow.
  EXPECT_EQ(http.currentStep(), 1);
  runToEnd(http);
  EXPECT_EQ(http.status(), kKRHttpOk);
  EXPECT_EQ(http.httpStatus(), 200);
  EXPECT_EQ(bodyOf(http), "hello");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& r = requests[0];
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.rfind("GET /dir/file?x=1 HTTP/1.1\r\n", 0), 0u) << r;
  EXPECT_NE(r.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\nUser-Agent: CeHttp\r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
  // The pattern runs on into the blank line: the caller's fields come last in the head, and their
  // own final CRLF does not add an extra empty line.
  EXPECT_NE(r.find("\r\nX-Test: yes\r\nX-More: 2\r\n\r\n"), std::string::npos) << r;
  EXPECT_EQ(r.find("Content-Length"), std::string::npos);
  EXPECT_EQ(r.substr(r.size() - 4), "\r\n\r\n");
}

TEST(HttpClient, BodyMakesAPostNarrowedToBytes) {
  TestServer server({{"HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n"}});
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.setUrl(server.url("/submit").c_str()), kKROk);
  ASSERT_EQ(http.setBody(u"a=1&b=\u00e9\u0141"), kKROk);  // U+0141 keeps only its low byte 0x41
  ASSERT_EQ(http.start(false), kKROk);
  runToEnd(http);
  EXPECT_EQ(http.status(), kKRHttpOk);
  EXPECT_EQ(http.httpStatus(), 201);
  EXPECT_EQ(http.received().total(), 0u);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("POST /submit HTTP/1.1\r\n", 0), 0u);
  // Eight characters give eight bytes, one for each. As UTF-8 the last two would take two bytes
  // each, 10 in all.
  EXPECT_NE(requests[0].find("\r\nContent-Length: 8\r\n"), std::string::npos);
  // The literal is split because "\xE9A" would be read as one longer hex escape.
  EXPECT_EQ(requests[0].substr(requests[0].size() - 8), "a=1&b=\xE9" "A");
}

TEST(HttpClient, ChunkedBodyByteByByte) {
  // Three chunks of 4, 5 and 0xA = 10 bytes. The extension after the semicolon and the trailer
  // field must not end up in the body, and each size line arrives one digit at a time.
  TestServer server({{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "4\r\nWiki\r\n5;name=v\r\npedia\r\nA\r\n in chunks\r\n0\r\nX-Trailer: 1\r\n\r\n",
                      1}});
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.setUrl(server.url("/c").c_str()), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  runToEnd(http);
  EXPECT_EQ(http.status(), kKRHttpOk);
  EXPECT_EQ(bodyOf(http), "Wikipedia in chunks");
}

TEST(HttpClient, NotFoundIsDeliveredWithItsCode) {
  TestServer server({{"HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing"}});
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.setUrl(server.url("/nothing").c_str()), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  runToEnd(http);
  // An HTTP error code is still a successful transfer. status() tells whether an answer was
  // received, httpStatus() what the server said, so callers need to look at both.
  EXPECT_EQ(http.status(), kKRHttpOk);
  EXPECT_EQ(http.httpStatus(), 404);
  EXPECT_EQ(bodyOf(http), "missing");
}

TEST(HttpClient, BodyUntilTheConnectionCloses) {
  // With neither a length nor chunks, only the close marks the end of the body. It therefore
  // counts as success here, while a close before a promised length is a failure.
  TestServer server({{"HTTP/1.0 200 OK\r\n\r\nall of it", 4}});
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.setUrl(server.url("/").c_str()), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  runToEnd(http);
  EXPECT_EQ(http.status(), kKRHttpOk);
  EXPECT_EQ(bodyOf(http), "all of it");
}

// Responses that must end in "reading the response failed".
TEST(HttpClient, BrokenResponsesFailTheRead) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // These break off or go wrong at different points: the status line, the fields, the body after 5
  // of 10 bytes, a chunk after 2 of 5. The client reports the same status for all of them, down to
  // a connection closed without a single byte.
  const Case cases[] = {
      {"malformed status line", "HTTX/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"},
      {"status without code", "HTTP/1.1 OK\r\n\r\n"},
      {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"},
      {"truncated chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n"},
      {"header too long", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n"},
      {"headers cut off", "HTTP/1.1 200 OK\r\nContent-Le"},
      {"nothing at all", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server({{c.bytes}});
    CKRAsyncHttpWin32 http;
    ASSERT_EQ(http.setUrl(server.url("/").c_str()), kKROk);
    ASSERT_EQ(http.start(false), kKROk);
    runToEnd(http);
    EXPECT_EQ(http.status(), kKRHttpReadFailed);
  }
}

TEST(HttpClient, SlowServerPastTheIdleTimeout) {
  // Sends 4 of the promised 100 bytes and then keeps the connection open for up to 5 seconds, so
  // that the client's 200 ms idle limit runs out first.
  TestServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome", 0, 5000}});
  CKRAsyncHttpWin32 http;
  KRHttpTimeouts t;
  t.idleMs = 200;
  http.setTimeouts(t);
  ASSERT_EQ(http.setUrl(server.url("/slow").c_str()), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  runToEnd(http);
  EXPECT_EQ(http.status(), kKRHttpReadFailed);
  // What arrived before the failure stays readable, so a body being there does not mean that it is
  // complete.
  EXPECT_EQ(bodyOf(http), "some");
}

TEST(HttpClient, RefusedConnectionFailsTheConnectStep) {
  // A port that was just free and has nobody listening.
  uint16_t port;
  {
    // With no replies to serve, the thread ends at once. The inner block destroys the server and
    // closes its socket before the client tries the port.
    TestServer probe({}, 0);
    port = probe.port();
  }
  CKRAsyncHttpWin32 http;
  std::u16string url = w("http://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_EQ(http.setUrl(url.c_str()), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  // Two steps are enough to reach the failed connect; the status is set then, before the client
  // has finished closing.
  http.step();
  http.step();
  EXPECT_EQ(http.status(), kKRHttpConnectFailed);
  EXPECT_EQ(http.currentStep(), 8);  // only the session is left to close
  runToEnd(http);
  // Closing the session must not overwrite the reason for the failure.
  EXPECT_EQ(http.status(), kKRHttpConnectFailed);
}

TEST(HttpClient, SecureRequestIsNeverSentInTheClear) {
  // A plain server answers the TLS greeting with plain HTTP: the handshake
  // fails, and the request itself never leaves the client.
  TestServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}, 300);
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.setUrl(server.url("/secret").c_str()), kKROk);
  // Security is chosen by this flag and not by the URL, which says http. The TLS greeting holds no
  // blank line, so the server answers it in plain text once readRequest stops waiting, unless the
  // client has gone by then.
  ASSERT_EQ(http.start(true), kKROk);
  EXPECT_TRUE(http.secure());
  runToEnd(http);
  EXPECT_EQ(http.status(), kKRHttpConnectFailed);
  EXPECT_FALSE(http.failure().empty());
  // The server may have recorded the bytes of the greeting, so the list need not be empty. What
  // counts is that the path does not appear in it.
  for (const std::string& r : server.requests()) EXPECT_EQ(r.find("secret"), std::string::npos);
}

TEST(HttpClient, StartWhileBusyLeavesTheRunningRequestAlone) {
  TestServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.setUrl(server.url("/one").c_str()), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  http.step();
  http.step();
  ASSERT_EQ(http.currentStep(), 3);
  // The refused call still returns kKROk; only status() shows that the client was busy. The step
  // does not move either.
  EXPECT_EQ(http.start(false), kKROk);
  EXPECT_EQ(http.status(), kKRHttpBusy);
  EXPECT_EQ(http.currentStep(), 3);
  EXPECT_TRUE(http.busy());
  runToEnd(http);
  // The request reports its own outcome, not the refused second start.
  EXPECT_EQ(http.status(), kKRHttpOk);
  EXPECT_EQ(bodyOf(http), "ok");
  // A second start that had got through would have opened another connection or disturbed the
  // first.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpClient, CancelClosesEverything) {
  // 4 of 100 bytes and then silence keep the client in the middle of a body, where cancel() has
  // the most to clean up.
  TestServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart", 0, 5000}});
  CKRAsyncHttpWin32 http;
  ASSERT_EQ(http.setUrl(server.url("/").c_str()), kKROk);
  ASSERT_EQ(http.start(false), kKROk);
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (http.received().total() == 0 && std::chrono::steady_clock::now() < guard) http.step();
  // Step 5 is where the body is being received, reached here as soon as its first bytes are in.
  ASSERT_EQ(http.currentStep(), 5);
  // Unlike a failed request, a cancelled one needs no further step() calls: the client is idle on
  // return. The close also ends the server's hold early, so the test does not take the full 5
  // seconds.
  EXPECT_EQ(http.cancel(), kKROk);
  EXPECT_EQ(http.status(), kKRHttpCancelled);
  EXPECT_FALSE(http.busy());
  EXPECT_EQ(http.currentStep(), 0);
  http.step();  // idle: nothing happens
  EXPECT_EQ(http.status(), kKRHttpCancelled);
}

TEST(HttpClient, StartWithoutUrl) {
  CKRAsyncHttpWin32 http;
  EXPECT_EQ(http.start(false), kKRErrGeneral);
  EXPECT_EQ(http.status(), kKRHttpNoUrl);
  EXPECT_FALSE(http.busy());
  ASSERT_EQ(http.setUrl(u"http://host/x"), kKROk);
  // An empty text is accepted and clears the stored URL, so the next start fails as if none had
  // ever been set.
  ASSERT_EQ(http.setUrl(u""), kKROk);
  EXPECT_TRUE(http.url().empty());
  EXPECT_EQ(http.start(false), kKRErrGeneral);
  EXPECT_EQ(http.status(), kKRHttpNoUrl);
}

// -------------------------------------------------------------------------
// URLs and header text

TEST(HttpUrl, ParsingTable) {
  struct Case {
    const char16_t* url;
    // Goes to KRHttpParseUrl only, where it picks the default port: 443 instead of 80.
    bool secure;
    bool ok;
    const char* host;
    uint16_t port;
    const char* path;
  };
  // The scheme matches in any case, while the host keeps its spelling. A fragment is dropped, and
  // a query without a path gets a slash in front. Ports run from 1 to 65535, and "000080" is
  // refused although its value would fit. Spaces, control characters and line breaks are refused
  // because the path goes into the request line, where a CRLF would begin a new header field.
  const Case cases[] = {
      {u"http://example.test/a/b", false, true, "example.test", 80, "/a/b"},
      {u"HTTP://Example.test/", false, true, "Example.test", 80, "/"},
      {u"example.test", false, true, "example.test", 80, "/"},
      {u"example.test", true, true, "example.test", 443, "/"},
      {u"example.test:8080/x?q=1#frag", false, true, "example.test", 8080, "/x?q=1"},
      {u"example.test?q=1", false, true, "example.test", 80, "/?q=1"},
      {u"a-b.test:65535/%20", false, true, "a-b.test", 65535, "/%20"},
      {u"https://example.test/", false, false, "", 0, ""},
      {u"ftp://example.test/", false, false, "", 0, ""},
      {u"http://", false, false, "", 0, ""},
      {u"http:///path", false, false, "", 0, ""},
      {u"http://:80/", false, false, "", 0, ""},
      {u"http://user@example.test/", false, false, "", 0, ""},
      {u"example.test:/", false, false, "", 0, ""},
      {u"example.test:0/", false, false, "", 0, ""},
      {u"example.test:65536/", false, false, "", 0, ""},
      {u"example.test:8a/", false, false, "", 0, ""},
      {u"example.test:000080/", false, false, "", 0, ""},
      {u"example.test/a b", false, false, "", 0, ""},
      {u"example.test/a\r\nX-Injected: 1", false, false, "", 0, ""},
      {u"example.test/\n", false, false, "", 0, ""},
      {u"example.test/caf\u00e9", false, false, "", 0, ""},
      {u"example.test/a\tb", false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    std::u16string url(c.url);
    // Narrowed for the failure message only; the client gets the original text.
    SCOPED_TRACE(std::string(url.begin(), url.end()));
    CKRAsyncHttpWin32 http;
    KRStatus set = http.setUrl(c.url);
    EXPECT_EQ(set == kKROk, c.ok);
    if (!c.ok) {
      EXPECT_TRUE(http.url().empty());
      continue;
    }
    KRHttpTarget t;
    // Parses what the client stored, not the table's text, so both stages are covered: setUrl's
    // check and the split into host, port and path.
    ASSERT_EQ(KRHttpParseUrl(http.url(), c.secure, &t), kKROk);
    EXPECT_EQ(t.host, c.host);
    EXPECT_EQ(t.port, c.port);
    EXPECT_EQ(t.path, c.path);
  }
  // The 13 characters in front push the text past the limit, whatever its value.
  std::u16string tooLong = u"example.test/" + std::u16string(kKRHttpMaxUrl, u'a');
  CKRAsyncHttpWin32 http;
  EXPECT_EQ(http.setUrl(tooLong.c_str()), kKRErrGeneral);
}

TEST(HttpHeaders, InjectionIsRefused) {
  struct Case {
    const char16_t* text;
    bool ok;
  };
  // Either line ending is fine, as are a tab inside a value and an empty value. An empty line
  // would end the head and let the rest pass as a second request. The last four rows name fields
  // that decide the target, the framing or the life of the connection; they are refused in any
  // letter case, since a second value could contradict the client's own.
  const Case cases[] = {
      {u"X-A: 1", true},
      {u"X-A: 1\r\nX-B: two words\r\n", true},
      {u"X-A: 1\nX-B:\t2\n", true},
      {u"Accept:", true},
      {u"X-A: 1\r\n\r\nGET /other HTTP/1.1", false},  // an empty line ends the fields
      {u"X-A: 1\rX-B: 2", false},                     // bare CR
      {u"X-A: 1\r\n folded", false},
      {u"Bad Name: v", false},
      {u"Name : v", false},
      {u"NoColon", false},
      {u"X-A: \x01", false},
      {u"X-A: caf\u00e9", false},
      {u"Host: elsewhere.test", false},
      {u"content-length: 5", false},
      {u"Transfer-Encoding: chunked", false},
      {u"Connection: keep-alive", false},
  };
  for (const Case& c : cases) {
    std::u16string text(c.text);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    CKRAsyncHttpWin32 http;
    EXPECT_EQ(http.setHeaders(c.text) == kKROk, c.ok);
    // All or nothing: when one line is bad, none of the text is stored.
    EXPECT_EQ(http.headers().empty(), !c.ok);
  }
  std::u16string tooLong = u"X-A: " + std::u16string(kKRHttpMaxHeaderText, u'a');
  CKRAsyncHttpWin32 http;
  EXPECT_EQ(http.setHeaders(tooLong.c_str()), kKRErrGeneral);
}

// -------------------------------------------------------------------------
// The response reader over memory

struct ParseResult {
  KRStatus status;
  bool done;
  uint16_t code;
  std::string body;
};

// Feeds the bytes in steps of piece, which must be at least 1 or the loop would not advance. It
// stops at the first error and returns the body received up to then along with the status.
ParseResult parse(const std::string& bytes, size_t piece, bool closed, KRHttpLimits limits = {}) {
  KRHttpResponseParser p(limits);
  KRChunkQueue body;
  KRStatus s = kKROk;
  for (size_t at = 0; at < bytes.size() && s == kKROk; at += piece) {
    size_t n = std::min(piece, bytes.size() - at);
    s = p.feed(reinterpret_cast<const uint8_t*>(bytes.data() + at), uint32_t(n), body);
  }
  // finish() reports the end of the connection. It completes a body that runs until the close, and
  // it fails a response that is cut short.
  if (s == kKROk && closed) s = p.finish();
  std::string b(body.total(), '\0');
  body.copyOut(0, body.total(), reinterpret_cast<uint8_t*>(b.data()));
  return {s, p.done(), p.httpStatus(), b};
}

TEST(HttpResponse, TableWholeAndByteByByte) {
  struct Case {
    const char* name;
    std::string bytes;
    bool closed;  // the connection ends after the bytes
    bool ok;
    uint16_t code;
    const char* body;
  };
  // Where closed is false and the row is good, the reader must find the end by itself, so "EXTRA"
  // after a body of 3 bytes is left out. The code stays 0 if the status line is bad but is kept if
  // a later part fails. The size 1FFFFFFFF needs 33 bits and must be refused, not cut to 32.
  const Case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcEXTRA", false, true, 200, "abc"},
      {"bare LF lines", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", false, true, 200, "hi"},
      {"no reason", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", false, true, 200, ""},
      {"interim then final", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", false, true,
       200, "x"},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, true, 204, ""},
      {"chunked wins over length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
       false, true, 200, "ab"},
      {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nz", false, true, 200, "z"},
      {"until close", "HTTP/1.1 200 OK\r\n\r\nrest", true, true, 200, "rest"},
      {"version 2", "HTTP/2.0 200 OK\r\n\r\n", true, false, 0, ""},
      {"code too small", "HTTP/1.1 099 Low\r\n\r\n", true, false, 0, ""},
      {"lower-case http", "http/1.1 200 OK\r\n\r\n", true, false, 0, ""},
      {"switching protocols", "HTTP/1.1 101 Switching\r\n\r\n", true, false, 101, ""},
      {"lengths differ", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nzz", false, false, 200, ""},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, false, 200, ""},
      {"length list", "HTTP/1.1 200 OK\r\nContent-Length: 1, 1\r\n\r\nz", false, false, 200, ""},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", false, false, 200, ""},
      {"other coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", true, false, 200, ""},
      {"space before colon", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nz", true, false, 200, ""},
      {"folded field", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  more\r\n\r\n", true, false, 200, ""},
      {"bare CR in field", "HTTP/1.1 200 OK\r\nX-A: 1\rX-B: 2\r\n\r\n", true, false, 200, ""},
      {"NUL in field", std::string("HTTP/1.1 200 OK\r\nX-A: \0\r\n\r\n", 26), true, false, 200, ""},
      {"chunk size too wide", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1FFFFFFFF\r\n", true, false, 200, ""},
      {"chunk size empty", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", true, false, 200, ""},
      {"chunk size signed", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n", true, false, 200, ""},
      {"chunk without line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n0\r\n\r\n", true, false,
       200, "ab"},
      {"chunked without last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", true, false, 200,
       "ab"},
      {"bad trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nnot a field\r\n\r\n", true, false, 200, ""},
      {"cut in the status line", "HTTP/1.", true, false, 0, ""},
  };
  for (const Case& c : cases) {
    // Both ways must give the same result, so no decision may depend on where the network happens
    // to split the data.
    for (size_t piece : {c.bytes.size(), size_t(1)}) {
      SCOPED_TRACE(std::string(c.name) + (piece == 1 ? " byte by byte" : " whole"));
      ParseResult r = parse(c.bytes, piece ? piece : 1, c.closed);
      EXPECT_EQ(r.status == kKROk, c.ok);
      // A failed response must not report itself as done either.
      EXPECT_EQ(r.done, c.ok);
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.body, c.body);
    }
  }
}

TEST(HttpResponse, LimitsBoundHeadersFieldsAndBody) {
  // The passing response has a head of 38 bytes and a body of exactly 4, so reaching the body
  // limit is still allowed.
  KRHttpLimits small;
  small.maxHeaderBytes = 64;
  small.maxHeaderFields = 2;
  small.maxBodyBytes = 4;
  EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd", 5, false, small).status, kKROk);
  EXPECT_NE(parse("HTTP/1.1 200 OK\r\nX-Long: " + std::string(60, 'v') + "\r\n\r\n", 7, true, small).status, kKROk);
  EXPECT_NE(parse("HTTP/1.1 200 OK\r\nA: 1\r\nB: 2\r\nC: 3\r\n\r\n", 100, true, small).status, kKROk);
  EXPECT_NE(parse("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde", 100, false, small).status, kKROk);
  // No length is announced here, so the limit has to be checked as the bytes arrive.
  EXPECT_NE(parse("HTTP/1.1 200 OK\r\n\r\nabcde", 2, true, small).status, kKROk);
  // Each chunk is within the limit of 4, but together they make 5: the limit applies to the whole
  // body.
  EXPECT_NE(parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 100, true, small)
                .status,
            kKROk);
  // A status line that never ends is refused once it passes the limit, not
  // kept in memory.
  KRHttpResponseParser p(small);
  KRChunkQueue body;
  std::string endless(40, 'H');
  EXPECT_EQ(p.feed(reinterpret_cast<const uint8_t*>(endless.data()), 40, body), kKROk);
  // The first 40 bytes fit into the 64 allowed; these would make 80.
  EXPECT_EQ(p.feed(reinterpret_cast<const uint8_t*>(endless.data()), 40, body), kKRErrGeneral);
  EXPECT_TRUE(p.failed());
  // A failure is final: even a proper line end does not revive the reader.
  EXPECT_EQ(p.feed(reinterpret_cast<const uint8_t*>("\r\n"), 2, body), kKRErrGeneral);
}

// -------------------------------------------------------------------------
// The chunk queue

std::unique_ptr<uint8_t[]> bytes(const char* s) {
  // The size leaves out the terminating zero, so the block is not a C string; the checks below
  // pass explicit lengths.
  size_t n = std::strlen(s);
  std::unique_ptr<uint8_t[]> b(new uint8_t[n]);
  std::memcpy(b.get(), s, n);
  return b;
}

TEST(HttpChunkQueue, ConsumeCopyOutFlatten) {
  KRChunkQueue q;
  q.append(3, bytes("abc"));
  q.append(4, bytes("defg"));
  q.append(0, bytes("x"));  // an empty chunk is not kept
  EXPECT_EQ(q.total(), 7u);
  EXPECT_EQ(q.chunkCount(), 2u);
  uint8_t out[8] = {};
  // Starts 2 bytes in and crosses the border between the chunks: "c" from the first, "def" from
  // the second.
  EXPECT_EQ(q.copyOut(2, 4, out), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "cdef");
  // Asks for 8 bytes but only "fg" is left after offset 5, so the count returned is 2. An offset
  // equal to the total gives 0.
  EXPECT_EQ(q.copyOut(5, 8, out), 2u);
  EXPECT_EQ(q.copyOut(7, 8, out), 0u);

  // Takes all of "abc" and the first two bytes of "defg". The chunk that is left must start at
  // "f", with its size reduced to match.
  q.consume(5);
  ASSERT_EQ(q.chunkCount(), 1u);
  EXPECT_EQ(q.chunk(0).size, 2u);
  EXPECT_EQ(q.total(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.chunk(0).data.get()), 2), "fg");

  q.append(2, bytes("hi"));
  q.append(1, bytes("!"));
  // Joins "fg", "hi" and "!" into one block of 5 bytes in their order, including the chunk that
  // was already partly consumed.
  ASSERT_EQ(q.flatten(), kKROk);
  ASSERT_EQ(q.chunkCount(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.chunk(0).data.get()), 5), "fghi!");
  q.consume(3);
  q.consume(100);  // more than is held empties the queue
  EXPECT_EQ(q.total(), 0u);
  EXPECT_EQ(q.chunkCount(), 0u);
}

}  // namespace
