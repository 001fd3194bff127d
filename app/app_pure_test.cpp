/*
 * Tests the pure helpers behind the program's start-up, error box, shutdown and DPI handling,
 * using tables of inputs and expected outputs, with no window or COM involved. The DPI cases pin
 * down the rounding: halves go away from zero. Boxes and runs of character advances scale their
 * edges, not their sizes, so neighbouring controls and characters stay aligned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "app/exit_routines.h"
#include "app/fatal_message.h"
#include "app/program_path.h"
#include "app/window_geometry.h"
#include "win32/dpi_scale.h"

// The cut backslash is never kept in the directory, so a root path gives just "C:" and a trailing
// backslash gives an empty file name. With no backslash, the whole path is the file.
TEST(ProgramPathTest, CutsAtTheLastBackslash) {
  struct Case {
    const char* path;
    const char* directory;
    const char* file;
  } cases[] = {
      {"D:\\tools\\quorvane.exe", "D:\\tools", "quorvane.exe"},
      {"C:\\quorvane.exe", "C:", "quorvane.exe"},
      {"quorvane.exe", "", "quorvane.exe"},
      {"", "", ""},
      {"C:\\a\\b\\", "C:\\a\\b", ""},
      // 0x5C as the second byte of a two-byte character is not a separator.
      {"C:\\\xB1\x5C\\q.exe", "C:\\\xB1\x5C", "q.exe"},
  };
  for (const Case& c : cases) {
    const ProgramPath p = SplitProgramPath(c.path);
    EXPECT_EQ(p.directory.str(), c.directory) << c.path;
    EXPECT_EQ(p.fileName.str(), c.file) << c.path;
  }
}

TEST(FatalMessageTest, LaysOutHeadingNumberAndMessage) {
  // A zero error number leaves out the code block and an empty message leaves out the message
  // block, so the last case keeps only the heading.
  EXPECT_EQ(FatalMessageText("载入启动窗口失败", 0).str(), "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
  EXPECT_EQ(FatalMessageText("调用DLL命令后发现堆栈错误", 6).str(),
            "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n");
  EXPECT_EQ(FatalMessageText("", -3).str(), "运行时出错!\r\n\r\n错误代码：-3\r\n\r\n");
  EXPECT_EQ(FatalMessageText("", 0).str(), "运行时出错!\r\n\r\n");
  EXPECT_EQ(OutOfMemoryMessage(2147483632).str(), "分配 2147483632 字节内存失败!");
  // A byte count past the int32 range shows as negative: 0xFFFFFFF0 read as signed is -16.
  EXPECT_EQ(OutOfMemoryMessage(static_cast<int32_t>(0xFFFFFFF0u)).str(), "分配 -16 字节内存失败!");
}

namespace {
// Shared by both routines and never cleared, so the check below expects exactly one run of each.
std::vector<int> calls;
void First() { calls.push_back(1); }
void Second() { calls.push_back(2); }
}  // namespace

TEST(ExitRoutineListTest, NoDuplicatesRunOnceInOrder) {
  ExitRoutineList<void (*)()> list;
  list.add(First);
  list.add(Second);
  // Adding a routine already in the list is ignored, so the size stays 2.
  list.add(First);
  EXPECT_EQ(list.size(), 2u);
  for (auto r : list.take()) r();
  for (auto r : list.take()) r();  // a second shutdown finds the list empty
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  list.add(First);
  list.drop();
  EXPECT_EQ(list.size(), 0u);
}

TEST(WindowGeometryTest, CentresOnTheFullScreenDroppingTheRemainder) {
  // (1920 - 805) / 2 is 557.5, and the half is dropped, giving 557.
  EXPECT_EQ(CentredOrigin(1920, 805), 557);
  EXPECT_EQ(CentredOrigin(1080, 430), 325);
  EXPECT_EQ(CentredOrigin(1024, 805), 109);
  EXPECT_EQ(CentredOrigin(768, 430), 169);
  // A window wider than the screen gets a negative origin, and the division truncates toward zero:
  // -165 / 2 gives -82, not -83.
  EXPECT_EQ(CentredOrigin(640, 805), -82);
}

TEST(DpiScaleTest, LengthsRoundToTheNearestPixel) {
  struct Case {
    int value, dpi, scaled;
  } cases[] = {
      {805, 96, 805},  {805, 120, 1006}, {805, 144, 1208}, {805, 192, 1610}, {430, 144, 645},
      {1, 144, 2},     {1, 120, 1},      {3, 120, 4},      {-11, 144, -17},  {-12, 120, -15},
      {0, 144, 0},     {2, 168, 4},      {16, 144, 24},    {32, 120, 40},
  };
  for (const Case& c : cases) {
    // Scaling multiplies by dpi / 96 and rounds halves away from zero. For example, 1 at 144 is
    // 1.5 and gives 2, while -11 at 144 is -16.5 and gives -17.
    EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
    // Back to 96-DPI pixels, within the rounding of one device pixel.
    EXPECT_LE(std::abs(UnscaleForDpi(c.scaled, c.dpi) - c.value), 1) << c.value << " at " << c.dpi;
  }
  EXPECT_EQ(UnscaleForDpi(1174, 144), 783);
  EXPECT_EQ(UnscaleForDpi(784, 96), 784);
}

TEST(DpiScaleTest, BoxesThatTouchStillTouch) {
  // The edit box and 查询 leave 6 pixels between them, 查询 and 帮助 4; every edge scales alone.
  const DpiBox edit{0, 4, 504, 32}, query{510, 2, 40, 36}, help{554, 2, 40, 36}, view{0, 40, 800, 360};
  for (int dpi : {96, 120, 144, 168, 192}) {
    const DpiBox e = ScaleBoxForDpi(edit, dpi), q = ScaleBoxForDpi(query, dpi), h = ScaleBoxForDpi(help, dpi),
                 v = ScaleBoxForDpi(view, dpi);
    EXPECT_EQ(q.left, ScaleForDpi(510, dpi)) << dpi;
    EXPECT_EQ(q.left + q.width, ScaleForDpi(550, dpi)) << dpi;
    EXPECT_EQ(h.left - (q.left + q.width), ScaleForDpi(554, dpi) - ScaleForDpi(550, dpi)) << dpi;
    EXPECT_EQ(e.top + e.height, ScaleForDpi(36, dpi)) << dpi;
    EXPECT_EQ(v.top + v.height, ScaleForDpi(400, dpi)) << dpi;
  }
  EXPECT_EQ(ScaleBoxForDpi(query, 96), query);
  // At 144 DPI, 查询 spans 510 to 550 across and 2 to 38 down. These become 765 to 825 and 3 to 57,
  // so the width 60 and height 54 come from the scaled edges.
  EXPECT_EQ(ScaleBoxForDpi(query, 144), (DpiBox{765, 3, 60, 54}));
  EXPECT_EQ(ScaleBoxForDpi(view, 120), (DpiBox{0, 50, 1000, 450}));
}

TEST(DpiScaleTest, WindowSizeAndCentringAtEachScale) {
  struct Case {
    int dpi, screenW, screenH, left, top, width, height;
  } cases[] = {
      {96, 1024, 768, 109, 169, 805, 430},
      {120, 1024, 768, 9, 115, 1006, 538},
      {144, 1920, 1080, 356, 217, 1208, 645},
      {192, 1920, 1080, 155, 110, 1610, 860},
  };
  for (const Case& c : cases) {
    // At 120 DPI, 430 × 1.25 = 537.5 rounds to 538. The window is then centred at (1024 - 1006) /
    // 2 = 9 and (768 - 538) / 2 = 115.
    const int width = ScaleForDpi(805, c.dpi), height = ScaleForDpi(430, c.dpi);
    EXPECT_EQ(width, c.width) << c.dpi;
    EXPECT_EQ(height, c.height) << c.dpi;
    EXPECT_EQ(CentredOrigin(c.screenW, width), c.left) << c.dpi;
    EXPECT_EQ(CentredOrigin(c.screenH, height), c.top) << c.dpi;
  }
}

TEST(DpiScaleTest, FontHeightsFromTheSystemDpiToTheWindows) {
  // The stock font is made for the system's DPI; a window on another screen scales from there.
  EXPECT_EQ(FontHeightForDpi(-12, 96, 96), -12);
  EXPECT_EQ(FontHeightForDpi(-18, 144, 144), -18);
  EXPECT_EQ(FontHeightForDpi(-12, 96, 144), -18);
  EXPECT_EQ(FontHeightForDpi(-18, 144, 96), -12);
  // Heights scale by the window's DPI over the system's: -15 × 192 / 120 = -24.
  EXPECT_EQ(FontHeightForDpi(-15, 120, 192), -24);
}

TEST(DpiScaleTest, RunsOfAdvancesEndWhereTheirScaledEndLies) {
  // Seven-pixel digits and fourteen-pixel CJK characters from x = 13, as a laid-out run gives them.
  const int32_t advances[] = {7, 7, 8, 14, 14, 0, 7, 3};
  int32_t scaled[8] = {};
  for (int dpi : {96, 120, 144, 192}) {
    // The call returns the scaled start and fills scaled with the gaps between scaled edges. At
    // 144 DPI the start 13 becomes 20 (19.5 rounded). The first two 7-pixel digits then become 10
    // and 11, because edge 27 scales to 40.5, which rounds to 41.
    const int start = ScaleSpansForDpi(13, advances, 8, dpi, scaled);
    EXPECT_EQ(start, ScaleForDpi(13, dpi)) << dpi;
    int edge = 13, scaledEdge = start;
    for (int i = 0; i < 8; ++i) {
      edge += advances[i];
      scaledEdge += scaled[i];
      // Every character starts where its 96-DPI place scales to: no drift along the run.
      EXPECT_EQ(scaledEdge, ScaleForDpi(edge, dpi)) << dpi << " at " << i;
      if (advances[i] == 0) {
        EXPECT_EQ(scaled[i], 0) << dpi;  // the second half of a pair stays 0
      }
    }
  }
  ScaleSpansForDpi(13, advances, 8, 96, scaled);
  EXPECT_TRUE(std::equal(std::begin(advances), std::end(advances), scaled));
}
