// The HTTP response reader: status line, header fields, Content-Length and
// chunked bodies. The first byte chooses the size of the pieces the rest is
// fed in (as it would arrive from the network), the second whether tight
// limits apply and whether the connection ends after the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/bytes.h"
#include "platform/net/kr_http_queue.h"
#include "platform/net/kr_http_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KRCursor in(data, size);
  uint32_t piece = uint32_t(in.u8()) + 1;
  uint8_t flags = in.u8();
  if (!in.ok()) return 0;
  KRHttpLimits limits;
  if (flags & 1) {
    limits.maxHeaderBytes = 96;
    limits.maxHeaderFields = 3;
    limits.maxBodyBytes = 64;
  }
  KRHttpResponseParser parser(limits);
  KRChunkQueue body;
  KRStatus status = kKROk;
  while (!in.atEnd() && status == kKROk) {
    uint32_t n = in.remaining() < piece ? uint32_t(in.remaining()) : piece;
    status = parser.feed(in.bytes(n), n, body);
  }
  if (status == kKROk && (flags & 2)) status = parser.finish();
  if (body.total() > limits.maxBodyBytes || body.total() != parser.bodyBytes()) std::abort();
  if (status != kKROk && !parser.failed()) std::abort();
  body.flatten();
  return 0;
}
