/*
 * Turns a parsed Document into a BoxTree in one pass from <body>: each element gets an inherited
 * Style and its own ElementBox, built from tag defaults, then its align attribute, then its style
 * attribute, and becomes a block, list item, rule, table, caption or cell box linked into the
 * tree. Inline content from every element is appended to the tree's single text string, with
 * inline items in kLines boxes pointing at ranges of it. Pending-space and pending-break flags
 * shared across elements collapse white space and put newlines between blocks and tabs between
 * cells, so the text also reads as plain text. Text styles and box edges are interned into shared
 * tables that boxes refer to by index.
 */
#include "browser/html_boxes.h"

#include <algorithm>
#include <array>
#include <map>

#include "browser/html_box_style.h"
#include "browser/html_chars.h"
#include "browser/html_table_grid.h"

namespace html {
namespace {



// Greedy conversion using the subtractive pairs, largest first: 1994 takes m (994 left), cm (94),
// xc (4), iv, giving "mcmxciv".
std::u16string ToRoman(int n, bool upper) {
  static const struct { int value; const char* digits; } kRoman[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
  std::u16string out;
  // Outside 1 to 3999 the marker falls back to decimal digits, so 0 gives "0" and -2 gives "-2".
  if (n <= 0 || n >= 4000) return AsciiToUtf16(std::to_string(n));
  for (const auto& r : kRoman) {
    while (n >= r.value) {
      // The digits are lowercase ASCII, so subtracting 32 gives the uppercase letter.
      for (const char* d = r.digits; *d; ++d) out.push_back(upper ? char16_t(*d - 32) : char16_t(*d));
      n -= r.value;
    }
  }
  return out;
}

// Base 26 with no zero digit: 1 is "a", 26 is "z", 27 is "aa". Numbers of zero or below come out
// as decimal digits.
std::u16string ToAlpha(int n, bool upper) {
  if (n <= 0) return AsciiToUtf16(std::to_string(n));
  std::u16string out;
  while (n > 0) {
    // Decrementing before the modulus makes 'a' stand for 1. Tracing 28: 27 % 26 gives 'b', n
    // becomes 1, then 0 gives 'a', so the result is "ab".
    --n;
    out.insert(out.begin(), char16_t((upper ? 'A' : 'a') + n % 26));
    n /= 26;
  }
  return out;
}

// Holds references to the document, the options and the output tree, so it must not outlive them.
// Its members carry state from one element to the next during the single Run.
class Builder {
 public:
  Builder(const Document& doc, const BuildOptions& options, BoxTree& tree)
      : doc_(doc), options_(options), t_(tree) {}

  // The root box is written first and gets index 0, so top-level blocks are created with block 0.
  // Without a <body> the tree holds only the root.
  void Run() {
    t_.background = options_.background;
    Style page;
    page.text.font.size = static_cast<int16_t>(ClampSize(options_.fontSize));
    page.text.color = options_.textColor;
    int32_t body = doc_.Find(kTag_body);
    if (body >= 0) {
      if (const auto* v = doc_.Attr(body, "text")) {
        if (auto c = ParseAttributeColor(*v)) page.text.color = *c;
      }
      if (const auto* v = doc_.Attr(body, "bgcolor")) {
        // A bgcolor that parses to kTransparent is ignored, so the options' background stays.
        if (auto c = ParseAttributeColor(*v); c && *c != kTransparent) t_.background = *c;
      }
      if (const auto* v = doc_.Attr(body, "link")) {
        if (auto c = ParseAttributeColor(*v)) linkColor_ = *c;
      }
      if (const auto* v = doc_.Attr(body, "style")) {
        for (const Declaration& d : ParseStyleAttribute(*v)) {
          // Only the background and colour declarations of the body's style attribute are read
          // here, and only into the page as a whole.
          if (d.property == u"background-color" || d.property == u"background") {
            if (auto c = BackgroundColor(d.value); c && *c != kTransparent) t_.background = *c;
          } else if (d.property == u"color") {
            if (auto c = ParseCssColor(d.value)) page.text.color = *c;
          }
        }
      }
    }
    // linkColor_ is still kTransparent when the body gave no usable link colour; in that case the
    // options' link colour is used.
    linkColor_ = linkColor_ == kTransparent ? options_.linkColor : linkColor_;
    // Kept so that tables can reset their text to the page colour rather than the colour around
    // them.
    pageColor_ = page.text.color;
    Box root;
    root.marginTop = root.marginBottom = root.marginLeft = root.marginRight = 8;
    root.strutStyle = StyleIndex(page.text);
    // The root is pushed directly rather than through NewBox because it has no parent to link
    // into.
    t_.boxes.push_back(root);
    // -1 means the current block has no kLines box yet; EnsureLines creates one when inline
    // content first arrives.
    int32_t lines = -1;
    if (body >= 0) BuildChildren(body, page, 0, lines);
  }

 private:
  // ---- text ----

  uint32_t StyleIndex(const TextStyle& s) {
    // Equal text styles share one entry in t_.styles, so boxes and items store a small index
    // instead of a whole style.
    auto it = styleIndex_.find(s);
    if (it != styleIndex_.end()) return it->second;
    uint32_t index = static_cast<uint32_t>(t_.styles.size());
    t_.styles.push_back(s);
    styleIndex_.emplace(s, index);
    return index;
  }

  // Appends the box and links it as the parent's last child through first, last and next. A parent
  // of -1 leaves it unlinked, which captions and cells use, since TableInfo refers to them
  // instead. The parent reference is taken after push_back because the vector may reallocate;
  // references into t_.boxes must not be held across this call.
  int32_t NewBox(BoxKind kind, int32_t parent) {
    Box b;
    b.kind = kind;
    t_.boxes.push_back(b);
    int32_t id = static_cast<int32_t>(t_.boxes.size() - 1);
    if (parent >= 0) {
      Box& p = t_.boxes[parent];
      if (p.last >= 0) t_.boxes[p.last].next = id; else p.first = id;
      p.last = id;
    }
    return id;
  }

  // Ends a line in the page text lazily. The newline is only scheduled, and Realize or AddBreak
  // writes it before the next content. Several empty blocks in a row therefore add one newline,
  // and text already ending in a newline or a cell's tab adds none.
  void BlockBoundary() {
    pendingSpace_ = false;
    atLineStart_ = true;
    if (!t_.text.empty() && t_.text.back() != '\n' && t_.text.back() != '\t') pendingBreak_ = true;
  }

  void EnsureLines(int32_t block, int32_t& lines) {
    if (lines >= 0) return;
    // The kLines box takes the block's strut style and alignment. Its item range starts empty at
    // the current end of t_.items, which keeps each kLines box's items contiguous.
    lines = NewBox(BoxKind::kLines, block);
    Box& l = t_.boxes[lines];
    l.strutStyle = t_.boxes[block].strutStyle;
    l.align = t_.boxes[block].align;
    l.itemStart = l.itemEnd = static_cast<uint32_t>(t_.items.size());
  }

  // Adjacent characters of one style grow the last item instead of adding one. The last.end == pos
  // check stops the merge when a newline or tab written straight into the text sits between them.
  // For example, "ab" in one style becomes a single item covering two characters.
  void AppendChar(char16_t c, uint32_t style, int32_t block, int32_t& lines) {
    EnsureLines(block, lines);
    uint32_t pos = static_cast<uint32_t>(t_.text.size());
    t_.text.push_back(c);
    Box& l = t_.boxes[lines];
    if (l.itemEnd > l.itemStart) {
      InlineItem& last = t_.items.back();
      if (last.kind == InlineItem::kText && last.style == style && last.end == pos) {
        last.end = pos + 1;
        return;
      }
    }
    t_.items.push_back({InlineItem::kText, style, pos, pos + 1});
    l.itemEnd = static_cast<uint32_t>(t_.items.size());
  }

  // Writes whatever the previous content left pending. The newline goes into the text only, with
  // no item, so it separates lines of page text without affecting layout. A pending space is
  // dropped at the start of a line.
  void Realize(int32_t block, int32_t& lines) {
    if (pendingBreak_) {
      t_.text.push_back('\n');
      pendingBreak_ = false;
    }
    if (pendingSpace_) {
      pendingSpace_ = false;
      if (!atLineStart_) AppendChar(' ', pendingSpaceStyle_, block, lines);
    }
  }

  // Under pre, every character, newlines included, is appended as it stands. Otherwise each run of
  // HTML spaces becomes one pending space styled like the run's first space, so "a  b" becomes "a
  // b". A trailing space waits, and is dropped if a block boundary or <br> comes first.
  void AddText(std::u16string_view s, const Style& style, int32_t block, int32_t& lines) {
    uint32_t st = StyleIndex(style.text);
    if (style.text.whiteSpace == WhiteSpace::kPre) {
      // An empty pre string must not realize a pending break or space.
      if (s.empty()) return;
      Realize(block, lines);
      for (char16_t c : s) AppendChar(c, st, block, lines);
      atLineStart_ = s.back() == '\n';
      return;
    }
    for (char16_t c : s) {
      if (IsHtmlSpace(c)) {
        if (!pendingSpace_) pendingSpaceStyle_ = st;
        pendingSpace_ = true;
        continue;
      }
      Realize(block, lines);
      AppendChar(c, st, block, lines);
      atLineStart_ = false;
    }
  }

  // A <br> becomes a kBreak item owning one newline character. Any space pending before it is
  // discarded, so spaces just before the break disappear.
  void AddBreak(const Style& style, int32_t block, int32_t& lines) {
    EnsureLines(block, lines);
    // A scheduled block newline is written before the break's own newline.
    if (pendingBreak_) {
      t_.text.push_back('\n');
      pendingBreak_ = false;
    }
    pendingSpace_ = false;
    uint32_t pos = static_cast<uint32_t>(t_.text.size());
    t_.text.push_back('\n');
    t_.items.push_back({InlineItem::kBreak, StyleIndex(style.text), pos, pos + 1});
    t_.boxes[lines].itemEnd = static_cast<uint32_t>(t_.items.size());
    atLineStart_ = true;
  }

  // An image is one inline item holding its alternative text (the page's text has it in the image's
  // place); the layout sizes and draws it.
  void AddImage(int32_t node, const ElementBox& e, const Style& style, int32_t block, int32_t& lines) {
    // A null alt means the attribute is absent; the image's alt then keeps its default state
    // rather than becoming kText or kEmpty.
    const std::u16string* alt = doc_.Attr(node, "alt");
    // A pixel size from the style attribute wins over the attribute. Percentages count as unknown
    // (-1), and sizes are capped at 10000. For example, width="50%" with no styled width gives -1.
    auto size = [&](const char* name, int32_t styled) -> int32_t {
      if (styled >= 0) return std::min(styled, 10000);
      const auto* v = doc_.Attr(node, name);
      auto l = v ? ParseAttributeLength(*v) : std::nullopt;
      return l && !l->percent ? std::min(l->value, 10000) : -1;
    };
    InlineImage image;
    image.width = size("width", e.hasWidth && !e.width.percent ? e.width.value : -1);
    image.height = size("height", e.height);
    if (const auto* src = doc_.Attr(node, "src")) image.source = std::u16string(TrimSpaces(*src));
    Realize(block, lines);
    EnsureLines(block, lines);
    uint32_t start = static_cast<uint32_t>(t_.text.size());
    if (alt) {
      // The alt text is trimmed and its inner runs of spaces become one space, so "  a   b " is
      // stored as "a b".
      for (char16_t c : TrimSpaces(*alt)) {
        if (!IsHtmlSpace(c)) t_.text.push_back(c);
        else if (t_.text.size() > start && t_.text.back() != ' ') t_.text.push_back(' ');
      }
      image.alt = t_.text.size() > start ? InlineImage::Alt::kText : InlineImage::Alt::kEmpty;
    }
    // The image records the index of the item pushed just below, which is how the layout finds its
    // item.
    image.item = static_cast<uint32_t>(t_.items.size());
    t_.images.push_back(std::move(image));
    t_.items.push_back({InlineItem::kImage, StyleIndex(style.text), start, static_cast<uint32_t>(t_.text.size())});
    // The image's item is the last item, so the kLines range ends just after it.
    t_.boxes[lines].itemEnd = t_.images.back().item + 1;
    atLineStart_ = false;
  }

  // ---- styles ----


  static Display DefaultDisplay(uint16_t tag) {
    // Table parts, legend and center are listed because their display has to be block whatever the
    // kBlockLevel flag says.
    switch (tag) {
      case kTag_li: return Display::kListItem;
      case kTag_hr: return Display::kRule;
      case kTag_table: return Display::kTable;
      case kTag_caption: case kTag_td: case kTag_th: case kTag_tr: case kTag_tbody: case kTag_thead:
      case kTag_tfoot: case kTag_legend: case kTag_center:
        return Display::kBlock;
      default:
        return HasFlag(tag, kBlockLevel) ? Display::kBlock : Display::kInline;
    }
  }

  // Changes to s are inherited by the element's content, while changes to e belong to its own box
  // only. parentSize is read before any change, so headings, big, small, sub and sup scale from
  // the parent. Vertical margins are stored in ems and turned into pixels in BuildElement, once
  // the style attribute has fixed the final size.
  void ApplyTagDefaults(int32_t node, uint16_t tag, Style& s, ElementBox& e) {
    TextStyle& ts = s.text;
    const int parentSize = ts.font.size;
    auto verticalMargins = [&](double em) {
      e.emMarginTop = e.emMarginBottom = em;
      e.quirkyMargins = tag != kTag_hr;
    };
    switch (tag) {
      case kTag_b: case kTag_strong: ts.font.bold = true; break;
      case kTag_i: case kTag_em: case kTag_cite: case kTag_var: case kTag_dfn: case kTag_address:
        ts.font.italic = true;
        break;
      case kTag_u: case kTag_ins: ts.font.underline = true; break;
      case kTag_s: case kTag_strike: case kTag_del: ts.font.strike = true; break;
      case kTag_code: case kTag_tt: case kTag_kbd: case kTag_samp: ts.font.mono = true; break;
      case kTag_pre: case kTag_listing: case kTag_xmp: case kTag_plaintext:
        ts.font.mono = true;
        ts.whiteSpace = WhiteSpace::kPre;
        verticalMargins(1);
        break;
      case kTag_nobr: ts.whiteSpace = WhiteSpace::kNoWrap; break;
      // ClampSize truncates, so at 16 pixels big gives 19.2, stored as 19, and small gives 13.33,
      // stored as 13.
      case kTag_big: ts.font.size = static_cast<int16_t>(ClampSize(parentSize * 1.2)); break;
      case kTag_small: ts.font.size = static_cast<int16_t>(ClampSize(parentSize / 1.2)); break;
      case kTag_sub: case kTag_sup:
        // At a parent size of 16: the size is 13.28, stored as 13; sup shifts up 16/3+1 = 6 and
        // sub shifts down 16/5+1 = 4.
        ts.font.size = static_cast<int16_t>(ClampSize(parentSize * 0.83));
        ts.shift = tag == kTag_sup ? SuperscriptShift(parentSize) : SubscriptShift(parentSize);
        break;
      case kTag_mark: ts.background = 0xFFFF00; break;
      case kTag_center: s.align = Align::kCenter; e.centred = true; break;
      case kTag_p: verticalMargins(1); break;
      case kTag_dl: verticalMargins(1); break;
      case kTag_dd: e.marginLeft = 40; break;
      case kTag_blockquote: case kTag_figure:
        verticalMargins(1);
        e.marginLeft = e.marginRight = 40;
        break;
      case kTag_ul: case kTag_ol: case kTag_menu: case kTag_dir:
        // Only the outermost list gets vertical margins. listDepth has not been incremented yet
        // here, so nested lists see a value of at least 1.
        if (s.listDepth == 0) verticalMargins(1);
        // Lists are indented by their padding, so a page's margin-left moves them without losing it.
        e.padding.left = 40;
        // Marks the padding as given, so ApplyBoxProps interns these edges instead of using the
        // plain ones.
        e.edgesGiven = true;
        break;
      case kTag_hr:
        verticalMargins(0.5);
        e.centred = true;
        break;
      case kTag_fieldset:
        e.marginLeft = e.marginRight = 2;
        e.padding = Sides<int32_t>::All(8);
        e.borderWidth = Sides<int32_t>::All(2);
        e.borderStyle = Sides<int8_t>::All(1);
        e.borderColor = Sides<Color>::All(0xC0C0C0);
        e.edgesGiven = true;
        break;
      case kTag_a:
        if (const auto* href = doc_.Attr(node, "href")) {
          // The link number is the index of the href in t_.links. It is inherited, so all text
          // inside the anchor carries it.
          ts.link = static_cast<int32_t>(t_.links.size());
          t_.links.push_back(*href);
          ts.color = linkColor_;
          ts.font.underline = true;
        }
        break;
      case kTag_font:
        if (const auto* v = doc_.Attr(node, "color")) {
          if (auto c = ParseAttributeColor(*v); c && *c != kTransparent) ts.color = *c;
        }
        if (const auto* v = doc_.Attr(node, "size")) ts.font.size = FontSizeAttribute(*v);
        if (const auto* v = doc_.Attr(node, "face")) {
          std::u16string_view f = *v;
          // The match is case-sensitive: "Courier New" makes the font monospace, but "courier"
          // does not.
          if (f.find(u"Courier") != std::u16string_view::npos || f.find(u"mono") != std::u16string_view::npos) ts.font.mono = true;
        }
        break;
      default:
        break;
    }
    if (IsHeading(tag)) {
      static const double kScale[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
      static const double kMargin[] = {0.67, 0.83, 1.0, 1.33, 1.67, 2.33};
      // Indexing the two tables relies on h1 to h6 having consecutive tag numbers. At a parent
      // size of 16, h2 becomes 24 pixels with a 0.83 em margin, which is 20 pixels after rounding
      // in BuildElement.
      int level = tag - kTag_h1;
      ts.font.size = static_cast<int16_t>(ClampSize(parentSize * kScale[level]));
      ts.font.bold = true;
      verticalMargins(kMargin[level]);
    }
    if (tag == kTag_ul || tag == kTag_ol || tag == kTag_menu || tag == kTag_dir) {
      ++s.listDepth;
      // ol always numbers. Other lists pick a shape by the depth just reached: 1 gives disc, 2
      // circle, 3 or more square. ol also counts toward the depth.
      s.listType = tag == kTag_ol ? '1' : (s.listDepth <= 1 ? 'd' : (s.listDepth == 2 ? 'c' : 's'));
    }
    if (tag == kTag_ul || tag == kTag_ol || tag == kTag_li) {
      if (const auto* v = doc_.Attr(node, "type")) {
        std::u16string_view t = TrimSpaces(*v);
        if (t.size() == 1 && std::u16string_view(u"1aAiI").find(t[0]) != std::u16string_view::npos) s.listType = t[0];
        else if (auto shape = ListStyleType(t); shape && *shape != 'n') s.listType = *shape;
      }
    }
  }

  // <font size>: 1 to 7, or relative to 3 with a sign; sizes x-small to the largest keyword.
  int16_t FontSizeAttribute(std::u16string_view v) {
    // Empty text, or a lone sign with no digits, gives the page's base size.
    v = TrimSpaces(v);
    if (v.empty()) return static_cast<int16_t>(options_.fontSize);
    int sign = 0;
    if (v.front() == '+') sign = 1;
    if (v.front() == '-') sign = -1;
    if (sign) v.remove_prefix(1);
    int n = 0;
    size_t i = 0;
    while (i < v.size() && IsAsciiDigit(v[i]) && n < 100) n = n * 10 + (v[i++] - '0');
    if (i == 0) return static_cast<int16_t>(options_.fontSize);
    // A sign makes the value relative to 3 before clamping: "+2" gives 5, "-5" gives -2 and then
    // 1, and "9" gives 7.
    int level = sign ? 3 + sign * n : n;
    level = std::clamp(level, 1, 7);
    return static_cast<int16_t>(KeywordFontSize(level, options_.fontSize));
  }

  // A rule is `size` pixels high (2 by default; one of 1 is its top edge alone) and drawn sunken in
  // greys, or filled with its `color` (or a flat grey for `noshade`), as browsers draw it.
  void ApplyRuleAttributes(int32_t node, Box& rule) {
    // A size below 1 or given as a percentage keeps the default of 2, and larger sizes are capped
    // at 1000.
    rule.minHeight = 2;
    if (const auto* v = doc_.Attr(node, "size")) {
      if (auto l = ParseAttributeLength(*v); l && !l->percent && l->value >= 1) rule.minHeight = std::min(l->value, 1000);
    }
    // A color attribute, even one that cannot be parsed, takes precedence over noshade.
    if (const auto* v = doc_.Attr(node, "color")) {
      if (auto c = ParseAttributeColor(*v); c && *c != kTransparent) rule.background = *c;
    } else if (doc_.Attr(node, "noshade")) {
      rule.background = 0x808080;
    }
  }


  // On a table or hr, align only chooses whether the box is centred, and any value other than
  // "center" turns off the centring an hr gets from its defaults. Tags other than img set the
  // alignment their content inherits. It runs after the tag defaults, so it overrides them.
  void ApplyAlignAttribute(int32_t node, Style& s, ElementBox& e, uint16_t tag) {
    const auto* v = doc_.Attr(node, "align");
    if (!v) return;
    if (tag == kTag_table || tag == kTag_hr) {
      e.centred = EqualsNoCase(TrimSpaces(*v), "center");
      return;
    }
    if (tag == kTag_img) return;
    if (auto a = ParseAlign(*v)) s.align = *a;
  }














  // Runs after the tag defaults and the align attribute, so declarations win. parentSize is what
  // em and percentage sizes refer to.
  void ApplyStyleAttribute(int32_t node, Style& s, ElementBox& e, int parentSize) {
    if (const auto* style = doc_.Attr(node, "style")) ApplyStyleDeclarations(*style, s, e, parentSize, options_.fontSize);
  }

  void ReadAnchor(int32_t node, uint16_t tag) {
    // The id is used first; the name attribute is read only on <a>. An empty value records no
    // anchor.
    const std::u16string* name = doc_.Attr(node, "id");
    if (!name && tag == kTag_a) name = doc_.Attr(node, "name");
    if (name && !name->empty()) {
      // Where the element's first character will go, after any break or space still pending.
      size_t at = t_.text.size() + (pendingBreak_ ? 1 : 0) + (pendingSpace_ && !atLineStart_ ? 1 : 0);
      // For example, with text "ab", a pending break and a pending space not at line start, the
      // anchor is placed at offset 4.
      t_.anchors.emplace_back(*name, static_cast<uint32_t>(at));
    }
  }

  // ---- structure ----

  void BuildChildren(int32_t node, const Style& style, int32_t block, int32_t& lines) {
    // Text and element children share the caller's lines variable, so inline siblings continue in
    // the same kLines box until a block child resets it.
    for (int32_t c = doc_.nodes[node].first; c >= 0; c = doc_.nodes[c].next) {
      const Node& child = doc_.nodes[c];
      if (child.tag == kTagText) {
        AddText(doc_.TextOf(child), style, block, lines);
      } else {
        BuildElement(c, style, block, lines);
      }
    }
  }

  // The index of `edges` in BoxTree::edges, added when new.
  uint32_t Intern(const BoxEdges& edges) {
    // This fast path relies on t_.edges already holding an entry at lastEdges_, which is 0 before
    // the first call.
    if (edges == t_.edges[lastEdges_]) return lastEdges_;  // cells in a row mostly share theirs
    // The sixteen values, four per side for padding, border width, colour and style, are the map
    // key for finding an equal set of edges already stored.
    std::array<uint32_t, 16> key;
    for (int side = 0; side < 4; ++side) {
      key[side] = static_cast<uint32_t>(edges.padding[side]);
      key[4 + side] = static_cast<uint32_t>(edges.border[side]);
      key[8 + side] = edges.borderColor[side];
      key[12 + side] = static_cast<uint32_t>(edges.borderStyle[side]);
    }
    auto [it, added] = edgesIndex_.emplace(key, static_cast<uint32_t>(t_.edges.size()));
    if (added) t_.edges.push_back(edges);
    return lastEdges_ = it->second;
  }

  // For each side, an element's own border colour wins, then the colour the table supplies for
  // that side, then the text colour. For example, a styled solid border with no colour in a
  // separated table without bordercolor takes cellColours on that side.
  BoxEdges EdgesOf(const ElementBox& e, const Style& s, int32_t border, const Sides<Color>& borderColor) {
    BoxEdges edges;
    edges.padding = e.padding;
    for (int side = 0; side < 4; ++side) {
      edges.border[side] = BorderWidth(e, side, border);
      edges.borderStyle[side] = StyleOfBorder(e, side);
      Color c = e.borderColor[side] != kTransparent ? e.borderColor[side] : borderColor[side];
      edges.borderColor[side] = c != kTransparent ? c : s.text.color;
    }
    return edges;
  }

  // `border` and `borderColor`: what a cell's table gives the sides its style leaves alone
  // (kTransparent: the text's colour); `plain`: the edges of a box whose style says nothing of them.
  void ApplyBoxProps(Box& b, const ElementBox& e, const Style& s, uint32_t plain = 0, int32_t border = 0,
                     const Sides<Color>& borderColor = Sides<Color>::All(kTransparent)) {
    b.marginTop = e.marginTop;
    b.marginBottom = e.marginBottom;
    b.marginLeft = e.marginLeft;
    b.marginRight = e.marginRight;
    // The margins are treated as quirky only when the element has positive em margins both at the
    // top and at the bottom.
    b.quirkyMargins = e.quirkyMargins && e.emMarginTop > 0 && e.emMarginBottom > 0;
    // Edges are interned only when the element's box has borders or padding of its own. Otherwise
    // the box gets `plain`, which is index 0 unless the caller passes another.
    b.edges = e.edgesGiven ? Intern(EdgesOf(e, s, border, borderColor)) : plain;
    b.background = e.background;
    b.align = s.align;
    b.strutStyle = StyleIndex(s.text);
    b.hasWidth = e.hasWidth;
    b.width = e.width;
    // A height of -1, meaning not given, becomes a minimum of 0.
    b.minHeight = std::max(e.height, 0);
  }

  // Copying the parent's style first gives inheritance. The order of the steps that follow
  // matters: tag defaults, then the align attribute, then the style attribute, each overriding the
  // one before. An element whose display ends up as none is dropped with all its content and
  // anchors.
  void BuildElement(int32_t node, const Style& parent, int32_t block, int32_t& lines) {
    uint16_t tag = doc_.nodes[node].tag;
    if (HasFlag(tag, kHidden)) return;
    Style s = parent;
    if (tag == kTag_table) {
      // Pages without a doctype (every page the view shows) keep a quirk of old browsers: a
      // table's text does not take the size, weight, slant, colour and white space of the text
      // around it.
      s.text.color = pageColor_;
      s.text.font.size = static_cast<int16_t>(ClampSize(options_.fontSize));
      s.text.font.bold = s.text.font.italic = false;
      s.text.whiteSpace = WhiteSpace::kNormal;
    }
    ElementBox e;
    e.display = DefaultDisplay(tag);
    ApplyTagDefaults(node, tag, s, e);
    ApplyAlignAttribute(node, s, e, tag);
    ApplyStyleAttribute(node, s, e, parent.text.font.size);
    if (e.display == Display::kNone) return;
    // Rounds to the nearest pixel at the element's final size: a p at 16 pixels gets 16.5, stored
    // as 16, and an h1 under a 16-pixel parent gets 0.67 × 32 + 0.5, stored as 21.
    if (e.emMarginTop > 0) e.marginTop = static_cast<int32_t>(e.emMarginTop * s.text.font.size + 0.5);
    if (e.emMarginBottom > 0) e.marginBottom = static_cast<int32_t>(e.emMarginBottom * s.text.font.size + 0.5);

    if (e.display == Display::kInline) {
      ReadAnchor(node, tag);
      // An inline element's background goes into its text style, since it has no box of its own to
      // paint.
      if (e.background != kTransparent) s.text.background = e.background;
      if (tag == kTag_br) {
        AddBreak(s, block, lines);
      } else if (tag == kTag_img) {
        AddImage(node, e, s, block, lines);
      } else {
        BuildChildren(node, s, block, lines);
      }
      return;
    }

    // Through the reference, this ends the caller's kLines box, so inline content after this block
    // opens a new kLines box placed after the block.
    lines = -1;
    BlockBoundary();
    ReadAnchor(node, tag);
    // A block's background is painted by its box, so its text must not repeat it.
    s.text.background = kTransparent;
    if (e.display == Display::kTable) {
      BuildTable(node, s, e, block);
    } else if (e.display == Display::kRule) {
      int32_t rule = NewBox(BoxKind::kRule, block);
      ApplyBoxProps(t_.boxes[rule], e, s);
      t_.boxes[rule].centred = e.centred;
      ApplyRuleAttributes(node, t_.boxes[rule]);
      // Unlike an image, a rule's width attribute may be a percentage.
      if (const auto* w = doc_.Attr(node, "width")) {
        if (auto l = ParseAttributeLength(*w)) {
          t_.boxes[rule].hasWidth = true;
          t_.boxes[rule].width = *l;
        }
      }
    } else {
      int32_t box = NewBox(e.display == Display::kListItem ? BoxKind::kListItem : BoxKind::kBlock, block);
      ApplyBoxProps(t_.boxes[box], e, s);
      bool isList = tag == kTag_ul || tag == kTag_ol || tag == kTag_menu || tag == kTag_dir;
      // Open lists form a stack kept in step with the nesting, so each list item numbers from the
      // nearest list around it.
      if (isList) lists_.push_back(ListFor(node, tag));
      if (e.display == Display::kListItem) AddMarker(node, box, s);
      int32_t inner = -1;
      // The box's content starts with no kLines box of its own.
      BuildChildren(node, s, box, inner);
      if (isList) lists_.pop_back();
    }
    BlockBoundary();
  }


  // The number the next item of the list will show.
  struct List {
    int next = 1;
  };

  // Only ol reads a start value, and other lists start at 1. For example, <ol start=3> numbers its
  // items 3, 4 and so on.
  List ListFor(int32_t node, uint16_t tag) {
    List l;
    if (tag == kTag_ol) {
      if (const auto* v = doc_.Attr(node, "start")) {
        if (auto n = ParseCssLength(*v, 16)) l.next = n->value;
      }
    }
    return l;
  }

  void AddMarker(int32_t node, int32_t box, const Style& s) {
    List fallback;
    // An item outside any list counts from a fresh counter, so it shows 1 unless it has a value
    // attribute.
    List& l = lists_.empty() ? fallback : lists_.back();
    if (const auto* v = doc_.Attr(node, "value")) {
      // A value attribute sets this item's number, and the items after it continue from there:
      // value=10 makes the next item 11.
      if (auto n = ParseCssLength(*v, 16)) l.next = n->value;
    }
    // The counter advances even for shape markers, so switching type in the middle of a list keeps
    // the numbering.
    const int number = l.next++;
    Box& b = t_.boxes[box];
    switch (s.listType) {
      case 'n': b.marker = ListMarker::kNone; return;
      case 'd': b.marker = ListMarker::kDisc; return;
      case 'c': b.marker = ListMarker::kCircle; return;
      case 's': b.marker = ListMarker::kSquare; return;
      default: break;
    }
    std::u16string m;
    switch (s.listType) {
      case 'a': case 'A': m = ToAlpha(number, s.listType == 'A'); break;
      case 'i': case 'I': m = ToRoman(number, s.listType == 'I'); break;
      default: m = AsciiToUtf16(std::to_string(number)); break;
    }
    b.marker = ListMarker::kText;
    b.markerStart = static_cast<uint32_t>(t_.markers.size());
    // Text markers are stored one after another in t_.markers, each followed by a period, so the
    // third item of a type="a" list reads "c.".
    t_.markers += m + u".";
    b.markerEnd = static_cast<uint32_t>(t_.markers.size());
  }

  // ---- tables ----

  struct RowRef {
    // A row with the style and box values its own attributes give it, computed before any cell is
    // built.
    int32_t node;
    Style style;
    ElementBox props;
  };

  // Rows are gathered in document order through wrappers such as tbody. The wrappers' align
  // attributes pass to the rows inside them, and rows of nested tables are not taken. A row's
  // bgcolor is applied after its style attribute, so the attribute overrides a styled background.
  // Rows with display none are dropped.
  void CollectRows(int32_t node, const Style& s, std::vector<RowRef>& rows, std::vector<int32_t>& captions) {
    for (int32_t c = doc_.nodes[node].first; c >= 0; c = doc_.nodes[c].next) {
      uint16_t tag = doc_.nodes[c].tag;
      if (tag == kTagText || HasFlag(tag, kHidden)) continue;
      if (tag == kTag_caption) {
        captions.push_back(c);
      } else if (tag == kTag_tr) {
        RowRef r{c, s, {}};
        ApplyAlignAttribute(c, r.style, r.props, tag);
        ApplyStyleAttribute(c, r.style, r.props, s.text.font.size);
        if (const auto* v = doc_.Attr(c, "bgcolor")) {
          if (auto col = ParseAttributeColor(*v)) r.props.background = *col;
        }
        HeightAttribute(c, r.props);
        if (const auto* v = doc_.Attr(c, "valign")) {
          if (auto a = ParseVAlign(*v)) {
            r.props.valign = *a;
            r.props.hasValign = true;
          }
        }
        if (r.props.display != Display::kNone) rows.push_back(std::move(r));
      } else if (tag != kTag_table) {
        Style inner = s;
        ElementBox ignored;
        ApplyAlignAttribute(c, inner, ignored, tag);
        CollectRows(c, inner, rows, captions);
      }
    }
  }

  // Cells are searched for through wrappers inside a row, but not into nested rows or tables, or
  // into a cell's own content.
  void CollectCells(int32_t node, std::vector<int32_t>& cells) {
    for (int32_t c = doc_.nodes[node].first; c >= 0; c = doc_.nodes[c].next) {
      uint16_t tag = doc_.nodes[c].tag;
      if (tag == kTag_td || tag == kTag_th) cells.push_back(c);
      else if (tag != kTagText && tag != kTag_tr && tag != kTag_table && !HasFlag(tag, kHidden)) CollectCells(c, cells);
    }
  }

  // Reads the table's attributes and styled borders into a frame and plain cell edges, builds the
  // captions, then builds each row's cells and places them on a TableGrid. Captions and cells are
  // unlinked boxes listed in the TableInfo stored in t_.tables.
  void BuildTable(int32_t node, const Style& s, const ElementBox& e, int32_t block) {
    int32_t box = NewBox(BoxKind::kTable, block);
    ApplyBoxProps(t_.boxes[box], e, s);
    TableInfo info;
    int32_t cellPadding = 1;
    int32_t cellBorder = 0;
    std::optional<Color> borderColor;  // given by the bordercolor attribute or the table's style
    if (const auto* v = doc_.Attr(node, "border")) {
      auto l = ParseAttributeLength(*v);
      // A border attribute that cannot be parsed, such as a bare border, counts as 1. Any positive
      // table border gives the cells 1-pixel borders: border=3 gives a 3-pixel frame with 1-pixel
      // cell lines.
      info.border = l ? std::min(l->value, 100) : 1;
      cellBorder = info.border > 0 ? 1 : 0;
    }
    if (const auto* v = doc_.Attr(node, "cellspacing")) {
      if (auto l = ParseAttributeLength(*v); l && !l->percent) info.spacing = std::min(l->value, 1000);
    }
    if (const auto* v = doc_.Attr(node, "cellpadding")) {
      if (auto l = ParseAttributeLength(*v); l && !l->percent) cellPadding = std::min(l->value, 1000);
    }
    if (const auto* v = doc_.Attr(node, "bordercolor")) {
      if (auto c = ParseAttributeColor(*v); c && *c != kTransparent) borderColor = *c;
    }
    Box& tb = t_.boxes[box];
    // The height attribute counts only when the style gave no height. A missing attribute leaves
    // -1, which becomes 0.
    if (e.height < 0) {
      ElementBox attribute;
      HeightAttribute(node, attribute);
      tb.minHeight = std::max(attribute.height, 0);
    }
    // The width and bgcolor attributes apply only when the style gave no width or background.
    if (const auto* v = doc_.Attr(node, "width"); v && !tb.hasWidth) {
      if (auto l = ParseAttributeLength(*v)) {
        tb.hasWidth = true;
        tb.width = *l;
      }
    }
    if (const auto* v = doc_.Attr(node, "bgcolor"); v && e.background == kTransparent) {
      if (auto c = ParseAttributeColor(*v)) tb.background = *c;
    }
    // The style's top border width stands for the table's border. When borders are collapsed and
    // no attribute gave cells a border, the cells get one pixel if the styled width is positive.
    if (int32_t styled = BorderWidth(e, 0, -1); styled >= 0) {  // style="border: ..." on the table
      info.border = styled;
      if (cellBorder == 0 && e.collapse) cellBorder = std::min(styled, 1);
    }
    if (e.borderColor.top != kTransparent) borderColor = e.borderColor.top;
    // Without a colour, browsers draw collapsed borders black and separate ones in two greys: the
    // table raised, its cells sunken.
    constexpr Color kLight = 0xA8A8A8, kDark = 0x545454;
    const Sides<Color> frameColours = borderColor ? Sides<Color>::All(*borderColor)
                                      : e.collapse ? Sides<Color>::All(0x000000)
                                                   : Sides<Color>{kLight, kDark, kDark, kLight};
    const Sides<Color> cellColours = borderColor ? Sides<Color>::All(*borderColor)
                                     : e.collapse ? Sides<Color>::All(0x000000)
                                                  : Sides<Color>{kDark, kLight, kLight, kDark};
    BoxEdges frame;
    frame.border = Sides<int32_t>::All(info.border);
    frame.borderColor = frameColours;
    tb.edges = Intern(frame);
    tb.centred = e.centred;
    // Collapsed borders are shared: neighbouring cells, and the outer cells and the table, overlap
    // by the cells' border, so each line is drawn once, as wide as the wider of the two.
    if (e.collapse) info.spacing = -std::min(cellBorder, info.border);

    std::vector<RowRef> rows;
    std::vector<int32_t> captions;
    Style inner = s;
    // Cells start left-aligned, except in a centred table inside centred content.
    inner.align = Align::kLeft;
    if (e.centred && s.align == Align::kCenter) inner.align = Align::kCenter;
    CollectRows(node, inner, rows, captions);

    for (int32_t c : captions) {
      // Each caption box is unlinked and listed in TableInfo. It is centred by default and gets
      // its own kLines box.
      int32_t cap = NewBox(BoxKind::kCaption, -1);
      Style cs = inner;
      cs.align = Align::kCenter;
      ElementBox ce;
      ApplyAlignAttribute(c, cs, ce, kTag_caption);
      ApplyStyleAttribute(c, cs, ce, cs.text.font.size);
      ApplyBoxProps(t_.boxes[cap], ce, cs);
      info.captions.push_back(cap);
      int32_t lines = -1;
      BuildChildren(c, cs, cap, lines);
      BlockBoundary();
    }

    BoxEdges cellEdges;  // of the cells whose style says nothing of theirs
    cellEdges.padding = Sides<int32_t>::All(cellPadding);
    cellEdges.border = Sides<int32_t>::All(cellBorder);
    cellEdges.borderColor = cellColours;
    // Cells whose style gives no edges all share this one entry.
    const uint32_t plainCell = Intern(cellEdges);
    int32_t rowCount = static_cast<int32_t>(rows.size());
    TableGrid grid(rowCount);
    for (int32_t r = 0; r < rowCount; ++r) {
      grid.StartRow(r);
      const RowRef& row = rows[r];
      // Rows start lines; the first row of a table that opens a cell stays on the cell's line.
      bool lineEnded = t_.text.empty() || t_.text.back() == '\n' || (r == 0 && t_.text.back() == '\t');
      if (!lineEnded) t_.text.push_back('\n');
      // The row's newline is written directly, so anything still pending from before must not add
      // another.
      pendingBreak_ = pendingSpace_ = false;
      atLineStart_ = true;
      std::vector<int32_t> cellNodes;
      CollectCells(row.node, cellNodes);
      bool first = true;
      for (int32_t cellNode : cellNodes) {
        uint16_t tag = doc_.nodes[cellNode].tag;
        Style cs = row.style;
        ElementBox ce;
        // Cells take their row's vertical alignment, or middle, and the row's background; their
        // own attributes below override both.
        ce.valign = row.props.hasValign ? row.props.valign : VAlign::kMiddle;
        ce.background = row.props.background;
        ce.padding = Sides<int32_t>::All(cellPadding);
        // th defaults are set before the cell's align attribute and style run, so both can
        // override them.
        if (tag == kTag_th) {
          cs.text.font.bold = true;
          cs.align = Align::kCenter;
        }
        ApplyAlignAttribute(cellNode, cs, ce, tag);
        if (const auto* v = doc_.Attr(cellNode, "bgcolor")) {
          if (auto c = ParseAttributeColor(*v)) ce.background = *c;
        }
        if (const auto* v = doc_.Attr(cellNode, "valign")) {
          if (auto a = ParseVAlign(*v)) ce.valign = *a;
        }
        if (const auto* v = doc_.Attr(cellNode, "width")) {
          if (auto l = ParseAttributeLength(*v)) {
            ce.hasWidth = true;
            ce.width = *l;
          }
        }
        ce.height = row.props.height;
        // The row's height acts as a floor: a 40-pixel row with height="30" on a cell keeps 40.
        HeightAttribute(cellNode, ce);
        ce.noWrap = doc_.Attr(cellNode, "nowrap") != nullptr;
        ApplyStyleAttribute(cellNode, cs, ce, cs.text.font.size);
        if (ce.display == Display::kNone) continue;
        // nowrap only replaces normal white space, so pre text inside the cell stays pre.
        if (ce.noWrap && cs.text.whiteSpace == WhiteSpace::kNormal) cs.text.whiteSpace = WhiteSpace::kNoWrap;

        if (!first) {
          pendingBreak_ = pendingSpace_ = false;
          // A tab separates cells in the page text, and the cell's content starts as if at the
          // start of a line.
          t_.text.push_back('\t');
          atLineStart_ = true;
        }
        first = false;

        int32_t cellBox = NewBox(BoxKind::kCell, -1);
        ApplyBoxProps(t_.boxes[cellBox], ce, cs, plainCell, cellBorder, cellColours);
        Box& cb = t_.boxes[cellBox];
        cb.valign = ce.valign;
        cb.noWrap = ce.noWrap;

        TableCell cell;
        cell.box = cellBox;
        cell.columnSpan = SpanAttribute(cellNode, "colspan", 1, TableGrid::kMaxSpan);
        cell.rowSpan = SpanAttribute(cellNode, "rowspan", 0, 65534);
        // A cell the grid cannot place is not listed in the table, and its content is not built.
        if (!grid.Place(cell)) continue;
        info.cells.push_back(cell);

        int32_t lines = -1;
        BuildChildren(cellNode, cs, cellBox, lines);
        BlockBoundary();
      }
      BlockBoundary();
    }
    info.rows = rowCount;
    info.columns = grid.columns();
    // The table box finds its TableInfo by this index.
    t_.boxes[box].table = static_cast<int32_t>(t_.tables.size());
    t_.tables.push_back(std::move(info));
  }

  // height="60" on a table, row or cell: the least height of its border box. Percentages are
  // left out (they need the height of what holds the table).
  void HeightAttribute(int32_t node, ElementBox& e) {
    const auto* v = doc_.Attr(node, "height");
    if (!v) return;
    // Keeps the larger of the height already set and the attribute, capped at 100000.
    if (auto l = ParseAttributeLength(*v); l && !l->percent) e.height = std::max(e.height, std::min(l->value, 100000));
  }

  // A missing or unparsable value gives 1 whatever `low` is. Otherwise the value is clamped:
  // colspan="0" becomes 1, while rowspan="0" stays 0.
  int32_t SpanAttribute(int32_t node, const char* name, int32_t low, int32_t high) {
    const auto* v = doc_.Attr(node, name);
    if (!v) return 1;
    auto l = ParseAttributeLength(*v);
    if (!l) return 1;
    return std::clamp(l->value, low, high);
  }

  const Document& doc_;
  const BuildOptions& options_;
  BoxTree& t_;
  // Maps each distinct text style to its index in t_.styles.
  std::map<TextStyle, uint32_t> styleIndex_;
  // The open lists, innermost last, pushed and popped around each list's content.
  std::vector<List> lists_;
  std::map<std::array<uint32_t, 16>, uint32_t> edgesIndex_;
  // The edges index interned most recently, checked first because cells in a row mostly repeat it.
  uint32_t lastEdges_ = 0;
  // kTransparent until the body or the options supply a link colour.
  Color linkColor_ = kTransparent;
  Color pageColor_ = 0;
  // The pending flags below carry collapsed white space and block breaks across element boundaries
  // until Realize, AddBreak or a table row settles them.
  bool pendingSpace_ = false;
  uint32_t pendingSpaceStyle_ = 0;
  bool pendingBreak_ = false;
  bool atLineStart_ = true;
};

}  // namespace

// The builder is a temporary that fills `tree` during Run.
BoxTree BuildBoxes(const Document& doc, const BuildOptions& options) {
  BoxTree tree;
  Builder(doc, options, tree).Run();
  return tree;
}

BoxTree BuildPage(std::u16string_view html, const BuildOptions& options) {
  return BuildBoxes(ParseHtml(html), options);
}

// Newlines become CRLF, no-break spaces become plain spaces, and soft hyphens and zero-width
// spaces are dropped. Tabs between cells are kept. The extra sixteenth reserved is room for the
// added carriage returns.
std::u16string ExportText(std::u16string_view pageText) {
  std::u16string out;
  out.reserve(pageText.size() + pageText.size() / 16);
  for (char16_t c : pageText) {
    switch (c) {
      case '\n': out += u"\r\n"; break;
      case 0x00A0: out.push_back(' '); break;
      case 0x00AD: case 0x200B: break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace html
