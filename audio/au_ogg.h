// Internal to the audio engine: an Ogg Vorbis stream decoded from memory
// through Tremor's callbacks.
#pragma once

#include <tremor/ivorbisfile.h>

#include <cstdint>

struct AuOggStream {
  OggVorbis_File file{};
  bool isOpen = false;
  // The compressed data in memory: base, read position, end.
  const uint8_t* base = nullptr;
  const uint8_t* read = nullptr;
  const uint8_t* end = nullptr;
  long rate = 0;
  int channels = 0;
  // The decode buffer of a playing voice: 1024 bytes of 16-bit samples.
  static constexpr int kDecodeBytes = 1024;
  int16_t decoded[kDecodeBytes / 2] = {};
  uint32_t decodedBytes = 0;

  AuOggStream() = default;
  AuOggStream(const AuOggStream&) = delete;
  AuOggStream& operator=(const AuOggStream&) = delete;
  ~AuOggStream() { close(); }

  // Opens the stream over [data, data + size); false when it is not a
  // Vorbis stream Tremor can open, or its rate or channel count is unusable.
  bool open(const uint8_t* data, uint32_t size);
  void close();
  // Decodes up to `bytes` bytes of 16-bit samples into `out`, mixed down to
  // one channel. Answers the bytes written (even), 0 at the end of the
  // stream, or a negative Tremor error.
  long readMono(int16_t* out, int bytes);
  bool rewind();

  static size_t memRead(void* buffer, size_t size, size_t count, void* source);
  static int memSeek(void* source, ogg_int64_t offset, int whence);
  static int memClose(void* source);
  static long memTell(void* source);
};
