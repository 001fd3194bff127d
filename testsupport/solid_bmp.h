// A picture for tests and benchmarks: a 24-bit BMP file of one colour, which the system's imaging
// component decodes like any picture of a page.
#pragma once

#include <cstdint>
#include <string>

inline std::string SolidBmp(int width, int height, uint32_t rgb) {  // rgb: 0xRRGGBB
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t pixels = static_cast<uint32_t>(stride * height), size = 54 + pixels;
  std::string out(size, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  out[26] = 1;
  out[28] = 24;
  put32(34, pixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* p = &out[54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
      p[0] = static_cast<char>(rgb & 0xFF);
      p[1] = static_cast<char>((rgb >> 8) & 0xFF);
      p[2] = static_cast<char>((rgb >> 16) & 0xFF);
    }
  }
  return out;
}
