// Byte-order helpers and the bounded cursor through which every reader of
// outside data goes. Records keep an explicit byte order: call be:: or le::,
// never copy a struct over raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace be {
inline uint16_t u16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t u32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline int16_t i16(const uint8_t* p) { return int16_t(u16(p)); }
inline int32_t i32(const uint8_t* p) { return int32_t(u32(p)); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
}  // namespace be

namespace le {
inline uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int16_t i16(const uint8_t* p) { return int16_t(u16(p)); }
inline int32_t i32(const uint8_t* p) { return int32_t(u32(p)); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
}  // namespace le

// A read cursor over a byte range it does not own. Every read is checked
// against the end; a read that does not fit fails, leaves the position where
// it was and sets the sticky failure flag, so a parser may read a whole
// header and test ok() once.
class KRCursor {
 public:
  KRCursor() = default;
  KRCursor(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  size_t size() const { return size_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == size_; }
  const uint8_t* data() const { return data_; }

  // Moves to an absolute offset; an offset past the end fails.
  bool seek(size_t offset) {
    if (offset > size_) return fail();
    pos_ = offset;
    return true;
  }
  bool skip(size_t n) {
    if (n > remaining()) return fail();
    pos_ += n;
    return true;
  }
  // Whether n more bytes can be read from here.
  bool has(size_t n) const { return n <= remaining(); }

  // A pointer to the next n bytes, or null when they do not fit; the
  // position moves past them on success.
  const uint8_t* bytes(size_t n) {
    if (n > remaining()) {
      fail();
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool copy(void* out, size_t n) {
    const uint8_t* p = bytes(n);
    if (!p) return false;
    if (n) std::memcpy(out, p, n);
    return true;
  }
  // A cursor over the next n bytes (the parent moves past them).
  KRCursor sub(size_t n) {
    const uint8_t* p = bytes(n);
    return p ? KRCursor(p, n) : KRCursor();
  }

  uint8_t u8() { return read<1>([](const uint8_t* p) { return p[0]; }); }
  int8_t i8() { return int8_t(u8()); }
  uint16_t be16() { return read<2>(be::u16); }
  uint32_t be32() { return read<4>(be::u32); }
  uint16_t le16() { return read<2>(le::u16); }
  uint32_t le32() { return read<4>(le::u32); }
  int16_t bei16() { return int16_t(be16()); }
  int32_t bei32() { return int32_t(be32()); }
  int16_t lei16() { return int16_t(le16()); }
  int32_t lei32() { return int32_t(le32()); }

 private:
  template <size_t N, typename F>
  auto read(F f) -> decltype(f(nullptr)) {
    if (N > remaining()) {
      fail();
      return 0;
    }
    auto v = f(data_ + pos_);
    pos_ += N;
    return v;
  }
  bool fail() {
    ok_ = false;
    return false;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

// A four-character code from its text, most significant byte first.
constexpr uint32_t KRFourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
