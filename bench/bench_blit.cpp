// Sprite blit speed in pixels per second over a 240 x 320 plane: a masked
// 64 x 64 RGB565 sprite (a transparent disc in its middle) drawn opaque,
// alpha-blended, additively and mirrored, and the same picture without a
// mask drawn opaque plainly and mirrored. Opaque draws that are not mirrored
// copy whole rows (or whole opaque runs); mirrored ones go pixel by pixel.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/kr_blit.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"
#include "tests/tools/vtdata_test_picture.h"
#include "tools/vtdata/vtdata_image.h"

namespace {

struct Scene {
  KRPlane plane;
  KRBlobSet sprites;
  Scene() {
    KRSetScreenBitsPerPixel(16);
    KRGetStartupRecord().spriteMapLength = 64;
    KRStartGraphicsBlob();
    KRCreatePlaneBitmaps(&plane, 240, 320, 0);
    for (int i = 0; i < plane.pitch * plane.height; ++i) plane.pixels16()[i] = uint16_t(i * 40503u);
    std::vector<uint8_t> res;
    std::string error;
    // Blob 1: RGB565 with a transparent disc; blob 2: the same without one.
    std::vector<vtdata::SpriteSource> two = {{1, vttest::picture(64, 64, true)}, {2, vttest::picture(64, 64)}};
    vtdata::writeBst(two, vtdata::BstOptions{kKRBlobFormat565, kKRBlobStoreZlib}, res, error);
    sprites.parse(res.data(), uint32_t(res.size()), 0);
    KRDrawToPlanePtr(&plane);
  }
  ~Scene() {
    KRResetDrawingState();
    sprites.unload();
    KRStopGraphicsBlob();
  }
};

void blit(benchmark::State& state, uint16_t flags, int alpha, int blob = 0) {
  Scene scene;
  const KRBlob* b = scene.sprites.blob(blob);
  int i = 0;
  for (auto _ : state) {
    KRDrawBlobPtr(b, (i * 37) % 176, (i * 53) % 256, flags, alpha);
    ++i;
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * 64 * 64, benchmark::Counter::kIsRate);
}

void BM_BlitOpaque(benchmark::State& state) { blit(state, 0, 256); }
void BM_BlitAlpha(benchmark::State& state) { blit(state, 0, 128); }
void BM_BlitAdditive(benchmark::State& state) { blit(state, kKRBlobAdditive, 192); }
void BM_BlitAlphaFlipped(benchmark::State& state) { blit(state, kKRBlobFlipHorizontal | kKRBlobFlipVertical, 128); }
void BM_BlitOpaqueMirrored(benchmark::State& state) { blit(state, kKRBlobFlipHorizontal, 256); }
void BM_BlitOpaqueUnmasked(benchmark::State& state) { blit(state, 0, 256, 1); }
void BM_BlitOpaqueUnmaskedMirrored(benchmark::State& state) { blit(state, kKRBlobFlipHorizontal, 256, 1); }

BENCHMARK(BM_BlitOpaque);
BENCHMARK(BM_BlitAlpha);
BENCHMARK(BM_BlitAdditive);
BENCHMARK(BM_BlitAlphaFlipped);
BENCHMARK(BM_BlitOpaqueMirrored);
BENCHMARK(BM_BlitOpaqueUnmasked);
BENCHMARK(BM_BlitOpaqueUnmaskedMirrored);

}  // namespace

BENCHMARK_MAIN();
