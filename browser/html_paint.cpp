/*
 * Turns a laid-out page's paint items into Painter calls, and maps points and text offsets back
 * onto the text. PaintPage asks the layout for the items in the visible band, drops those outside
 * it horizontally, and draws each by its kind. Text runs get one advance per UTF-16 unit from
 * RunAdvances, so glyph placement, selection widths and HitTest's caret placement all use the
 * widths LayoutAdvance gives. HitTest searches the layout's row buckets outward from the point,
 * OffsetTop scans every item, and WordAt reads BoxTree::text alone.
 */
#include "browser/html_paint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "browser/html_chars.h"

namespace html {
namespace {

// Advances per UTF-16 unit of a run, as the layout placed them.
void RunAdvances(const PaintItem& it, const std::u16string& text, FontCache& fonts, std::vector<int32_t>& out) {
  // The vector starts zeroed and the loop writes only at each code point's first unit, so the
  // second unit of a surrogate pair keeps advance 0.
  out.assign(it.end - it.start, 0);
  // A run that is a single tab takes its whole width from the item rather than from the font.
  if (it.end - it.start == 1 && text[it.start] == '\t') {
    out[0] = it.w;
    return;
  }
  size_t units = 1;
  for (uint32_t p = it.start; p < it.end; p += static_cast<uint32_t>(units)) {
    out[p - it.start] = LayoutAdvance(fonts, it.font, CodePointAt(text, p, &units));
  }
}

void Frame(Painter& painter, const Rect& r, int32_t w, Color c) {
  // The border is clamped to half of each side, rounded up: with r 10×6 and w 2, top and bottom
  // are 10×2 strips and the sides are 2×2 strips starting at r.y + 2.
  w = std::min({w, (r.w + 1) / 2, (r.h + 1) / 2});
  if (w <= 0) return;
  painter.Fill({r.x, r.y, r.w, w}, c);
  painter.Fill({r.x, r.y + r.h - w, r.w, w}, c);
  painter.Fill({r.x, r.y + w, w, r.h - 2 * w}, c);
  painter.Fill({r.x + r.w - w, r.y + w, w, r.h - 2 * w}, c);
}

// A dashed line filling r along its longer side: dashes and gaps `dash` long.
void Dashes(Painter& painter, const Rect& r, int32_t dash, Color c) {
  const bool across = r.w >= r.h;
  const int32_t length = across ? r.w : r.h;
  // Each step covers one dash and one gap, and the last dash is cut at the end: length 10 with
  // dash 3 gives dashes at 0 and 6, each 3 long.
  for (int32_t at = 0; at < length; at += 2 * dash) {
    int32_t n = std::min(dash, length - at);
    painter.Fill(across ? Rect{r.x + at, r.y, n, r.h} : Rect{r.x, r.y + at, r.w, n}, c);
  }
}

// The row spans [x0, x1) of a disc of diameter n at row j, in whole pixels.
void DiscRow(int32_t n, int32_t j, int32_t& x0, int32_t& x1) {
  // Measures at the row's middle, j + 0.5, from the centre: for n 4 and j 0, half is √1.75 ≈ 1.32,
  // which gives the span [1, 3).
  double r = n / 2.0, dy = j + 0.5 - r;
  double half = std::sqrt(std::max(r * r - dy * dy, 0.0));
  x0 = static_cast<int32_t>(std::lround(r - half));
  x1 = static_cast<int32_t>(std::lround(r + half));
}

// A list marker's disc, circle or square, filling the rectangle r.
void MarkerShape(Painter& painter, const Rect& r, ListMarker shape, Color c) {
  if (shape == ListMarker::kSquare) {
    painter.Fill(r, c);
    return;
  }
  // The shorter side is the diameter, and the shape is drawn from r's top-left corner.
  const int32_t n = std::min(r.w, r.h);
  for (int32_t j = 0; j < n; ++j) {
    int32_t x0, x1;
    DiscRow(n, j, x0, x1);
    // A circle's first and last rows, and every row of a circle 2 pixels or less across, are
    // filled solid like a disc.
    if (shape == ListMarker::kCircle && j > 0 && j < n - 1 && n > 2) {
      int32_t i0, i1;  // the hole: a disc two pixels smaller
      // The hole is the n - 2 disc moved one pixel right and down, so its row j - 1 lines up with
      // row j here; the ring keeps [x0, i0 + 1) and [i1 + 1, x1).
      DiscRow(n - 2, j - 1, i0, i1);
      // A hole row with no pixels falls through to a solid row.
      if (i1 > i0) {
        painter.Fill({r.x + x0, r.y + j, i0 + 1 - x0, 1}, c);
        painter.Fill({r.x + i1 + 1, r.y + j, x1 - i1 - 1, 1}, c);
        continue;
      }
    }
    if (x1 > x0) painter.Fill({r.x + x0, r.y + j, x1 - x0, 1}, c);
  }
}

}  // namespace

void PaintPage(const PageLayout& layout, const BoxTree& tree, FontCache& fonts, Painter& painter,
               const Rect& visible, int32_t dx, int32_t dy, const Selection& selection) {
  std::vector<uint32_t> items;
  // ItemsIn gives only the vertical band; the horizontal test is made per item below.
  layout.ItemsIn(visible.y, visible.y + visible.h, items);
  std::vector<int32_t> advances;
  for (uint32_t index : items) {
    const PaintItem& it = layout.items[index];
    if (it.x >= visible.x + visible.w || it.x + it.w < visible.x) continue;
    // Items are in page coordinates; (dx, dy) moves them onto the surface.
    Rect r{it.x + dx, it.y + dy, it.w, it.h};
    switch (it.kind) {
      case PaintItem::kFill:
        // A fill with a frame width is a dashed line whose dashes and gaps are that width.
        if (it.frameWidth > 0) Dashes(painter, r, it.frameWidth, it.color);
        else painter.Fill(r, it.color);
        break;
      case PaintItem::kFrame:
        Frame(painter, r, it.frameWidth, it.color);
        break;
      case PaintItem::kImage:
        painter.DrawImage(r, it.image);
        break;
      case PaintItem::kMarker: {
        if (it.shape != ListMarker::kText) {
          MarkerShape(painter, r, it.shape, it.color);
          break;
        }
        // Marker text lives in tree.markers, not tree.text, so its advances are measured here
        // rather than by RunAdvances.
        std::vector<int32_t> adv(it.end - it.start, 0);
        size_t units = 1;
        for (uint32_t p = it.start; p < it.end; p += static_cast<uint32_t>(units)) {
          adv[p - it.start] = LayoutAdvance(fonts, it.font, CodePointAt(tree.markers, p, &units));
        }
        painter.DrawText(r.x, it.baseline + dy, it.font, it.color, tree.markers.data() + it.start,
                         it.end - it.start, adv.data());
        break;
      }
      case PaintItem::kText: {
        RunAdvances(it, tree.text, fonts, advances);
        // The selection is clamped into the run: for run [10, 20) and selection [15, 30), s0 is 15
        // and s1 is 20, so [10, 15) draws plain, [15, 20) selected, and the last part is empty.
        uint32_t s0 = std::clamp(selection.start, it.start, it.end);
        uint32_t s1 = std::clamp(selection.end, it.start, it.end);
        int32_t x = r.x;
        // The part's advances are summed both to size the selection background and to move x, so a
        // part moves x even when none of it is drawn.
        auto draw = [&](uint32_t from, uint32_t to, Color color, bool selected) {
          int32_t w = 0;
          for (uint32_t p = from; p < to; ++p) w += advances[p - it.start];
          if (selected) painter.Fill({x, r.y, w, r.h}, selection.background);
          // A tab part only moves x; no glyph is drawn for it.
          bool tab = to - from == 1 && tree.text[from] == '\t';
          if (to > from && !tab) {
            painter.DrawText(x, it.baseline + dy, it.font, color, tree.text.data() + from, to - from,
                             advances.data() + (from - it.start));
          }
          x += w;
        };
        draw(it.start, s0, it.color, false);
        if (s1 > s0) draw(s0, s1, selection.color, true);
        draw(s1, it.end, it.color, false);
        break;
      }
    }
  }
}

Hit HitTest(const PageLayout& layout, const BoxTree& tree, FontCache& fonts, int32_t x, int32_t y) {
  Hit hit;
  const PaintItem* best = nullptr;
  int64_t bestScore = INT64_MAX;
  auto consider = [&](uint32_t index) {
    const PaintItem& it = layout.items[index];
    if (it.kind != PaintItem::kText) return;
    // Distance outside the run on each axis, 0 inside; the bottom and right edges are exclusive,
    // so a point on them counts as 1 away.
    int64_t vy = y < it.y ? it.y - y : (y >= it.y + it.h ? y - (it.y + it.h) + 1 : 0);
    int64_t vx = x < it.x ? it.x - x : (x >= it.x + it.w ? x - (it.x + it.w) + 1 : 0);
    // Vertical distance outweighs any horizontal one, so the nearest line wins before the nearest
    // run on it; a score of 0 means the point is inside a run, and ties go to the run earlier in
    // the text.
    int64_t score = vy * (1LL << 32) + vx;
    if (score < bestScore || (score == bestScore && best && it.start < best->start)) {
      bestScore = score;
      best = &it;
    }
  };
  int32_t buckets = layout.BucketCount();
  if (buckets <= 0) return hit;
  // The point's own bucket, clamped so that a point above or below the page starts at the first or
  // the last bucket.
  int32_t home = std::clamp(y / PageLayout::kBucketHeight, 0, buckets - 1);
  // Widen the search bucket by bucket until a run is found (and one bucket more, to be sure of
  // the nearest one).
  int32_t foundAt = -1;
  // Ring d visits buckets home - d and home + d; the d == 0 test keeps home from being read twice.
  for (int32_t d = 0; d < buckets * 2 + 2; ++d) {
    for (int32_t b : {home - d, home + d}) {
      if (b < 0 || b >= buckets || (d == 0 && b != home)) continue;
      for (uint32_t k = layout.bucketStart_[b]; k < layout.bucketStart_[b + 1]; ++k) consider(layout.bucketItems_[k]);
    }
    // After a run turns up at ring d, ring d + 1 is still searched, because a run in the next
    // bucket can be nearer.
    if (best && foundAt < 0) foundAt = d;
    if (foundAt >= 0 && d > foundAt) break;
    // Stops once both sides have run off the page.
    if (home - d < 0 && home + d >= buckets) break;
  }
  if (!best) return hit;
  const PaintItem& it = *best;
  // A link is reported only when the point lies on the run itself.
  hit.onText = bestScore == 0;
  if (hit.onText) hit.link = it.link;
  std::vector<int32_t> advances;
  RunAdvances(it, tree.text, fonts, advances);
  int32_t cx = it.x;
  // The caret starts at the run's end, which stands when the point is right of every character's
  // middle.
  hit.offset = it.end;
  for (uint32_t p = it.start; p < it.end; ++p) {
    int32_t a = advances[p - it.start];
    if (a == 0 && p > it.start) continue;  // second half of a pair
    // The caret goes before a character when x is left of its middle, with odd halves rounded up:
    // with advances 8 and 8 from x 100, x 103 gives the start and x 104 gives start + 1.
    if (x < cx + a / 2 + (a % 2)) {
      hit.offset = p;
      break;
    }
    cx += a;
  }
  return hit;
}

// Among the text runs that end after offset, the one with the lowest start gives its y, so an
// offset in a gap between runs maps to the next run.
int32_t OffsetTop(const PageLayout& layout, uint32_t offset) {
  int32_t best = -1;
  uint32_t bestStart = UINT32_MAX;
  for (const PaintItem& it : layout.items) {
    if (it.kind != PaintItem::kText || it.end <= offset) continue;
    if (it.start < bestStart) {
      bestStart = it.start;
      best = it.y;
    }
  }
  return best;
}

void WordAt(const BoxTree& tree, uint32_t offset, uint32_t& start, uint32_t& end) {
  const std::u16string& s = tree.text;
  // An offset past the text is clamped to its end and gives an empty word.
  start = end = std::min<uint32_t>(offset, static_cast<uint32_t>(s.size()));
  if (start >= s.size()) return;
  // Word units are ASCII letters and digits, '_', and every unit from 0xC0 up to 0x1FFF.
  auto wordChar = [](char16_t c) { return IsAsciiAlnum(c) || c == '_' || (c >= 0xC0 && c < 0x2000); };
  // A CJK unit, like any unit that is not a word unit, makes a word one unit long.
  if (IsCjk(s[start])) {
    end = start + 1;
    return;
  }
  if (!wordChar(s[start])) {
    end = start + 1;
    return;
  }
  while (start > 0 && wordChar(s[start - 1])) --start;
  while (end < s.size() && wordChar(s[end])) ++end;
}

}  // namespace html
