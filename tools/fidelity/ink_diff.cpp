// Measures how two pictures of the same page differ in what is drawn, not in how glyph edges are
// smoothed: "ink" is every pixel far from the picture's background colour (its most common one);
// counted are the ink pixels of each picture with no ink of the other within `reach` pixels (a layout
// shift, a missing or an extra mark). Reads binary PPM (P6), as ImageMagick writes it.
//   ink_diff A.ppm B.ppm [WIDTH HEIGHT] [REACH]  ->  "ink A B only-in-A only-in-B difference%"
// WIDTH x HEIGHT: the top-left area compared (default: what both pictures cover); REACH: default 2.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPpm(const char* path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> picture.width >> picture.height >> maxValue;
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || picture.width <= 0 || picture.height <= 0 ||
      picture.width > 20000 || picture.height > 20000)
    return false;
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  return static_cast<size_t>(in.gcount()) == picture.rgb.size();
}

// Ink of the top-left width x height area: far (more than 64 in some channel) from the background.
std::vector<char> Ink(const Picture& p, int width, int height, long& count) {
  std::unordered_map<unsigned, long> frequency;
  const auto colour = [&](int x, int y) {
    const unsigned char* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    return static_cast<unsigned>(c[0]) << 16 | static_cast<unsigned>(c[1]) << 8 | c[2];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ++frequency[colour(x, y)];
  const unsigned background =
      std::max_element(frequency.begin(), frequency.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  std::vector<char> ink(static_cast<size_t>(width) * height);
  count = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned c = colour(x, y);
      int far = 0;
      for (int shift : {16, 8, 0}) far = std::max(far, std::abs(static_cast<int>((c >> shift) & 255) - static_cast<int>((background >> shift) & 255)));
      if (far > 64) {
        ink[static_cast<size_t>(y) * width + x] = 1;
        ++count;
      }
    }
  }
  return ink;
}

// Ink of `a` with no ink of `b` within `reach` (a square).
long Unmatched(const std::vector<char>& a, const std::vector<char>& b, int width, int height, int reach) {
  // Spread b's ink by `reach`: rows, then columns.
  std::vector<char> rows(b.size()), spread(b.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (b[static_cast<size_t>(y) * width + x])
        for (int dx = std::max(0, x - reach); dx <= std::min(width - 1, x + reach); ++dx) rows[static_cast<size_t>(y) * width + dx] = 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rows[static_cast<size_t>(y) * width + x])
        for (int dy = std::max(0, y - reach); dy <= std::min(height - 1, y + reach); ++dy) spread[static_cast<size_t>(dy) * width + x] = 1;
  long count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] && !spread[i];
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ink_diff A.ppm B.ppm [WIDTH HEIGHT] [REACH]\n");
    return 2;
  }
  Picture a, b;
  if (!ReadPpm(argv[1], a) || !ReadPpm(argv[2], b)) {
    std::fprintf(stderr, "ink_diff: cannot read the pictures\n");
    return 2;
  }
  int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
  if (argc >= 5) {
    width = std::min(width, std::atoi(argv[3]));
    height = std::min(height, std::atoi(argv[4]));
  }
  const int reach = argc >= 6 ? std::atoi(argv[5]) : 2;
  if (width <= 0 || height <= 0) return 2;
  long inkA = 0, inkB = 0;
  const auto maskA = Ink(a, width, height, inkA), maskB = Ink(b, width, height, inkB);
  const long onlyA = Unmatched(maskA, maskB, width, height, reach), onlyB = Unmatched(maskB, maskA, width, height, reach);
  const long all = std::max(1L, inkA + inkB);
  std::printf("%ld %ld %ld %ld %.2f\n", inkA, inkB, onlyA, onlyB, 100.0 * (onlyA + onlyB) / all);
  return 0;
}
