// The received data of an HTTP request: a queue of owned byte chunks with
// their total.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "host/kr_types.h"

class KRChunkQueue {
 public:
  struct Chunk {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data;
  };

  uint32_t total() const { return total_; }
  uint32_t chunkCount() const { return uint32_t(chunks_.size()); }
  const Chunk& chunk(uint32_t i) const { return chunks_[i]; }

  // Takes over a buffer of size bytes; an empty one is simply freed.
  void append(uint32_t size, std::unique_ptr<uint8_t[]> buffer);
  void clear();
  // Copies up to count bytes from offset on, across chunks; the count copied.
  uint32_t copyOut(uint32_t offset, uint32_t count, uint8_t* out) const;
  // Removes n bytes from the front: whole chunks while they are no longer
  // than what is left of n, then the next chunk loses the rest.
  void consume(uint32_t n);
  // Joins every chunk into one; kKRErrNoMemory leaves the queue as it was.
  KRStatus flatten();

 private:
  std::deque<Chunk> chunks_;
  uint32_t total_ = 0;
};
