// libjpeg-turbo as the yardstick of the JPEG-style decoder (tests and
// benchmarks only; the program never links it): photo-like pictures, standard
// JPEG files encoded from them by libjpeg-turbo, the same coded picture
// re-wrapped as a JPEG-style stream, and libjpeg-turbo's own RGB565 decode
// with the fast integer inverse DCT and plain upsampling.
#pragma once

#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/kr_image_format.h"

namespace krtest {

// Something like a photograph: a sky and a field of smooth gradients, a hard
// horizon, a bright disc, a dark block with lit windows, fine texture in the
// field and sensor noise over everything. The seed moves the shapes and the
// noise. 8-bit RGB, rows top first.
inline std::vector<uint8_t> photoPicture(int w, int h, uint32_t seed) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  uint32_t s = seed * 2654435761u + 12345u;
  auto noise = [&s](int amplitude) {
    s = s * 1103515245u + 12345u;
    return int((s >> 16) % uint32_t(2 * amplitude + 1)) - amplitude;
  };
  const double phase = double(seed % 97) / 7.0;
  const int sunX = int(w * (0.2 + 0.6 * double(seed % 11) / 10.0)), sunY = h / 5, sunR = 2 + w / 12;
  const int boxX0 = w / 2 + int(seed % 7) * w / 40, boxX1 = boxX0 + w / 4, boxY0 = h / 3;
  for (int y = 0; y < h; ++y) {
    const double fy = double(y) / h;
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w;
      const double horizon = 0.55 + 0.04 * std::sin(fx * 9.0 + phase);
      double r, g, b;
      if (fy < horizon) {
        r = 70 + 80 * fy + 20 * std::sin(fx * 3.0 + phase);
        g = 110 + 70 * fy + 15 * std::sin(fx * 2.0 + fy * 4.0);
        b = 220 - 60 * fy;
      } else {
        const double texture = 18 * std::sin(x * 0.9 + std::sin(y * 0.7) * 2.0) * std::sin(y * 1.3);
        r = 90 + 60 * fx + texture;
        g = 120 - 40 * (fy - horizon) + texture;
        b = 40 + 20 * std::sin(fx * 6.0 + phase);
      }
      const int dx = x - sunX, dy = y - sunY;
      if (dx * dx + dy * dy < sunR * sunR) {
        r = 250;
        g = 245;
        b = 210;
      }
      if (x >= boxX0 && x < boxX1 && y >= boxY0 && fy < horizon + 0.1) {
        const bool window = ((x - boxX0) % 9 < 4) && ((y - boxY0) % 11 < 5);
        r = window ? 240 : 35;
        g = window ? 220 : 30;
        b = window ? 120 : 40;
      }
      uint8_t* px = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
      const double channel[3] = {r, g, b};
      for (int c = 0; c < 3; ++c) {
        const int v = int(std::lround(channel[c])) + noise(6);
        px[c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  }
  return rgb;
}

namespace libjpeg {

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
inline void onError(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorJump*>(c->err)->jump, 1); }

}  // namespace libjpeg

// A w x h RGB picture as a baseline JPEG file from libjpeg-turbo: its
// standard tables at the quality, 4:2:0, no restart markers. Empty on
// failure.
inline std::vector<uint8_t> encodeJpegFile(const std::vector<uint8_t>& rgb, int w, int h, int quality) {
  std::vector<uint8_t> file;
  jpeg_compress_struct c;
  libjpeg::ErrorJump err;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = libjpeg::onError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return file;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.optimize_coding = FALSE;
  c.restart_interval = 0;
  c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
  for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(c.next_scanline) * size_t(w) * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  file.assign(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// libjpeg-turbo's decode of a JPEG file to RGB565 (host order) with the fast
// integer inverse DCT and plain upsampling, into `out` (resized to the
// picture, so a buffer of the right size is reused). False on failure.
inline bool decodeJpegFile565(const std::vector<uint8_t>& file, std::vector<uint16_t>& out, int* width = nullptr,
                              int* height = nullptr) {
  jpeg_decompress_struct d;
  libjpeg::ErrorJump err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = libjpeg::onError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  d.dct_method = JDCT_IFAST;
  d.do_fancy_upsampling = FALSE;
  d.out_color_space = JCS_RGB565;
  d.dither_mode = JDITHER_NONE;
  jpeg_start_decompress(&d);
  const size_t w = d.output_width;
  out.resize(w * d.output_height);
  // Sixteen rows offered at each call (a whole unit's), so that
  // libjpeg-turbo writes as many rows at once as it can.
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION n = d.output_height - d.output_scanline < 16 ? d.output_height - d.output_scanline : 16;
    for (JDIMENSION k = 0; k < n; ++k)
      rows[k] = reinterpret_cast<JSAMPROW>(out.data() + size_t(d.output_scanline + k) * w);
    jpeg_read_scanlines(&d, rows, n);
  }
  if (width) *width = int(d.output_width);
  if (height) *height = int(d.output_height);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

// The coded picture of a baseline JPEG file as a JPEG-style stream (the
// 6-byte header, then the entropy-coded segment without byte stuffing).
// Refused (empty) unless the file is what the JPEG-style format can carry:
// 8-bit, three components sampled 4:2:0 in one scan, the standard Huffman
// tables, the standard quantisation tables at `quality`, no restarts.
inline std::vector<uint8_t> jpegFileToStream(const std::vector<uint8_t>& f, int quality) {
  std::vector<uint8_t> none, out;
  size_t i = 0;
  auto u16 = [&](size_t at) { return at + 1 < f.size() ? size_t((f[at] << 8) | f[at + 1]) : size_t(0); };
  if (f.size() < 4 || f[0] != 0xFF || f[1] != 0xD8) return none;
  i = 2;
  int width = 0, height = 0;
  const int scale = krjpeg::qualityScale(quality);
  auto sameHuffman = [&](const uint8_t* p, size_t n, const krjpeg::HuffmanTable& t) {
    if (n != 16 + size_t(t.symbolCount)) return false;
    return std::memcmp(p, t.counts, 16) == 0 && std::memcmp(p + 16, t.symbols, size_t(t.symbolCount)) == 0;
  };
  while (i + 4 <= f.size()) {
    if (f[i] != 0xFF) return none;
    const uint8_t marker = f[i + 1];
    const size_t len = u16(i + 2);
    if (len < 2 || i + 2 + len > f.size()) return none;
    const uint8_t* seg = f.data() + i + 4;
    const size_t n = len - 2;
    switch (marker) {
      case 0xDB:  // quantisation tables, zigzag order
        for (size_t at = 0; at < n; at += 65) {
          if (at + 65 > n || (seg[at] >> 4) != 0 || (seg[at] & 15) > 1) return none;
          const uint8_t* base = (seg[at] & 15) ? krjpeg::kChromaQuant : krjpeg::kLumaQuant;
          for (int k = 0; k < 64; ++k)
            if (seg[at + 1 + k] != krjpeg::scaledQuant(base[krjpeg::kZigzagToNatural[k]], scale)) return none;
        }
        break;
      case 0xC4:  // Huffman tables
        for (size_t at = 0; at < n;) {
          if (at + 17 > n) return none;
          size_t count = 0;
          for (int k = 0; k < 16; ++k) count += seg[at + 1 + k];
          const uint8_t cls = seg[at];
          const krjpeg::HuffmanTable* want = cls == 0x00   ? &krjpeg::kDcLuma
                                             : cls == 0x01 ? &krjpeg::kDcChroma
                                             : cls == 0x10 ? &krjpeg::kAcLuma
                                             : cls == 0x11 ? &krjpeg::kAcChroma
                                                           : nullptr;
          if (!want || at + 17 + count > n || !sameHuffman(seg + at + 1, 16 + count, *want)) return none;
          at += 17 + count;
        }
        break;
      case 0xC0: {  // baseline frame
        const uint8_t layout[9] = {1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
        if (n != 15 || seg[0] != 8 || seg[5] != 3 || std::memcmp(seg + 6, layout, 9) != 0) return none;
        height = int(u16(i + 5));
        width = int(u16(i + 7));
        break;
      }
      case 0xDD:  // restart interval
        if (n != 2 || u16(i + 4) != 0) return none;
        break;
      case 0xDA: {  // the scan, then its entropy-coded data up to the next marker
        const uint8_t layout[10] = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
        if (n != 10 || std::memcmp(seg, layout, 10) != 0 || !width || !height) return none;
        out.resize(kKRJpegHeaderSize);
        KRWriteJpegHeader(KRJpegHeader{uint16_t(width), uint16_t(height), uint16_t(quality)}, out.data());
        for (size_t at = i + 2 + len; at < f.size(); ++at) {
          if (f[at] != 0xFF) {
            out.push_back(f[at]);
            continue;
          }
          if (at + 1 < f.size() && f[at + 1] == 0x00) {
            out.push_back(0xFF);
            ++at;
            continue;
          }
          return (at + 1 < f.size() && f[at + 1] == 0xD9) ? out : none;
        }
        return none;
      }
      default:
        if ((marker & 0xF0) == 0xC0 && marker != 0xC4) return none;  // any other frame kind
        break;                                                       // APPn, COM
    }
    i += 2 + len;
  }
  return none;
}

}  // namespace krtest
