// Small S3M and IT modules written from a description, for the song loader
// and player tests: the header, the sample and instrument records, sample
// data and packed patterns, laid out as the trackers lay them out (records,
// then sample data, then patterns), with where each part went.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace modtest {

using Bytes = std::vector<uint8_t>;

// Little-endian fields at `at`, growing the file as needed.
inline void put16(Bytes& v, size_t at, uint32_t x) {
  if (v.size() < at + 2) v.resize(at + 2);
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
inline void put32(Bytes& v, size_t at, uint32_t x) {
  put16(v, at, x & 0xFFFF);
  put16(v, at + 2, x >> 16);
}
inline void putText(Bytes& v, size_t at, const std::string& s) {
  if (v.size() < at + s.size()) v.resize(at + s.size());
  std::memcpy(v.data() + at, s.data(), s.size());
}
inline size_t align16(Bytes& v) {
  v.resize((v.size() + 15) & ~size_t(15));
  return v.size();
}

// ---- Patterns ---------------------------------------------------------------

// One cell as a tracker shows it; -1 leaves the note or volume out.
struct Cell {
  int ch = 0;
  int note = -1;
  int ins = 0;
  int vol = -1;
  int fx = 0;  // 1 = A
  int param = 0;
};
using Rows = std::map<int, std::vector<Cell>>;  // row -> cells

constexpr int fx(char c) { return c - 'A' + 1; }

struct PatternDesc {
  Rows rows;          // cells by row
  int rowCount = 64;  // IT only: S3M patterns always have 64 rows
  Bytes packed;       // when not empty, written as they stand instead of `rows`
};

inline PatternDesc packedPattern(Bytes packed, int rowCount = 64) {
  PatternDesc p;
  p.packed = std::move(packed);
  p.rowCount = rowCount;
  return p;
}

// What a cell carries: bit 0 a note, 1 an instrument, 2 a volume, 3 an
// effect (the IT mask bits).
inline uint8_t cellParts(const Cell& c) {
  return uint8_t((c.note >= 0 ? 1 : 0) | (c.ins ? 2 : 0) | (c.vol >= 0 ? 4 : 0) | (c.fx ? 8 : 0));
}

// Packs `rowCount` rows: `cell` writes each cell, a 0 ends each row.
template <class WriteCell>
Bytes packRows(const Rows& rows, int rowCount, WriteCell cell) {
  Bytes out;
  for (int r = 0; r < rowCount; ++r) {
    auto it = rows.find(r);
    if (it != rows.end())
      for (const Cell& c : it->second) cell(out, c);
    out.push_back(0);
  }
  return out;
}

// S3M packing: a channel byte whose bits say what follows.
inline Bytes packS3MRows(const Rows& rows) {
  return packRows(rows, 64, [](Bytes& out, const Cell& c) {
    const uint8_t parts = cellParts(c);
    const uint8_t b = uint8_t((c.ch & 31) | (parts & 3 ? 32 : 0) | (parts & 4 ? 64 : 0) | (parts & 8 ? 128 : 0));
    out.push_back(b);
    if (b & 32) {
      out.push_back(uint8_t(c.note >= 0 ? c.note : 255));
      out.push_back(uint8_t(c.ins));
    }
    if (b & 64) out.push_back(uint8_t(c.vol));
    if (b & 128) {
      out.push_back(uint8_t(c.fx));
      out.push_back(uint8_t(c.param));
    }
  });
}

// IT packing, every cell with its own mask byte (nothing remembered).
inline Bytes packITRows(const Rows& rows, int rowCount) {
  return packRows(rows, rowCount, [](Bytes& out, const Cell& c) {
    const uint8_t mask = cellParts(c);
    out.push_back(uint8_t((c.ch + 1) | 128));
    out.push_back(mask);
    if (mask & 1) out.push_back(uint8_t(c.note));
    if (mask & 2) out.push_back(uint8_t(c.ins));
    if (mask & 4) out.push_back(uint8_t(c.vol));
    if (mask & 8) {
      out.push_back(uint8_t(c.fx));
      out.push_back(uint8_t(c.param));
    }
  });
}

// Where the builder put each part of a module.
struct BuiltModule {
  Bytes file;
  std::vector<uint32_t> sampleData;  // file offsets of the sample data
  std::vector<uint32_t> patternAt;   // file offsets of the patterns
  std::vector<uint32_t> headerAt;    // instrument headers (IT), then sample headers
};

// ---- S3M --------------------------------------------------------------------

struct S3MSampleDesc {
  uint8_t type = 1;  // 1 PCM; other kinds carry no data
  uint32_t length = 0;  // in samples
  uint32_t loopBegin = 0;
  uint8_t volume = 48;
  uint8_t pack = 0;   // 0 plain PCM, other values a packing scheme
  uint8_t flags = 0;  // 1 loop, 4 16-bit
  uint32_t c2spd = 8363;
  Bytes data;
  bool keepDataOffset = false;  // write dataPara as given instead of the real place
  uint32_t dataPara = 0;
};

struct S3MDesc {
  std::string title = "Song";
  Bytes orders = {0, 1, 255, 255};
  uint16_t flags = 0;
  uint16_t version = 0x1320;
  uint16_t sampleFormat = 2;  // 1 signed, 2 unsigned
  uint8_t globalVolume = 64, speed = 6, tempo = 125, defaultPans = 0;
  uint8_t channels[32];  // channel settings: 0..7 left, 8..15 right, others off
  Bytes pans;            // written after the pattern pointers when not empty
  std::vector<S3MSampleDesc> samples;
  std::vector<PatternDesc> patterns;
  S3MDesc() {
    std::fill(std::begin(channels), std::end(channels), uint8_t(255));
    channels[0] = 0;
    channels[1] = 8;
  }
};

inline BuiltModule buildS3M(const S3MDesc& s) {
  BuiltModule b;
  Bytes& f = b.file;
  f.assign(96, 0);
  putText(f, 0, s.title.substr(0, 28));
  f[28] = 0x1A;
  f[29] = 16;
  put16(f, 32, uint32_t(s.orders.size()));
  put16(f, 34, uint32_t(s.samples.size()));
  put16(f, 36, uint32_t(s.patterns.size()));
  put16(f, 38, s.flags);
  put16(f, 40, s.version);
  put16(f, 42, s.sampleFormat);
  putText(f, 44, "SCRM");
  f[48] = s.globalVolume;
  f[49] = s.speed;
  f[50] = s.tempo;
  f[51] = 0xB0;
  f[53] = s.defaultPans;
  std::memcpy(f.data() + 64, s.channels, 32);
  f.insert(f.end(), s.orders.begin(), s.orders.end());
  const size_t sampleTable = f.size();
  f.resize(f.size() + 2 * s.samples.size() + 2 * s.patterns.size());
  const size_t patternTable = sampleTable + 2 * s.samples.size();
  f.insert(f.end(), s.pans.begin(), s.pans.end());
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const size_t h = align16(f);
    b.headerAt.push_back(uint32_t(h));
    f.resize(h + 80);
    put16(f, sampleTable + 2 * i, uint32_t(h / 16));
  }
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const S3MSampleDesc& m = s.samples[i];
    const size_t d = align16(f);
    b.sampleData.push_back(uint32_t(d));
    f.insert(f.end(), m.data.begin(), m.data.end());
    const size_t h = b.headerAt[i];
    f[h] = m.type;
    const uint32_t para = m.keepDataOffset ? m.dataPara : uint32_t(d / 16);
    f[h + 13] = uint8_t(para >> 16);
    put16(f, h + 14, para & 0xFFFF);
    put32(f, h + 16, m.length);
    put32(f, h + 20, m.loopBegin);
    put32(f, h + 24, m.length);
    f[h + 28] = m.volume;
    f[h + 30] = m.pack;
    f[h + 31] = m.flags;
    put32(f, h + 32, m.c2spd);
    putText(f, h + 76, "SCRS");
  }
  for (size_t i = 0; i < s.patterns.size(); ++i) {
    const PatternDesc& pd = s.patterns[i];
    const Bytes packed = pd.packed.empty() ? packS3MRows(pd.rows) : pd.packed;
    const size_t p = align16(f);
    b.patternAt.push_back(uint32_t(p));
    put16(f, p, uint32_t(packed.size() + 2));  // the length counts its own word
    f.insert(f.end(), packed.begin(), packed.end());
    put16(f, patternTable + 2 * i, uint32_t(p / 16));
  }
  return b;
}

// ---- IT ---------------------------------------------------------------------

struct ITSampleDesc {
  uint8_t flags = 1;    // 1 data, 2 16-bit, 8 compressed, 16 loop
  uint8_t convert = 1;  // bit 0: signed data
  uint8_t globalVolume = 64, volume = 40, pan = 0xA0;
  uint32_t length = 0, loopBegin = 0, c5 = 8363;
  Bytes data;
};

struct ITInstrumentDesc {
  uint8_t globalVolume = 128, pan = 0x20;
  uint8_t map[120] = {};  // note -> sample number
  Bytes envelope;         // the 81 volume-envelope bytes (zero-filled when shorter)
};

// A volume envelope's 81 bytes from its flags (1 on, 2 loop, 4 sustain),
// nodes (tick, value) and sustain nodes.
inline Bytes itEnvelope(uint8_t flags, const std::vector<std::pair<int, int>>& nodes, int sustainBegin = 0,
                        int sustainEnd = 0) {
  Bytes e(81, 0);
  e[0] = flags;
  e[1] = uint8_t(nodes.size());
  e[4] = uint8_t(sustainBegin);
  e[5] = uint8_t(sustainEnd);
  for (size_t n = 0; n < nodes.size() && n < 25; ++n) {
    e[6 + 3 * n] = uint8_t(nodes[n].second);
    put16(e, 7 + 3 * n, uint16_t(nodes[n].first));
  }
  return e;
}

struct ITDesc {
  std::string title = "IT Song";
  Bytes orders = {0, 255};
  uint16_t flags = 9;  // bit 2: instruments; bit 4: old effects
  uint16_t compatible = 0x214;
  uint8_t globalVolume = 128, speed = 6, tempo = 125;
  uint8_t pan[64];  // 0..64 left to right, 100 surround, bit 7 off
  uint8_t volume[64];
  std::vector<ITInstrumentDesc> instruments;
  std::vector<ITSampleDesc> samples;
  std::vector<PatternDesc> patterns;
  ITDesc() {
    std::fill(std::begin(pan), std::end(pan), uint8_t(0xA0));
    std::fill(std::begin(volume), std::end(volume), uint8_t(64));
    pan[0] = 0;
    pan[1] = 64;
  }
};

inline BuiltModule buildIT(const ITDesc& s) {
  BuiltModule b;
  Bytes& f = b.file;
  f.assign(192, 0);
  putText(f, 0, "IMPM");
  putText(f, 4, s.title.substr(0, 26));
  put16(f, 32, uint32_t(s.orders.size()));
  put16(f, 34, uint32_t(s.instruments.size()));
  put16(f, 36, uint32_t(s.samples.size()));
  put16(f, 38, uint32_t(s.patterns.size()));
  put16(f, 40, 0x214);
  put16(f, 42, s.compatible);
  put16(f, 44, s.flags);
  f[48] = s.globalVolume;
  f[49] = 48;
  f[50] = s.speed;
  f[51] = s.tempo;
  std::memcpy(f.data() + 64, s.pan, 64);
  std::memcpy(f.data() + 128, s.volume, 64);
  f.insert(f.end(), s.orders.begin(), s.orders.end());
  const size_t insTable = f.size();
  const size_t smpTable = insTable + 4 * s.instruments.size();
  const size_t patTable = smpTable + 4 * s.samples.size();
  f.resize(patTable + 4 * s.patterns.size());
  for (size_t i = 0; i < s.instruments.size(); ++i) {
    const ITInstrumentDesc& m = s.instruments[i];
    const size_t h = f.size();
    b.headerAt.push_back(uint32_t(h));
    f.resize(h + 554);
    putText(f, h, "IMPI");
    f[h + 24] = m.globalVolume;
    f[h + 25] = m.pan;
    for (int k = 0; k < 120; ++k) {
      f[h + 64 + 2 * k] = uint8_t(k);
      f[h + 65 + 2 * k] = m.map[k];
    }
    for (size_t k = 0; k < m.envelope.size() && k < 81; ++k) f[h + 304 + k] = m.envelope[k];
    put32(f, insTable + 4 * i, uint32_t(h));
  }
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const size_t h = f.size();
    b.headerAt.push_back(uint32_t(h));
    f.resize(h + 80);
    put32(f, smpTable + 4 * i, uint32_t(h));
  }
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const ITSampleDesc& m = s.samples[i];
    const size_t d = f.size();
    b.sampleData.push_back(uint32_t(d));
    f.insert(f.end(), m.data.begin(), m.data.end());
    const size_t h = b.headerAt[s.instruments.size() + i];
    putText(f, h, "IMPS");
    f[h + 17] = m.globalVolume;
    f[h + 18] = m.flags;
    f[h + 19] = m.volume;
    f[h + 46] = m.convert;
    f[h + 47] = m.pan;
    put32(f, h + 48, m.length);
    put32(f, h + 52, m.loopBegin);
    put32(f, h + 56, m.length);
    put32(f, h + 60, m.c5);
    put32(f, h + 72, uint32_t(d));
  }
  for (size_t i = 0; i < s.patterns.size(); ++i) {
    const PatternDesc& pd = s.patterns[i];
    const Bytes packed = pd.packed.empty() ? packITRows(pd.rows, pd.rowCount) : pd.packed;
    const size_t p = f.size();
    b.patternAt.push_back(uint32_t(p));
    f.resize(p + 8);
    put16(f, p, uint32_t(packed.size()));
    put16(f, p + 2, uint32_t(pd.rowCount));
    f.insert(f.end(), packed.begin(), packed.end());
    put32(f, patTable + 4 * i, uint32_t(p));
  }
  return b;
}

}  // namespace modtest
