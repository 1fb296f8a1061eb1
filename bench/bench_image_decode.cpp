// Image decoding speed in pixels per second: a 480 x 640 JPEG-style image
// and a palette image through the program's loader, and the same picture
// stored as a standard JPEG decoded by libjpeg-turbo in the same run (the
// same fast integer inverse DCT and plain upsampling, RGB565 output); the
// time ratio is printed at the end.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"
#include "tests/tools/vtdata_test_picture.h"
#include "tools/vtdata/vtdata_image.h"

namespace {

constexpr int kW = 480, kH = 640;

struct Pictures {
  std::vector<uint8_t> jpegPln, palettePln, jfif;
  Pictures() {
    vtdata::RgbaImage pic = vttest::picture(kW, kH);
    std::string error;
    vtdata::PlnOptions o;
    o.kind = kKRPlnKindJpeg;
    o.quality = 75;
    vtdata::writePln(pic, o, jpegPln, error);
    jfif = vtdata::jpegStreamToJfif(std::vector<uint8_t>(jpegPln.begin() + kKRPlnHeaderSize, jpegPln.end()));
    // 256 colours: 3 bits of red and green, 2 of blue.
    vtdata::RgbaImage few = pic;
    for (size_t i = 0; i < few.rgba.size(); i += 4) {
      few.rgba[i] &= 0xE0;
      few.rgba[i + 1] &= 0xE0;
      few.rgba[i + 2] &= 0xC0;
    }
    o.kind = kKRPlnKindPalette;
    if (!vtdata::writePln(few, o, palettePln, error)) std::fprintf(stderr, "%s\n", error.c_str());
  }
};
const Pictures& pictures() {
  static const Pictures p;
  return p;
}

void loadPln(benchmark::State& state, const std::vector<uint8_t>& res) {
  KRSetScreenBitsPerPixel(16);
  for (auto _ : state) {
    KRPlane plane;
    if (KRLoadPlaneFromPLNMemPtr(&plane, res.data(), uint32_t(res.size()), 0, 0) != 0) {
      state.SkipWithError("the image did not load");
      break;
    }
    benchmark::DoNotOptimize(plane.pixels16());
    KRDeletePlaneBitmaps(&plane);
  }
  state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
}

void BM_JpegStyleDecode(benchmark::State& state) { loadPln(state, pictures().jpegPln); }
void BM_PaletteDecode(benchmark::State& state) { loadPln(state, pictures().palettePln); }

void BM_LibjpegTurboDecode(benchmark::State& state) {
  const std::vector<uint8_t>& jfif = pictures().jfif;
  std::vector<uint16_t> out(size_t(kW) * kH);
  for (auto _ : state) {
    jpeg_decompress_struct ci;
    jpeg_error_mgr err;
    ci.err = jpeg_std_error(&err);
    jpeg_create_decompress(&ci);
    jpeg_mem_src(&ci, jfif.data(), static_cast<unsigned long>(jfif.size()));
    jpeg_read_header(&ci, TRUE);
    ci.dct_method = JDCT_IFAST;
    ci.do_fancy_upsampling = FALSE;
    ci.out_color_space = JCS_RGB565;
    ci.dither_mode = JDITHER_NONE;
    jpeg_start_decompress(&ci);
    while (ci.output_scanline < ci.output_height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(out.data() + size_t(ci.output_scanline) * kW);
      jpeg_read_scanlines(&ci, &row, 1);
    }
    jpeg_finish_decompress(&ci);
    jpeg_destroy_decompress(&ci);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_JpegStyleDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegTurboDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteDecode)->Unit(benchmark::kMillisecond);

// Console output as usual, remembering each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.times.find("BM_JpegStyleDecode"), theirs = reporter.times.find("BM_LibjpegTurboDecode");
  if (ours != reporter.times.end() && theirs != reporter.times.end() && theirs->second > 0)
    std::printf("JPEG-style decode time / libjpeg-turbo decode time: %.2f\n", ours->second / theirs->second);
  benchmark::Shutdown();
  return 0;
}
