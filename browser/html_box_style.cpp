/*
 * Turns a style attribute into an element's box and text style. ApplyStyleDeclarations walks the
 * parsed declarations and handles each property in turn. It passes the border and padding families
 * to helpers that split the value with Values and spread one to four entries over the sides with
 * SetSides. Most keyword parsers return nullopt on an unknown word, so their callers keep the
 * earlier value. The border style codes stored here (0 none, 1 solid, 2 dashed, 3 dotted) are read
 * back by StyleOfBorder and BorderWidth.
 */
#include "browser/html_box_style.h"

#include <vector>

#include "browser/html_chars.h"
#include "browser/html_css.h"

namespace html {

// "-top" and the like at the start of a property's rest: the side, and the rest after it.
static int TakeSide(std::u16string_view& rest) {
  static const char16_t* const kSides[] = {u"-top", u"-right", u"-bottom", u"-left"};
  for (int side = 0; side < 4; ++side) {
    std::u16string_view name = kSides[side];
    // The name must end the rest or be followed by '-': "-top-width" gives side 0 and leaves
    // "-width", while "-topx" matches no side.
    if (rest.starts_with(name) && (rest.size() == name.size() || rest[name.size()] == '-')) {
      rest.remove_prefix(name.size());
      return side;
    }
  }
  // -1 stands for all four sides; `rest` is then left as it was.
  return -1;
}

// Space-separated values, with parentheses kept whole ("rgb(1, 2, 3)").
static std::vector<std::u16string_view> Values(std::u16string_view v) {
  std::vector<std::u16string_view> out;
  size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && IsHtmlSpace(v[i])) ++i;
    size_t start = i;
    int depth = 0;
    // A space inside parentheses does not end a value, so "rgb(1, 2, 3) red" gives two values.
    while (i < v.size() && (depth > 0 || !IsHtmlSpace(v[i]))) {
      if (v[i] == '(') ++depth;
      if (v[i] == ')') --depth;
      ++i;
    }
    // Skips the empty piece that trailing spaces would otherwise give.
    if (i > start) out.push_back(v.substr(start, i - start));
  }
  return out;
}

// CSS's one to four values for the sides (top, right, bottom, left), or one side's value.
template <typename T>
static void SetSides(Sides<T>& sides, int side, const std::vector<T>& v) {
  if (v.empty()) return;
  // A single side takes only the first value; any further values are ignored.
  if (side >= 0) {
    sides[side] = v[0];
    return;
  }
  sides.top = v[0];
  // CSS's fill-in rule: two values {1, 2} give top 1, right 2, bottom 1, left 2; with three, left
  // copies right.
  sides.right = v.size() > 1 ? v[1] : v[0];
  sides.bottom = v.size() > 2 ? v[2] : v[0];
  sides.left = v.size() > 3 ? v[3] : sides.right;
}

static std::optional<int32_t> BorderWidthValue(std::u16string_view t, int fontSize) {
  if (EqualsNoCase(t, "thin")) return 1;
  if (EqualsNoCase(t, "medium")) return 3;
  if (EqualsNoCase(t, "thick")) return 5;
  // Percentages are refused; a length is held to 0..100.
  if (auto l = ParseCssLength(t, fontSize); l && !l->percent) return std::clamp(l->value, 0, 100);
  return std::nullopt;
}

// 0 none, 1 solid (and the styles drawn as solid), 2 dashed, 3 dotted.
static std::optional<int8_t> BorderStyleValue(std::u16string_view t) {
  // "hidden" is stored as no border, the same as "none".
  if (EqualsNoCase(t, "none") || EqualsNoCase(t, "hidden")) return 0;
  if (EqualsNoCase(t, "dashed")) return 2;
  if (EqualsNoCase(t, "dotted")) return 3;
  for (const char* drawn : {"solid", "double", "groove", "ridge", "inset", "outset"}) {
    if (EqualsNoCase(t, drawn)) return 1;
  }
  return std::nullopt;
}

std::optional<Color> BackgroundColor(std::u16string_view value) {
  // First the whole value is tried as a colour, then each space-separated token, so a shorthand
  // such as "url(x) red" yields the first token that parses as a colour.
  if (auto c = ParseCssColor(value)) return c;
  for (std::u16string_view t : Values(value)) {
    if (auto c = ParseCssColor(t)) return c;
  }
  return std::nullopt;
}

// border, border-width/-style/-color, border-top and the other sides, border-top-width...;
// `rest` is the property's name after "border".
static void ApplyBorder(std::u16string_view rest, std::u16string_view v, int fontSize, ElementBox& e) {
  // Set for any property starting with "border" that reaches here, even when its rest matches no
  // branch below.
  e.edgesGiven = true;
  int side = TakeSide(rest);
  std::vector<std::u16string_view> values = Values(v);
  if (rest.empty()) {  // shorthand: what it leaves out goes back to no border, the text's colour
    int32_t width = 3;
    int8_t style = 0;
    Color color = kTransparent;
    // Tokens are tried as a width first, then a style, then a colour; unrecognised tokens are
    // skipped, and a later token of the same kind overwrites an earlier one.
    for (std::u16string_view t : values) {
      if (auto w = BorderWidthValue(t, fontSize)) width = *w;
      else if (auto st = BorderStyleValue(t)) style = *st;
      else if (auto c = ParseCssColor(t)) color = *c;
    }
    SetSides(e.borderWidth, side, {width});
    SetSides(e.borderStyle, side, {style});
    SetSides(e.borderColor, side, {color});
  } else if (rest == u"-width") {
    std::vector<int32_t> widths;
    // A width that cannot be parsed becomes 3 (medium) instead of dropping the declaration.
    for (std::u16string_view t : values) widths.push_back(BorderWidthValue(t, fontSize).value_or(3));
    SetSides(e.borderWidth, side, widths);
  } else if (rest == u"-style") {
    std::vector<int8_t> styles;
    for (std::u16string_view t : values) styles.push_back(BorderStyleValue(t).value_or(0));
    SetSides(e.borderStyle, side, styles);
  } else if (rest == u"-color") {
    std::vector<Color> colors;
    for (std::u16string_view t : values) colors.push_back(ParseCssColor(t).value_or(kTransparent));
    SetSides(e.borderColor, side, colors);
  }
}

// padding, padding-top and the other sides; `rest` is the property's name after "padding".
static void ApplyPadding(std::u16string_view rest, std::u16string_view v, int fontSize, ElementBox& e) {
  e.edgesGiven = true;
  int side = TakeSide(rest);
  // A longer name such as "padding-topx" leaves a rest and is ignored.
  if (!rest.empty()) return;
  std::vector<int32_t> lengths;
  for (std::u16string_view t : Values(v)) {
    auto l = ParseCssLength(t, fontSize);
    if (!l || l->percent) return;  // the declaration is dropped as a whole
    lengths.push_back(std::clamp(l->value, 0, 1000));
  }
  // More than four values drops the declaration; an empty list changes nothing inside SetSides.
  if (lengths.size() <= 4) SetSides(e.padding, side, lengths);
}

static int CssFontSize(std::u16string_view v, int parentSize, int current, int baseFontSize) {
  static const char* const kKeywords[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"};
  for (int i = 0; i < 7; ++i) {
    if (EqualsNoCase(v, kKeywords[i])) return KeywordFontSize(i, baseFontSize);
  }
  // Both are relative to the parent's size by a factor of 1.2.
  if (EqualsNoCase(v, "smaller")) return ClampSize(parentSize / 1.2);
  if (EqualsNoCase(v, "larger")) return ClampSize(parentSize * 1.2);
  auto l = ParseCssLength(v, parentSize);
  // An unparsable value keeps the current size.
  if (!l) return current;
  // Percentages and (through ParseCssLength's parentSize) relative units are measured against the
  // parent, not the element's own size.
  return ClampSize(l->percent ? parentSize * l->value / 100.0 : l->value);
}

int KeywordFontSize(int keyword, int baseFontSize) {
  // Measured in Chromium for pages without a doctype: the sizes of xx-small to xxx-large for the
  // medium sizes 9 to 16; other medium sizes scale by the factors below.
  static const int kSizes[8][8] = {
      {9, 9, 9, 9, 11, 14, 18, 28},  {9, 9, 9, 10, 12, 15, 20, 31},  {9, 9, 9, 11, 13, 17, 22, 34},
      {9, 9, 10, 12, 14, 18, 24, 37}, {9, 9, 10, 13, 16, 20, 26, 40}, {9, 9, 11, 14, 17, 21, 28, 42},
      {9, 10, 12, 15, 17, 23, 30, 45}, {9, 10, 13, 16, 18, 24, 32, 48}};
  static const double kFactors[8] = {0.6, 0.75, 0.89, 1.0, 1.2, 1.5, 2.0, 3.0};
  // Index 7 is xxx-large; CssFontSize passes only 0..6. Example: base 16 with "medium" (3) gives
  // kSizes[7][3] = 16. Base 20 with "large" (4) gives 20 * 1.2 + 0.5 = 24.5 before ClampSize.
  keyword = std::clamp(keyword, 0, 7);
  if (baseFontSize >= 9 && baseFontSize <= 16) return kSizes[baseFontSize - 9][keyword];
  return ClampSize(baseFontSize * kFactors[keyword] + 0.5);
}

std::optional<Align> ParseAlign(std::u16string_view v) {
  v = TrimSpaces(v);
  if (EqualsNoCase(v, "center") || EqualsNoCase(v, "middle")) return Align::kCenter;
  if (EqualsNoCase(v, "right")) return Align::kRight;
  // "justify" is laid out as left.
  if (EqualsNoCase(v, "left") || EqualsNoCase(v, "justify")) return Align::kLeft;
  return std::nullopt;
}

std::optional<VAlign> ParseVAlign(std::u16string_view v) {
  v = TrimSpaces(v);
  if (EqualsNoCase(v, "top")) return VAlign::kTop;
  if (EqualsNoCase(v, "bottom")) return VAlign::kBottom;
  if (EqualsNoCase(v, "middle") || EqualsNoCase(v, "center")) return VAlign::kMiddle;
  return std::nullopt;
}

std::optional<char16_t> ListStyleType(std::u16string_view v) {
  // Synonyms share a code: lower-alpha and lower-latin are both 'a'.
  static const struct { const char* name; char16_t type; } kTypes[] = {
      {"disc", 'd'}, {"circle", 'c'}, {"square", 's'}, {"none", 'n'}, {"decimal", '1'},
      {"lower-alpha", 'a'}, {"lower-latin", 'a'}, {"upper-alpha", 'A'}, {"upper-latin", 'A'},
      {"lower-roman", 'i'}, {"upper-roman", 'I'}};
  for (const auto& t : kTypes) {
    if (EqualsNoCase(v, t.name)) return t.type;
  }
  return std::nullopt;
}

BorderStyle StyleOfBorder(const ElementBox& e, int side) {
  // Every other code, 0 and 1 included, is reported as solid; BorderWidth decides whether anything
  // shows.
  return e.borderStyle[side] == 2 ? BorderStyle::kDashed : e.borderStyle[side] == 3 ? BorderStyle::kDotted : BorderStyle::kSolid;
}

int32_t BorderWidth(const ElementBox& e, int side, int32_t fallback) {
  int8_t style = e.borderStyle[side];
  int32_t width = e.borderWidth[side];
  // A style of 0 means no border. A set style with no width (negative) gets 3. An unset style
  // (negative) uses the given width only when fallback is positive: width 2 with fallback 1 gives
  // 2, with fallback 0 gives 0.
  if (style == 0) return 0;
  if (style > 0) return width >= 0 ? width : 3;
  return width >= 0 && fallback > 0 ? width : fallback;
}

void ApplyStyleDeclarations(std::u16string_view style, Style& s, ElementBox& e, int parentSize, int baseFontSize) {
  TextStyle& ts = s.text;
  for (const Declaration& d : ParseStyleAttribute(style)) {
    const std::u16string& p = d.property;
    std::u16string_view v = d.value;
    if (p == u"color") {
      // A transparent colour leaves the text colour alone.
      if (auto c = ParseCssColor(v); c && *c != kTransparent) ts.color = *c;
    } else if (p == u"background-color" || p == u"background") {
      if (auto c = BackgroundColor(v)) e.background = *c;
    } else if (p == u"font-weight") {
      if (EqualsNoCase(v, "bold") || EqualsNoCase(v, "bolder")) ts.font.bold = true;
      else if (EqualsNoCase(v, "normal") || EqualsNoCase(v, "lighter")) ts.font.bold = false;
      else if (IsAsciiDigit(v.front())) ts.font.bold = v.size() == 3 && v.front() >= '6';
    } else if (p == u"font-style") {
      // Any other value, "normal" included, clears italic.
      ts.font.italic = EqualsNoCase(v, "italic") || EqualsNoCase(v, "oblique");
    } else if (p == u"text-decoration" || p == u"text-decoration-line") {
      // These are substring searches, with "none" applied first, so "none underline" ends
      // underlined.
      if (v.find(u"none") != std::u16string_view::npos) ts.font.underline = ts.font.strike = false;
      if (v.find(u"underline") != std::u16string_view::npos) ts.font.underline = true;
      if (v.find(u"line-through") != std::u16string_view::npos) ts.font.strike = true;
    } else if (p == u"text-align") {
      if (auto a = ParseAlign(v)) s.align = *a;
    } else if (p == u"font-size") {
      ts.font.size = static_cast<int16_t>(CssFontSize(v, parentSize, ts.font.size, baseFontSize));
    } else if (p == u"display") {
      if (EqualsNoCase(v, "none")) e.display = Display::kNone;
      else if (e.display != Display::kTable && e.display != Display::kRule) {
        if (EqualsNoCase(v, "block")) e.display = Display::kBlock;
        else if (EqualsNoCase(v, "inline") || EqualsNoCase(v, "inline-block")) e.display = Display::kInline;
        else if (EqualsNoCase(v, "list-item")) e.display = Display::kListItem;
      }
    } else if (p == u"white-space") {
      if (EqualsNoCase(v, "nowrap")) ts.whiteSpace = WhiteSpace::kNoWrap;
      else if (StartsWithNoCase(v, "pre") && !EqualsNoCase(v, "pre-line")) ts.whiteSpace = WhiteSpace::kPre;
      else ts.whiteSpace = WhiteSpace::kNormal;
    } else if (p == u"width") {
      // A width may be a percentage but not negative; a height must be an absolute length and is
      // held to 0..100000.
      if (auto l = ParseCssLength(v, ts.font.size); l && l->value >= 0) {
        e.hasWidth = true;
        e.width = *l;
      }
    } else if (p == u"height") {
      if (auto l = ParseCssLength(v, ts.font.size); l && !l->percent) e.height = std::clamp(l->value, 0, 100000);
    } else if (p == u"border-collapse") {
      e.collapse = EqualsNoCase(v, "collapse");
    } else if (p.starts_with(u"border")) {
      // Strips "border", so "border-left-color" passes "-left-color". "border-collapse" is matched
      // earlier and never gets here.
      ApplyBorder(std::u16string_view(p).substr(6), v, ts.font.size, e);
    } else if (p.starts_with(u"padding")) {
      ApplyPadding(std::u16string_view(p).substr(7), v, ts.font.size, e);
    } else if (p == u"vertical-align") {
      if (auto a = ParseVAlign(v)) {
        e.valign = *a;
        e.hasValign = true;
      } else if (EqualsNoCase(v, "super")) {
        // super and sub only shift the text, measured from the parent's size; valign is untouched.
        ts.shift = SuperscriptShift(parentSize);
      } else if (EqualsNoCase(v, "sub")) {
        ts.shift = SubscriptShift(parentSize);
      }
    } else if (p == u"list-style-type" || p == u"list-style") {
      // Every token is checked, and the last recognised one wins: "square inside" gives 's'.
      for (std::u16string_view t : Values(v)) {
        if (auto type = ListStyleType(t)) s.listType = *type;
      }
    } else if (p == u"margin-left" || p == u"margin-right" || p == u"margin-top" || p == u"margin-bottom") {
      auto l = ParseCssLength(v, ts.font.size);
      // An unparsable or percentage margin is skipped; others are held to 0..1000.
      if (!l || l->percent) continue;
      int32_t m = std::clamp(l->value, 0, 1000);
      if (p == u"margin-left") e.marginLeft = m;
      else if (p == u"margin-right") e.marginRight = m;
      else if (p == u"margin-top") e.marginTop = m;
      else e.marginBottom = m;
      // Setting a top or bottom margin zeroes the matching em margin, as the shorthand below does
      // for both.
      if (p == u"margin-top") e.emMarginTop = 0;
      if (p == u"margin-bottom") e.emMarginBottom = 0;
    } else if (p == u"margin") {
      // One to four values, top right bottom left; "auto" (and a percentage) count as none.
      std::vector<int32_t> lengths;
      bool valid = true;
      for (std::u16string_view part : Values(v)) {
        if (EqualsNoCase(part, "auto")) {
          lengths.push_back(0);
        } else if (auto l = ParseCssLength(part, ts.font.size)) {
          lengths.push_back(l->percent ? 0 : std::clamp(l->value, 0, 1000));
        } else {
          valid = false;
        }
      }
      // A single bad token drops the whole declaration. Example: "1px 2px" gives top and bottom 1,
      // left and right 2.
      if (!valid || lengths.empty() || lengths.size() > 4) continue;
      Sides<int32_t> m;
      SetSides(m, -1, lengths);
      e.marginTop = m.top;
      e.marginRight = m.right;
      e.marginBottom = m.bottom;
      e.marginLeft = m.left;
      e.emMarginTop = e.emMarginBottom = 0;
    }
  }
}

}  // namespace html
