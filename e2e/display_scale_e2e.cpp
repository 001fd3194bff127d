// The real quorvane.exe at the display scale of the prefix it runs in (LogPixels 96, 120, 144, 192):
// its window, controls, texts, skinned caption and result tables scale from their 96-DPI values.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "e2e/driver.h"
#include "testsupport/loopback_server.h"
#include "win32/dpi_scale.h"
#include "win32/scoped.h"

using namespace e2e;

namespace {

constexpr ULONG_PTR kTestHookDpiChanged = 0x51564443;
constexpr ULONG_PTR kTestHookControlQuery = 0x51564351;
enum Question : int32_t { kFontHeight = 1, kScrollPosition = 2 };

// Asks the program about one of its controls (Wine lets no other process read fonts or scroll bars).
LONG AskControl(HWND window, int id, Question question) {
  const int32_t request[2] = {id, question};
  COPYDATASTRUCT data = {kTestHookControlQuery, sizeof(request), const_cast<int32_t*>(request)};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &answer);
  return static_cast<LONG>(answer);
}

// The test reads other windows' pixels and places: it sees the screen as it is, unscaled.
int ScreenDpi() {
  static const int dpi = [] {
    SetProcessDPIAware();
    ScopedWindowDC screen(nullptr);
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
  }();
  return dpi;
}

int Scaled(int value) { return ScaleForDpi(value, ScreenDpi()); }

// Edges at 96 DPI: left, top, right, bottom in the main window's client area.
struct Place {
  int id;
  RECT at96;
};
const Place kPlaces[] = {
    {kEditBox1, {0, 4, 504, 36}},      {kQueryButton1, {510, 2, 550, 38}}, {kHelpButton2, {554, 2, 594, 38}},
    {kLabel1, {599, 4, 953, 36}},      {kWebView1, {0, 40, 800, 400}},
};

void ExpectNear(int actual, int expected, const std::string& what) {
  EXPECT_LE(std::abs(actual - expected), 1) << what << ": " << actual << ", expected " << expected << " at "
                                            << ScreenDpi() << " DPI";
}

void ExpectPlacesAt(const Program& program, int dpi) {
  for (const Place& p : kPlaces) {
    const RECT rc = ClientRectInParent(program.control(p.id));
    const std::string name = "control " + std::to_string(p.id);
    ExpectNear(rc.left, ScaleForDpi(p.at96.left, dpi), name + " left");
    ExpectNear(rc.top, ScaleForDpi(p.at96.top, dpi), name + " top");
    ExpectNear(rc.right, ScaleForDpi(p.at96.right, dpi), name + " right");
    ExpectNear(rc.bottom, ScaleForDpi(p.at96.bottom, dpi), name + " bottom");
  }
}

// A screen area's pixels, as 0x00RRGGBB.
struct Pixels {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint32_t> data;
  uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

Pixels Capture(const RECT& area) {
  Pixels p{area.left, area.top, area.right - area.left, area.bottom - area.top, {}};
  p.data.assign(static_cast<size_t>(p.width) * p.height, 0);
  ScopedWindowDC screen(nullptr);
  ScopedMemoryDC memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = p.width;
  info.bmiHeader.biHeight = -p.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  ScopedGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return p;
  ScopedSelectObject select(memory.get(), bitmap.get());
  BitBlt(memory.get(), 0, 0, p.width, p.height, screen.get(), area.left, area.top, SRCCOPY);
  GdiFlush();
  std::memcpy(p.data.data(), bits, p.data.size() * sizeof(uint32_t));
  for (uint32_t& v : p.data) v &= 0xFFFFFF;
  return p;
}

int ColourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

// A control's text measured with the font the control holds, as DrawText lays it out in `width`.
struct Measured {
  SIZE oneLine = {};   // the text on one line
  int inkRight = 0;    // where its last character's ink ends (its advance less its right bearing)
  int wrappedHeight = 0;  // its height when broken to fit `width`
  int lineHeight = 0;
};

// The control's font is the stock GUI font's face at the height the program reports.
Measured MeasureText(HWND window, int id, const std::wstring& text, int width) {
  LOGFONTW lf = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  lf.lfHeight = AskControl(window, id, kFontHeight);
  lf.lfWidth = 0;
  EXPECT_NE(lf.lfHeight, 0) << "the font of control " << id << " is unknown";
  ScopedGdiObject copy(CreateFontIndirectW(&lf));
  ScopedWindowDC screen(nullptr);
  ScopedMemoryDC dc(CreateCompatibleDC(screen.get()));
  ScopedSelectObject select(dc.get(), copy.get());
  Measured m;
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc.get(), &tm);
  m.lineHeight = tm.tmHeight;
  RECT line = {0, 0, 0, 0};
  DrawTextW(dc.get(), text.c_str(), -1, &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  m.oneLine = {line.right, line.bottom};
  ABC last = {};
  m.inkRight = m.oneLine.cx;
  if (!text.empty() && GetCharABCWidthsW(dc.get(), text.back(), text.back(), &last) && last.abcC > 0) {
    m.inkRight -= last.abcC;
  }
  RECT wrapped = {0, 0, width, 0};
  DrawTextW(dc.get(), text.c_str(), -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  m.wrappedHeight = wrapped.bottom;
  return m;
}

}  // namespace

TEST(DisplayScaleTest, WindowAndControlsHaveTheirScaledRectangles) {
  Program program;
  ASSERT_TRUE(program.mainWindow());
  const RECT rc = WindowRectOf(program.mainWindow());
  ExpectNear(rc.right - rc.left, Scaled(805), "window width");
  ExpectNear(rc.bottom - rc.top, Scaled(430), "window height");
  // Centred on the full screen.
  ExpectNear(rc.left, (GetSystemMetrics(SM_CXSCREEN) - Scaled(805)) / 2, "window left");
  ExpectNear(rc.top, (GetSystemMetrics(SM_CYSCREEN) - Scaled(430)) / 2, "window top");
  ExpectPlacesAt(program, ScreenDpi());
}

// 查询 and 帮助 on one line inside their buttons, the red note whole inside the window, the edit
// box as tall as its font, each measured with the font the control holds.
TEST(DisplayScaleTest, NoTextIsClipped) {
  Program program;
  ASSERT_TRUE(program.mainWindow());
  for (int id : {kQueryButton1, kHelpButton2}) {
    RECT client;
    GetClientRect(program.control(id), &client);
    const Measured m = MeasureText(program.mainWindow(), id, WindowText(program.control(id)), client.right);
    EXPECT_LE(m.oneLine.cx, client.right) << id;
    EXPECT_EQ(m.wrappedHeight, m.lineHeight) << id << ": the text breaks onto a second line";
    EXPECT_LE(m.lineHeight, client.bottom) << id;
  }
  RECT windowClient;
  GetClientRect(program.mainWindow(), &windowClient);
  const HWND label = program.control(kLabel1);
  const RECT labelPlace = ClientRectInParent(label);
  const Measured note = MeasureText(program.mainWindow(), kLabel1, WindowText(label), labelPlace.right - labelPlace.left);
  // The note runs past the window's edge at 96 DPI too, but only with the blank end of its full-width
  // "！": its ink stays inside.
  EXPECT_LE(labelPlace.left + note.inkRight, windowClient.right) << "the red note is cut off by the window";
  EXPECT_LE(note.lineHeight, labelPlace.bottom - labelPlace.top);
  RECT edit;
  GetClientRect(program.control(kEditBox1), &edit);
  EXPECT_LE(MeasureText(program.mainWindow(), kEditBox1, L"手机", edit.right).lineHeight, edit.bottom);
}

// The close button is found where it is drawn, by its glyph's pixels, and a real click there closes.
TEST(DisplayScaleTest, DrawnCloseButtonIsHitWhereItIsDrawn) {
  Program program;
  ASSERT_TRUE(program.mainWindow());
  Bring(program.mainWindow());
  const RECT rc = WindowRectOf(program.mainWindow());
  // Only the close glyph lies this close to the right edge; each row's colour just inside the frame
  // is the caption's own there.
  const RECT strip = {rc.right - Scaled(40), rc.top, rc.right, rc.top + Scaled(40)};
  RECT glyph = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  ASSERT_TRUE(WaitUntil([&] {
    const Pixels p = Capture(strip);
    glyph = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    const int inside = p.width - Scaled(4) - 1;
    for (int y = Scaled(3); y < p.height; ++y) {
      for (int x = 0; x < inside; ++x) {
        if (ColourDistance(p.at(x, y), p.at(inside, y)) < 160) continue;
        glyph = {std::min<LONG>(glyph.left, x), std::min<LONG>(glyph.top, y), std::max<LONG>(glyph.right, x + 1),
                 std::max<LONG>(glyph.bottom, y + 1)};
      }
    }
    return glyph.right > glyph.left && glyph.right - glyph.left >= Scaled(6);
  })) << "no close glyph drawn near the right edge of the caption";
  // The glyph grows with the scale, not only its place.
  EXPECT_GE(glyph.right - glyph.left, Scaled(8));
  EXPECT_GE(glyph.bottom - glyph.top, Scaled(8));
  const int x = strip.left + (glyph.left + glyph.right) / 2, y = strip.top + (glyph.top + glyph.bottom) / 2;
  ClickAt(x, y);
  ASSERT_TRUE(program.waitForExit(10000)) << "the click at (" << x << ", " << y << ") did not close the window";
  EXPECT_EQ(program.exitCode(), 0u);
}

// The caption's icon is drawn at the scaled size (16 pixels at 96 DPI), from the icon's image of that
// size rather than stretched from another: its bounds are those of a 16-pixel image scaled.
TEST(DisplayScaleTest, CaptionIconHasTheScaledSize) {
  Program program;
  ASSERT_TRUE(program.mainWindow());
  const RECT rc = WindowRectOf(program.mainWindow());
  const RECT strip = {rc.left, rc.top, rc.left + Scaled(40), rc.top + Scaled(40)};
  RECT icon = {};
  ASSERT_TRUE(WaitUntil([&] {
    const Pixels p = Capture(strip);
    icon = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    // Each row's caption colour just inside the frame, left of the icon.
    const int inside = Scaled(2);
    for (int y = Scaled(3); y < Scaled(30); ++y) {
      for (int x = inside + 1; x < Scaled(25); ++x) {  // the title starts further right
        if (ColourDistance(p.at(x, y), p.at(inside, y)) < 60) continue;
        icon = {std::min<LONG>(icon.left, x), std::min<LONG>(icon.top, y), std::max<LONG>(icon.right, x + 1),
                std::max<LONG>(icon.bottom, y + 1)};
      }
    }
    return icon.right > icon.left;
  })) << "no icon drawn in the caption";
  EXPECT_LE(std::abs((icon.right - icon.left) - Scaled(16)), Scaled(2)) << icon.left << ".." << icon.right;
  EXPECT_LE(std::abs((icon.bottom - icon.top) - Scaled(16)), Scaled(2)) << icon.top << ".." << icon.bottom;
}

// A result page's table: three coloured columns of 120, 200 and 80 pixels at 96 DPI are as wide as
// those scaled. The view's picture is kept next to the test (result-table-<dpi>dpi.bmp).
TEST(DisplayScaleTest, ResultTableHasScaledColumnWidths) {
  const std::string table =
      "<table border=0 cellspacing=0 cellpadding=0><tr><td width=120 height=30 bgcolor=#ff0000>&nbsp;</td>"
      "<td width=200 bgcolor=#00ff00>&nbsp;</td><td width=80 bgcolor=#0000ff>&nbsp;</td></tr></table>"
      "<table border=1 cellpadding=4><tr><th>词</th><th>词频</th><th>排名</th></tr>"
      "<tr><td>手机游戏</td><td>53</td><td>12345</td></tr><tr><td>手机</td><td>4789</td><td>812</td></tr></table>";
  std::string page = "<html><body>";
  for (int i = 1; i <= 5; ++i) page += "<div id=\"main\">" + (i == 4 ? table : "<p>块</p>") + "</div>\n";
  page += "</body></html>";
  loopback::Server server(loopback::Reply::WithBody(page));
  Program program(LaunchOptions{L"", {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(server.Url("/word/"))}});
  ASSERT_TRUE(program.mainWindow());
  Bring(program.mainWindow());
  ClickWindow(program.control(kEditBox1));
  TypeText(L"手机");
  ClickWindow(program.control(kQueryButton1));
  const HWND view = program.control(kWebView1);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(view).find(L"手机游戏") != std::wstring::npos; }));

  POINT origin = {0, 0};
  ClientToScreen(view, &origin);
  RECT client;
  GetClientRect(view, &client);
  struct Run {
    int left = -1, width = 0;
  };
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  Run runs[3];
  // The first row of the page where all three colours show.
  ASSERT_TRUE(WaitUntil([&] {
    const Pixels p = Capture({origin.x, origin.y, origin.x + client.right, origin.y + std::min<LONG>(client.bottom, Scaled(80))});
    for (int y = 0; y < p.height; ++y) {
      Run found[3];
      for (int x = 0; x < p.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          if (p.at(x, y) != colours[c]) continue;
          if (found[c].left < 0) found[c].left = x;
          ++found[c].width;
        }
      }
      if (found[0].width > 0 && found[1].width > 0 && found[2].width > 0) {
        std::copy(std::begin(found), std::end(found), runs);
        return true;
      }
    }
    return false;
  })) << "the coloured columns are not shown";
  const int widths96[] = {120, 200, 80};
  int edge96 = 8;  // the page's margin
  for (int c = 0; c < 3; ++c) {
    ExpectNear(runs[c].left, Scaled(edge96), "column " + std::to_string(c) + " left");
    ExpectNear(runs[c].width, Scaled(edge96 + widths96[c]) - Scaled(edge96), "column " + std::to_string(c) + " width");
    edge96 += widths96[c];
  }
  EXPECT_TRUE(SaveWindowBitmap(program.mainWindow(),
                               BinDirectory() + L"\\result-table-" + std::to_wstring(ScreenDpi()) + L"dpi.bmp"));
}

// Moving to a screen of another scale (sent as Windows sends it; Wine has one scale for every
// screen): the window takes the suggested rectangle, the controls their places at the new DPI, and
// the view keeps its scroll position.
TEST(DisplayScaleTest, DpiChangeRescalesAndKeepsTheScrollPosition) {
  Program program;
  ASSERT_TRUE(program.mainWindow());
  Bring(program.mainWindow());
  ClickWindow(program.control(kHelpButton2));
  const HWND view = program.control(kWebView1);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(view).find(L"使用帮助") != std::wstring::npos; }));
  ClickWindow(view);
  // One key, so that the first position read that is not 0 is the final one.
  PressKey(VK_NEXT);
  const HWND window = program.mainWindow();
  LONG position = 0;
  ASSERT_TRUE(WaitUntil([&] { return (position = AskControl(window, kWebView1, kScrollPosition)) > 0; }));

  // To a scale whose window fits the screen (Wine keeps windows within it).
  const int dpi = ScreenDpi() == 96 ? 120 : 96;
  const int32_t request[5] = {dpi, 0, 0, ScaleForDpi(805, dpi), ScaleForDpi(430, dpi)};
  COPYDATASTRUCT data = {kTestHookDpiChanged, sizeof(request), const_cast<int32_t*>(request)};
  DWORD_PTR handled = 0;
  ASSERT_TRUE(SendMessageTimeoutW(program.mainWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                                  5000, &handled));
  ASSERT_TRUE(handled);
  const RECT now = WindowRectOf(program.mainWindow());
  EXPECT_EQ(now.left, request[1]);
  EXPECT_EQ(now.top, request[2]);
  EXPECT_EQ(now.right, request[3]);
  EXPECT_EQ(now.bottom, request[4]);
  ExpectPlacesAt(program, dpi);
  // The controls' font is made for the new DPI, from the stock font of the system's.
  LOGFONTW stock = {};
  ASSERT_TRUE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock));
  for (int id : {kEditBox1, kQueryButton1, kHelpButton2, kLabel1}) {
    EXPECT_EQ(AskControl(window, id, kFontHeight), FontHeightForDpi(stock.lfHeight, ScreenDpi(), dpi)) << id;
  }
  // The page is laid out and scrolled in 96-DPI pixels: the same place at any scale.
  EXPECT_EQ(AskControl(window, kWebView1, kScrollPosition), position);
}
