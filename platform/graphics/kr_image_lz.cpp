// The three-stream LZ decompressor: an action stream says what to do, an
// instruction stream holds back-reference offsets and a data stream holds
// literal bytes. Every read and write is bounded; a stream that would reach
// outside its buffers is refused.
#include "platform/graphics/kr_image.h"

namespace {

struct Stream {
  const uint8_t* p;
  uint32_t left;
  bool u8(uint8_t& v) {
    if (left < 1) return false;
    v = *p++;
    --left;
    return true;
  }
  bool be16(uint32_t& v) {
    if (left < 2) return false;
    v = (uint32_t(p[0]) << 8) | p[1];
    p += 2;
    left -= 2;
    return true;
  }
};

}  // namespace

int32_t KRLzUnpackedSize(const uint8_t* input, uint32_t inputLength) {
  KRLzHeader h;
  if (!input || !KRReadLzHeader(input, inputLength, &h)) return -1;
  if (h.unpackedSize > 0x7FFFFFFFu) return -1;
  return int32_t(h.unpackedSize);
}

int32_t decompress(const uint8_t* input, uint8_t* output, uint32_t inputLength, uint32_t outputCapacity) {
  KRLzHeader h;
  if (!input || !KRReadLzHeader(input, inputLength, &h)) return -1;
  if (h.unpackedSize > 0x7FFFFFFFu || h.unpackedSize > outputCapacity) return -1;
  if (h.unpackedSize && !output) return -1;
  Stream act{input + h.headerLength, h.actionLength};
  Stream ins{act.p + h.actionLength, h.instructionLength};
  Stream dat{ins.p + h.instructionLength, h.dataLength};
  const uint32_t end = h.unpackedSize;
  uint32_t pos = 0;

  // Literal bytes from the data stream.
  auto literals = [&](uint32_t n) {
    if (n > dat.left || n > end - pos) return false;
    for (uint32_t i = 0; i < n; ++i) output[pos++] = *dat.p++;
    dat.left -= n;
    return true;
  };
  // n bytes from output offset src, forward one byte at a time, so that an
  // overlapping source repeats what it has just written. The source must lie
  // in bytes already written.
  auto copy = [&](uint32_t src, uint32_t n) {
    if (n == 0) return true;
    if (src >= pos || n > end - pos) return false;
    for (uint32_t i = 0; i < n; ++i) output[pos++] = output[src + i];
    return true;
  };

  uint8_t a;
  while (act.u8(a)) {
    if (a == 0) {
      if (!literals(1)) return -1;
    } else if (a == 1) {
      uint8_t n;
      if (!act.u8(n)) return -1;
      if (n >= 3) {
        if (!literals(n)) return -1;
      } else if (n == 0) {
        uint8_t c;
        if (!act.u8(c)) return -1;
        if (c >= 4) {
          uint8_t v;
          if (!dat.u8(v) || c > end - pos) return -1;
          for (uint32_t i = 0; i < c; ++i) output[pos++] = v;
        }
      }
    } else if (a == 2) {
      uint8_t n;
      if (!act.u8(n)) return -1;
      uint32_t length = n, offset;
      if (n < 3 && !act.be16(length)) return -1;
      if (!ins.be16(offset) || !copy(offset, length)) return -1;
    } else {
      uint8_t d;
      if (!ins.u8(d)) return -1;
      uint32_t length, back;
      if (a <= d) {
        length = a;
        back = d;
      } else {
        length = d;
        back = 511u - a;
      }
      if (length && back > pos) return -1;  // reaches before the output
      if (!copy(pos - back, length)) return -1;
    }
  }
  if (pos != end) return -1;
  return int32_t(end);
}
