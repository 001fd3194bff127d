// Lengths are given as they are at 96 DPI (100 % display scale) and scaled to a window's DPI here.
// Pure arithmetic, free of windows.h, so that it is tested on the host.
#pragma once

#include <cstdint>

constexpr int kBaseDpi = 96;

// `value` at `dpi`, rounded to the nearest pixel (halves away from zero, as MulDiv rounds).
constexpr int ScaleForDpi(int value, int dpi) {
  const int64_t p = static_cast<int64_t>(value) * dpi;
  return static_cast<int>(p >= 0 ? (p + kBaseDpi / 2) / kBaseDpi : -((-p + kBaseDpi / 2) / kBaseDpi));
}

// The inverse: pixels at `dpi` as 96-DPI units, rounded the same way.
constexpr int UnscaleForDpi(int value, int dpi) {
  if (dpi <= 0) return value;
  const int64_t p = static_cast<int64_t>(value) * kBaseDpi;
  return static_cast<int>(p >= 0 ? (p + dpi / 2) / dpi : -((-p + dpi / 2) / dpi));
}

// A box given by its left, top, width and height. Its edges are scaled, not its size, so that boxes
// that touch at 96 DPI still touch at any scale.
struct DpiBox {
  int left = 0, top = 0, width = 0, height = 0;
  friend constexpr bool operator==(const DpiBox&, const DpiBox&) = default;
};

constexpr DpiBox ScaleBoxForDpi(const DpiBox& box, int dpi) {
  const int left = ScaleForDpi(box.left, dpi), top = ScaleForDpi(box.top, dpi);
  return {left, top, ScaleForDpi(box.left + box.width, dpi) - left, ScaleForDpi(box.top + box.height, dpi) - top};
}

// A font's height (LOGFONT's lfHeight, negative for the em) known at `fromDpi`, at `toDpi`.
constexpr int FontHeightForDpi(int height, int fromDpi, int toDpi) {
  return fromDpi == toDpi ? height : ScaleForDpi(UnscaleForDpi(height, fromDpi), toDpi);
}

// Consecutive spans (a run of characters' advances) that start at `start`, at `dpi`: each span's
// scaled width is the distance between its scaled edges, so the run ends where its scaled end lies
// and rounding never adds up along it. Returns the scaled start.
constexpr int ScaleSpansForDpi(int start, const int32_t* widths, int count, int dpi, int32_t* scaled) {
  int edge = start;
  int scaledEdge = ScaleForDpi(edge, dpi);
  const int scaledStart = scaledEdge;
  for (int i = 0; i < count; ++i) {
    edge += widths[i];
    const int next = ScaleForDpi(edge, dpi);
    scaled[i] = next - scaledEdge;
    scaledEdge = next;
  }
  return scaledStart;
}
