// GDI fonts, measurement and painting for the web view's layout.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "browser/html_paint.h"
#include "browser/image_decode.h"
#include "win32/scoped.h"

inline COLORREF ToColorRef(html::Color c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
inline html::Color FromColorRef(COLORREF c) {
  return (static_cast<html::Color>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// One HFONT per layout font, in the default GUI font's family (CJK-capable on Chinese systems).
// Pages are laid out in pixels of 96 DPI, measured with the fonts of that size; they are drawn with
// fonts of the same face made for the view's DPI.
class GdiFonts : public html::TextMeasurer {
 public:
  GdiFonts();
  HFONT Font(const html::FontKey& key);
  HFONT Font(const html::FontKey& key, int dpi);
  html::FontMetrics Metrics(const html::FontKey& key) override;
  int Advance(const html::FontKey& key, char32_t cp) override;

 private:
  void Select(HFONT font);
  std::map<std::pair<int, html::FontKey>, ScopedGdiObject> fonts_;  // by DPI and key
  std::wstring face_, monoFace_;
  ScopedMemoryDC dc_;  // declared after the fonts: deleted before them
  HFONT selected_ = nullptr;
};

// A page's picture as a 32-bit DIB section, ready to be blended onto the page.
struct PictureBitmap {
  ScopedGdiObject bitmap;
  int32_t width = 0, height = 0;
};
PictureBitmap MakePictureBitmap(const DecodedImage& picture);

// Paints a page laid out at 96 DPI onto a surface of `dpi`: every edge and place is scaled, and the
// text is drawn in fonts of the DPI's size (drawn, not stretched).
class GdiPainter : public html::Painter {
 public:
  // `pictures`: by index of BoxTree::images; an empty one is not drawn.
  GdiPainter(HDC dc, GdiFonts& fonts, html::FontCache& cache, const std::vector<PictureBitmap>& pictures,
             int dpi = 96);
  void Fill(const html::Rect& r, html::Color color) override;
  void DrawText(int32_t x, int32_t baseline, int32_t font, html::Color color, const char16_t* text, size_t count,
                const int32_t* advances) override;
  void DrawImage(const html::Rect& r, int32_t image) override;

 private:
  HDC dc_;
  const std::vector<PictureBitmap>& pictures_;
  ScopedMemoryDC pictureDc_;
  GdiFonts& fonts_;
  html::FontCache& cache_;
  int dpi_;
  std::vector<int32_t> scaledAdvances_;
  HFONT selected_ = nullptr;
};
