/*
 * Holds received bytes as owned chunks that can be read across chunk borders, dropped from the
 * front or joined. Every change to the chunks keeps total_ equal to the sum of their sizes,
 * because flatten sizes its new buffer from it. Zero-size chunks never enter through append.
 */
#include "platform/net/kr_http_queue.h"

#include <cstring>
#include <new>

void KRChunkQueue::append(uint32_t size, std::unique_ptr<uint8_t[]> buffer) {
  if (size == 0 || !buffer) return;
  chunks_.push_back(Chunk{size, std::move(buffer)});
  total_ += size;
}

void KRChunkQueue::clear() {
  chunks_.clear();
  total_ = 0;
}

uint32_t KRChunkQueue::copyOut(uint32_t offset, uint32_t count, uint8_t* out) const {
  uint32_t copied = 0;
  for (const Chunk& c : chunks_) {
    if (copied == count) break;
    // Only the first chunk used starts part-way in: offset 5 over sizes 3 and 4 skips 3, then
    // starts at 2.
    if (offset >= c.size) {
      offset -= c.size;
      continue;
    }
    uint32_t n = c.size - offset;
    if (n > count - copied) n = count - copied;
    std::memcpy(out + copied, c.data.get() + offset, n);
    copied += n;
    offset = 0;
  }
  return copied;
}

void KRChunkQueue::consume(uint32_t n) {
  while (n > 0 && !chunks_.empty() && chunks_.front().size <= n) {
    n -= chunks_.front().size;
    total_ -= chunks_.front().size;
    chunks_.pop_front();
  }
  if (n > 0 && !chunks_.empty()) {
    Chunk& c = chunks_.front();
    std::memmove(c.data.get(), c.data.get() + n, c.size - n);
    c.size -= n;
    total_ -= n;
  }
}

KRStatus KRChunkQueue::flatten() {
  if (chunks_.size() <= 1) return kKROk;
  std::unique_ptr<uint8_t[]> joined(new (std::nothrow) uint8_t[total_]);
  if (!joined) return kKRErrNoMemory;
  // clear() zeroes total_, so the size is saved first.
  uint32_t size = total_;
  copyOut(0, size, joined.get());
  clear();
  append(size, std::move(joined));
  return kKROk;
}
