// Fixtures shared by the audio tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace autest {

// Builds WAVE images in memory and loads Ogg files from the source tree as test input. The put
// helpers append little-endian fields to a byte vector, makeWave strings them into chunks as a
// WaveDesc asks, and s16 turns 16-bit samples into the raw bytes that makeWave takes.
inline void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
inline void putTag(std::vector<uint8_t>& v, const char* t) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i]));
}

// A RIFF WAVE: format chunk, optional extra chunks before "data", then data.
struct WaveDesc {
  uint32_t rate = 22050;
  uint16_t bits = 8;
  uint32_t fmtSize = 16;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> before;  // chunks before "data"
  bool withData = true;
  // With 100 sample bytes and a delta of -10 the chunk declares 90 bytes, yet all 100 are written.
  int32_t dataSizeDelta = 0;  // declared size minus real size
};

inline std::vector<uint8_t> makeWave(const std::vector<uint8_t>& samples, const WaveDesc& s = {}) {
  std::vector<uint8_t> v;
  putTag(v, "RIFF");
  put32(v, 0);
  putTag(v, "WAVE");
  putTag(v, "fmt ");
  put32(v, s.fmtSize);
  put16(v, 1);  // PCM
  put16(v, 1);  // mono
  put32(v, s.rate);
  put32(v, s.rate * (s.bits / 8));
  put16(v, s.bits / 8);
  put16(v, s.bits);
  // The fixed fields fill 16 bytes; a size of 18 adds two zeros, and a size below 16 adds none.
  for (uint32_t i = 16; i < s.fmtSize; ++i) v.push_back(0);
  for (auto& [tag, body] : s.before) {
    putTag(v, tag.c_str());
    put32(v, uint32_t(body.size()));
    for (uint8_t b : body) v.push_back(b);
  }
  if (s.withData) {
    putTag(v, "data");
    put32(v, uint32_t(int32_t(samples.size()) + s.dataSizeDelta));
    for (uint8_t b : samples) v.push_back(b);
  }
  // The size leaves out the RIFF tag and the size field itself. With the defaults and 100 sample
  // bytes the image has 144 bytes and 136 is stored.
  uint32_t riff = uint32_t(v.size() - 8);
  v[4] = uint8_t(riff);
  v[5] = uint8_t(riff >> 8);
  v[6] = uint8_t(riff >> 16);
  v[7] = uint8_t(riff >> 24);
  return v;
}

inline std::vector<uint8_t> s16(const std::vector<int16_t>& values) {
  std::vector<uint8_t> v;
  for (int16_t x : values) put16(v, uint16_t(x));
  return v;
}

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> oggFixture(const char* name) {
  return readFile(std::string(VANTELO_SOURCE_DIR) + "/tests/data/audio/" + name);
}

}  // namespace autest
