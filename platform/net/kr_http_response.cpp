/*
 * Turns HTTP response bytes, arriving in pieces of any size, into a status code and body chunks.
 * feed appends the new bytes to pending_, then loops over state_: line states go through readLine
 * and the parsers, body states copy into one buffer that is handed to the caller's queue. What is
 * left unread waits in pending_ for the next call. endOfHeaders picks the body framing, and the
 * caller must call finish when the connection closes, since a body without framing ends only
 * there. A failure holds until reset.
 */
#include "platform/net/kr_http_response.h"

#include <cstring>
#include <new>

namespace {

// Longest chunk-size line (size, extensions) accepted.
constexpr uint32_t kMaxChunkLine = 1024;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
int hexValue(uint8_t c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool isSpace(uint8_t c) { return c == ' ' || c == '\t'; }
// A character of a token (a field name).
bool isTokenChar(uint8_t c) {
  if (c <= 32 || c >= 127) return false;
  return !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}
// Field values and reasons: visible text, spaces and tabs, 8-bit text.
bool isTextChar(uint8_t c) { return c == '\t' || (c >= 32 && c != 127); }
uint8_t lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c; }
bool equalsNoCase(const uint8_t* p, uint32_t n, const char* word) {
  uint32_t len = uint32_t(std::strlen(word));
  if (n != len) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (lower(p[i]) != uint8_t(word[i])) return false;
  return true;
}

}  // namespace

void KRHttpResponseParser::reset() { *this = KRHttpResponseParser(limits_); }

KRStatus KRHttpResponseParser::fail() {
  state_ = State::kFailed;
  pending_.clear();
  return kKRErrGeneral;
}

KRHttpResponseParser::Line KRHttpResponseParser::readLine(KRCursor& in, uint32_t limit, const uint8_t** line,
                                                          uint32_t* length) {
  size_t avail = in.remaining();
  const uint8_t* start = in.data() + in.position();
  const void* lf = avail ? std::memchr(start, '\n', avail) : nullptr;
  // Without a line feed, limit bytes already mean too long, since the line feed would be one more.
  // This stops an endless line from growing pending_.
  if (!lf) return (avail > 0 && avail >= limit) ? Line::kTooLong : Line::kNeedMore;
  size_t k = size_t(static_cast<const uint8_t*>(lf) - start);
  if (k + 1 > limit) return Line::kTooLong;
  in.skip(k + 1);
  // The carriage return is optional, so CRLF and a bare LF both end a line. The returned pointer
  // aims into the cursor's data and is not a copy.
  if (k > 0 && start[k - 1] == '\r') --k;
  *line = start;
  *length = uint32_t(k);
  return Line::kLine;
}

bool KRHttpResponseParser::parseStatusLine(const uint8_t* p, uint32_t n) {
  // HTTP/1.x SP 3DIGIT [SP reason]
  if (n < 12 || std::memcmp(p, "HTTP/1.", 7) != 0 || !isDigit(p[7]) || p[8] != ' ') return false;
  if (!isDigit(p[9]) || !isDigit(p[10]) || !isDigit(p[11])) return false;
  uint16_t code = uint16_t((p[9] - '0') * 100 + (p[10] - '0') * 10 + (p[11] - '0'));
  if (code < 100 || code > 599) return false;
  // At exactly 12 bytes, as in "HTTP/1.1 200", the reason and its space are absent, which is
  // accepted.
  if (n > 12 && p[12] != ' ') return false;
  for (uint32_t i = 13; i < n; ++i)
    if (!isTextChar(p[i])) return false;
  httpStatus_ = code;
  return true;
}

bool KRHttpResponseParser::parseField(const uint8_t* p, uint32_t n, bool trailer) {
  // The count runs on through interim responses and trailers, so one limit covers them all
  // together.
  if (++fields_ > limits_.maxHeaderFields) return false;
  uint32_t colon = 0;
  while (colon < n && p[colon] != ':') {
    if (!isTokenChar(p[colon])) return false;  // also refuses folded lines and space before ':'
    ++colon;
  }
  if (colon == 0 || colon == n) return false;
  uint32_t v = colon + 1, end = n;
  while (v < end && isSpace(p[v])) ++v;
  while (end > v && isSpace(p[end - 1])) --end;
  for (uint32_t i = v; i < end; ++i)
    if (!isTextChar(p[i])) return false;
  if (trailer) return true;  // trailer fields are checked and dropped
  const uint8_t* value = p + v;
  uint32_t valueLength = end - v;
  if (equalsNoCase(p, colon, "content-length")) {
    // Ten digits are at most 9999999999, which fits 64 bits, so the sum cannot wrap before it is
    // compared with the limit; only then is it narrowed to 32 bits.
    if (valueLength == 0 || valueLength > 10) return false;
    uint64_t length = 0;
    for (uint32_t i = 0; i < valueLength; ++i) {
      if (!isDigit(value[i])) return false;
      length = length * 10 + (value[i] - '0');
    }
    if (length > limits_.maxBodyBytes) return false;
    // A repeated Content-Length is accepted if it gives the same value; two different lengths
    // would leave the end of the body ambiguous.
    if (hasLength_ && length_ != uint32_t(length)) return false;
    hasLength_ = true;
    length_ = uint32_t(length);
  } else if (equalsNoCase(p, colon, "transfer-encoding")) {
    // Only "chunked" is understood; any other coding cannot be framed.
    if (chunked_ || !equalsNoCase(value, valueLength, "chunked")) return false;
    chunked_ = true;
  }
  return true;
}

bool KRHttpResponseParser::endOfHeaders() {
  if (httpStatus_ < 200) {
    // An interim response: the real one follows. Switching protocols is
    // nothing this client asked for.
    if (httpStatus_ == 101 || chunked_ || hasLength_) return false;
    state_ = State::kStatusLine;
    return true;
  }
  if (httpStatus_ == 204 || httpStatus_ == 304)
    state_ = State::kDone;
  else if (chunked_)  // chunking wins over a Content-Length
    state_ = State::kChunkSize;
  else if (hasLength_) {
    left_ = length_;
    state_ = length_ ? State::kBodyLength : State::kDone;
  } else
    state_ = State::kBodyUntilClose;
  return true;
}

KRStatus KRHttpResponseParser::feed(const uint8_t* data, uint32_t size, KRChunkQueue& body) {
  if (state_ == State::kFailed) return kKRErrGeneral;
  if (state_ == State::kDone || size == 0 || !data) return kKROk;
  pending_.insert(pending_.end(), data, data + size);
  // The cursor points into pending_, so pending_ must not change until the loop is over.
  KRCursor in(pending_.data(), pending_.size());

  // Body bytes of this call go into one buffer; they cannot outnumber the
  // bytes held.
  std::unique_ptr<uint8_t[]> out;
  uint32_t outSize = 0;
  auto takeBody = [&](uint32_t n) -> KRStatus {
    // bodyTotal_ never exceeds maxBodyBytes, so the subtraction cannot wrap, where adding n to the
    // total could.
    if (n > limits_.maxBodyBytes - bodyTotal_) return kKRErrGeneral;
    if (!out) {
      out.reset(new (std::nothrow) uint8_t[pending_.size()]);
      if (!out) return kKRErrNoMemory;
    }
    in.copy(out.get() + outSize, n);
    outSize += n;
    bodyTotal_ += n;
    return kKROk;
  };

  KRStatus status = kKROk;
  bool more = true;
  while (more && status == kKROk) {
    const uint8_t* line = nullptr;
    uint32_t length = 0;
    switch (state_) {
      case State::kStatusLine:
      case State::kHeaders:
      case State::kTrailers: {
        // readLine accepts no line longer than this budget, so headerBytes_ cannot pass the
        // maximum and the subtraction stays in range.
        uint32_t budget = limits_.maxHeaderBytes - headerBytes_;
        size_t before = in.position();
        Line r = readLine(in, budget, &line, &length);
        if (r == Line::kNeedMore) {
          more = false;
          break;
        }
        if (r == Line::kTooLong) {
          status = kKRErrGeneral;
          break;
        }
        headerBytes_ += uint32_t(in.position() - before);
        if (std::memchr(line, '\r', length)) {  // a bare CR inside a line
          status = kKRErrGeneral;
        } else if (state_ == State::kStatusLine) {
          if (!parseStatusLine(line, length)) status = kKRErrGeneral;
          hasLength_ = chunked_ = false;
          state_ = State::kHeaders;
        } else if (length == 0) {
          if (state_ == State::kTrailers)
            state_ = State::kDone;
          else if (!endOfHeaders())
            status = kKRErrGeneral;
        } else if (!parseField(line, length, state_ == State::kTrailers)) {
          status = kKRErrGeneral;
        }
        break;
      }
      case State::kBodyLength:
      case State::kChunkData: {
        // left_ carries over between calls: with left_ 100 and 60 bytes held, 60 are taken and the
        // next call continues with 40.
        uint32_t n = in.remaining() < left_ ? uint32_t(in.remaining()) : left_;
        if (n == 0) {
          more = false;
          break;
        }
        status = takeBody(n);
        left_ -= n;
        if (left_ == 0) state_ = state_ == State::kBodyLength ? State::kDone : State::kChunkEnd;
        break;
      }
      case State::kBodyUntilClose: {
        uint32_t n = uint32_t(in.remaining());
        if (n == 0) {
          more = false;
          break;
        }
        status = takeBody(n);
        break;
      }
      case State::kChunkSize: {
        Line r = readLine(in, kMaxChunkLine, &line, &length);
        if (r == Line::kNeedMore) {
          more = false;
          break;
        }
        // A too-long line leaves length at 0, so digits stays 0 and good is false below. The scan
        // reads a ninth digit just to refuse it, as eight fill 32 bits. "1a;x" gives digits 2 and
        // chunk 26.
        uint32_t i = 0;
        uint64_t chunk = 0;
        while (i < length && hexValue(line[i]) >= 0 && i < 9) chunk = chunk * 16 + uint32_t(hexValue(line[i++]));
        uint32_t digits = i;
        while (i < length && isSpace(line[i])) ++i;
        bool good = r == Line::kLine && digits > 0 && digits <= 8 && (i == length || line[i] == ';');
        for (; good && i < length; ++i) good = isTextChar(line[i]);
        if (!good || chunk > limits_.maxBodyBytes - bodyTotal_) {
          status = kKRErrGeneral;
          break;
        }
        left_ = uint32_t(chunk);
        state_ = left_ ? State::kChunkData : State::kTrailers;
        break;
      }
      case State::kChunkEnd: {
        // With only a CR held, nothing is consumed, so the pair is read together on the next call.
        if (!in.has(1) || (in.data()[in.position()] == '\r' && !in.has(2))) {
          more = false;
          break;
        }
        uint8_t c = in.u8();
        if (c == '\r') c = in.u8();
        if (c != '\n') status = kKRErrGeneral;
        state_ = State::kChunkSize;
        break;
      }
      case State::kDone:
      case State::kFailed:
        more = false;
        break;
    }
  }
  // Body bytes read before an error in the same call are still delivered; the returned status
  // tells of the failure.
  if (outSize) body.append(outSize, std::move(out));
  if (status != kKROk) {
    fail();
    return status;
  }
  // Once done, extra bytes are dropped. Otherwise only the consumed bytes go, so half a line is
  // scanned again with what arrives next.
  if (state_ == State::kDone)
    pending_.clear();
  else
    pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(in.position()));
  return kKROk;
}

KRStatus KRHttpResponseParser::finish() {
  // Only this framing may end by closing; in any other unfinished state the response was cut short
  // and fails, even with no bytes pending.
  if (state_ == State::kBodyUntilClose) state_ = State::kDone;
  if (state_ == State::kDone) return kKROk;
  return fail();
}
