/*
 * Moves values between memory and a stream, with one set of functions for reading, writing and
 * measuring; the stream's mode picks the direction. The public functions go through two templates,
 * which check the version and the bounds, call transfer for each element and advance the position
 * themselves. Measuring touches no data and only moves the position, so running the same calls in
 * that mode gives a record's size. The templates differ on failure: arrays stop at the failing
 * element, runs still move past their full length.
 */
#include "krf/core/krf_stream.h"

#include <new>

#include "host/bytes.h"

namespace {

bool reading(const KRStream* s) { return s->mode == kKRStreamReadResource || s->mode == kKRStreamReadMemory; }
bool known(const KRStream* s) { return s->mode <= kKRStreamWriteMemory; }

// One element of 1, 2 or 4 bytes at the stream position, in the stream's
// mode; the caller has checked that it fits.
KRStatus transfer(KRStream* s, uint32_t& value, int width) {
  uint32_t at = s->position;
  switch (s->mode) {
    case kKRStreamReadResource:
      value = width == 1 ? s->database->get8(s->data, at)
              : width == 2 ? s->database->get16(s->data, at)
                           : s->database->get32(s->data, at);
      return 0;
    case kKRStreamWriteResource:
      // Writes to a resource pass on the status of the put call, whereas the read cases report
      // success.
      return width == 1 ? s->database->put8(s->data, at, uint8_t(value))
             : width == 2 ? s->database->put16(s->data, at, uint16_t(value))
                          : s->database->put32(s->data, at, value);
    case kKRStreamReadMemory:
      value = width == 1 ? s->data[at] : width == 2 ? be::u16(s->data + at) : be::u32(s->data + at);
      return 0;
    case kKRStreamWriteMemory:
      if (width == 1) s->data[at] = uint8_t(value);
      else if (width == 2) be::put16(s->data + at, uint16_t(value));
      else be::put32(s->data + at, value);
      return 0;
    default:
      return kKRErrGeneral;
  }
}

bool usable(const KRStream* s) {
  // Measuring needs neither data nor a database, so it is accepted before those checks.
  if (s->mode == kKRStreamMeasure) return true;
  if (!known(s)) return false;
  // Null data is accepted only with size 0, where the bounds check turns down an element before it
  // is touched.
  if (!s->data && s->size) return false;
  if ((s->mode == kKRStreamReadResource || s->mode == kKRStreamWriteResource) && !s->database) return false;
  return true;
}

// Arrays of u8, u16 and u32: stop at the first element that does not fit;
// the earlier ones stay transferred and counted.
template <typename T>
KRStatus serialiseArray(KRStream* s, T* fields, uint32_t count, uint16_t minVersion) {
  constexpr int width = sizeof(T);
  if (minVersion > s->version) return kKRErrVersion;
  if (s->mode == kKRStreamMeasure) {
    s->position = uint16_t(s->position + count * width);
    return 0;
  }
  if (!usable(s)) return kKRErrGeneral;
  for (uint32_t i = 0; i < count; ++i) {
    // Widened to 32 bits so the sum cannot wrap. With size 6 and three longs from position 0, the
    // first ends at 4 and is moved; the second would end at 8, so the call fails with the position
    // left at 4.
    if (uint32_t(s->position) + width > s->size) return kKRErrOverrun;
    uint32_t v = fields[i];
    KRStatus st = transfer(s, v, width);
    if (st < 0) return st;
    // Only reading stores back, so writing leaves the caller's fields untouched.
    if (reading(s)) fields[i] = T(v);
    s->position = uint16_t(s->position + width);
  }
  return 0;
}

// Runs of bytes or characters: every element that fits is transferred, and
// the position moves past the whole run whatever happened.
template <typename T>
KRStatus serialiseRun(KRStream* s, T* items, uint32_t n, uint16_t minVersion) {
  constexpr int width = sizeof(T);
  if (minVersion > s->version) return kKRErrVersion;
  uint32_t start = s->position;
  if (s->mode != kKRStreamMeasure) {
    // This return and the version check above leave the position where it was.
    if (!usable(s)) return kKRErrGeneral;
    KRStatus result = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t at = start + i * width;
      if (at + width > s->size) {
        result = kKRErrOverrun;
        break;
      }
      s->position = uint16_t(at);
      uint32_t v = items[i];
      KRStatus st = transfer(s, v, width);
      // The first error is kept and the loop goes on, so later elements are still tried.
      if (st < 0 && result == 0) result = st;
      if (reading(s)) items[i] = T(v);
    }
    // A run of 10 bytes at position 4 in a stream of size 8 moves 4 bytes, reports the overrun and
    // leaves the position at 14.
    s->position = uint16_t(start + n * width);
    return result;
  }
  s->position = uint16_t(start + n * width);
  return 0;
}

}  // namespace

KRStatus KRStreamSerialiseBytes(KRStream* s, uint8_t* fields, uint32_t count, uint16_t minVersion) {
  return serialiseArray(s, fields, count, minVersion);
}

KRStatus KRStreamSerialiseWords(KRStream* s, uint16_t* fields, uint32_t count, uint16_t minVersion) {
  return serialiseArray(s, fields, count, minVersion);
}

KRStatus KRStreamSerialiseLongs(KRStream* s, uint32_t* fields, uint32_t count, uint16_t minVersion) {
  return serialiseArray(s, fields, count, minVersion);
}

KRStatus KRStreamSerialiseBuffer(KRStream* s, void* buffer, uint32_t n, uint16_t minVersion) {
  return serialiseRun(s, static_cast<uint8_t*>(buffer), n, minVersion);
}

KRStatus KRStreamSerialiseChars(KRStream* s, char16_t* chars, uint32_t n, uint16_t minVersion) {
  // Both types are 16 bits wide, so 5 characters take 10 bytes.
  return serialiseRun(s, reinterpret_cast<uint16_t*>(chars), n, minVersion);
}

KRStatus KRStreamSerialiseCountedString(KRStream* s, char16_t** string, uint16_t minVersion) {
  if (minVersion > s->version) return kKRErrVersion;
  if (!reading(s)) {
    // The length is always stored as 0, so a record's size never depends
    // on the text it holds.
    uint16_t zero = 0;
    // Writing and measuring both advance by these 2 bytes, and the caller's string is not looked
    // at.
    return KRStreamSerialiseWords(s, &zero, 1, minVersion);
  }
  uint16_t length = 0;
  KRStatus st = KRStreamSerialiseWords(s, &length, 1, minVersion);
  if (st < 0) return st;
  // The old text is freed only once the length has been read, so a failure there leaves it in
  // place. It must be null or come from new[].
  delete[] *string;
  *string = nullptr;
  // A stored length of 0 gives a null pointer, not an empty string.
  if (length == 0) return 0;
  char16_t* text = new (std::nothrow) char16_t[size_t(length) + 1];
  if (!text) return kKRErrNoMemory;
  // Clears the terminator as well: length 5 fills 6 characters. If the read below stops early, the
  // rest of the text stays zero.
  for (uint32_t i = 0; i <= length; ++i) text[i] = 0;
  st = KRStreamSerialiseChars(s, text, length, minVersion);
  text[length] = 0;
  *string = text;
  // The text goes to the caller even when the read failed, so the caller owns it whatever the
  // status.
  return st;
}

int KRStreamDirection(const KRStream* s) {
  if (s->mode == kKRStreamReadResource || s->mode == kKRStreamReadMemory) return 1;
  if (s->mode == kKRStreamWriteResource || s->mode == kKRStreamWriteMemory) return 2;
  // Any other mode, measuring included, comes back as its own number.
  return int(s->mode);
}
