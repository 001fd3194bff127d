// Lays out a page at a given width into a list of painted items (fills, frames, text runs), in
// one pass over the boxes after one bottom-up pass of their least and preferred widths, so the
// time grows linearly with the page.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/html_boxes.h"
#include "browser/html_fonts.h"

namespace html {

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

struct PaintItem {
  enum Kind : uint8_t { kFill, kFrame, kText, kMarker, kImage } kind = kFill;
  ListMarker shape = ListMarker::kNone;  // markers: a shape, or the text of start..end
  int32_t x = 0, y = 0, w = 0, h = 0;  // text: its part of the line box
  int32_t baseline = 0;                // text and markers
  Color color = 0;
  int32_t font = 0;                    // text and markers: FontCache index
  int32_t frameWidth = 0;              // frames; fills: the dash length of a dashed or dotted border, 0 solid
  uint32_t start = 0, end = 0;         // text: stretch of BoxTree::text; markers: of BoxTree::markers
  int32_t link = -1;
  int32_t image = -1;                  // pictures: index of BoxTree::images, drawn into x, y, w, h
};

// What the view has of each picture of a page (by index of BoxTree::images). A picture still on its
// way takes the room the page gives it and shows nothing; one that cannot come (an address that
// cannot be fetched, a failed transfer, data that is no picture) is drawn as browsers draw a missing
// picture.
struct ImageState {
  enum Kind : uint8_t { kBroken, kLoading, kLoaded } kind = kBroken;
  int32_t width = 0, height = 0;  // kLoaded: the picture's own size
};

struct PageLayout {
  std::vector<PaintItem> items;  // in painting order
  int32_t width = 0, height = 0;
  Color background = 0xFFFFFF;

  // Items that may reach into rows [top, bottom), in painting order.
  void ItemsIn(int32_t top, int32_t bottom, std::vector<uint32_t>& out) const;
  int32_t BucketCount() const { return static_cast<int32_t>(bucketStart_.size()) - 1; }
  void BuildIndex();

  static constexpr int32_t kBucketHeight = 256;
  std::vector<uint32_t> bucketStart_;  // items of bucket b: bucketItems_[bucketStart_[b] .. bucketStart_[b+1])
  std::vector<uint32_t> bucketItems_;
};

// Without `images`, every picture is missing.
PageLayout LayOutPage(const BoxTree& tree, FontCache& fonts, int32_t width,
                      const std::vector<ImageState>* images = nullptr);

// Advance of a character as laid out: zero for the invisible ones (soft hyphen, zero-width space,
// controls); tabs are measured by the layout itself.
int32_t LayoutAdvance(FontCache& fonts, int32_t font, char32_t cp);

}  // namespace html
