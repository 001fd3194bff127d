// Decodes a picture with the system's Windows Imaging Component: PNG, GIF (its first frame), JPEG,
// BMP, ICO, whatever codecs the system has. Call on a thread where COM is started.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct DecodedImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 32 bits a pixel, premultiplied BGRA, rows top to bottom
};

// Larger pictures are not decoded: a page's picture could otherwise ask for gigabytes (a 30 000 ×
// 30 000 header costs a few bytes to send).
constexpr int64_t kMaxImagePixels = int64_t{4096} * 4096;

// Nothing when the bytes are no picture the system can read, or too large a one.
std::optional<DecodedImage> DecodeImage(std::string_view bytes);
