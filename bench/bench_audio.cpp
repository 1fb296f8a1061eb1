// The mixer's cost: one second of 22050 Hz stereo output with 4 and with 28
// active voices, and Ogg Vorbis voices decoded while mixing. Each result's
// "x_realtime" counter is seconds of sound made per second of work:
// the multiple of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/au_mixer.h"

namespace {

constexpr int kRate = 22050;

std::vector<uint8_t> readFixture(const char* name) {
  std::string path = __FILE__;
  path = path.substr(0, path.rfind('/')) + "/../tests/data/audio/" + name;
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct PcmData {
  std::vector<uint8_t> u8, s16;
  PcmData() : u8(30000), s16(60000) {
    uint32_t x = 12345;
    for (auto& b : u8) b = uint8_t((x = x * 1103515245 + 12345) >> 24);
    for (auto& b : s16) b = uint8_t((x = x * 1103515245 + 12345) >> 24);
  }
};

// Renders one second per iteration and reports seconds of sound made per
// second spent as "x_realtime".
void renderSeconds(benchmark::State& state, AuMixer& mixer) {
  std::vector<int16_t> out(size_t(kRate) * 2);
  double spent = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    mixer.render(out.data(), kRate);
    benchmark::DoNotOptimize(out.data());
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  if (spent > 0) state.counters["x_realtime"] = double(state.iterations()) / spent;
}

void BM_MixStereo(benchmark::State& state) {
  static PcmData data;
  const int voices = int(state.range(0));
  AuMixer mixer;
  mixer.setOutputRate(kRate);
  mixer.setChannelCount(voices);
  mixer.setStereo(true);
  for (int k = 0; k < voices; ++k) {
    AuMixerChannel& v = *mixer.channel(k);
    const bool wide = k & 1;
    const std::vector<uint8_t>& d = wide ? data.s16 : data.u8;
    const uint32_t rate = k % 3 == 0 ? 8000 : k % 3 == 1 ? 11025 : 22050;
    v.setSample(d.data(), d.data() + d.size(), d.data(), (8363u << 12) / rate,
                wide ? AuMixerChannel::kFormatS16 : AuMixerChannel::kFormatU8);
    v.setVolume(200);
    v.setPan(k % 16);
    v.startAtRate(rate);
  }
  renderSeconds(state, mixer);
}
BENCHMARK(BM_MixStereo)->Arg(4)->Arg(28)->Unit(benchmark::kMillisecond);

// One second of stereo output from `range` looping Ogg Vorbis voices.
void BM_OggVoices(benchmark::State& state) {
  static std::vector<uint8_t> ogg = readFixture("tone_mono_22050_2s.ogg");
  if (ogg.empty()) {
    state.SkipWithError("fixture tests/data/audio/tone_mono_22050_2s.ogg not found");
    return;
  }
  const int voices = int(state.range(0));
  AuMixer mixer;
  mixer.setOutputRate(kRate);
  mixer.setChannelCount(4);
  mixer.setStereo(true);
  for (int k = 0; k < voices; ++k) {
    AuMixerChannel& v = *mixer.channel(k);
    if (!v.setSample(ogg.data(), ogg.data() + ogg.size(), ogg.data(), 0, AuMixerChannel::kFormatOgg)) {
      state.SkipWithError("the fixture does not open");
      return;
    }
    v.setVolume(256);
    v.startAtRate(0);
  }
  renderSeconds(state, mixer);
}
BENCHMARK(BM_OggVoices)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
