// Image decoding speed in pixels per second (CPU time): 480 x 640 pictures
// through the program's "qPLN" loader, and the same coded pictures as
// standard JPEG files decoded by libjpeg-turbo as shipped (its SIMD, the same
// fast integer inverse DCT and plain upsampling, RGB565 output). Pictures:
// the gradients-and-shapes test picture coded by the data tool at quality 75,
// and a photo-like picture coded by libjpeg-turbo at qualities 50, 75 and 95.
// A palette image is timed alongside. At the end, per picture, the time
// ratio of the two decoders beside its goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"
#include "tests/platform/kr_image_jpeg_reference.h"
#include "tests/tools/vtdata_test_picture.h"
#include "tools/vtdata/vtdata_image.h"

namespace {

constexpr int kW = 480, kH = 640;
constexpr double kGoal = 1.1;  // JPEG-style time at most this times libjpeg-turbo's

// One coded picture both ways: a "qPLN" resource of the JPEG-style kind and
// the standard JPEG file.
struct Coded {
  std::string name;
  std::vector<uint8_t> pln, file;
};

std::vector<uint8_t> plnAround(const std::vector<uint8_t>& stream) {
  KRPlnHeader h;
  h.width = kW;
  h.height = kH;
  h.flags = kKRPlnKindJpeg;
  h.dataLength = uint32_t(stream.size());
  std::vector<uint8_t> res(kKRPlnHeaderSize + stream.size());
  KRWritePlnHeader(h, res.data());
  if (!stream.empty()) std::memcpy(res.data() + kKRPlnHeaderSize, stream.data(), stream.size());
  return res;
}

struct Pictures {
  std::vector<Coded> coded;
  std::vector<uint8_t> palettePln;
  Pictures() {
    vtdata::RgbaImage pic = vttest::picture(kW, kH);
    std::string error;
    vtdata::PlnOptions o;
    o.kind = kKRPlnKindJpeg;
    o.quality = 75;
    Coded gradients{"gradients-q75", {}, {}};
    vtdata::writePln(pic, o, gradients.pln, error);
    gradients.file =
        vtdata::jpegStreamToJfif(std::vector<uint8_t>(gradients.pln.begin() + kKRPlnHeaderSize, gradients.pln.end()));
    coded.push_back(gradients);
    const std::vector<uint8_t> photo = krtest::photoPicture(kW, kH, 1);
    for (int quality : {50, 75, 95}) {
      Coded c{"photo-q" + std::to_string(quality), {}, krtest::encodeJpegFile(photo, kW, kH, quality)};
      c.pln = plnAround(krtest::jpegFileToStream(c.file, quality));
      coded.push_back(c);
    }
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

void countPixels(benchmark::State& state) {
  state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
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
  countPixels(state);
}

// The decoder alone with one kernel form, into a buffer made once.
void decodeWith(benchmark::State& state, const std::vector<uint8_t>& res, KRJpegKernels kernels) {
  std::vector<uint16_t> out(size_t(kW) * kH);
  const uint8_t* stream = res.data() + kKRPlnHeaderSize;
  const uint32_t length = uint32_t(res.size() - kKRPlnHeaderSize);
  for (auto _ : state) {
    KRJpegDecoder dec;
    int w, h, hs;
    if (!dec.setKernels(kernels) || !dec.readHeader(stream, length, &w, &h, &hs) ||
        !dec.decode(stream + hs, length - uint32_t(hs), out.data(), kW)) {
      state.SkipWithError("the stream did not decode");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  countPixels(state);
}

void libjpegTurbo(benchmark::State& state, const std::vector<uint8_t>& file) {
  std::vector<uint16_t> out(size_t(kW) * kH);
  for (auto _ : state) {
    if (!krtest::decodeJpegFile565(file, out)) {
      state.SkipWithError("the file did not decode");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  countPixels(state);
}

void registerAll() {
  for (const Coded& c : pictures().coded) {
    const Coded* p = &c;
    benchmark::RegisterBenchmark(("JpegStyle/" + c.name).c_str(), [p](benchmark::State& s) { loadPln(s, p->pln); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LibjpegTurbo/" + c.name).c_str(),
                                 [p](benchmark::State& s) { libjpegTurbo(s, p->file); })
        ->Unit(benchmark::kMillisecond);
    // The decoder alone with each kernel form, for where the time goes.
    for (auto [kernels, form] : {std::pair{KRJpegKernels::kPlain, "plain"}, std::pair{KRJpegKernels::kSse2, "sse2"}}) {
      if (!KRJpegKernelsAvailable(kernels)) continue;
      const KRJpegKernels k = kernels;
      benchmark::RegisterBenchmark(("JpegStyleDecoder-" + std::string(form) + "/" + c.name).c_str(),
                                   [p, k](benchmark::State& s) { decodeWith(s, p->pln, k); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("Palette/gradients-256", [](benchmark::State& s) { loadPln(s, pictures().palettePln); })
      ->Unit(benchmark::kMillisecond);
}

// Console output as usual, remembering each benchmark's CPU time per
// iteration: the median when repetitions give one, else the mean of the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double sum = 0, median = -1;
    int runs = 0;
    double value() const { return median >= 0 ? median : (runs ? sum / runs : -1); }
  };
  std::map<std::string, Times> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      Times& t = times[r.run_name.function_name];
      if (r.run_type == Run::RT_Iteration && r.iterations) {
        t.sum += r.GetAdjustedCPUTime();
        ++t.runs;
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        t.median = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Coded& c : pictures().coded) {
    auto ours = reporter.times.find("JpegStyle/" + c.name), theirs = reporter.times.find("LibjpegTurbo/" + c.name);
    if (ours == reporter.times.end() || theirs == reporter.times.end() || theirs->second.value() <= 0) continue;
    const double ratio = ours->second.value() / theirs->second.value();
    std::printf("%-16s JPEG-style / libjpeg-turbo CPU time: %.2f (goal: at most %.1f) %s\n", c.name.c_str(), ratio,
                kGoal, ratio <= kGoal ? "met" : "NOT MET");
  }
  benchmark::Shutdown();
  return 0;
}
