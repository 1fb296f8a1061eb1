// The HTTP/1.1 response reader: status line, header fields, and a body framed
// by Content-Length, by chunks, or by the end of the connection. It is fed
// the bytes as they arrive and never looks past what it was given; anything
// malformed or over the limits fails it for good.
#pragma once

#include <cstdint>
#include <vector>

#include "host/bytes.h"
#include "host/kr_types.h"
#include "platform/net/kr_http_queue.h"

struct KRHttpLimits {
  uint32_t maxHeaderBytes = 16 * 1024;  // status line, fields and trailers together
  uint32_t maxHeaderFields = 100;
  uint32_t maxBodyBytes = 8 * 1024 * 1024;
};

class KRHttpResponseParser {
 public:
  enum class State : uint8_t {
    kStatusLine,
    kHeaders,
    kBodyLength,      // Content-Length bytes
    kBodyUntilClose,  // no framing: the body ends with the connection
    kChunkSize,
    kChunkData,
    kChunkEnd,  // the line break after a chunk's data
    kTrailers,
    kDone,
    kFailed,
  };

  explicit KRHttpResponseParser(KRHttpLimits limits = {}) : limits_(limits) {}

  void reset();
  // Reads the next bytes that arrived; the body bytes among them are added
  // to body as one new chunk. kKROk while the response is well formed (done
  // or not), kKRErrGeneral once it is malformed or too large, kKRErrNoMemory
  // when a chunk buffer cannot be had. Bytes after a finished response are
  // ignored.
  KRStatus feed(const uint8_t* data, uint32_t size, KRChunkQueue& body);
  // The connection ended: kKROk when the response is complete (a body
  // without framing ends here), else kKRErrGeneral (a cut-off response).
  KRStatus finish();

  State state() const { return state_; }
  bool done() const { return state_ == State::kDone; }
  bool failed() const { return state_ == State::kFailed; }
  // The final response's status code (100..599), 0 before the status line.
  uint16_t httpStatus() const { return httpStatus_; }
  uint32_t bodyBytes() const { return bodyTotal_; }

 private:
  enum class Line : uint8_t { kLine, kNeedMore, kTooLong };
  Line readLine(KRCursor& in, uint32_t limit, const uint8_t** line, uint32_t* length);
  bool parseStatusLine(const uint8_t* p, uint32_t n);
  bool parseField(const uint8_t* p, uint32_t n, bool trailer);
  bool endOfHeaders();
  KRStatus fail();

  KRHttpLimits limits_;
  State state_ = State::kStatusLine;
  std::vector<uint8_t> pending_;  // bytes of an unfinished line
  uint16_t httpStatus_ = 0;
  uint32_t headerBytes_ = 0;
  uint32_t fields_ = 0;
  bool hasLength_ = false;
  bool chunked_ = false;
  uint32_t length_ = 0;  // Content-Length
  uint32_t left_ = 0;    // bytes left in the body or the current chunk
  uint32_t bodyTotal_ = 0;
};
