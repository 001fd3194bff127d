#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "browser/html_paint.h"
#include "browser/html_test_support.h"

namespace html {
namespace {

using testing::FixedMeasurer;
using testing::LinesOf;
using testing::U;
using testing::Utf8;

// Pages at font size 10: Latin characters 5 pixels wide, CJK characters 10; body margin 8.
class Layout : public ::testing::Test {
 protected:
  void Lay(const std::string& html, int32_t contentWidth) {
    BuildOptions o;
    o.fontSize = 10;
    tree = BuildPage(U(html), o);
    layout = LayOutPage(tree, fonts, contentWidth + 16);
  }
  std::vector<std::string> Lines() { return LinesOf(tree, layout); }
  const PaintItem* RunOf(const std::string& word) {
    for (const PaintItem& it : layout.items) {
      if (it.kind == PaintItem::kText && Utf8(std::u16string_view(tree.text).substr(it.start, it.end - it.start)).find(word) != std::string::npos) return &it;
    }
    return nullptr;
  }
  FixedMeasurer measurer;
  FontCache fonts{measurer};
  BoxTree tree;
  PageLayout layout;
};

struct BreakCase {
  const char* html;
  int32_t width;
  std::vector<std::string> lines;
};

class LineBreaking : public Layout, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreaking, BreaksWhereBrowsersDo) {
  Lay(GetParam().html, GetParam().width);
  EXPECT_EQ(Lines(), GetParam().lines) << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(Cases, LineBreaking, ::testing::Values(
    BreakCase{"aaa bbb ccc", 35, {"aaa bbb", "ccc"}},
    BreakCase{"aaa bbb ccc", 34, {"aaa", "bbb", "ccc"}},
    BreakCase{"aaaaaaaaaa b", 25, {"aaaaaaaaaa", "b"}},
    BreakCase{"中文中文中文", 25, {"中文", "中文", "中文"}},
    BreakCase{"中文，中文。", 25, {"中", "文，", "中", "文。"}},
    BreakCase{"（中文）中", 30, {"（中", "文）中"}},
    BreakCase{"abc中文def", 45, {"abc中文", "def"}},
    BreakCase{"<nobr>aaa bbb ccc</nobr>", 20, {"aaa bbb ccc"}},
    BreakCase{"<pre>aaa bbb\nccc</pre>", 10, {"aaa bbb", "ccc"}},
    BreakCase{"<b>aa</b><i>bb</i> cc", 20, {"aabb", "cc"}},
    BreakCase{"keyword-research tool", 50, {"keyword-", "research", "tool"}},
    BreakCase{"a.cn/search?kw=x&page=2", 60, {"a.cn/search?", "kw=x&page=2"}},
    BreakCase{"aaaa/bbbb&cccc=dddd", 30, {"aaaa/bbbb&cccc=dddd"}},
    BreakCase{"aaaa-1234-cccc", 30, {"aaaa-", "1234-", "cccc"}}));

TEST_F(Layout, LineOfSmallPrintIsAsHighAsItsText) {
  // At size 10 a line is 12 high; <small> text is smaller, and so is a line of it alone.
  Lay("<p>aa</p><p><small>bb</small></p><p><small>cc</small> dd</p>", 500);
  const PaintItem* bb = RunOf("bb");
  const PaintItem* cc = RunOf("cc");
  const PaintItem* aa = RunOf("aa");
  ASSERT_TRUE(aa && bb && cc);
  EXPECT_LT(bb->h, aa->h);   // small print alone: its own height
  EXPECT_EQ(cc->h, aa->h);   // beside text of the block's size: the block's
}

TEST(FontSizes, KeywordsAndFontSizesAsBrowsersSizeThem) {
  // Measured in Chromium at a medium size of 14 pixels, as the view has.
  BuildOptions o;
  o.fontSize = 14;
  const BoxTree tree = BuildPage(
      U("<font size=1>1</font><font size=2>2</font><font size=3>3</font><font size=4>4</font><font size=5>5</font>"
        "<font size=6>6</font><font size=7>7</font><font size=+1>8</font><span style='font-size:x-small'>x</span>"
        "<span style='font-size:large'>y</span>"),
      o);
  std::map<char16_t, int> sizes;
  for (const InlineItem& item : tree.items)
    if (item.kind == InlineItem::kText && item.end > item.start) sizes[tree.text[item.start]] = tree.styles[item.style].font.size;
  const std::map<char16_t, int> expected = {{'1', 9},  {'2', 11}, {'3', 14}, {'4', 17}, {'5', 21},
                                            {'6', 28}, {'7', 42}, {'8', 17}, {'x', 9},  {'y', 17}};
  EXPECT_EQ(sizes, expected);
}

TEST_F(Layout, SuperscriptsAndSubscriptsMoveAsInBrowsers) {
  Lay("a<sup>b</sup><sub>c</sub><span style='vertical-align:super'>d</span>", 500);
  const int32_t base = RunOf("a")->baseline;
  EXPECT_EQ(RunOf("b")->baseline, base - (10 / 3 + 1));
  EXPECT_EQ(RunOf("c")->baseline, base + (10 / 5 + 1));
  EXPECT_EQ(RunOf("d")->baseline, base - (10 / 3 + 1));
}

TEST_F(Layout, EmptyLineFromBreakKeepsItsHeight) {
  Lay("a<br><br>b", 100);
  const PaintItem* a = RunOf("a");
  const PaintItem* b = RunOf("b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->y - a->y, 2 * a->h);
}

TEST_F(Layout, TableColumnsTakeTheirPreferredWidthsWhenThereIsRoom) {
  Lay("<table cellspacing=0 cellpadding=0><tr><td>aaaa<td>bb</table>", 500);
  const PaintItem* a = RunOf("aaaa");
  const PaintItem* b = RunOf("bb");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->x, 8);
  EXPECT_EQ(b->x, 8 + 20);
  EXPECT_EQ(a->y, b->y);
}

TEST_F(Layout, NarrowTablesShrinkColumnsTowardsTheirLongestWords) {
  // Preferred widths 40 and 20, least 10 and 20: 40 pixels share the difference.
  Lay("<table cellspacing=0 cellpadding=0><tr valign=top><td>aa bb cc dd<td>eeee</table>", 40);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aa", "bb", "cc", "dd", "eeee"}));
  const PaintItem* e = RunOf("eeee");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->x, 8 + 20);
  EXPECT_EQ(e->y, RunOf("aa")->y);
}

TEST_F(Layout, ExplicitTableWidthSpreadsTheExtra) {
  Lay("<table width=100 cellspacing=0 cellpadding=0><tr><td>aa<td>aa</table>", 500);
  const PaintItem* second = nullptr;
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kText) second = &it;
  }
  ASSERT_TRUE(second);
  EXPECT_EQ(second->x, 8 + 50);
}

TEST_F(Layout, ColumnSpansAndRowSpansFindTheirColumns) {
  Lay("<table cellspacing=0 cellpadding=0><tr><td rowspan=2>r<td>aa<td>bb<tr><td>cc<td>dd"
      "<tr><td colspan=2>wwwwwwwwwwwwwwwwwwww<td>e</table>", 500);
  const PaintItem* cc = RunOf("cc");
  const PaintItem* aa = RunOf("aa");
  const PaintItem* e = RunOf("e");
  ASSERT_TRUE(cc && aa && e);
  EXPECT_EQ(cc->x, aa->x);  // row 2 starts in column 2 beside the row-spanning cell
  EXPECT_GT(e->x, 8 + 100 - 1);
}

struct ColumnCase {
  const char* html;
  std::vector<int32_t> starts;  // of the runs "aa", "bb", "cc" that are there, from the page's edge
};

class TableColumns : public Layout, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(TableColumns, ShareTheTableAsBrowsersDo) {
  Lay(GetParam().html, 500);
  std::vector<int32_t> starts;
  for (const char* word : {"aa", "bb", "cc"}) {
    if (const PaintItem* run = RunOf(word)) starts.push_back(run->x - 8);
  }
  EXPECT_EQ(starts, GetParam().starts) << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(Cases, TableColumns, ::testing::Values(
    // The rest goes to the column without a width; a width in pixels is the content's.
    ColumnCase{"<table width=200 cellspacing=0 cellpadding=0><tr><td>aa<td width=50>bb</table>", {0, 150}},
    ColumnCase{"<table width=200 cellspacing=0 cellpadding=3><tr><td width=50>aa<td>bb</table>", {3, 56 + 3}},
    // A percentage is of the table.
    ColumnCase{"<table width=200 cellspacing=0 cellpadding=0><tr><td>aa<td width='25%'>bb<td width=40>cc</table>",
               {0, 110, 160}},
    // Only columns with widths: they share the rest in proportion.
    ColumnCase{"<table width=200 cellspacing=0 cellpadding=0><tr><td width=30>aa<td width=70>bb</table>", {0, 60}},
    // A spanning cell's extra width goes to the columns without a width in pixels.
    ColumnCase{"<table cellspacing=0 cellpadding=0><tr><td colspan=3>xxxxxxxxxxxxxxxxxxxxxxxx<tr><td width=20>aa"
               "<td>bb<td width=30>cc</table>", {0, 20, 90}},
    // Too narrow for the percentages: least widths first.
    ColumnCase{"<table width=40 cellspacing=0 cellpadding=0><tr><td width='90%'>aa<td>bbbb</table>", {0, 20}}));

TEST_F(Layout, BordersFramesAndHeaderCells) {
  // Without a colour: the table raised (light top and left, dark bottom and right), the cells sunken.
  Lay("<table border=1><tr><th>h<td>d</table>", 500);
  std::map<Color, int> sides;
  for (const PaintItem& it : layout.items) sides[it.color] += it.kind == PaintItem::kFill;
  EXPECT_EQ(sides[0xA8A8A8], 2 + 2 * 2);
  EXPECT_EQ(sides[0x545454], 2 + 2 * 2);
  // Collapsed: black, each line shared by the cells and the table.
  Lay("<table border=1 cellspacing=5 style='border-collapse:collapse'><tr><td>h<td>d</table>", 500);
  std::vector<const PaintItem*> frames;
  for (const PaintItem& it : layout.items)
    if (it.kind == PaintItem::kFrame) frames.push_back(&it);
  ASSERT_EQ(frames.size(), 3u);  // the table and two cells
  for (const PaintItem* f : frames) EXPECT_EQ(f->color, 0x000000u);
  EXPECT_EQ(frames[1]->x, frames[0]->x);
  EXPECT_EQ(frames[1]->y, frames[0]->y);
  EXPECT_EQ(frames[2]->x, frames[1]->x + frames[1]->w - 1);
  EXPECT_EQ(frames[2]->x + frames[2]->w, frames[0]->x + frames[0]->w);
  // A colour of the page's: solid, on every side.
  Lay("<table border=1 bordercolor=#999><tr><th>h<td>d</table>", 500);
  int solid = 0;
  for (const PaintItem& it : layout.items) solid += it.kind == PaintItem::kFrame && it.color == 0x999999;
  EXPECT_EQ(solid, 3);
  Lay("<table border=1><tr><th>h<td>d</table>", 500);
  const PaintItem* h = RunOf("h");
  const PaintItem* d = RunOf("d");
  ASSERT_TRUE(h && d);
  EXPECT_TRUE(fonts.Key(h->font).bold);
  EXPECT_FALSE(fonts.Key(d->font).bold);
}

TEST_F(Layout, LinksAreBlueAndUnderlinedAndColoursApply) {
  Lay("<a href='http://x/'>link</a> <font color=red>red</font> <span style='color:#00ff00;"
      "background-color:rgb(0,0,255);font-weight:bold'>green</span>",
      500);
  const PaintItem* link = RunOf("link");
  const PaintItem* red = RunOf("red");
  const PaintItem* green = RunOf("green");
  ASSERT_TRUE(link && red && green);
  EXPECT_EQ(link->color, 0x0000EEu);
  EXPECT_TRUE(fonts.Key(link->font).underline);
  EXPECT_EQ(link->link, 0);
  EXPECT_EQ(red->color, 0xFF0000u);
  EXPECT_EQ(green->color, 0x00FF00u);
  EXPECT_TRUE(fonts.Key(green->font).bold);
  bool blueFill = false;
  for (const PaintItem& it : layout.items) blueFill = blueFill || (it.kind == PaintItem::kFill && it.color == 0x0000FF);
  EXPECT_TRUE(blueFill);
}

std::vector<PaintItem> FillsOf(const PageLayout& layout, Color color) {
  std::vector<PaintItem> out;
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kFill && it.color == color) out.push_back(it);
  }
  return out;
}

TEST_F(Layout, BlocksDrawTheirBordersPaddingAndBackgroundsSideBySide) {
  Lay("<p style='border-bottom:1px solid #cccccc;padding:2px 4px'>ab</p>"
      "<div style='background:#eeeeff;border-left:4px solid red;padding-left:6px'>cd</div>"
      "<div style='border:1px solid blue;padding:3px'>ef</div>"
      "<div style='border:2px;border-width:5px'>gh</div>",
      100);
  const PaintItem* ab = RunOf("ab");
  ASSERT_TRUE(ab);
  EXPECT_EQ(ab->x, 8 + 4);
  std::vector<PaintItem> line = FillsOf(layout, 0xCCCCCC);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].x, 8);
  EXPECT_EQ(line[0].w, 100);
  EXPECT_EQ(line[0].h, 1);
  EXPECT_EQ(line[0].y, ab->y + ab->h + 2);

  const PaintItem* cd = RunOf("cd");
  ASSERT_TRUE(cd);
  EXPECT_EQ(cd->x, 8 + 4 + 6);
  std::vector<PaintItem> red = FillsOf(layout, 0xFF0000), back = FillsOf(layout, 0xEEEEFF);
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(red[0].x, 8);
  EXPECT_EQ(red[0].w, 4);
  EXPECT_EQ(red[0].y, cd->y);
  EXPECT_EQ(red[0].h, cd->h);
  EXPECT_EQ(back[0].w, 100);
  EXPECT_EQ(back[0].y, cd->y);
  EXPECT_GT(cd->y, line[0].y + 1);  // below the paragraph's border and margin

  // One border all round is one frame; a width without a style draws nothing.
  const PaintItem* ef = RunOf("ef");
  ASSERT_TRUE(ef);
  EXPECT_EQ(ef->x, 8 + 1 + 3);
  int frames = 0;
  for (const PaintItem& it : layout.items) {
    if (it.kind != PaintItem::kFrame) continue;
    ++frames;
    EXPECT_EQ(it.color, 0x0000FFu);
    EXPECT_EQ(it.y, ef->y - 4);
    EXPECT_EQ(it.h, ef->h + 8);
  }
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(RunOf("gh")->x, 8);
}

TEST_F(Layout, CellAndTableHeightsStretchRowsAndValignPlacesTheContent) {
  // Lines are 12 high; cells have 2 pixels of padding; the first row is 40 high.
  Lay("<table cellspacing=0 cellpadding=2><tr><td height=40 valign=top>a<td valign=bottom>b<td>c"
      "<tr><td style='height:30px'>d<td>e<td>f</table>"
      "<table height=100 cellspacing=0 cellpadding=0><tr><td>g<tr><td>h</table>",
      500);
  const int32_t top = 8;
  EXPECT_EQ(RunOf("a")->y, top + 2);
  EXPECT_EQ(RunOf("b")->y, top + 40 - 2 - 12);
  EXPECT_EQ(RunOf("c")->y, top + (40 - 12) / 2);
  EXPECT_EQ(RunOf("d")->y, top + 40 + (30 - 12) / 2);
  EXPECT_EQ(RunOf("f")->y, RunOf("d")->y);
  // 100 pixels for two rows of 12: each row gets half of the rest, the content stays in the middle.
  const int32_t second = top + 70;
  EXPECT_EQ(RunOf("g")->y, second + (50 - 12) / 2);
  EXPECT_EQ(RunOf("h")->y, second + 50 + (50 - 12) / 2);
  EXPECT_EQ(layout.height, second + 100 + 8);
}

// A proportional face with spaces narrower than half an em; the monospace face's are half an em.
class NarrowSpaces : public FixedMeasurer {
 public:
  int Advance(const FontKey& f, char32_t cp) override {
    return cp == ' ' && !f.mono ? 2 : FixedMeasurer::Advance(f, cp);
  }
};

TEST(LayoutTabs, StopEveryEightSpacesOfTheFace) {
  NarrowSpaces measurer;
  FontCache fonts(measurer);
  BuildOptions o;
  o.fontSize = 10;
  BoxTree tree = BuildPage(U("<pre>中文\tx\n12345678\ty\n\tz</pre><div style='white-space:pre'>a\tw</div>"), o);
  PageLayout layout = LayOutPage(tree, fonts, 516);
  std::map<std::string, int32_t> x;
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kText) x[Utf8(std::u16string_view(tree.text).substr(it.start, it.end - it.start))] = it.x - 8;
  }
  EXPECT_EQ(x["x"], 40);   // two CJK characters are four columns
  EXPECT_EQ(x["y"], 80);   // a full stop of text goes on to the next
  EXPECT_EQ(x["z"], 40);
  EXPECT_EQ(x["w"], 16);   // eight spaces of a proportional face
}

TEST_F(Layout, ImagesWithSizesAreBoxesHoldingTheirAlternativeText) {
  Lay("有<img alt=' 趋势\n 图 ' width=60 height=30>了<br>"
      "<img alt='趋势 图' width=25 height=12><img alt='趋势' width=30 height=30><img alt='无尺寸' width=50>", 500);
  EXPECT_EQ(Utf8(tree.text), "有趋势 图了\n趋势 图趋势无尺寸");
  std::vector<const PaintItem*> frames;
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kFrame) frames.push_back(&it);
  }
  // The first box, its icon, the second box (too low for an icon), the third box and its icon; the
  // last picture has no height: its icon stands in the line before its text.
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[5]->w, 16);
  EXPECT_EQ(frames[5]->y + frames[5]->h, RunOf("无尺寸")->baseline + 2);  // down to the text's descent
  EXPECT_EQ(RunOf("无尺寸")->x, frames[5]->x + 16);
  const PaintItem* you = RunOf("有");
  const PaintItem* le = RunOf("了");
  ASSERT_TRUE(you && le);
  const PaintItem& box = *frames[0];
  EXPECT_EQ(box.x, 8 + 10);
  EXPECT_EQ(box.w, 60);
  EXPECT_EQ(box.h, 30);
  EXPECT_EQ(box.y + box.h, you->baseline);  // stands on the baseline, and the line makes room for it
  EXPECT_EQ(box.y, you->y);
  EXPECT_EQ(le->x, 8 + 10 + 60);
  EXPECT_EQ(frames[1]->x, box.x + 2);
  EXPECT_EQ(frames[1]->w, 16);
  const PaintItem* alt = RunOf("趋势 图");
  ASSERT_TRUE(alt);
  EXPECT_EQ(alt->x, box.x + 20);
  EXPECT_EQ(alt->y, box.y + 2);
  EXPECT_EQ(alt->baseline, box.y + 2 + 8);

  // 21 pixels of room hold two characters; an icon leaves no room at all in a box 30 wide.
  std::vector<std::string> inBoxes;
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kText && it.y > le->y + 12) inBoxes.push_back(Utf8(std::u16string_view(tree.text).substr(it.start, it.end - it.start)));
  }
  EXPECT_EQ(inBoxes, (std::vector<std::string>{"趋势", "无尺寸"}));
  EXPECT_EQ(frames[2]->w, 25);
  EXPECT_EQ(frames[2]->h, 12);
  EXPECT_EQ(frames[3]->x, 8 + 25);
}

TEST_F(Layout, PicturesTakeTheirSizeFromThePageOrThemselves) {
  struct Case {
    const char* html;
    ImageState state;
    int32_t width, height;  // the room it takes: where the text after it starts, and its line's height
    bool drawn;             // a picture item is painted
    int frames;             // placeholder frames
  };
  const ImageState loaded{ImageState::kLoaded, 40, 20}, loading{ImageState::kLoading}, broken{};
  const Case cases[] = {
      {"<img src=a width=10 height=30>", loaded, 10, 30, true, 0},
      {"<img src=a width=20>", loaded, 20, 10, true, 0},   // the picture's proportions
      {"<img src=a height=10>", loaded, 20, 10, true, 0},
      {"<img src=a>", loaded, 40, 20, true, 0},            // its own size
      {"<img src=a width=10 height=30>", loading, 10, 30, true, 0},  // its room, painted once it is there
      {"<img src=a>", loading, 0, 0, false, 0},
      {"<img src=a width=10 height=30 alt=''>", broken, 10, 30, false, 0},  // room, nothing drawn
      {"<img src=a alt=''>", broken, 0, 0, false, 0},
      {"<img src=a>", broken, 20, 20, false, 2},                          // a frame and its icon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    BuildOptions o;
    o.fontSize = 10;
    tree = BuildPage(U(std::string("<p>") + c.html + "x</p>"), o);
    const std::vector<ImageState> states{c.state};
    layout = LayOutPage(tree, fonts, 516, &states);
    ASSERT_TRUE(RunOf("x"));
    EXPECT_EQ(RunOf("x")->x - 8, c.width);
    // On the baseline; below it the text's descent and half its leading (2 + 1).
    EXPECT_EQ(RunOf("x")->h, std::max(c.height + 3, 12));
    int drawn = 0, frames = 0;
    for (const PaintItem& it : layout.items) {
      drawn += it.kind == PaintItem::kImage && it.image == 0 && it.w == c.width && it.h == c.height;
      frames += it.kind == PaintItem::kFrame;
    }
    EXPECT_EQ(drawn, c.drawn ? 1 : 0);
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(Layout, ImagesWrapLikeWordsAndSetLeastWidths) {
  Lay("<img width=300 height=10><img width=300 height=10>", 500);
  std::vector<const PaintItem*> frames;
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kFrame) frames.push_back(&it);
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1]->x, 8);
  // A line of pictures alone is as high as they are: they stack without a gap.
  EXPECT_EQ(frames[1]->y, frames[0]->y + frames[0]->h);

  Lay("<table cellspacing=0 cellpadding=0><tr><td>a<img width=120 height=10>b<td>c</table>", 50);
  EXPECT_EQ(RunOf("c")->x, 8 + 120);
}

TEST_F(Layout, PagesWithoutDoctypeKeepTheQuirksOfOldBrowsers) {
  // No margin above the first block; tables do not take the size and weight around them.
  Lay("<p>aa</p><font size=5 color=red><b>bb<table><tr><td>cc</table><table style='font-size:20px'><tr><td>dd</table></b></font>",
      500);
  EXPECT_EQ(RunOf("aa")->y, 8);
  EXPECT_TRUE(fonts.Key(RunOf("bb")->font).bold);
  EXPECT_EQ(fonts.Key(RunOf("cc")->font).size, 10);
  EXPECT_FALSE(fonts.Key(RunOf("cc")->font).bold);
  EXPECT_EQ(RunOf("bb")->color, 0xFF0000u);
  EXPECT_EQ(RunOf("cc")->color, 0x000000u);
  EXPECT_EQ(fonts.Key(RunOf("dd")->font).size, 20);
}

TEST_F(Layout, OnlyTheTagsOwnMarginsAreDroppedAtTheEdgesOfPagesAndCells) {
  Lay("<div style='margin-top:20px'>aa</div>"
      "<table cellspacing=0 cellpadding=0><tr valign=top><td><p>bb</p><td><h1 style='margin-top:6px'>cc</h1><td><ul><li>dd</ul></table>",
      500);
  EXPECT_EQ(RunOf("aa")->y, 8 + 20);
  const int32_t row = RunOf("bb")->y;
  EXPECT_EQ(RunOf("dd")->y, row);
  EXPECT_EQ(RunOf("cc")->y, row + 6);
}

TEST_F(Layout, MarginsInEmsFollowTheElementsOwnSize) {
  Lay("aa<h2 style='font-size:20px'>bb</h2><h2 style='font-size:20px;margin-top:3px'>cc</h2>", 500);
  const PaintItem* aa = RunOf("aa");
  const PaintItem* bb = RunOf("bb");
  const PaintItem* cc = RunOf("cc");
  ASSERT_TRUE(aa && bb && cc);
  EXPECT_EQ(bb->y - (aa->y + aa->h), 17);  // 0.83 of 20
  EXPECT_EQ(cc->y - (bb->y + bb->h), 17);  // the larger of the margins that meet
}

TEST_F(Layout, TextAlignment) {
  Lay("<p style='text-align:center'>ab</p><p align=right>cd</p><center>ef</center>", 100);
  EXPECT_EQ(RunOf("ab")->x, 8 + 45);
  EXPECT_EQ(RunOf("cd")->x, 8 + 90);
  EXPECT_EQ(RunOf("ef")->x, 8 + 45);
}

TEST_F(Layout, HeadingsAreLargerAndBold) {
  Lay("<h1>big</h1>small", 500);
  EXPECT_EQ(fonts.Key(RunOf("big")->font).size, 20);
  EXPECT_TRUE(fonts.Key(RunOf("big")->font).bold);
  EXPECT_EQ(fonts.Key(RunOf("small")->font).size, 10);
}

struct MarkerCase {
  const char* html;
  std::vector<ListMarker> shapes;  // of the items in order
  std::string texts;               // numbered markers' texts, one after the other
};

class ListMarkers : public Layout, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(ListMarkers, TakeTheirTypeFromTheListTheItemAndTheirStyles) {
  Lay(GetParam().html, 500);
  std::vector<std::pair<int32_t, ListMarker>> found;  // top to bottom
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kMarker) found.push_back({it.y, it.shape});
  }
  std::sort(found.begin(), found.end());
  std::vector<ListMarker> shapes;
  for (const auto& f : found) shapes.push_back(f.second);
  EXPECT_EQ(shapes, GetParam().shapes) << GetParam().html;
  EXPECT_EQ(Utf8(tree.markers), GetParam().texts) << GetParam().html;
}

constexpr ListMarker kDisc = ListMarker::kDisc, kCircle = ListMarker::kCircle, kSquare = ListMarker::kSquare,
                     kText = ListMarker::kText;
INSTANTIATE_TEST_SUITE_P(Cases, ListMarkers, ::testing::Values(
    MarkerCase{"<ul><li>a<ul><li>b<ul><li>c<ul><li>d</ul></ul></ul></ul>", {kDisc, kCircle, kSquare, kSquare}, ""},
    MarkerCase{"<ul type=square><li>a<li type=circle>b</ul><ul type=CIRCLE><li>c</ul>", {kSquare, kCircle, kCircle}, ""},
    MarkerCase{"<ul style='list-style-type:circle'><li>a<li style='list-style:square inside'>b</ul>", {kCircle, kSquare}, ""},
    MarkerCase{"<ol><li style='list-style:none'>a<li>b</ol><ul style='list-style:none'><li>c</ul>", {kText}, "2."},
    MarkerCase{"<ol type=A start=3><li>a<li type=i>b</ol><ol style='list-style-type:upper-roman'><li>c</ol>",
               {kText, kText, kText}, "C.iv.I."}));

TEST_F(Layout, ListMarkersSitWhereBrowsersPutThem) {
  // Ascent 8: a shape of (8 * 2 / 3 + 1) / 2 = 3 pixels, 8 * 2 / 3 + 7 = 12 left of the content,
  // its top 3 * (8 - 5) / 2 = 4 below the ascent; a number ends a space (5) before the content.
  Lay("<ul><li>one</ul><ol><li>two</ol>", 500);
  const PaintItem* one = RunOf("one");
  const PaintItem* two = RunOf("two");
  std::vector<const PaintItem*> markers;
  for (const PaintItem& it : layout.items) {
    if (it.kind == PaintItem::kMarker) markers.push_back(&it);
  }
  ASSERT_TRUE(one && two);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(one->x, 48);
  EXPECT_EQ(markers[0]->x, 48 - 12);
  EXPECT_EQ(markers[0]->w, 3);
  EXPECT_EQ(markers[0]->h, 3);
  EXPECT_EQ(markers[0]->y, one->baseline - 8 + 4);
  EXPECT_EQ(markers[1]->x + markers[1]->w, two->x - 5);
  EXPECT_EQ(markers[1]->baseline, two->baseline);

  // The indent is the list's padding: a margin of the page's own adds to it.
  Lay("<ul style='margin-left:10px'><li>three</ul><ol style='margin:0'><li>four</ol>"
      "<ul style='padding-left:0'><li>five</ul><ul style='margin: 5px 0 5px 20px'><li>six</ul>", 500);
  EXPECT_EQ(RunOf("three")->x, 8 + 10 + 40);
  EXPECT_EQ(RunOf("four")->x, 8 + 40);
  EXPECT_EQ(RunOf("five")->x, 8);
  EXPECT_EQ(RunOf("six")->x, 8 + 20 + 40);
}

class Rects : public Painter {
 public:
  void Fill(const Rect& r, Color) override { rects.push_back(r); }
  void DrawText(int32_t, int32_t, int32_t, Color, const char16_t*, size_t, const int32_t*) override {}
  void DrawImage(const Rect&, int32_t) override {}
  bool Covers(int32_t x, int32_t y) const {
    for (const Rect& r : rects) {
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    }
    return false;
  }
  std::vector<Rect> rects;
};

TEST_F(Layout, MarkerShapesAreDrawnInsideTheirPlace) {
  for (const char* type : {"disc", "circle", "square"}) {
    Lay(std::string("<ul style='font-size:40px;list-style-type:") + type + "'><li>a</ul>", 500);
    const PaintItem* marker = nullptr;
    for (const PaintItem& it : layout.items) {
      if (it.kind == PaintItem::kMarker) marker = &it;
    }
    ASSERT_TRUE(marker);
    ASSERT_EQ(marker->w, 11);  // ascent 32
    Rects painted;
    PaintPage(layout, tree, fonts, painted, {0, 0, 600, 600}, 0, 0, {});
    const int32_t x = marker->x, y = marker->y, n = marker->w;
    for (const Rect& r : painted.rects) {
      EXPECT_GE(r.x, x) << type;
      EXPECT_GE(r.y, y) << type;
      EXPECT_LE(r.x + r.w, x + n) << type;
      EXPECT_LE(r.y + r.h, y + n) << type;
    }
    const bool square = std::string(type) == "square";
    EXPECT_EQ(painted.Covers(x, y), square) << type;  // a round shape leaves the corners
    EXPECT_TRUE(painted.Covers(x + n / 2, y)) << type;
    EXPECT_TRUE(painted.Covers(x, y + n / 2)) << type;
    EXPECT_EQ(painted.Covers(x + n / 2, y + n / 2), std::string(type) != "circle") << type;
  }
}

TEST_F(Layout, DashedAndDottedBordersArePaintedInPieces) {
  Lay("<div style='border-top:1px dashed #ff0000;border-left:2px dotted #00ff00'>a<br>b<br>c</div>", 20);
  class Recorder : public Rects {
   public:
    void Fill(const Rect& r, Color c) override {
      Rects::Fill(r, c);
      colors.push_back(c);
    }
    std::vector<Color> colors;
  } recorder;
  PaintPage(layout, tree, fonts, recorder, {0, 0, 100, 100}, 0, 0, {});
  std::vector<Rect> dashes, dots;
  for (size_t k = 0; k < recorder.rects.size(); ++k) {
    if (recorder.colors[k] == 0xFF0000) dashes.push_back(recorder.rects[k]);
    if (recorder.colors[k] == 0x00FF00) dots.push_back(recorder.rects[k]);
  }
  // The top: 20 pixels in dashes of 3 with gaps of 3; the left: 2 wide dots every 4 pixels.
  ASSERT_EQ(dashes.size(), 4u);
  EXPECT_EQ(dashes[0].x, 8);
  EXPECT_EQ(dashes[0].w, 3);
  EXPECT_EQ(dashes[1].x, 8 + 6);
  EXPECT_EQ(dashes[3].w, 2);
  ASSERT_GE(dots.size(), 2u);
  EXPECT_EQ(dots[0].w, 2);
  EXPECT_EQ(dots[0].h, 2);
  EXPECT_EQ(dots[1].y - dots[0].y, 4);
}

TEST_F(Layout, RuleSpansTheWidth) {
  Lay("a<hr>b", 100);
  int fills = 0;
  for (const PaintItem& it : layout.items) fills += it.kind == PaintItem::kFill && it.w == 100;
  EXPECT_EQ(fills, 2);
}

TEST_F(Layout, RulesTakeTheirSizeAndColour) {
  struct Case {
    const char* html;
    std::vector<std::tuple<int32_t, int32_t, Color>> fills;  // height, width, colour, top to bottom
  };
  const Case cases[] = {
      {"<hr>", {{1, 100, 0x9A9A9A}, {1, 100, 0xEEEEEE}}},
      {"<hr size=1 color=#ccc>", {{1, 100, 0xCCCCCC}}},
      {"<hr size=3 color=red>", {{3, 100, 0xFF0000}}},
      {"<hr size=4 noshade>", {{4, 100, 0x808080}}},
      {"<hr size=1>", {{1, 100, 0x9A9A9A}}},
      {"<hr size=4 width=50>", {{1, 50, 0x9A9A9A}, {2, 1, 0x9A9A9A}, {2, 1, 0xEEEEEE}, {1, 50, 0xEEEEEE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Lay(c.html, 100);
    std::vector<std::tuple<int32_t, int32_t, Color>> fills;
    std::vector<const PaintItem*> items;
    for (const PaintItem& it : layout.items)
      if (it.kind == PaintItem::kFill) items.push_back(&it);
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->y < b->y; });
    for (const PaintItem* it : items) fills.emplace_back(it->h, it->w, it->color);
    EXPECT_EQ(fills, c.fills);
  }
}

TEST_F(Layout, HitTestFindsOffsetsAndLinks) {
  Lay("aaa <a href=x>bbb</a><br>ccc", 500);
  const PaintItem* b = RunOf("bbb");
  ASSERT_TRUE(b);
  Hit hit = HitTest(layout, tree, fonts, b->x + 6, b->y + 2);
  EXPECT_EQ(hit.offset, 5u);  // between the first and second b
  EXPECT_EQ(hit.link, 0);
  Hit past = HitTest(layout, tree, fonts, 400, b->y + 2);
  EXPECT_EQ(past.offset, 7u);  // end of the first line
  EXPECT_EQ(past.link, -1);
  Hit below = HitTest(layout, tree, fonts, 0, 10000);
  EXPECT_EQ(below.offset, 8u);  // start of "ccc": the nearest line, at its left
  Hit aboveAll = HitTest(layout, tree, fonts, 0, -50);
  EXPECT_EQ(aboveAll.offset, 0u);
}

class Painted : public Painter {
 public:
  void Fill(const Rect&, Color c) override { fills.push_back(c); }
  void DrawImage(const Rect& r, int32_t image) override { images.push_back({r.x, r.y, r.w, r.h, image}); }
  std::vector<std::array<int32_t, 5>> images;
  void DrawText(int32_t, int32_t, int32_t, Color color, const char16_t* t, size_t n, const int32_t*) override {
    texts.push_back(Utf8(std::u16string_view(t, n)));
    colors.push_back(color);
  }
  std::vector<Color> fills, colors;
  std::vector<std::string> texts;
};

TEST_F(Layout, SelectionPaintsInHighlightColours) {
  Lay("abcdef", 500);
  Painted p;
  Selection sel;
  sel.start = 2;
  sel.end = 4;
  PaintPage(layout, tree, fonts, p, {0, 0, 500, 500}, 0, 0, sel);
  EXPECT_EQ(p.texts, (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(p.colors[1], sel.color);
  EXPECT_EQ(p.fills, std::vector<Color>{sel.background});
}

TEST_F(Layout, OnlyVisibleItemsArePainted) {
  std::string html;
  for (int i = 0; i < 2000; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  Lay(html, 500);
  EXPECT_GT(layout.height, 2000 * 12);
  Painted p;
  PaintPage(layout, tree, fonts, p, {0, 10000, 500, 360}, 0, -10000, {});
  EXPECT_GT(p.texts.size(), 5u);
  EXPECT_LT(p.texts.size(), 30u);
}

TEST_F(Layout, AnchorTopsFollowTheText) {
  Lay("<p>a</p><p id=second>b</p>", 500);
  ASSERT_EQ(tree.anchors.size(), 1u);
  EXPECT_EQ(OffsetTop(layout, tree.anchors[0].second), RunOf("b")->y);
}

}  // namespace
}  // namespace html
