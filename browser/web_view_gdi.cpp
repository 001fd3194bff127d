/*
 * Measures and paints the web view's laid-out pages with GDI. GdiFonts creates and caches one
 * HFONT per DPI and layout font key, and it measures on its own memory DC at the base DPI, so the
 * layout does not depend on the screen. GdiPainter draws the finished layout onto a real DC,
 * scales every coordinate from base pixels to the view's DPI, and takes from GdiFonts fonts made
 * at that DPI. MakePictureBitmap turns each picture into a top-down 32-bit DIB section once, and
 * DrawImage blends it by index.
 */
#include "browser/web_view_gdi.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "win32/dpi_scale.h"

static_assert(std::is_same_v<int32_t, INT>, "advances go to ExtTextOutW as they are");

// The memory DC serves only for measuring; proportional text uses the default GUI font's face,
// with SimSun only when that face cannot be read.
GdiFonts::GdiFonts() : dc_(CreateCompatibleDC(nullptr)) {
  LOGFONTW lf = {};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf) && lf.lfFaceName[0]) face_ = lf.lfFaceName;
  else face_ = L"SimSun";
  monoFace_ = L"NSimSun";
}

// Measuring always uses fonts at the base DPI, so a page lays out the same on every screen.
HFONT GdiFonts::Font(const html::FontKey& key) { return Font(key, kBaseDpi); }

HFONT GdiFonts::Font(const html::FontKey& key, int dpi) {
  // The cache is keyed by DPI and key together, so one key drawn at two DPIs gets two fonts.
  auto it = fonts_.find({dpi, key});
  if (it != fonts_.end()) return static_cast<HFONT>(it->second.get());
  LOGFONTW lf = {};
  // A negative height asks for the character height rather than the cell height; the key's size at
  // 96 DPI is scaled to this DPI.
  lf.lfHeight = -ScaleForDpi(key.size, dpi);
  lf.lfWeight = key.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = key.italic;
  lf.lfUnderline = key.underline;
  lf.lfStrikeOut = key.strike;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, key.mono ? monoFace_.c_str() : face_.c_str(), LF_FACESIZE);
  // On failure the stock font stands in and nothing is cached, so every later call for this key
  // tries to create the font again.
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));  // stock: never deleted below
  else fonts_.emplace(std::make_pair(dpi, key), ScopedGdiObject(font));
  return font;
}

void GdiFonts::Select(HFONT font) {
  // SelectObject is skipped when the font is already selected in the measuring DC.
  if (font == selected_) return;
  SelectObject(dc_.get(), font);
  selected_ = font;
}

html::FontMetrics GdiFonts::Metrics(const html::FontKey& key) {
  Select(Font(key));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc_.get(), &tm);
  html::FontMetrics m;
  m.ascent = tm.tmAscent;
  m.descent = tm.tmDescent;
  // A line as high as the face asks for, as browsers make a "normal" line (checked against
  // Chromium with the same face, tools/fidelity.sh).
  m.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  return m;
}

int GdiFonts::Advance(const html::FontKey& key, char32_t cp) {
  Select(Font(key));
  wchar_t units[2];
  int n = 1;
  // A code point above U+FFFF is measured as a surrogate pair: for U+1F600, subtracting 0x10000
  // leaves 0xF600, which gives 0xD83D and 0xDE00.
  if (cp >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    n = 2;
  } else {
    units[0] = static_cast<wchar_t>(cp);
  }
  SIZE size = {};
  GetTextExtentPoint32W(dc_.get(), units, n, &size);
  return size.cx;
}

PictureBitmap MakePictureBitmap(const DecodedImage& picture) {
  PictureBitmap out;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  out.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // A failed DIB gives an empty PictureBitmap, which DrawImage skips.
  if (!out.bitmap || !bits) return {};
  std::memcpy(bits, picture.pixels.data(), picture.pixels.size());
  out.width = picture.width;
  out.height = picture.height;
  return out;
}

GdiPainter::GdiPainter(HDC dc, GdiFonts& fonts, html::FontCache& cache, const std::vector<PictureBitmap>& pictures,
                       int dpi)
    : dc_(dc), pictures_(pictures), fonts_(fonts), cache_(cache), dpi_(dpi) {
  // Text is drawn with no background and placed by its baseline, matching the baseline the layout
  // passes to DrawText.
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
}

void GdiPainter::Fill(const html::Rect& r, html::Color color) {
  // Each edge is scaled on its own rather than the width, so neighbouring boxes meet without gaps
  // at any DPI; ExtTextOutW with ETO_OPAQUE and no characters just fills the rectangle with the
  // background colour.
  RECT rc = {ScaleForDpi(r.x, dpi_), ScaleForDpi(r.y, dpi_), ScaleForDpi(r.x + r.w, dpi_), ScaleForDpi(r.y + r.h, dpi_)};
  SetBkColor(dc_, ToColorRef(color));
  ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void GdiPainter::DrawImage(const html::Rect& r, int32_t image) {
  if (image < 0 || static_cast<size_t>(image) >= pictures_.size() || !pictures_[image].bitmap) return;
  const PictureBitmap& picture = pictures_[image];
  // The picture DC is created for the first image and kept for the painter's lifetime;
  // ScopedSelectObject deselects the bitmap when this call ends.
  if (!pictureDc_) pictureDc_.reset(CreateCompatibleDC(dc_));
  if (!pictureDc_) return;
  ScopedSelectObject selected(pictureDc_.get(), picture.bitmap.get());
  // AC_SRC_ALPHA blends with each pixel's own alpha, which GDI treats as premultiplied; the
  // constant 255 adds no extra fading.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const int left = ScaleForDpi(r.x, dpi_), top = ScaleForDpi(r.y, dpi_);
  // The whole bitmap is stretched onto the scaled box, so a picture laid out at a size other than
  // its own is resized here.
  GdiAlphaBlend(dc_, left, top, ScaleForDpi(r.x + r.w, dpi_) - left, ScaleForDpi(r.y + r.h, dpi_) - top,
                pictureDc_.get(), 0, 0, picture.width, picture.height, blend);
}

void GdiPainter::DrawText(int32_t x, int32_t baseline, int32_t font, html::Color color, const char16_t* text,
                          size_t count, const int32_t* advances) {
  HFONT f = fonts_.Font(cache_.Key(font), dpi_);
  // The painter tracks its own selection because it draws on a different DC from the one GdiFonts
  // measures on.
  if (f != selected_) {
    SelectObject(dc_, f);
    selected_ = f;
  }
  SetTextColor(dc_, ToColorRef(color));
  // At another DPI the layout's advances are rescaled together with x; at 96 DPI, or without
  // advances, only x is scaled, and null advances let GDI space the glyphs itself.
  if (dpi_ != kBaseDpi && advances) {
    scaledAdvances_.resize(count);
    x = ScaleSpansForDpi(x, advances, static_cast<int>(count), dpi_, scaledAdvances_.data());
    advances = scaledAdvances_.data();
  } else {
    x = ScaleForDpi(x, dpi_);
  }
  baseline = ScaleForDpi(baseline, dpi_);
  ExtTextOutW(dc_, x, baseline, 0, nullptr, reinterpret_cast<const wchar_t*>(text), static_cast<UINT>(count), advances);
}
