/*
 * Skin-engine GDI drawing: colour blending, an off-screen canvas, solid, gradient, rounded and
 * framed fills, and caption-button glyphs. Every fill comes down to FillSolid, which paints an
 * opaque rectangle in the DC's background colour and leaves that colour set. Gradients repeat it
 * row by row, frames draw four one-pixel strips per ring, and glyphs combine fills and frames,
 * using pen lines only for Close.
 */
#include "skinengine/gdi.h"

#include <algorithm>

#include "win32/dpi_scale.h"

COLORREF MixColours(COLORREF a, COLORREF b, int percent) {
  // Integer interpolation per channel: 0 gives x and 100 gives y. The division truncates toward
  // zero, so 0 to 255 at 50 gives 127 while 255 to 0 at 50 gives 128.
  const auto mix = [percent](int x, int y) { return x + (y - x) * percent / 100; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// The bitmap is at least 1×1 even for a zero or negative size. select_ is declared after dc_ and
// bitmap_, so it is built after both and destroyed before them.
Canvas::Canvas(HDC target, int width, int height)
    : width_(width),
      height_(height),
      dc_(CreateCompatibleDC(target)),
      bitmap_(CreateCompatibleBitmap(target, std::max(1, width), std::max(1, height))),
      select_(dc_.get(), bitmap_.get()) {}

void FillSolid(HDC dc, const RECT& rc, COLORREF colour) {
  SetBkColor(dc, colour);
  // ExtTextOutW with ETO_OPAQUE and no text only paints rc in the background colour set just
  // above.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void FillVertical(HDC dc, const RECT& rc, COLORREF top, COLORREF bottom) {
  const int rows = rc.bottom - rc.top;
  for (int y = 0; y < rows; ++y) {
    const RECT row = {rc.left, rc.top + y, rc.right, rc.top + y + 1};
    // Row y gets y*100/(rows-1) percent, so the first row is exactly top and the last exactly
    // bottom: 5 rows give 0, 25, 50, 75 and 100. A single row gets top only, and an empty or
    // inverted rect draws nothing.
    FillSolid(dc, row, MixColours(top, bottom, rows > 1 ? y * 100 / (rows - 1) : 0));
  }
}

void FillRounded(HDC dc, const RECT& rc, int radius, COLORREF top, COLORREF bottom, COLORREF outline) {
  if (radius <= 0) {
    FillVertical(dc, rc, top, bottom);
    FrameSolid(dc, rc, 1, outline);
    return;
  }
  const int diameter = radius * 2;
  ScopedGdiObject shape(CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, diameter, diameter));
  SelectClipRgn(dc, static_cast<HRGN>(shape.get()));
  FillVertical(dc, rc, top, bottom);
  // Clearing to no clip region also drops any clip the caller had selected.
  SelectClipRgn(dc, nullptr);
  ScopedGdiObject pen(CreatePen(PS_SOLID, 1, outline));
  ScopedSelectObject selectPen(dc, pen.get());
  // A null brush makes RoundRect draw only the outline over the clipped gradient.
  ScopedSelectObject selectBrush(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, diameter, diameter);
}

void FrameSolid(HDC dc, const RECT& rc, int thickness, COLORREF colour) {
  for (int i = 0; i < thickness; ++i) {
    const RECT r = {rc.left + i, rc.top + i, rc.right - i, rc.bottom - i};
    // Each ring is inset one more pixel, and once a ring is empty the rest are skipped. For
    // example, rc 4 wide with thickness 3 draws two rings.
    if (r.right <= r.left || r.bottom <= r.top) return;
    FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, colour);
    FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
    FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
  }
}

namespace {

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

}  // namespace

void DrawGlyph(HDC dc, const RECT& box, Glyph glyph, COLORREF colour, int dpi) {
  const auto px = [dpi](int length) { return ScaleForDpi(length, dpi); };
  // Glyphs about 10 px for a 22 px button, drawn with 1 px lines doubled for weight.
  const int size = std::clamp(static_cast<int>(std::min(box.right - box.left, box.bottom - box.top)) * 9 / 20, px(6), px(14));
  // The size is 9/20 of the box's shorter side (22 gives 9), held within px(6)..px(14); left and
  // top centre the glyph in the box.
  const int left = (box.left + box.right - size) / 2;
  const int top = (box.top + box.bottom - size) / 2;
  const int right = left + size, bottom = top + size;
  const int line = px(1), bar = px(2);
  ScopedGdiObject pen(CreatePen(PS_SOLID, 1, colour));
  ScopedSelectObject selectPen(dc, pen.get());
  switch (glyph) {
    case Glyph::Minimize:
      FillSolid(dc, {left, bottom - bar, right, bottom}, colour);
      break;
    case Glyph::Maximize:
      FrameSolid(dc, {left, top, right, bottom}, line, colour);
      FillSolid(dc, {left, top, right, top + bar}, colour);
      break;
    case Glyph::Restore: {
      // A front window and, behind it, the top and right edges of a second one.
      const int d = std::max(bar, size / 4);
      FillSolid(dc, {left + d, top, right, top + bar}, colour);
      FillSolid(dc, {right - line, top, right, bottom - d}, colour);
      FillSolid(dc, {left + d, top, left + d + line, top + d}, colour);
      FillSolid(dc, {right - d, bottom - d - line, right, bottom - d}, colour);
      FrameSolid(dc, {left, top + d, right - d, bottom}, line, colour);
      FillSolid(dc, {left, top + d, right - d, top + d + bar}, colour);
      break;
    }
    case Glyph::Close:
      // Each pass shifts both diagonals one pixel right, so bar passes thicken the one-pixel pen
      // strokes.
      for (int shift = 0; shift < bar; ++shift) {
        // LineTo leaves out the end point: each stroke covers `size` pixels.
        Line(dc, left + shift, top, right + shift, bottom);
        Line(dc, right - 1 + shift, top, left - 1 + shift, bottom);
      }
      break;
  }
}
