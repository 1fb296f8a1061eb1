// Drawing-core speed: a full-screen 240 x 320 copy and the flush of a
// typical frame through the drawing pipe, in pixels per second.
#include <benchmark/benchmark.h>

#include "platform/graphics/kr_pipe.h"
#include "platform/graphics/kr_plane.h"

namespace {

struct Planes {
  Planes() {
    KRSetScreenBitsPerPixel(16);
    KRResetDrawingState();
    KRCreatePlaneTable(8);
    KRCreatePlane(0, 240, 320, 0);  // the screen
    KRCreatePlane(1, 240, 320, 0);  // a backdrop
    KRCreatePlane(2, 96, 96, 1);    // a masked wheel-sized piece
    KRPlane* b = KRGetPlane(1);
    for (int i = 0; i < b->pitch * b->height; ++i) b->pixels16()[i] = uint16_t(i * 2654435761u >> 16);
    KRPlane* w = KRGetPlane(2);
    for (int i = 0; i < w->pitch * w->height; ++i) {
      w->pixels16()[i] = uint16_t(i * 40503u);
      w->mask16()[i] = (i % 7) == 0 ? 0xFFFF : 0;
    }
    KRDrawToPlane(0);
  }
  ~Planes() {
    KRResetDrawingState();
    KRFreePlaneTable();
  }
};

void BM_FullScreenCopy(benchmark::State& state) {
  Planes planes;
  for (auto _ : state) {
    KRSpriteDraw(KRGetPlane(1), 0, 0, 0, 0, 240, 320);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] =
      benchmark::Counter(double(state.iterations()) * 240 * 320, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenCopy);

void BM_PipeFlushTypicalFrame(benchmark::State& state) {
  Planes planes;
  KRGraphicsPipe pipe;
  // Per frame: the backdrop, a rotated wheel piece, a gradient bar, twenty
  // translucent panels and a few additive highlights.
  const double pixelsPerFrame = 240.0 * 320 + 136.0 * 136 + 240.0 * 40 + 20 * 60.0 * 20 + 4 * 40.0 * 40;
  int angle = 0;
  for (auto _ : state) {
    pipe.drawPlane(1, 0, 0, 0, 0, 240, 320);
    pipe.drawPlaneRotated(2, 120, 160, 0, 256, angle = (angle + 3) & 255);
    pipe.fillGradientRectangle(0x001F, 0xF800, 0, 280, 240, 40, 0, 256);
    for (int i = 0; i < 20; ++i) pipe.fillRectangle(0x8410, (i % 4) * 60, (i / 4) * 24, 60, 20, 0, 160);
    for (int i = 0; i < 4; ++i) pipe.fillRectangle(0xFFE0, 20 + i * 50, 200, 40, 40, kKRFillAdditive, 128);
    pipe.flush();
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] =
      benchmark::Counter(double(state.iterations()) * pixelsPerFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PipeFlushTypicalFrame);

}  // namespace

BENCHMARK_MAIN();
