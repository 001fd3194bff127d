/*
 * Lays a BoxTree out at a given width into a PageLayout: a flat list of positioned paint items
 * (fills, frames, text runs, pictures, list markers), followed by a bucket index over their
 * vertical extents. LayOutPage runs one Engine, which walks the boxes top to bottom carrying the
 * current y and a pending vertical margin that collapses with the next margin it meets. Blocks
 * recurse into their children; lines break at the last opportunity CanBreakBetween allows; tables
 * first derive column widths from their cells' least and preferred widths, which are cached per
 * box. Backgrounds and borders are added as items before their content and get their rectangles
 * only once the content's extent is known.
 */
#include "browser/html_layout.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "browser/html_chars.h"

namespace html {

// Control characters, DEL, the soft hyphen, zero-width characters, direction marks and the byte
// order mark take no room. Every other code point is measured by the font cache.
int32_t LayoutAdvance(FontCache& fonts, int32_t font, char32_t cp) {
  if (cp < 0x20 || cp == 0x7F || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF) return 0;
  return fonts.Advance(font, cp);
}

// Counting sort: the first pass counts how many buckets each item touches, the counts become start
// offsets (bucketStart_ has one entry more than there are buckets, the last one being the total),
// and the second pass files the item indices. An item that crosses bucket borders is listed in
// every bucket it touches; with buckets 100 pixels high, an item at y 90 and 20 high would sit in
// buckets 0 and 1.
void PageLayout::BuildIndex() {
  // There is always at least one bucket, and one more than height / kBucketHeight, so content that
  // ends exactly at the page bottom still has a bucket.
  int32_t buckets = std::max<int32_t>(1, height / kBucketHeight + 1);
  std::vector<uint32_t> counts(buckets + 1, 0);
  auto range = [&](const PaintItem& it, int32_t& b0, int32_t& b1) {
    b0 = std::clamp(it.y / kBucketHeight, 0, buckets - 1);
    // Using max(h, 1) lets a zero-height item still land in the bucket of its y. Items above 0 or
    // below the page are clamped into the first or last bucket.
    b1 = std::clamp((it.y + std::max(it.h, 1) - 1) / kBucketHeight, b0, buckets - 1);
  };
  for (const PaintItem& it : items) {
    int32_t b0, b1;
    range(it, b0, b1);
    for (int32_t b = b0; b <= b1; ++b) ++counts[b];
  }
  bucketStart_.assign(buckets + 1, 0);
  for (int32_t b = 0; b < buckets; ++b) bucketStart_[b + 1] = bucketStart_[b] + counts[b];
  bucketItems_.assign(bucketStart_[buckets], 0);
  // For each bucket, fill holds the next free slot, starting at that bucket's start offset.
  std::vector<uint32_t> fill(bucketStart_.begin(), bucketStart_.end() - 1);
  for (uint32_t i = 0; i < items.size(); ++i) {
    int32_t b0, b1;
    range(items[i], b0, b1);
    for (int32_t b = b0; b <= b1; ++b) bucketItems_[fill[b]++] = i;
  }
}

// Collects the indices of the items that overlap [top, bottom). Only the buckets covering that
// band are searched, each candidate's own extent is tested, and the result is sorted and
// deduplicated, because an item crossing buckets is found once per bucket. The result comes out in
// ascending index order, which is the order the items were added. It is empty if BuildIndex has
// not run.
void PageLayout::ItemsIn(int32_t top, int32_t bottom, std::vector<uint32_t>& out) const {
  out.clear();
  if (bucketStart_.size() < 2) return;
  int32_t last = BucketCount() - 1;
  int32_t b0 = std::clamp(top / kBucketHeight, 0, last);
  int32_t b1 = std::clamp((bottom - 1) / kBucketHeight, b0, last);
  for (int32_t b = b0; b <= b1; ++b) {
    for (uint32_t k = bucketStart_[b]; k < bucketStart_[b + 1]; ++k) {
      const PaintItem& it = items[bucketItems_[k]];
      if (it.y < bottom && it.y + it.h > top) out.push_back(bucketItems_[k]);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

namespace {

int32_t ResolveLength(const Length& l, int32_t available) {
  // Percentages are capped at 1000 and worked out in 64 bits, truncating toward zero; 50% of 601
  // gives 300.
  if (l.percent) return static_cast<int32_t>(static_cast<int64_t>(available) * std::min(l.value, 1000) / 100);
  return l.value;
}

// One layout pass over one BoxTree. It caches the font index of each style and the least and
// preferred widths of each box, with -1 meaning not yet computed in all three caches.
class Engine {
 public:
  Engine(const BoxTree& tree, FontCache& fonts, PageLayout& out, const std::vector<ImageState>* images)
      : t_(tree), fonts_(fonts), out_(out), images_(images), styleFont_(tree.styles.size(), -1),
        minW_(tree.boxes.size(), -1), maxW_(tree.boxes.size(), -1) {}

  // The page's own margins surround its content. The final height adds whichever is larger, the
  // margin still pending after the last child or the page's bottom margin.
  void Run(int32_t width) {
    out_.background = t_.background;
    if (t_.boxes.empty()) return;
    const Box& root = t_.boxes[0];
    int32_t pending = 0;
    int32_t y = root.marginTop;
    int32_t inner = std::max(0, width - root.marginLeft - root.marginRight);
    discardLeading_ = true;  // as browsers do for documents without a doctype: no tag margin above the first block
    LayoutChildren(0, root.marginLeft, y, inner, pending);
    discardLeading_ = false;
    out_.height = y + std::max(pending, root.marginBottom);
    out_.width = std::max(out_.width, 0);
  }

 private:
  // ---- helpers ----

  int32_t FontOf(uint32_t style) {
    // The font index is looked up once per style, the first time that style is used.
    int32_t& f = styleFont_[style];
    if (f < 0) f = fonts_.Index(t_.styles[style].font);
    return f;
  }

  // Commits the pending margin to y. Flush is called just before content is placed, so clearing
  // discardLeading_ here makes margins count again once anything has been placed in the page or
  // the cell.
  void Flush(int32_t& y, int32_t& pending) {
    discardLeading_ = false;
    y += pending;
    pending = 0;
  }

  static PaintItem Placed(PaintItem::Kind kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    PaintItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    return item;
  }

  uint32_t AddItem(const PaintItem& it) {
    out_.items.push_back(it);
    return static_cast<uint32_t>(out_.items.size() - 1);
  }

  // A fill and a frame (or a fill per bordered side) whose place is known only after the content:
  // reserved before it, so that they are painted below it.
  struct Backdrop {
    // Each index is into out_.items, and kNone means no item was reserved. The rectangles stay
    // empty until Place fills them in.
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t fill = kNone, frame = kNone;
    uint32_t edges = 0;  // with sides: the box's BoxEdges
    bool sides = false;
    Sides<uint32_t> side = Sides<uint32_t>::All(kNone);
  };
  // Items are added in the order fill, then frame or per-side strips, so the fill paints first. A
  // border with uniform width and colour and all sides solid becomes one kFrame item. Any other
  // border becomes one kFill item per side with a positive width, whose frameWidth carries the
  // dash length (three widths), the dot length (one width) or 0 for solid.
  Backdrop Reserve(const Box& box) {
    Backdrop d;
    PaintItem f;
    f.kind = PaintItem::kFill;
    if (box.background != kTransparent) {
      f.color = box.background;
      d.fill = AddItem(f);
    }
    if (box.edges == 0) return d;
    const BoxEdges& b = t_.edges[box.edges];
    if (b.border.Uniform() && b.borderColor.Uniform() && b.borderStyle == Sides<BorderStyle>::All(BorderStyle::kSolid)) {
      if (b.border.top > 0) {
        f.kind = PaintItem::kFrame;
        f.color = b.borderColor.top;
        f.frameWidth = b.border.top;
        d.frame = AddItem(f);
      }
      return d;
    }
    d.sides = true;
    d.edges = box.edges;
    for (int side = 0; side < 4; ++side) {
      if (b.border[side] <= 0) continue;
      f.color = b.borderColor[side];
      // Browsers draw dashes three widths long and dots one width, with gaps as long.
      f.frameWidth = b.borderStyle[side] == BorderStyle::kDashed ? 3 * b.border[side]
                     : b.borderStyle[side] == BorderStyle::kDotted ? b.border[side] : 0;
      d.side[side] = AddItem(f);
    }
    return d;
  }
  // The fill and the frame cover the whole rectangle. Side strips run along the edges with their
  // thickness clamped to the box, so a top border of 5 on a box 3 high gives a strip 3 high.
  // Placing also widens the layout's recorded width to the box's right edge.
  void Place(const Backdrop& d, int32_t x, int32_t y, int32_t w, int32_t h) {
    h = std::max(h, 0);
    auto put = [&](uint32_t item, int32_t px, int32_t py, int32_t pw, int32_t ph) {
      if (item == Backdrop::kNone) return;
      PaintItem& it = out_.items[item];
      it.x = px;
      it.y = py;
      it.w = pw;
      it.h = ph;
    };
    put(d.fill, x, y, w, h);
    put(d.frame, x, y, w, h);
    if (d.sides) {
      const Sides<int32_t>& bw = t_.edges[d.edges].border;
      const int32_t top = std::min(bw.top, h), right = std::min(bw.right, w);
      const int32_t bottom = std::min(bw.bottom, h), left = std::min(bw.left, w);
      put(d.side.top, x, y, w, top);
      put(d.side.right, x + w - right, y, right, h);
      put(d.side.bottom, x, y + h - bottom, w, bottom);
      put(d.side.left, x, y, left, h);
    }
    out_.width = std::max(out_.width, x + w);
  }

  // Border and padding on a side.
  int32_t Edge(const Box& b, int side) const {
    // Sides are indexed 0 top, 1 right, 2 bottom, 3 left.
    const BoxEdges& e = t_.edges[b.edges];
    return e.border[side] + e.padding[side];
  }

  // ---- least and preferred widths ----

  void Intrinsic(int32_t box, int32_t& minOut, int32_t& maxOut) {
    // Memoised: every box is measured once per Engine, even though tables ask about their cells in
    // several places. The least width (lo) is what the content needs unbroken; the preferred width
    // (hi) is what it takes without wrapping. For block-like boxes both come from the widest child
    // plus that child's horizontal margins and the box's own border and padding. Preferred is
    // never left below least.
    if (minW_[box] >= 0) {
      minOut = minW_[box];
      maxOut = maxW_[box];
      return;
    }
    const Box& b = t_.boxes[box];
    int32_t lo = 0, hi = 0;
    switch (b.kind) {
      case BoxKind::kLines:
        LinesIntrinsic(b, lo, hi);
        break;
      case BoxKind::kRule:
        if (b.hasWidth && !b.width.percent) lo = hi = b.width.value;
        break;
      case BoxKind::kTable: {
        std::vector<int32_t> colMin, colMax;
        int32_t chrome = ColumnWidths(b, colMin, colMax);
        for (size_t c = 0; c < colMin.size(); ++c) {
          lo += colMin[c];
          hi += colMax[c];
        }
        lo += chrome;
        hi += chrome;
        // Captions can raise only the table's least width; the preferred width still comes from
        // the columns alone.
        for (int32_t cap : t_.tables[b.table].captions) {
          int32_t cmin, cmax;
          Intrinsic(cap, cmin, cmax);
          lo = std::max(lo, cmin);
        }
        if (b.hasWidth && !b.width.percent) lo = hi = std::max(lo, b.width.value);
        break;
      }
      default: {
        for (int32_t c = b.first; c >= 0; c = t_.boxes[c].next) {
          const Box& cb = t_.boxes[c];
          int32_t cmin, cmax;
          Intrinsic(c, cmin, cmax);
          // Horizontal margins are not counted for lines boxes.
          int32_t margins = cb.kind == BoxKind::kLines ? 0 : cb.marginLeft + cb.marginRight;
          lo = std::max(lo, cmin + margins);
          hi = std::max(hi, cmax + margins);
        }
        int32_t edges = Edge(b, 1) + Edge(b, 3);
        lo += edges;
        hi += edges;
        // A nowrap cell cannot wrap, so its least width becomes its preferred width. A block with
        // a pixel width takes that width for both, but never less than its content's least width.
        if (b.kind == BoxKind::kCell && b.noWrap) lo = hi;
        if (b.kind == BoxKind::kBlock && b.hasWidth && !b.width.percent) lo = hi = std::max(lo, b.width.value);
        break;
      }
    }
    hi = std::max(hi, lo);
    minW_[box] = minOut = lo;
    maxW_[box] = maxOut = hi;
  }

  // Tab stops every 8 columns, a column as wide as the face's space (in a monospace face, every
  // Latin letter).
  int32_t TabWidth(int32_t font) { return std::max(1, 8 * fonts_.Advance(font, ' ')); }

  // Simulates an endlessly wide line. hi becomes the widest line without its trailing spaces, and
  // lo the widest stretch between break opportunities. Example, with letters 10 wide and a space 5
  // wide: for "ab cd" the line is 45 wide and the space adds nothing to a segment; at 'c' an
  // opportunity closes "ab" (20), and "cd" (20) closes at the end, giving lo 20 and hi 45.
  void LinesIntrinsic(const Box& b, int32_t& lo, int32_t& hi) {
    int32_t line = 0, trailing = 0, segment = 0;
    char32_t prev = 0;
    bool prevSpace = false;
    auto endLine = [&] {
      hi = std::max(hi, line - trailing);
      lo = std::max(lo, segment);
      line = trailing = segment = 0;
      prev = 0;
      prevSpace = false;
    };
    for (uint32_t i = b.itemStart; i < b.itemEnd; ++i) {
      const InlineItem& item = t_.items[i];
      if (item.kind == InlineItem::kBreak) {
        endLine();
        continue;
      }
      const TextStyle& st = t_.styles[item.style];
      int32_t font = FontOf(item.style);
      bool wraps = st.whiteSpace == WhiteSpace::kNormal;
      if (item.kind == InlineItem::kImage) {
        // In wrapping text a picture closes the segment before it and makes a segment of its own,
        // so the least width is at least the picture's width. In nowrap text it joins the segment
        // around it.
        if (wraps) lo = std::max(lo, std::exchange(segment, 0));
        const int32_t w = SizeOfImage(i).w;
        line += w;
        segment += w;
        trailing = 0;
        if (wraps) lo = std::max(lo, std::exchange(segment, 0));
        prev = 0;
        prevSpace = false;
        continue;
      }
      size_t units = 1;
      for (uint32_t p = item.start; p < item.end; p += static_cast<uint32_t>(units)) {
        char32_t cp = CodePointAt(t_.text, p, &units);
        if (cp == '\n') {
          endLine();
          continue;
        }
        int32_t a = cp == '\t' ? TabWidth(font) - line % TabWidth(font) : LayoutAdvance(fonts_, font, cp);
        bool space = wraps && cp == ' ';
        // An opportunity needs a non-space that follows either a space or an allowed pair, and
        // never arises at the start of a line, so a segment never begins with a space.
        bool opportunity = wraps && line > 0 && !space && (prevSpace || (prev && CanBreakBetween(prev, cp)));
        if (opportunity) {
          lo = std::max(lo, segment);
          segment = 0;
        }
        line += a;
        if (space) {
          // Spaces count toward the line but not toward a segment, and they are dropped from hi if
          // nothing follows them.
          trailing += a;
        } else {
          segment += a;
          trailing = 0;
        }
        prev = cp;
        prevSpace = space;
      }
    }
    endLine();
  }

  // Least and preferred widths of the columns, and what their cells' widths make of them (a
  // percentage of the table; 0: none, -1: pixels); answers the width of spacing and borders around them.
  int32_t ColumnWidths(const Box& b, std::vector<int32_t>& colMin, std::vector<int32_t>& colMax,
                       std::vector<int32_t>* percent = nullptr) {
    // Two passes. In the first, single-column cells raise their column's least and preferred
    // widths, and a pixel width (plus the cell's edges) replaces the preferred width. In the
    // second, spanning cells spread whatever they need beyond their columns and inner spacing. The
    // return value is the chrome: spacing in n + 1 gaps plus the border on both sides, so 3
    // columns with spacing 2 and border 1 give 4 * 2 + 2 = 10.
    const TableInfo& info = t_.tables[b.table];
    int32_t n = info.columns;
    colMin.assign(n, 0);
    colMax.assign(n, 0);
    std::vector<int32_t> fixed(n, 0);
    if (percent) percent->assign(n, 0);
    for (const TableCell& c : info.cells) {
      if (c.columnSpan != 1) continue;
      int32_t lo, hi;
      Intrinsic(c.box, lo, hi);
      colMin[c.column] = std::max(colMin[c.column], lo);
      colMax[c.column] = std::max(colMax[c.column], hi);
      const Box& cb = t_.boxes[c.box];
      if (!cb.hasWidth) continue;
      if (!cb.width.percent) {  // the content's width, as in browsers
        // Pixel widths are capped at 100000 before the edges are added, and the largest one in a
        // column wins.
        fixed[c.column] = std::max<int32_t>(fixed[c.column], std::min(cb.width.value, 100000) + Edge(cb, 1) + Edge(cb, 3));
        // A column is marked -1 (pixels) only if no percentage has been recorded for it.
        // Percentages are capped at 100, and the largest one in a column wins.
        if (percent && (*percent)[c.column] == 0) (*percent)[c.column] = -1;
      } else if (percent && cb.width.value > 0) {
        (*percent)[c.column] = std::max((*percent)[c.column], std::min(cb.width.value, 100));
      }
    }
    for (int32_t k = 0; k < n; ++k) {
      // A fixed width replaces the preferred width even when it is smaller, but is then raised to
      // at least the least width.
      if (fixed[k] > 0) colMax[k] = fixed[k];
      colMax[k] = std::max(colMax[k], colMin[k]);
    }
    for (const TableCell& c : info.cells) {
      if (c.columnSpan == 1) continue;
      int32_t lo, hi;
      Intrinsic(c.box, lo, hi);
      // A spanning cell also covers the spacing between its columns: spanning 3 columns with
      // spacing 2 gives it 4 extra pixels.
      int32_t inner = (c.columnSpan - 1) * info.spacing;
      int64_t sumMin = inner, sumMax = inner;
      for (int32_t k = c.column; k < c.column + c.columnSpan; ++k) {
        // In the least sum a fixed column counts with at least its fixed width, so a spanning cell
        // asks only for what even the fixed widths leave uncovered.
        sumMin += std::max(colMin[k], fixed[k]);  // a fixed column counts with its width here
        sumMax += colMax[k];
      }
      SpreadSpan(colMin, fixed, c.column, c.columnSpan, lo - sumMin);
      SpreadSpan(colMax, fixed, c.column, c.columnSpan, hi - sumMax);
      for (int32_t k = c.column; k < c.column + c.columnSpan; ++k) colMax[k] = std::max(colMax[k], colMin[k]);
    }
    return (n + 1) * info.spacing + 2 * info.border;
  }

  // The columns' widths in `content` pixels. Columns with a percentage get that share of the table
  // (at least their least width); the others their preferred widths, and what is left goes to
  // those without a width (only when there are none to those with pixels, then to the rest), in
  // proportion to their preferred widths. Short of room, columns shrink towards their least
  // widths in proportion to what they can give.
  static std::vector<int32_t> ShareColumns(int64_t content, const std::vector<int32_t>& colMin,
                                           const std::vector<int32_t>& colMax, const std::vector<int32_t>& percent) {
    // Example: content 500 with three columns, A at 50% (least 100) and B and C without a width
    // (least 50, preferred 100). A gets max(100, 250) = 250, which leaves room 250 against restMin
    // 100 and restMax 200. B and C get 100 each, and the remaining 50 goes to them in proportion,
    // 25 each, giving 250, 125, 125.
    const size_t n = colMin.size();
    std::vector<int32_t> widths(n, 0);
    int64_t taken = 0, totalPercent = 0, restMin = 0, restMax = 0;
    for (size_t c = 0; c < n; ++c) {
      if (percent[c] > 0) {
        // Percentages past a total of 100 are cut: with 70% and 50%, the second column gets 30.
        int64_t p = std::min<int64_t>(percent[c], 100 - totalPercent);
        totalPercent += p;
        widths[c] = static_cast<int32_t>(std::max<int64_t>(colMin[c], content * p / 100));
        taken += widths[c];
      } else {
        restMin += colMin[c];
        restMax += colMax[c];
      }
    }
    int64_t room = content - taken;
    // When the percentages leave too little room, the other columns take their least widths and
    // the percentage columns are scaled by what remains. Each column still gets at least its least
    // width, so the sum can exceed content.
    if (room < restMin) {  // the percentages leave too little: the others get their least widths
      int64_t left = content - restMin;
      for (size_t c = 0; c < n; ++c) {
        // This scaling needs taken > 0; otherwise the percentage column falls back to its least
        // width.
        if (percent[c] > 0) widths[c] = static_cast<int32_t>(std::max<int64_t>(colMin[c], taken > 0 ? left * widths[c] / taken : 0));
        else widths[c] = colMin[c];
      }
      return widths;
    }
    if (room < restMax) {
      std::vector<bool> rest(n);
      for (size_t c = 0; c < n; ++c) rest[c] = percent[c] <= 0;
      // With room between the rest's least and preferred sums, only the columns without a
      // percentage shrink; the percentage columns keep the shares they were given above.
      std::vector<int32_t> shrunk = ShrinkColumns(room, colMin, colMax, rest);
      for (size_t c = 0; c < n; ++c) {
        if (rest[c]) widths[c] = shrunk[c];
      }
      return widths;
    }
    for (size_t c = 0; c < n; ++c) {
      if (percent[c] <= 0) widths[c] = colMax[c];
    }
    // Who takes the rest: columns without a width, else those with pixels, else all.
    for (int32_t kind : {0, -1, 1}) {
      std::vector<size_t> takers;
      int64_t weight = 0;
      for (size_t c = 0; c < n; ++c) {
        if (kind == 1 ? percent[c] > 0 : percent[c] == kind) {
          takers.push_back(c);
          weight += widths[c];
        }
      }
      if (takers.empty()) continue;
      // The takers are, in this order, columns without a width, then pixel columns, then
      // percentage columns, and only the first group that is not empty takes the extra. The shares
      // are weighted by current width, split equally when the weights sum to 0.
      int64_t extra = room - restMax, given = 0;
      for (size_t c : takers) {
        int64_t share = weight > 0 ? extra * widths[c] / weight : extra / static_cast<int64_t>(takers.size());
        widths[c] += static_cast<int32_t>(share);
        given += share;
      }
      // Integer division leaves a remainder, which goes to the last taker so the widths add up to
      // content exactly.
      widths[takers.back()] += static_cast<int32_t>(extra - given);
      break;
    }
    return widths;
  }

  // The chosen columns between their least and preferred widths in `room` pixels, in proportion
  // to what each can give; the others are left at 0.
  static std::vector<int32_t> ShrinkColumns(int64_t room, const std::vector<int32_t>& colMin,
                                            const std::vector<int32_t>& colMax, const std::vector<bool>& chosen) {
    // Example: room 150 with chosen columns of least 50 / preferred 150 and least 50 / preferred
    // 50. sumMin is 100, span 100 and spare 50, so the first column gets 50 + 50 = 100 and the
    // second 50. The rounding remainder goes to the last chosen column.
    std::vector<int32_t> widths(colMin.size(), 0);
    int64_t sumMin = 0, span = 0, given = 0;
    size_t last = colMin.size();
    for (size_t c = 0; c < colMin.size(); ++c) {
      if (!chosen[c]) continue;
      sumMin += colMin[c];
      span += colMax[c] - colMin[c];
      last = c;
    }
    int64_t spare = std::max<int64_t>(room - sumMin, 0);
    // Spare is capped at span so no column grows past its preferred width. With span 0, every
    // chosen column gets exactly its least width.
    if (span > 0) spare = std::min(spare, span);
    for (size_t c = 0; c < colMin.size(); ++c) {
      if (!chosen[c]) continue;
      int64_t share = span > 0 ? spare * (colMax[c] - colMin[c]) / span : 0;
      widths[c] = static_cast<int32_t>(colMin[c] + share);
      given += share;
    }
    if (span > 0 && last < colMin.size()) widths[last] += static_cast<int32_t>(spare - given);
    return widths;
  }

  // What a spanning cell needs beyond its columns goes, as browsers give it, to the columns without a
  // width in pixels (to the fixed ones only when all are fixed), in proportion to what they have
  // (equally when they have nothing).
  static void SpreadSpan(std::vector<int32_t>& cols, const std::vector<int32_t>& fixed, int32_t first, int32_t count,
                         int64_t extra) {
    // Nothing happens for extra <= 0. Example: extra 30 over two unfixed columns holding 10 and 20
    // gives them 10 and 20 more, the last one getting exactly what is left. Each addition is
    // capped at INT32_MAX / 4.
    if (extra <= 0 || count <= 0) return;
    std::vector<int32_t> takers;
    for (int32_t k = first; k < first + count; ++k)
      if (fixed[k] == 0) takers.push_back(k);
    if (takers.empty())
      for (int32_t k = first; k < first + count; ++k) takers.push_back(k);
    int64_t total = 0;
    for (int32_t k : takers) total += cols[k];
    int64_t given = 0;
    for (size_t i = 0; i < takers.size(); ++i) {
      const bool last = i + 1 == takers.size();
      const int64_t share = last ? extra - given
                            : total > 0 ? extra * cols[takers[i]] / total
                                        : extra / static_cast<int64_t>(takers.size());
      cols[takers[i]] += static_cast<int32_t>(std::min<int64_t>(share, INT32_MAX / 4));
      given += share;
    }
  }

  // ---- blocks ----

  void LayoutChildren(int32_t box, int32_t x, int32_t& y, int32_t width, int32_t& pending) {
    // A lines box with no items places nothing and does not flush, so the margins on either side
    // of it still collapse together. Rules and tables merge their top margin into pending, flush,
    // and then replace pending with their bottom margin. Every other kind goes through
    // LayoutBlock.
    for (int32_t c = t_.boxes[box].first; c >= 0; c = t_.boxes[c].next) {
      const Box& b = t_.boxes[c];
      switch (b.kind) {
        case BoxKind::kLines:
          if (b.itemEnd > b.itemStart) {
            Flush(y, pending);
            y = LayoutLines(b, x, y, width);
          }
          break;
        case BoxKind::kRule: {
          pending = std::max(pending, b.marginTop);
          Flush(y, pending);
          // A rule's width is its resolved length but never wider than the space: 50% of 400 gives
          // 200, while 600 pixels in a 400-pixel space gives 400.
          int32_t w = b.hasWidth ? std::min(ResolveLength(b.width, width), width) : width;
          int32_t rx = x + (b.centred ? (width - w) / 2 : 0);
          // Filled with its colour, or sunken: dark top and left edges, light bottom and right ones.
          const int32_t h = std::max(b.minHeight, 1);
          const auto fill = [&](int32_t fx, int32_t fy, int32_t fw, int32_t fh, Color color) {
            PaintItem item = Placed(PaintItem::kFill, fx, fy, fw, fh);
            item.color = color;
            AddItem(item);
          };
          constexpr Color kDark = 0x9A9A9A, kLight = 0xEEEEEE;
          if (b.background != kTransparent) {
            fill(rx, y, w, h, b.background);
          } else {
            fill(rx, y, w, 1, kDark);
            if (h > 1) fill(rx, y + h - 1, w, 1, kLight);
            if (h > 2 && w > 0) {
              fill(rx, y + 1, 1, h - 2, kDark);
              fill(rx + w - 1, y + 1, 1, h - 2, kLight);
            }
          }
          y += h;
          // Pending was just flushed, so the bottom margin replaces it rather than merging with
          // it.
          pending = b.marginBottom;
          break;
        }
        case BoxKind::kTable:
          pending = std::max(pending, b.marginTop);
          Flush(y, pending);
          y = LayoutTable(b, x + b.marginLeft, y, std::max(0, width - b.marginLeft - b.marginRight));
          pending = b.marginBottom;
          break;
        default:
          LayoutBlock(c, x, y, width, pending);
          break;
      }
    }
  }

  // Vertical margins collapse through pending. A top border or padding forces a flush, so the
  // box's top sits below the collected margin; without one the box starts at y + pending and the
  // margin stays pending, free to collapse with the first child's. The backdrop is placed only
  // after the children, with a height of at least 0.
  void LayoutBlock(int32_t box, int32_t x, int32_t& y, int32_t width, int32_t& pending) {
    const Box& b = t_.boxes[box];
    // Before the first content of a page or cell, the tags' own margins do not count.
    const bool quirky = discardLeading_ && b.quirkyMargins;
    if (!quirky) pending = std::max(pending, b.marginTop);
    int32_t bx = x + b.marginLeft;
    int32_t bw = std::max(0, width - b.marginLeft - b.marginRight);
    // A declared width resolves against the width including margins and is then clamped between 0
    // and the space left after the margins: 50% of 400 with a left margin of 20 gives min(200,
    // 380) = 200.
    if (b.hasWidth) bw = std::clamp(ResolveLength(b.width, width), 0, bw);
    Backdrop backdrop = Reserve(b);
    int32_t top;
    if (Edge(b, 0) > 0) {
      Flush(y, pending);
      top = y;
      y += Edge(b, 0);
    } else {
      top = y + pending;
    }
    int32_t baseline = -1;
    int32_t* savedBaseline = firstBaseline_;
    // While a list item's content is laid out, FinishLine records its first baseline here. The
    // outer pointer is restored afterwards, so nested items each get their own.
    if (b.kind == BoxKind::kListItem) firstBaseline_ = &baseline;
    LayoutChildren(box, bx + Edge(b, 3), y, std::max(0, bw - Edge(b, 3) - Edge(b, 1)), pending);
    firstBaseline_ = savedBaseline;
    if (Edge(b, 2) > 0) {
      Flush(y, pending);
      y += Edge(b, 2);
    }
    int32_t bottom = std::max(y, top);
    Place(backdrop, bx, top, bw, bottom - top);
    if (b.kind == BoxKind::kListItem && b.marker != ListMarker::kNone) {
      // With no line inside the item, the marker sits on a baseline one ascent of the strut font
      // below the box's top.
      AddMarker(b, bx + Edge(b, 3), baseline >= 0 ? baseline : top + fonts_.Metrics(FontOf(b.strutStyle)).ascent);
    }
    // discardLeading_ is checked again at this point: if any content was placed, Flush has cleared
    // it and the bottom margin counts. A quirky block with nothing placed at the start of a page
    // or cell drops its bottom margin as well.
    if (!(discardLeading_ && b.quirkyMargins)) pending = std::max(pending, b.marginBottom);
  }

  // A list item's marker outside its content, as browsers place it: a number and its period end a
  // space's width before the content; a shape of two thirds of the ascent, halved, sits 7 pixels
  // further out, with its top half-way between the x-height and the ascent.
  void AddMarker(const Box& b, int32_t contentLeft, int32_t baseline) {
    // Example for a shape with ascent 12: offset is 8, the side is (8 + 1) / 2 = 4, x is
    // contentLeft - 15, and y is baseline - 12 + 3 * 4 / 2 = baseline - 6.
    int32_t font = FontOf(b.strutStyle);
    const FontMetrics& metrics = fonts_.Metrics(font);
    PaintItem m;
    m.kind = PaintItem::kMarker;
    m.shape = b.marker;
    m.font = font;
    m.color = t_.styles[b.strutStyle].color;
    m.baseline = baseline;
    if (b.marker == ListMarker::kText) {
      int32_t w = 0;
      size_t units = 1;
      for (uint32_t p = b.markerStart; p < b.markerEnd; p += static_cast<uint32_t>(units)) {
        w += LayoutAdvance(fonts_, font, CodePointAt(t_.markers, p, &units));
      }
      // A text marker is measured code point by code point, and it ends one space's advance to the
      // left of the content.
      m.x = contentLeft - w - LayoutAdvance(fonts_, font, ' ');
      m.w = w;
      m.y = baseline - metrics.ascent;
      m.h = metrics.ascent + metrics.descent;
      m.start = b.markerStart;
      m.end = b.markerEnd;
    } else {
      int32_t offset = metrics.ascent * 2 / 3;
      m.w = m.h = std::max((offset + 1) / 2, 1);
      m.x = contentLeft - offset - 7;
      m.y = baseline - metrics.ascent + 3 * (metrics.ascent - offset) / 2;
    }
    AddItem(m);
  }

  // Lays out a cell's or caption's content; answers its height.
  int32_t LayoutContent(int32_t box, int32_t x, int32_t y, int32_t width) {
    // Starts with pending at 0 and never flushes what is left at the end, so the last child's
    // bottom margin does not add to the returned height.
    int32_t pending = 0;
    int32_t start = y;
    bool saved = discardLeading_;
    discardLeading_ = true;  // as browsers do for documents without a doctype: no tag margins at a cell's edges
    LayoutChildren(box, x, y, width, pending);
    discardLeading_ = saved;
    return y - start;
  }

  // ---- lines ----

  struct Piece {
    // A stretch [start, end) of one item placed on the current line, at x from the line's start, w
    // pixels wide.
    uint32_t item;
    uint32_t start, end;
    int32_t x, w;
  };
  // The latest place on the current line where it could be broken, together with what the line
  // held at that point.
  struct Opportunity {
    bool valid = false;
    uint32_t item = 0, pos = 0;
    size_t pieces = 0;      // pieces before the break, the last one cut at `pos`
    int32_t lineWidth = 0;  // width before the break
  };

  // Walks the text code point by code point, recording the latest break opportunity. When a
  // non-space in wrapping text would overflow, the line is cut back to that opportunity and the
  // walk resumes from there, so the characters after it are measured again on the next line. With
  // no opportunity the line overflows instead. Spaces never force a break; they hang at the line's
  // end and are left out of the width used for alignment. Returns the y below the last line.
  int32_t LayoutLines(const Box& b, int32_t x, int32_t y, int32_t width) {
    pieces_.clear();
    int32_t line = 0, trailing = 0;
    char32_t prev = 0;
    bool prevSpace = false;
    Opportunity opp;
    uint32_t breakStyle = b.strutStyle;
    auto finish = [&](uint32_t extraStyle) {
      y = FinishLine(b, x, y, width, line - trailing, extraStyle);
      pieces_.clear();
      line = trailing = 0;
      prev = 0;
      prevSpace = false;
      opp.valid = false;
    };
    uint32_t i = b.itemStart;
    uint32_t pos = i < b.itemEnd ? t_.items[i].start : 0;
    // Ends the line at the last opportunity; the loop goes on from there.
    auto breakLine = [&] {
      pieces_.resize(opp.pieces);
      // The opportunity may fall inside the last piece kept, which is then cut at it.
      if (!pieces_.empty() && pieces_.back().end > opp.pos && pieces_.back().item == opp.item) {
        pieces_.back().end = opp.pos;
      }
      int32_t cut = opp.lineWidth;
      // The last piece's width is recomputed from the line's width at the opportunity.
      if (!pieces_.empty()) pieces_.back().w = cut - pieces_.back().x;
      line = cut;
      // Spaces just before the break hang: they are left out of the content width passed to
      // FinishLine.
      trailing = TrailingSpaces();
      uint32_t item0 = opp.item, pos0 = opp.pos;
      finish(breakStyle);
      i = item0;
      pos = pos0;
    };
    while (i < b.itemEnd) {
      const InlineItem& item = t_.items[i];
      if (item.kind == InlineItem::kBreak) {
        // The style of a <br> is remembered, and the line that closes the block uses it too.
        breakStyle = item.style;
        finish(item.style);
        if (++i < b.itemEnd) pos = t_.items[i].start;
        continue;
      }
      if (item.kind == InlineItem::kImage) {  // one unit, with break opportunities on both sides
        bool wraps = t_.styles[item.style].whiteSpace == WhiteSpace::kNormal;
        int32_t a = SizeOfImage(i).w;
        // Wrapping text gives an opportunity before a picture here, and setting prevSpace to wraps
        // gives one after it.
        if (wraps && line > 0) opp = {true, i, item.start, pieces_.size(), line};
        if (wraps && line > 0 && line + a > width) {
          breakLine();
          continue;
        }
        pieces_.push_back({i, item.start, item.end, line, a});
        line += a;
        trailing = 0;
        prev = 0;
        prevSpace = wraps;
        if (++i < b.itemEnd) pos = t_.items[i].start;
        continue;
      }
      if (pos >= item.end) {
        if (++i < b.itemEnd) pos = t_.items[i].start;
        continue;
      }
      const TextStyle& st = t_.styles[item.style];
      int32_t font = FontOf(item.style);
      bool wraps = st.whiteSpace == WhiteSpace::kNormal;
      size_t units = 1;
      char32_t cp = CodePointAt(t_.text, pos, &units);
      // A newline in preformatted text ends the line and is skipped as a single unit.
      if (cp == '\n') {  // preformatted line end
        finish(item.style);
        pos += 1;
        continue;
      }
      int32_t a = cp == '\t' ? TabWidth(font) - line % TabWidth(font) : LayoutAdvance(fonts_, font, cp);
      bool space = wraps && cp == ' ';
      if (wraps && line > 0 && !space && (prevSpace || (prev && CanBreakBetween(prev, cp)))) {
        opp.valid = true;
        opp.item = i;
        opp.pos = pos;
        opp.pieces = pieces_.size();
        opp.lineWidth = line;
      }
      // A break needs wrapping text, a non-space, a line that already holds something, and a
      // recorded opportunity. Otherwise the character is placed even if it overflows.
      if (wraps && !space && line > 0 && line + a > width && opp.valid) {
        breakLine();
        continue;
      }
      // A new piece starts when the item changes, when the text is not contiguous (as after
      // resuming at a break), for every tab, and after a piece that ends in a tab, so each tab is
      // a piece of its own.
      bool ownPiece = cp == '\t';
      if (pieces_.empty() || ownPiece || pieces_.back().item != i || pieces_.back().end != pos ||
          (pieces_.back().end > pieces_.back().start && t_.text[pieces_.back().end - 1] == '\t')) {
        pieces_.push_back({i, pos, pos, line, 0});
      }
      Piece& p = pieces_.back();
      p.end = pos + static_cast<uint32_t>(units);
      p.w += a;
      line += a;
      trailing = space ? trailing + a : 0;
      prev = cp;
      prevSpace = space;
      pos += static_cast<uint32_t>(units);
    }
    if (!pieces_.empty()) finish(breakStyle);
    return y;
  }

  // True when some text piece in this font size holds a character other than a space or a tab.
  bool HoldsTextOfSize(int32_t size) {
    for (const Piece& p : pieces_) {
      const InlineItem& item = t_.items[p.item];
      if (item.kind != InlineItem::kText || fonts_.Key(FontOf(item.style)).size != size) continue;
      for (uint32_t q = p.start; q < p.end; ++q)
        if (t_.text[q] != ' ' && t_.text[q] != '\t') return true;
    }
    return false;
  }

  // Counts ASCII spaces backwards from the end of the line across pieces, each one measured in its
  // piece's font. It stops at a picture or at any other character.
  int32_t TrailingSpaces() {
    int32_t w = 0;
    for (size_t k = pieces_.size(); k-- > 0;) {
      const Piece& p = pieces_[k];
      if (t_.items[p.item].kind == InlineItem::kImage) return w;
      int32_t font = FontOf(t_.items[p.item].style);
      for (uint32_t q = p.end; q-- > p.start;) {
        if (t_.text[q] != ' ') return w;
        w += LayoutAdvance(fonts_, font, ' ');
      }
    }
    return w;
  }

  // Heights come from extents above and below the baseline: the ascent plus half the leading plus
  // the shift above, the descent plus the other half minus the shift below. Example: ascent 12,
  // descent 4 and line height 19 give a leading of 3, above 13 and below 6; a shift of 3 for sup
  // makes them 16 and 3.
  int32_t FinishLine(const Box& b, int32_t x, int32_t y, int32_t width, int32_t contentWidth, uint32_t extraStyle) {
    auto extent = [&](uint32_t style, int32_t& above, int32_t& below) {
      int32_t font = FontOf(style);
      const FontMetrics& m = fonts_.Metrics(font);
      int32_t lead = m.lineHeight - m.ascent - m.descent;
      int32_t shift = t_.styles[style].shift;
      above = std::max(above, m.ascent + lead / 2 + shift);
      below = std::max(below, m.descent + (lead - lead / 2) - shift);
    };
    int32_t above = 0, below = 0;
    // The block's own font sets the least height of a line only where the line holds text of that
    // size (or nothing at all): a line of small print or a lone picture is as high as what it holds,
    // as browsers lay out pages without a doctype.
    if (pieces_.empty() || HoldsTextOfSize(fonts_.Key(FontOf(b.strutStyle)).size)) extent(b.strutStyle, above, below);
    // A line with no pieces (a lone <br>, or an empty preformatted line) also takes its height
    // from the style that ended it.
    if (pieces_.empty()) extent(extraStyle, above, below);
    // Text raises both extents. A picture sized from its alternative text stays within the text's
    // extents, and any other picture sits on the baseline with its full height above it.
    for (const Piece& p : pieces_) {
      if (t_.items[p.item].kind != InlineItem::kImage) {
        extent(t_.items[p.item].style, above, below);
        continue;
      }
      const ImageSize size = SizeOfImage(p.item);
      if (size.altBeside) extent(t_.items[p.item].style, above, below);  // the icon stays within the text's height
      else above = std::max(above, size.h);  // on the baseline
    }
    int32_t baseline = y + above;
    int32_t height = above + below;
    int32_t offset = 0;
    // Alignment applies only to lines narrower than the box; an overflowing line stays at the
    // left.
    if (contentWidth < width) {
      if (b.align == Align::kCenter) offset = (width - contentWidth) / 2;
      else if (b.align == Align::kRight) offset = width - contentWidth;
    }
    for (const Piece& p : pieces_) {
      const InlineItem& item = t_.items[p.item];
      if (item.kind == InlineItem::kImage) {
        AddImage(p, x + offset + p.x, baseline);
        continue;
      }
      const TextStyle& st = t_.styles[item.style];
      int32_t font = FontOf(item.style);
      const FontMetrics& m = fonts_.Metrics(font);
      if (st.background != kTransparent) {
        PaintItem f;
        f.kind = PaintItem::kFill;
        f.x = x + offset + p.x;
        // A text background covers the ascent and descent at the shifted baseline, not the whole
        // line's height.
        f.y = baseline - st.shift - m.ascent;
        f.w = p.w;
        f.h = m.ascent + m.descent;
        f.color = st.background;
        AddItem(f);
      }
      PaintItem it;
      it.kind = PaintItem::kText;
      it.x = x + offset + p.x;
      // A text item spans the whole line box vertically, while its baseline moves with sup and
      // sub.
      it.y = y;
      it.w = p.w;
      it.h = height;
      it.baseline = baseline - st.shift;
      it.font = font;
      it.color = st.color;
      it.start = p.start;
      it.end = p.end;
      it.link = st.link;
      AddItem(it);
    }
    out_.width = std::max(out_.width, x + offset + contentWidth);
    // Only the first line inside the current list item is recorded; later lines leave the baseline
    // as it is.
    if (firstBaseline_ && *firstBaseline_ < 0) *firstBaseline_ = baseline;
    return y + height;
  }

  // Binary search: images are stored in the order of their items.
  uint32_t ImageIndex(uint32_t item) const {
    auto it = std::lower_bound(t_.images.begin(), t_.images.end(), item,
                               [](const InlineImage& image, uint32_t i) { return image.item < i; });
    return static_cast<uint32_t>(it - t_.images.begin());  // every image item has its entry
  }
  // With no states given, or an index past them, the image gets a default-constructed ImageState.
  ImageState StateOf(uint32_t index) const {
    return images_ && index < images_->size() ? (*images_)[index] : ImageState{};
  }

  static constexpr int32_t kIcon = 16, kInset = 2;

  // Size of a picture in the line. altBeside marks the case where FinishLine and AddImage treat it
  // as an icon followed by text.
  struct ImageSize {
    int32_t w = 0, h = 0;
    bool altBeside = false;  // a missing picture without a size: its icon, then its text in the line
  };
  // As browsers size a picture: the page's width and height; one of them and the picture's
  // proportions; the picture's own size. A missing one without both sizes takes its alternative
  // text's room (nothing for alt=""), or an icon's.
  ImageSize SizeOfImage(uint32_t item) {
    // Example for a loaded picture of 200×100 whose page gives only a width of 50: the height
    // becomes 50 * 100 / 200 = 25. Derived and natural sizes are capped at 10000. A picture still
    // loading takes the page's sizes, 0 for any not given. A broken one without both sizes takes
    // 0×0 for alt="", a 20×20 box without alt, and otherwise the icon plus its text's width at 16
    // high.
    const uint32_t index = ImageIndex(item);
    const InlineImage& image = t_.images[index];
    const ImageState state = StateOf(index);
    const bool both = image.width >= 0 && image.height >= 0;
    switch (state.kind) {
      case ImageState::kLoaded: {
        if (both) return {image.width, image.height};
        // The natural sizes are raised to at least 1, which keeps the divisions defined.
        const int64_t nw = std::max(state.width, 1), nh = std::max(state.height, 1);
        if (image.width >= 0) return {image.width, static_cast<int32_t>(std::min<int64_t>(image.width * nh / nw, 10000))};
        if (image.height >= 0) return {static_cast<int32_t>(std::min<int64_t>(image.height * nw / nh, 10000)), image.height};
        return {std::min(state.width, 10000), std::min(state.height, 10000)};
      }
      case ImageState::kLoading:
        return {std::max(image.width, 0), std::max(image.height, 0)};
      case ImageState::kBroken:
        break;
    }
    if (both) return {image.width, image.height};
    if (image.alt == InlineImage::Alt::kEmpty) return {std::max(image.width, 0), std::max(image.height, 0)};
    if (image.alt == InlineImage::Alt::kNone) return {kIcon + 2 * kInset, kIcon + 2 * kInset};
    const InlineItem& it = t_.items[item];
    const int32_t font = FontOf(it.style);
    int32_t w = kIcon;
    size_t units = 1;
    for (uint32_t q = it.start; q < it.end; q += static_cast<uint32_t>(units))
      w += LayoutAdvance(fonts_, font, CodePointAt(t_.text, q, &units));
    return {w, kIcon, true};
  }

  // A picture: drawn when it is there (nothing while it is on its way); a missing one as browsers
  // draw it: a box of its size (none for alt="") with a placeholder icon and as much of its
  // alternative text as fits, or, without a size, the icon and the text in the line.
  void AddImage(const Piece& p, int32_t x, int32_t baseline) {
    // Pictures not broken become one kImage item, and only if they are larger than 0×0. A broken
    // one draws a frame with an icon and its alternative text.
    const uint32_t index = ImageIndex(p.item);
    const InlineImage& image = t_.images[index];
    const ImageSize size = SizeOfImage(p.item);
    const int32_t w = size.w, h = size.h, y = baseline - h;
    const ImageState::Kind kind = StateOf(index).kind;
    // A broken picture with alt="" paints nothing, although it keeps the room SizeOfImage gave it.
    if (kind == ImageState::kBroken && image.alt == InlineImage::Alt::kEmpty) return;
    // A picture on its way has its item already: the painter draws it once it is there.
    if (kind != ImageState::kBroken) {
      PaintItem picture = Placed(PaintItem::kImage, x, y, w, h);
      picture.image = static_cast<int32_t>(index);
      if (w > 0 && h > 0) AddItem(picture);
      return;
    }
    PaintItem frame;
    frame.kind = PaintItem::kFrame;
    frame.color = 0xA0A0A0;
    frame.frameWidth = 1;
    const InlineItem& altItem = t_.items[p.item];
    if (size.altBeside) {
      frame.x = x;
      // The icon is placed so its bottom is at the text's descent line.
      frame.y = baseline + fonts_.Metrics(FontOf(altItem.style)).descent - kIcon;
      frame.w = frame.h = kIcon;
      AddItem(frame);
      const TextStyle& st = t_.styles[altItem.style];
      PaintItem text;
      text.kind = PaintItem::kText;
      text.x = x + kIcon;
      text.y = baseline - fonts_.Metrics(FontOf(altItem.style)).ascent;
      text.w = w - kIcon;
      text.h = fonts_.Metrics(FontOf(altItem.style)).lineHeight;
      text.baseline = baseline;
      text.font = FontOf(altItem.style);
      text.color = st.color;
      text.start = altItem.start;
      text.end = altItem.end;
      text.link = st.link;
      AddItem(text);
      return;
    }
    frame.x = x;
    frame.y = y;
    frame.w = w;
    frame.h = h;
    frame.color = 0xC0C0C0;
    if (w > 0 && h > 0) AddItem(frame);
    int32_t textX = x + kInset;
    // The icon is drawn only in a box of at least 20×20, the icon plus an inset on each side; the
    // text then starts after it.
    if (w >= kIcon + 2 * kInset && h >= kIcon + 2 * kInset) {
      frame.x = x + kInset;
      frame.y = y + kInset;
      frame.w = frame.h = kIcon;
      frame.color = 0xA0A0A0;
      AddItem(frame);
      textX += kIcon + kInset;
    }
    const InlineItem& item = altItem;
    const int32_t font = FontOf(item.style);
    const FontMetrics& m = fonts_.Metrics(font);
    // No text is drawn if one ascent does not fit inside the box below the inset.
    if (m.ascent > h - kInset) return;
    int32_t room = x + w - kInset - textX, used = 0;
    uint32_t end = p.start;
    size_t units = 1;
    // The alternative text is cut after the last whole code point that fits; if none fits, nothing
    // is added.
    for (uint32_t q = p.start; q < p.end; q += static_cast<uint32_t>(units)) {
      int32_t a = LayoutAdvance(fonts_, font, CodePointAt(t_.text, q, &units));
      if (used + a > room) break;
      used += a;
      end = q + static_cast<uint32_t>(units);
    }
    if (end == p.start) return;
    const TextStyle& st = t_.styles[item.style];
    PaintItem text;
    text.kind = PaintItem::kText;
    text.x = textX;
    text.y = y + kInset;
    text.w = used;
    text.h = m.ascent + m.descent;
    text.baseline = y + kInset + m.ascent;
    text.font = font;
    text.color = st.color;
    text.start = p.start;
    text.end = end;
    text.link = st.link;
    AddItem(text);
  }

  // ---- tables ----

  int32_t LayoutTable(const Box& b, int32_t x, int32_t y, int32_t available) {
    // Width: a declared width (never below the least width), or else the preferred width capped at
    // the available space but never below the least width. Captions go above at the table's width.
    // Rows are laid out top to bottom with each cell measured at its row's top, and a cell
    // spanning rows stretches the last row it covers. A minHeight then grows the rows, and each
    // cell's content is finally shifted for vertical alignment and for any rows that moved.
    const TableInfo& info = t_.tables[b.table];
    std::vector<int32_t> colMin, colMax, percent;
    int32_t chrome = ColumnWidths(b, colMin, colMax, &percent);
    int64_t sumMin = 0, sumMax = 0;
    for (size_t c = 0; c < colMin.size(); ++c) {
      sumMin += colMin[c];
      sumMax += colMax[c];
    }
    int64_t least = sumMin + chrome;
    for (int32_t cap : info.captions) {
      int32_t cmin, cmax;
      Intrinsic(cap, cmin, cmax);
      least = std::max<int64_t>(least, cmin);
    }
    int64_t target;
    if (b.hasWidth) target = std::max<int64_t>(ResolveLength(b.width, available), least);
    else target = std::max<int64_t>(std::min<int64_t>(sumMax + chrome, available), least);
    // The table's width is capped at INT32_MAX / 4.
    int32_t tableWidth = static_cast<int32_t>(std::min<int64_t>(target, INT32_MAX / 4));
    int64_t content = std::max<int64_t>(tableWidth - chrome, 0);

    int32_t n = info.columns;
    std::vector<int32_t> widths = ShareColumns(content, colMin, colMax, percent);
    // A table is centred only when it is narrower than the space.
    int32_t tx = x + (b.centred && tableWidth < available ? (available - tableWidth) / 2 : 0);

    for (int32_t cap : info.captions) y += LayoutContent(cap, tx, y, tableWidth);

    int32_t top = y;
    Backdrop backdrop = Reserve(b);
    const int32_t spacing = info.spacing;
    std::vector<int32_t> colX(n + 1, 0);
    colX[0] = tx + info.border + spacing;
    // Example: border 1, spacing 2 and widths 100 and 50 at tx 0 give column edges 3, 105 and 157.
    for (int32_t c = 0; c < n; ++c) colX[c + 1] = colX[c] + widths[c] + spacing;

    struct Placed {
      Backdrop backdrop;
      uint32_t contentStart, contentEnd;
      int32_t needed;
      int32_t x, w;
    };
    std::vector<Placed> placed(info.cells.size());
    std::vector<int32_t> rowTop(info.rows + 1, 0), rowHeight(info.rows, 0);
    int32_t cy = top + info.border + spacing;
    size_t next = 0;
    std::vector<size_t> spanning;  // cells over several rows, not yet fully placed
    for (int32_t r = 0; r < info.rows; ++r) {
      rowTop[r] = cy;
      for (; next < info.cells.size() && info.cells[next].row == r; ++next) {
        const TableCell& c = info.cells[next];
        const Box& cb = t_.boxes[c.box];
        Placed& pl = placed[next];
        pl.x = colX[c.column];
        // A cell reaches the edge of its last column; with the numbers above, a cell spanning both
        // columns is 157 - 2 - 3 = 152 wide, which is 100 + 2 + 50.
        pl.w = colX[c.column + c.columnSpan] - spacing - pl.x;
        pl.backdrop = Reserve(cb);
        pl.contentStart = static_cast<uint32_t>(out_.items.size());
        int32_t* savedBaseline = firstBaseline_;
        // Text in cells never sets the first baseline of a list item around the table.
        firstBaseline_ = nullptr;
        int32_t h = LayoutContent(c.box, pl.x + Edge(cb, 3), cy + Edge(cb, 0), std::max(0, pl.w - Edge(cb, 3) - Edge(cb, 1)));
        firstBaseline_ = savedBaseline;
        pl.contentEnd = static_cast<uint32_t>(out_.items.size());
        pl.needed = h + Edge(cb, 0) + Edge(cb, 2);
        // A row is as high as the most any single-row cell needs, and at least as high as any such
        // cell's minHeight.
        if (c.rowSpan == 1) rowHeight[r] = std::max({rowHeight[r], pl.needed, cb.minHeight});
        else spanning.push_back(next);
      }
      // A spanning cell is settled at its last row, and only that row grows. Example: a cell over
      // rows 0 and 1, each 20 high with spacing 2, has 42; if it wants 60, row 1 gets 18 more.
      for (size_t k : spanning) {
        const TableCell& c = info.cells[k];
        if (c.row + c.rowSpan - 1 != r) continue;
        int32_t have = cy + rowHeight[r] - rowTop[c.row];
        int32_t want = std::max(placed[k].needed, t_.boxes[c.box].minHeight);
        if (want > have) rowHeight[r] += want - have;
      }
      cy += rowHeight[r] + spacing;
    }
    rowTop[info.rows] = cy;
    // The content was laid out at the rows' first tops; a table taller than its rows moves them.
    std::vector<int32_t> laidTop = rowTop;
    // minHeight counts the table's border. Only a table that has rows grows.
    if (int32_t extra = b.minHeight - (cy + info.border - top); extra > 0 && info.rows > 0) {
      GrowRows(rowHeight, extra);
      for (int32_t r = 0; r < info.rows; ++r) rowTop[r + 1] = rowTop[r] + rowHeight[r] + spacing;
      cy = rowTop[info.rows];
    }
    for (size_t k = 0; k < info.cells.size(); ++k) {
      const TableCell& c = info.cells[k];
      const Box& cb = t_.boxes[c.box];
      Placed& pl = placed[k];
      int32_t cellTop = rowTop[c.row];
      int32_t cellHeight = rowTop[c.row + c.rowSpan] - spacing - cellTop;
      Place(pl.backdrop, pl.x, cellTop, pl.w, cellHeight);
      int32_t dy = 0;
      if (cb.valign == VAlign::kMiddle) dy = (cellHeight - pl.needed) / 2;
      else if (cb.valign == VAlign::kBottom) dy = cellHeight - pl.needed;
      // The content was laid out at the row's first top, so the shift adds the move of the row's
      // top to the alignment offset. Example: a middle-aligned cell 50 high whose content needs 30
      // moves down by 10. Content taller than its cell is never shifted up.
      dy = std::max(dy, 0) + cellTop - laidTop[c.row];
      if (dy > 0) {
        for (uint32_t i = pl.contentStart; i < pl.contentEnd; ++i) {
          out_.items[i].y += dy;
          out_.items[i].baseline += dy;
        }
      }
    }
    int32_t bottom = cy + info.border;
    Place(backdrop, tx, top, tableWidth, bottom - top);
    return bottom;
  }

  // Spreads `extra` pixels over the rows in proportion to their heights (evenly when all are empty).
  static void GrowRows(std::vector<int32_t>& heights, int64_t extra) {
    // Example: heights 10 and 30 with extra 20 become 15 and 45. The rounding remainder goes to
    // the last row, so heights must not be empty.
    int64_t total = 0;
    for (int32_t h : heights) total += h;
    int64_t given = 0;
    for (size_t r = 0; r < heights.size(); ++r) {
      int64_t share = total > 0 ? extra * heights[r] / total : extra / static_cast<int64_t>(heights.size());
      heights[r] += static_cast<int32_t>(share);
      given += share;
    }
    heights.back() += static_cast<int32_t>(extra - given);
  }

  const BoxTree& t_;
  FontCache& fonts_;
  PageLayout& out_;
  const std::vector<ImageState>* images_;
  std::vector<int32_t> styleFont_;
  std::vector<int32_t> minW_, maxW_;
  std::vector<Piece> pieces_;
  // Points at the baseline slot of the innermost list item being laid out; it is null inside table
  // cells.
  int32_t* firstBaseline_ = nullptr;
  // Set while margins at the start of a page or cell are still to be dropped.
  bool discardLeading_ = false;
};

}  // namespace

// A negative width is treated as 0. The index is built after the Engine finishes, so it covers
// every item. With images null, every picture gets a default-constructed state.
PageLayout LayOutPage(const BoxTree& tree, FontCache& fonts, int32_t width, const std::vector<ImageState>* images) {
  PageLayout out;
  Engine(tree, fonts, out, images).Run(std::max(width, 0));
  out.BuildIndex();
  return out;
}

}  // namespace html
