// The S3M and IT song loaders on outside data: every input is loaded by
// both. A song that loads has all of its sample data read and every pattern
// walked through its packed range the way the players decode rows, so any
// pointer of the index that leaves its data is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/au_song.h"

namespace {

volatile uint32_t gSink;

// Walks the packed rows of a pattern; `it` selects the IT packing (a mask
// byte per channel, remembered), otherwise S3M.
void walkPattern(const AuSongPattern& p, bool it) {
  if (!p.data) return;
  const uint8_t* q = p.packed;
  const uint8_t* end = p.packedEnd;
  uint8_t masks[64] = {};
  uint32_t sum = 0;
  for (int row = 0; row < p.rows && q < end; ++row) {
    while (q < end) {
      const uint8_t b = *q++;
      if (b == 0) break;
      int n = 0;
      if (it) {
        const int ch = (b - 1) & 63;
        if (b & 128) {
          if (q >= end) return;
          masks[ch] = *q++;
        }
        const uint8_t m = masks[ch];
        n = (m & 1) + ((m >> 1) & 1) + ((m >> 2) & 1) + ((m >> 3) & 1) * 2;
      } else {
        n = ((b & 32) ? 2 : 0) + ((b & 64) ? 1 : 0) + ((b & 128) ? 2 : 0);
      }
      for (int i = 0; i < n && q < end; ++i) sum += *q++;
    }
  }
  gSink = sum;
}

void exercise(AuSong& song, const uint8_t* data, size_t size) {
  if (song.loadFromMemory(data, uint32_t(size)) != 0) return;
  uint32_t sum = 0;
  for (int i = 0; i < song.orderCount(); ++i) sum += song.order(i);
  for (int n = 1; n <= song.sampleCount(); ++n) {
    const AuSongSample* s = song.sample(n);
    for (const uint8_t* q = s->data; q && q < s->end; ++q) sum += *q;
    if (s->loopStart) sum += *s->loopStart;
  }
  for (int n = 0; n < song.patternCount(); ++n)
    walkPattern(*song.pattern(n), song.kind() == AuSong::Kind::ImpulseTracker);
  if (song.kind() == AuSong::Kind::ImpulseTracker) {
    const auto& it = static_cast<const AuImpulseTrackerSong&>(song);
    for (int n = 1; n <= it.instrumentCount(); ++n) {
      const AuSongInstrument* ins = it.instrument(n);
      if (!ins) break;
      const AuSongEnvelope& e = ins->volumeEnvelope;
      for (int k = 0; k < e.nodeCount; ++k) sum += e.nodes[k].tick;
      sum += e.nodes[e.sustainBegin].value + e.nodes[e.sustainEnd].value;
    }
  }
  gSink = sum + uint32_t(song.getChannelCount());
  song.unload();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // A copy of exactly the input, so any read past it is caught.
  std::vector<uint8_t> body(data, data + size);
  const uint8_t* p = body.empty() ? nullptr : body.data();
  AuScreamTrackerSong s3m;
  exercise(s3m, p, size);
  AuImpulseTrackerSong it;
  exercise(it, p, size);
  return 0;
}
