// The CSS values of an element, as the box builder computes them: what it passes to its content
// (Style) and what its own box gets (ElementBox), and the declarations of a style attribute applied
// to them. The tags' defaults and presentational attributes come first, in the builder; a style
// attribute's declarations then override them here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "browser/html_boxes.h"

namespace html {

enum class Display { kInline, kBlock, kListItem, kTable, kRule, kNone };

// What an element passes to its content, and what its own box gets.
struct Style {
  TextStyle text;
  Align align = Align::kLeft;
  int listDepth = 0;
  char16_t listType = 'd';  // markers: d disc, c circle, s square, n none; 1 a A i I numbered
};

struct ElementBox {
  Display display = Display::kInline;
  int32_t marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
  double emMarginTop = 0, emMarginBottom = 0;  // the tag's, in ems of the element's own final size
  bool quirkyMargins = false;                   // the tag's vertical margins, which old browsers drop at edges
  Sides<int32_t> padding;
  Sides<int32_t> borderWidth = Sides<int32_t>::All(-1);  // -1: not given
  Sides<int8_t> borderStyle = Sides<int8_t>::All(-1);    // -1: not given, else as BorderStyleValue
  Sides<Color> borderColor = Sides<Color>::All(kTransparent);
  bool edgesGiven = false;  // borders or padding beyond what the box has by default
  Color background = kTransparent;
  bool hasWidth = false;
  Length width;
  int32_t height = -1;  // pixels; -1: not given
  bool collapse = false;
  bool centred = false;
  VAlign valign = VAlign::kMiddle;
  bool hasValign = false;
  bool noWrap = false;
};

// Font sizes the view draws: 6 to 200 pixels.
inline int ClampSize(double px) { return static_cast<int>(std::clamp(px, 6.0, 200.0)); }

// The font size of a size keyword (0 xx-small, 3 medium, 7 the largest <font size=7> takes) on a page
// whose medium size is `baseFontSize`, as browsers size them on pages without a doctype.
int KeywordFontSize(int keyword, int baseFontSize);
std::optional<Align> ParseAlign(std::u16string_view v);
std::optional<VAlign> ParseVAlign(std::u16string_view v);
// A list-style-type keyword as Style::listType.
std::optional<char16_t> ListStyleType(std::u16string_view v);
// How far browsers raise and lower text: a third and a fifth of the parent's size, and a pixel.
inline int16_t SuperscriptShift(int parentSize) { return static_cast<int16_t>(parentSize / 3 + 1); }
inline int16_t SubscriptShift(int parentSize) { return static_cast<int16_t>(-(parentSize / 5 + 1)); }
BorderStyle StyleOfBorder(const ElementBox& e, int side);
// A side's border width: drawn when it has a style; `fallback` when the element says nothing of it
// (a cell's border from its table).
int32_t BorderWidth(const ElementBox& e, int side, int32_t fallback);
// A background colour: the value, or the first colour of a shorthand.
std::optional<Color> BackgroundColor(std::u16string_view value);
// Applies "color: red; font-weight: bold"...; `parentSize` is the font size em and % refer to,
// `baseFontSize` the page's (keywords such as "large" scale with it).
void ApplyStyleDeclarations(std::u16string_view style, Style& s, ElementBox& e, int parentSize, int baseFontSize);

}  // namespace html
