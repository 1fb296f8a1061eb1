/*
 * Lets Tremor read a Vorbis stream held in memory as if it were a file, and hands its samples out
 * as mono. open() points base, read and end at the data before it calls Tremor, because the
 * callbacks work from those pointers while the stream is being opened. The compressed bytes are
 * not copied, so they must outlive the open stream.
 */
#include "audio/au_ogg.h"

#include <cstdio>
#include <cstring>

size_t AuOggStream::memRead(void* buffer, size_t size, size_t count, void* source) {
  auto* s = static_cast<AuOggStream*>(source);
  if (!s || !buffer || size == 0 || s->read >= s->end) return 0;
  size_t left = size_t(s->end - s->read);
  size_t items = count;
  // Comparing by division keeps size * count from overflowing. With 10 bytes left, size 4 and
  // count 5 give 2 items, 8 bytes.
  if (items > left / size) items = left / size;
  size_t n = items * size;
  if (n) std::memcpy(buffer, s->read, n);
  s->read += n;
  return items;
}

int AuOggStream::memSeek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<AuOggStream*>(source);
  if (!s) return -1;
  ogg_int64_t size = s->end - s->base;
  ogg_int64_t from;
  switch (whence) {
    case SEEK_SET: from = 0; break;
    case SEEK_CUR: from = s->read - s->base; break;
    case SEEK_END: from = size; break;
    default: return -1;
  }
  // A target outside the data is refused rather than followed.
  if (offset < -from || offset > size - from) return -1;
  s->read = s->base + (from + offset);
  return 0;
}

int AuOggStream::memClose(void*) { return 0; }

long AuOggStream::memTell(void* source) {
  auto* s = static_cast<AuOggStream*>(source);
  return s ? long(s->read - s->base) : -1;
}

bool AuOggStream::open(const uint8_t* data, uint32_t size) {
  close();
  if (!data || size == 0) return false;
  base = read = data;
  end = data + size;
  ov_callbacks cb{memRead, memSeek, memClose, memTell};
  if (ov_open_callbacks(this, &file, nullptr, 0, cb) < 0) {
    // A failed open has released what it made.
    base = read = end = nullptr;
    return false;
  }
  // Set before the format check, so that close() on the refusal path clears the Tremor state.
  isOpen = true;
  vorbis_info* info = ov_info(&file, -1);
  if (!info || info->rate <= 0 || info->rate > 0xFFFF || info->channels < 1 || info->channels > 255) {
    close();
    return false;
  }
  rate = info->rate;
  channels = info->channels;
  return true;
}

void AuOggStream::close() {
  if (isOpen) ov_clear(&file);
  isOpen = false;
  base = read = end = nullptr;
  rate = 0;
  channels = 0;
}

long AuOggStream::readMono(int16_t* out, int bytes) {
  if (!isOpen) return OV_EINVAL;
  int bitstream = 0;
  long n = ov_read(&file, reinterpret_cast<char*>(out), bytes, &bitstream);
  if (n <= 0) return n;
  n &= ~1L;
  // The link just read from may have its own channel count.
  vorbis_info* info = ov_info(&file, -1);
  int ch = info && info->channels >= 1 ? info->channels : 1;
  if (ch > 1) {
    long frames = (n / 2) / ch;
    for (long f = 0; f < frames; ++f) {
      int32_t sum = 0;
      for (int c = 0; c < ch; ++c) sum += out[f * ch + c];
      // Mixing in place works because frame f is written at or before the first sample still to be
      // read, f * ch. A stereo pair 100, 201 becomes 150.
      out[f] = int16_t(sum / ch);
    }
    n = frames * 2;
  }
  return n;
}

bool AuOggStream::rewind() { return isOpen && ov_pcm_seek(&file, 0) == 0; }
