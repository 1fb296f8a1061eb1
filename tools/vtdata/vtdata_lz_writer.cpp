// The three-stream LZ compressor: greedy matching over hash chains, choosing
// among near references (up to 255 back), far references (256 to 508 back),
// references by absolute offset into the first 64 KiB, byte runs and
// literals, whichever saves the most.
#include <algorithm>
#include <cstring>

#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

namespace {
constexpr int kHashBits = 15;
constexpr int kChainDepth = 48;

// Yields an index into head: the three bytes are multiplied modulo 2^32 and the top 15 bits kept,
// so the result is below 32768. It reads p[0] to p[2], so callers must have two bytes left after
// p.
inline uint32_t hash3(const uint8_t* p) {
  return ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> (32 - kHashBits);
}
}  // namespace

// Each step appends to action, instruction and data streams, which are joined in that order behind
// the header. Empty input gives the header alone.
std::vector<uint8_t> lzCompress(const uint8_t* in, uint32_t n) {
  std::vector<uint8_t> act, ins, dat;
  std::vector<int32_t> head(size_t(1) << kHashBits, -1), prev(n ? n : 1, -1);
  uint32_t litStart = 0;

  // Emits the pending bytes from litStart to end. It must run before a run or reference is
  // written, since the actions are in output order.
  auto flushLiterals = [&](uint32_t end) {
    while (litStart < end) {
      uint32_t k = std::min<uint32_t>(255, end - litStart);
      // One or two literals cost one action byte each. From three on, a 1 and a count are used, so
      // a 1 followed by 0 is free to mean a byte run.
      if (k >= 3) {
        act.push_back(1);
        act.push_back(uint8_t(k));
      } else {
        for (uint32_t i = 0; i < k; ++i) act.push_back(0);
      }
      dat.insert(dat.end(), in + litStart, in + litStart + k);
      litStart += k;
    }
  };
  auto insert = [&](uint32_t i) {
    if (i + 2 < n) {
      uint32_t h = hash3(in + i);
      prev[i] = head[h];
      head[h] = int32_t(i);
    }
  };

  uint32_t pos = 0;
  while (pos < n) {
    uint32_t run = 1;
    while (pos + run < n && run < 255 && in[pos + run] == in[pos]) ++run;
    int bestGain = 0;
    uint32_t bestLen = 0, bestSrc = 0;
    int bestKind = 0;  // 1 near, 2 far, 3 absolute
    if (pos + 2 < n) {
      int depth = 0;
      // Chains run from newest to oldest, and only a strictly greater gain replaces the best, so
      // ties keep the nearest source.
      for (int32_t cand = head[hash3(in + pos)]; cand >= 0 && depth < kChainDepth; cand = prev[cand], ++depth) {
        const uint32_t src = uint32_t(cand), dist = pos - src;
        uint32_t limit, cost;
        int kind;
        if (dist <= 255) {
          limit = dist;
          cost = 2;
          kind = 1;
        } else if (dist <= kKRLzFarDistanceMax) {
          // A far reference stores 511 - dist, then the length. At distance 300 that is 211 and at
          // most 210, so the second byte is below the first. A near reference stores its length,
          // then a distance no smaller, which tells the two forms apart.
          limit = 510 - dist;
          cost = 2;
          kind = 2;
        } else if (src < 65536) {
          limit = 65535;
          cost = 4;
          kind = 3;
        } else {
          continue;
        }
        limit = std::min(limit, n - pos);
        uint32_t len = 0;
        while (len < limit && in[src + len] == in[pos + len]) ++len;
        // Lengths above 255 need a zero marker and two length bytes instead of one.
        if (kind == 3 && len > 255) cost = 6;
        if (len < 3) continue;
        int gain = int(len) - int(cost);
        if (gain > bestGain) {
          bestGain = gain;
          bestLen = len;
          bestSrc = src;
          bestKind = kind;
        }
      }
    }
    // A run costs three action bytes and one data byte, so a run of 10 gains 6.
    const int runGain = run >= 4 ? int(run) - 4 : 0;
    if (runGain > bestGain && runGain > 0) {
      flushLiterals(pos);
      act.push_back(1);
      act.push_back(0);
      act.push_back(uint8_t(run));
      dat.push_back(in[pos]);
      for (uint32_t i = 0; i < run; ++i) insert(pos + i);
      pos += run;
      litStart = pos;
    } else if (bestGain > 0) {
      flushLiterals(pos);
      const uint32_t dist = pos - bestSrc;
      if (bestKind == 1) {
        act.push_back(uint8_t(bestLen));
        ins.push_back(uint8_t(dist));
      } else if (bestKind == 2) {
        act.push_back(uint8_t(511 - dist));
        ins.push_back(uint8_t(bestLen));
      } else if (bestLen <= 255) {
        act.push_back(2);
        act.push_back(uint8_t(bestLen));
        ins.push_back(uint8_t(bestSrc >> 8));
        ins.push_back(uint8_t(bestSrc));
      } else {
        act.push_back(2);
        act.push_back(0);
        act.push_back(uint8_t(bestLen >> 8));
        act.push_back(uint8_t(bestLen));
        ins.push_back(uint8_t(bestSrc >> 8));
        ins.push_back(uint8_t(bestSrc));
      }
      // Positions inside the match are indexed too, so later matches can start there.
      for (uint32_t i = 0; i < bestLen; ++i) insert(pos + i);
      pos += bestLen;
      litStart = pos;
    } else {
      insert(pos);
      ++pos;
    }
  }
  flushLiterals(n);

  KRLzHeader h;
  h.unpackedSize = n;
  h.actionLength = uint32_t(act.size());
  h.instructionLength = uint32_t(ins.size());
  h.dataLength = uint32_t(dat.size());
  std::vector<uint8_t> out(kKRLzHeaderSize + act.size() + ins.size() + dat.size());
  KRWriteLzHeader(h, out.data());
  uint8_t* at = out.data() + kKRLzHeaderSize;
  for (const std::vector<uint8_t>* part : {&act, &ins, &dat}) {
    // The test keeps memcpy from getting the null pointer an empty vector may return.
    if (!part->empty()) std::memcpy(at, part->data(), part->size());
    at += part->size();
  }
  return out;
}

}  // namespace vtdata
