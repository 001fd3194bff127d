/*
 * Checks LayOutFrame and HitFrame on a skin that sets only the four lengths the layout reads, with
 * the expected boxes worked out by hand from those lengths. The hit cases probe box edges, because
 * a box holds its left and top pixels but not its right and bottom ones.
 */
#include "skinengine/frame_layout.h"

#include <gtest/gtest.h>

namespace skin {
namespace {

// Each of the four lengths is written to metrics at its enum value minus one; every other metric
// keeps the style's starting value.
SkinStyle StyleWith(int border, int caption, int buttonWidth, int buttonHeight) {
  SkinStyle s;
  s.metrics[static_cast<int>(Metric::BorderWidth) - 1] = border;
  s.metrics[static_cast<int>(Metric::CaptionHeight) - 1] = caption;
  s.metrics[static_cast<int>(Metric::CaptionButtonWidth) - 1] = buttonWidth;
  s.metrics[static_cast<int>(Metric::CaptionButtonHeight) - 1] = buttonHeight;
  return s;
}

// The main window: 805 x 430, system menu, minimize box, icon, fixed frame.
constexpr FrameFlags kMainWindow = {.minimizeBox = true, .closeBox = true, .icon = true};

TEST(FrameLayout, MainWindowParts) {
  // Band 26 minus button 22 gives a gap of 2, so the close box ends at 803 - 2 = 801 and starts at
  // 801 - 34 = 767. Minimize then ends at 767 - 2 = 765, and there is no maximize box.
  const FrameLayout l = LayOutFrame(805, 430, StyleWith(2, 26, 34, 22), kMainWindow);
  EXPECT_EQ(l.client, (Box{2, 28, 803, 428}));
  EXPECT_EQ(l.caption, (Box{2, 2, 803, 28}));
  EXPECT_EQ(l.close, (Box{767, 4, 801, 26}));
  EXPECT_EQ(l.minimize, (Box{731, 4, 765, 26}));
  EXPECT_TRUE(l.maximize.empty());
  EXPECT_EQ(l.icon, (Box{6, 7, 22, 23}));
  EXPECT_EQ(l.title.left, 27);
  EXPECT_EQ(l.title.right, 725);
}

// At 144 DPI the window is 1208 x 645 and every length of the skin scales with it: the frame is
// drawn larger, not stretched, and the buttons are hit where they are drawn.
TEST(FrameLayout, MainWindowPartsAt144Dpi) {
  // At 144 DPI the lengths grow by half: border 3, caption 39 (ending at 42), buttons 51 x 33, gap
  // 3 and spacing 3. So close ends at 1205 - 3 = 1202, and minimize ends at 1151 - 3 = 1148.
  FrameFlags flags = kMainWindow;
  flags.dpi = 144;
  const FrameLayout l = LayOutFrame(1208, 645, StyleWith(2, 26, 34, 22), flags);
  EXPECT_EQ(l.client, (Box{3, 42, 1205, 642}));
  EXPECT_EQ(l.caption, (Box{3, 3, 1205, 42}));
  EXPECT_EQ(l.close, (Box{1151, 6, 1202, 39}));
  EXPECT_EQ(l.minimize, (Box{1097, 6, 1148, 39}));
  EXPECT_EQ(l.icon, (Box{9, 10, 33, 34}));
  EXPECT_EQ(l.title.left, 41);
  EXPECT_EQ(l.title.right, 1088);
  EXPECT_EQ(HitFrame(l, 1208, 645, flags, 1176, 22), FrameHit::Close);
  EXPECT_EQ(HitFrame(l, 1208, 645, flags, 1122, 22), FrameHit::Minimize);
  // x = 1149 falls in the 3-pixel spacing between minimize and close, which belongs to the
  // caption.
  EXPECT_EQ(HitFrame(l, 1208, 645, flags, 1149, 22), FrameHit::Caption);
  // At 96 DPI the same window is what it always was.
  flags.dpi = 96;
  EXPECT_EQ(LayOutFrame(805, 430, StyleWith(2, 26, 34, 22), flags).close, (Box{767, 4, 801, 26}));
}

TEST(FrameLayout, HitsOfTheMainWindow) {
  const FrameLayout l = LayOutFrame(805, 430, StyleWith(2, 26, 34, 22), kMainWindow);
  struct Case {
    int x, y;
    FrameHit hit;
  };
  // x = 766 is the spacing between the buttons, and y = 3 is above their top at 4. (800, 25) is
  // the close box's last pixel inside it. (10, 15) lies left of the icon's right edge plus 2. A
  // fixed frame answers Border at its edges, and x = 805 is one past the width.
  const Case cases[] = {
      {784, 15, FrameHit::Close},     {767, 4, FrameHit::Close},       {800, 25, FrameHit::Close},
      {748, 15, FrameHit::Minimize},  {766, 15, FrameHit::Caption},    {784, 3, FrameHit::Caption},
      {400, 15, FrameHit::Caption},   {10, 15, FrameHit::SystemMenu},  {400, 200, FrameHit::Client},
      {2, 28, FrameHit::Client},      {0, 0, FrameHit::Border},        {804, 200, FrameHit::Border},
      {400, 429, FrameHit::Border},   {805, 10, FrameHit::Nowhere},    {-1, 10, FrameHit::Nowhere},
  };
  for (const Case& c : cases) EXPECT_EQ(HitFrame(l, 805, 430, kMainWindow, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(FrameLayout, ButtonsAsTallAsTheCaptionSitFlush) {
  const FrameFlags flags = {.minimizeBox = true, .maximizeBox = true, .closeBox = true};
  // Band and buttons are both 24 high, so the gap and spacing are 0. Close spans 361 up to the
  // caption's right at 399, and each button butts against the next. With no icon, the title starts
  // at 1 + 8.
  const FrameLayout l = LayOutFrame(400, 300, StyleWith(1, 24, 38, 24), flags);
  EXPECT_EQ(l.close, (Box{361, 1, 399, 25}));
  EXPECT_EQ(l.maximize, (Box{323, 1, 361, 25}));
  EXPECT_EQ(l.minimize, (Box{285, 1, 323, 25}));
  EXPECT_EQ(l.title.left, 9);  // no icon
}

TEST(FrameLayout, NoSystemMenuMeansNoButtons) {
  // Without closeBox no button is placed, even though the minimize and maximize boxes are set.
  const FrameLayout l = LayOutFrame(400, 300, StyleWith(2, 26, 34, 22), {.minimizeBox = true, .maximizeBox = true});
  EXPECT_TRUE(l.close.empty());
  EXPECT_TRUE(l.minimize.empty());
  EXPECT_TRUE(l.maximize.empty());
}

TEST(FrameLayout, MinimizedWindowIsAllCaption) {
  FrameFlags flags = kMainWindow;
  flags.iconic = true;
  // A 24-high window with a 2-pixel border leaves a 20-pixel band, so the buttons shrink from 22
  // to 20. (0, 0), in the border, still answers Caption.
  const FrameLayout l = LayOutFrame(160, 24, StyleWith(2, 26, 34, 22), flags);
  EXPECT_TRUE(l.client.empty());
  EXPECT_EQ(l.caption, (Box{2, 2, 158, 22}));
  EXPECT_EQ(l.close.height(), 20);
  EXPECT_EQ(HitFrame(l, 160, 24, flags, l.close.left + 1, 10), FrameHit::Close);
  EXPECT_EQ(HitFrame(l, 160, 24, flags, l.minimize.left + 1, 10), FrameHit::Minimize);
  EXPECT_EQ(HitFrame(l, 160, 24, flags, 5, 10), FrameHit::Caption);
  EXPECT_EQ(HitFrame(l, 160, 24, flags, 0, 0), FrameHit::Caption);
}

TEST(FrameLayout, ResizableFrameEdgesAndCorners) {
  const FrameFlags flags = {.closeBox = true, .resizable = true};
  // A 2-pixel border at 96 DPI gives a 6-pixel grip; the centre point lies in the client.
  const FrameLayout l = LayOutFrame(300, 200, StyleWith(2, 26, 34, 22), flags);
  struct Case {
    int x, y;
    FrameHit hit;
  };
  const Case cases[] = {
      {0, 0, FrameHit::TopLeft},      {299, 0, FrameHit::TopRight},   {0, 199, FrameHit::BottomLeft},
      {299, 199, FrameHit::BottomRight}, {0, 100, FrameHit::Left},    {299, 100, FrameHit::Right},
      {150, 0, FrameHit::Top},        {150, 199, FrameHit::Bottom},   {150, 100, FrameHit::Client},
  };
  for (const Case& c : cases) EXPECT_EQ(HitFrame(l, 300, 200, flags, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(FrameLayout, TinyWindowKeepsBoxesInsideIt) {
  // The border of 8 exceeds the 3-pixel window: the caption's right would be 3 - 8 = -5 and is
  // clamped to 8, so every box comes out empty but not inverted.
  const FrameLayout l = LayOutFrame(3, 3, StyleWith(8, 48, 64, 48), kMainWindow);
  EXPECT_TRUE(l.client.empty());
  EXPECT_LE(l.caption.left, l.caption.right);
  EXPECT_LE(l.caption.top, l.caption.bottom);
}

}  // namespace
}  // namespace skin
