// The serialisation stream over arbitrary data. The input is a version, a
// program of field operations (each byte: operation and count) and the
// data they read. The program runs reading from memory and through a
// resource database; what a clean read gave is written back into a buffer
// of the measured size and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/bytes.h"
#include "krf/core/krf_stream.h"

namespace {

// Resource access over a bounded buffer, as the database wrapper gives it.
class BufferDatabase : public KRStreamDatabase {
 public:
  BufferDatabase(uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t get8(const uint8_t* d, uint32_t at) override { return check(d, at, 1) ? d[at] : 0; }
  uint16_t get16(const uint8_t* d, uint32_t at) override { return check(d, at, 2) ? be::u16(d + at) : 0; }
  uint32_t get32(const uint8_t* d, uint32_t at) override { return check(d, at, 4) ? be::u32(d + at) : 0; }
  KRStatus put8(const uint8_t* d, uint32_t at, uint8_t v) override {
    if (check(d, at, 1)) data_[at] = v;
    return 0;
  }
  KRStatus put16(const uint8_t* d, uint32_t at, uint16_t v) override {
    if (check(d, at, 2)) be::put16(data_ + at, v);
    return 0;
  }
  KRStatus put32(const uint8_t* d, uint32_t at, uint32_t v) override {
    if (check(d, at, 4)) be::put32(data_ + at, v);
    return 0;
  }

 private:
  // The stream must never ask for bytes outside its data.
  bool check(const uint8_t* d, uint32_t at, uint32_t width) {
    if (d != data_ || uint64_t(at) + width > size_) std::abort();
    return true;
  }
  uint8_t* data_;
  size_t size_;
};

struct Values {
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> words;
  std::vector<uint32_t> longs;
  std::vector<char16_t*> strings;
  ~Values() {
    for (char16_t* s : strings) delete[] s;
  }
};

// One operation's fields: taken from `in` (when writing) at `at`, passed
// to the stream, and what they hold afterwards appended to `out`.
template <typename T, typename Stored, typename Call>
KRStatus fields(uint32_t count, std::vector<Stored>& out, const std::vector<Stored>* in, size_t& at, Call call) {
  std::vector<T> f(count);
  if (in)
    for (uint32_t k = 0; k < count; ++k) f[k] = T((*in)[at + k]);
  KRStatus st = call(f.data());
  for (T v : f) out.push_back(Stored(v));
  at += count;
  return st;
}

// Runs the program; every field read lands in `out`, every field written
// comes from `in`. The first failure ends it.
KRStatus run(KRStream* s, const uint8_t* program, size_t n, Values& out, const Values* in) {
  size_t b = 0, w = 0, l = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t count = program[i] >> 3;
    uint16_t minVersion = uint16_t(program[i] & 1 ? 5 : 1);
    const std::vector<uint8_t>* inBytes = in ? &in->bytes : nullptr;
    const std::vector<uint16_t>* inWords = in ? &in->words : nullptr;
    KRStatus st = 0;
    switch (program[i] & 7) {
      case 0:
      case 1:
        st = fields<uint8_t>(count, out.bytes, inBytes, b,
                             [&](uint8_t* f) { return KRStreamSerialiseBytes(s, f, count, minVersion); });
        break;
      case 2:
        st = fields<uint16_t>(count, out.words, inWords, w,
                              [&](uint16_t* f) { return KRStreamSerialiseWords(s, f, count, 1); });
        break;
      case 3:
        st = fields<uint32_t>(count, out.longs, in ? &in->longs : nullptr, l,
                              [&](uint32_t* f) { return KRStreamSerialiseLongs(s, f, count, 1); });
        break;
      case 4:
        st = fields<uint8_t>(count, out.bytes, inBytes, b,
                             [&](uint8_t* f) { return KRStreamSerialiseBuffer(s, f, count, 1); });
        break;
      case 5:
        st = fields<char16_t>(count, out.words, inWords, w,
                              [&](char16_t* f) { return KRStreamSerialiseChars(s, f, count, 1); });
        break;
      case 6: {
        char16_t* text = nullptr;
        st = KRStreamSerialiseCountedString(s, &text, 1);
        out.strings.push_back(text);
        break;
      }
      default:
        (void)KRStreamDirection(s);
        break;
    }
    // A field newer than the stream is refused alone; the rest goes on.
    if (st < 0 && st != kKRErrVersion) return st;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KRCursor in(data, size);
  uint16_t version = in.u8() % 6;
  uint8_t programSize = in.u8();
  if (!in.ok()) return 0;
  size_t n = programSize < in.remaining() ? programSize : in.remaining();
  const uint8_t* program = in.bytes(n);
  size_t dataSize = in.remaining() < 0xFFFF ? in.remaining() : 0xFFFF;
  // An exact-size copy, so that a read past its end shows.
  const uint8_t* rest = in.bytes(dataSize);
  std::vector<uint8_t> bytes(rest, rest + dataSize);

  Values read;
  KRStream r = KRStream::readMemory(bytes.data(), uint16_t(bytes.size()), version);
  KRStatus st = run(&r, program, n, read, nullptr);
  if (r.position > bytes.size() && st == 0) std::abort();

  std::vector<uint8_t> copy = bytes;
  BufferDatabase db(copy.data(), copy.size());
  Values viaDb;
  KRStream rd = KRStream::resource(&db, copy.data(), uint16_t(copy.size()), false, version);
  if (run(&rd, program, n, viaDb, nullptr) != st) std::abort();
  if (viaDb.bytes != read.bytes || viaDb.words != read.words || viaDb.longs != read.longs) std::abort();
  if (st < 0) return 0;
  // A counted string is always written empty, so what follows it moves.
  for (char16_t* text : read.strings)
    if (text) return 0;

  // Written into a buffer of the measured size, the fields read back equal.
  Values measured;
  KRStream m = KRStream::measure(version);
  if (run(&m, program, n, measured, &read) != 0 || m.position != r.position) std::abort();
  std::vector<uint8_t> out(m.position);
  Values written;
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), version);
  if (run(&w, program, n, written, &read) != 0 || w.position != m.position) std::abort();
  Values again;
  KRStream r2 = KRStream::readMemory(out.data(), uint16_t(out.size()), version);
  if (run(&r2, program, n, again, nullptr) != 0) std::abort();
  if (again.bytes != read.bytes || again.words != read.words || again.longs != read.longs) std::abort();
  return 0;
}
