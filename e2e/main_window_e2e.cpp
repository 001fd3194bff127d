// The real quorvane.exe on the virtual desktop: its window, controls, keys and ways of ending.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "app/control_ids.h"
#include "e2e/driver.h"
#include "testsupport/loopback_server.h"

using namespace e2e;

namespace {

// These are the dwData values sent with WM_COPYDATA to pick a test hook in the running program: a
// fatal stop, an allocation of a given size, and dropping the keyboard focus.
constexpr ULONG_PTR kTestHookFatalStop = 0x51564653;
constexpr ULONG_PTR kTestHookAllocate = 0x5156414C;
constexpr ULONG_PTR kTestHookDropFocus = 0x5156444F;

// If the wait fails, ASSERT returns from this helper before the exit code is read, so the code is
// compared only for a process that has ended.
void ExpectExitsWith(Program& program, DWORD code) {
  ASSERT_TRUE(program.waitForExit(10000)) << "the program did not end";
  EXPECT_EQ(program.exitCode(), code);
}

// Sends a test-hook request from another thread: the handler shows a modal box and never returns.
std::thread SendHook(HWND window, ULONG_PTR kind, std::string payload) {
  // The lambda captures by value, so the thread owns its copy of the payload and lpData points
  // into it for as long as the send lasts. The send blocks for up to 20 s while the handler's
  // modal box is up. The caller must join the thread once the box is dismissed, since destroying a
  // joinable std::thread terminates the test run.
  return std::thread([=] {
    COPYDATASTRUCT request = {kind, static_cast<DWORD>(payload.size()), const_cast<char*>(payload.data())};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_NORMAL, 20000, &result);
  });
}

// The payload is the error number's four bytes in host order followed by the message bytes, with
// no terminating zero. For example, 6 and "ab" give 06 00 00 00 'a' 'b' on x86.
std::string FatalPayload(int32_t errorNumber, const std::string& message) {
  std::string payload(sizeof(errorNumber), '\0');
  std::memcpy(payload.data(), &errorNumber, sizeof(errorNumber));
  return payload + message;
}

// A point of the window's caption where the system reports the given hit-test code.
bool FindCaptionPoint(HWND window, LRESULT code, POINT* at) {
  // The scan covers the top 40 rows and the rightmost 120 columns in 2-pixel steps, moving from
  // the right edge leftwards. It asks the window itself for the hit-test code, and the first point
  // that matches wins.
  const RECT rc = WindowRectOf(window);
  for (int y = rc.top; y < rc.top + 40; y += 2) {
    for (int x = rc.right - 1; x > rc.right - 120; x -= 2) {
      DWORD_PTR hit = 0;
      // The time-out keeps a hung window from blocking the scan; hit stays 0 in that case and
      // counts as no match.
      SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 2000, &hit);
      if (static_cast<LRESULT>(hit) == code) {
        *at = {x, y};
        return true;
      }
    }
  }
  // False when no point in the scanned band gives the code, for example when the caption buttons
  // lie outside the 120-pixel strip.
  return false;
}

}  // namespace

TEST(MainWindowTest, PlacementCentresOnTheFullScreen) {
  Program program;
  ASSERT_TRUE(program.mainWindow());
  const RECT rc = WindowRectOf(program.mainWindow());
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(rc.right - rc.left, 805);
  EXPECT_EQ(rc.bottom - rc.top, 430);
  // The centre uses integer division. On 1920x1080 that gives (1920-805)/2 = 557 and (1080-430)/2
  // = 325. On 1024x768 it gives 109 and 169.
  EXPECT_EQ(rc.left, (screenW - 805) / 2);
  EXPECT_EQ(rc.top, (screenH - 430) / 2);
  // Only these two desktop sizes are expected; any other size fails, so the fixed numbers below
  // are always checked against one of them.
  if (screenW == 1920 && screenH == 1080) {
    EXPECT_EQ(rc.left, 557);
    EXPECT_EQ(rc.top, 325);
  } else if (screenW == 1024 && screenH == 768) {
    EXPECT_EQ(rc.left, 109);
    EXPECT_EQ(rc.top, 169);
  } else {
    ADD_FAILURE() << "unexpected screen " << screenW << "x" << screenH;
  }
}

TEST(MainWindowTest, WindowAndControlsAsDefined) {
  Program program;
  const HWND window = program.mainWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(WindowText(window), L"Quorvane By Tollik");
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  // The window has a fixed size, with a minimize box but no maximize box and no sizing border.
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  // Places are in the parent's client coordinates as left, top, right, bottom. A null text skips
  // the text check for the web view.
  struct Expected {
    int id;
    RECT place;
    const wchar_t* text;
    const wchar_t* className;
  } controls[] = {
      {kEditBox1, {0, 4, 504, 36}, L"", L"Edit"},
      {kQueryButton1, {510, 2, 550, 38}, L"查询", L"Button"},
      {kHelpButton2, {554, 2, 594, 38}, L"帮助", L"Button"},
      {kLabel1, {599, 4, 953, 36}, L"注：挖掘百度关键词，营销推广必备！", L"QuorvaneLabel"},
      {kWebView1, {0, 40, 800, 400}, nullptr, L"QuorvaneWebView"},
  };
  for (const Expected& c : controls) {
    const HWND control = program.control(c.id);
    ASSERT_TRUE(control) << c.id;
    const RECT rc = ClientRectInParent(control);
    EXPECT_EQ(rc.left, c.place.left) << c.id;
    EXPECT_EQ(rc.top, c.place.top) << c.id;
    EXPECT_EQ(rc.right, c.place.right) << c.id;
    EXPECT_EQ(rc.bottom, c.place.bottom) << c.id;
    EXPECT_TRUE(IsWindowVisible(control)) << c.id;
    EXPECT_TRUE(IsWindowEnabled(control)) << c.id;
    if (c.text) {
      EXPECT_EQ(WindowText(control), c.text) << c.id;
    }
    // Class names are compared without regard to letter case.
    EXPECT_EQ(_wcsicmp(ClassName(control).c_str(), c.className), 0) << c.id;
  }
  // Ordinary push buttons: neither is a default button.
  for (int id : {kQueryButton1, kHelpButton2}) {
    const LONG buttonStyle = GetWindowLongW(program.control(id), GWL_STYLE);
    // BS_TYPEMASK isolates the type bits, so equality with BS_PUSHBUTTON also rules out
    // BS_DEFPUSHBUTTON.
    EXPECT_EQ(buttonStyle & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_TRUE(buttonStyle & BS_MULTILINE);
  }
  EXPECT_TRUE(GetWindowLongW(program.control(kEditBox1), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // No length limit of its own: the system's maximum for a one-line edit box.
  const HWND probe = CreateWindowExW(0, L"EDIT", L"", ES_AUTOHSCROLL, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(probe);
  SendMessageW(probe, EM_SETLIMITTEXT, 0, 0);
  const LRESULT systemMaximum = SendMessageW(probe, EM_GETLIMITTEXT, 0, 0);
  DestroyWindow(probe);
  // The default limit is 30000, so a larger value confirms the probe really reports the raised
  // maximum.
  EXPECT_GT(systemMaximum, 30000);
  EXPECT_EQ(SendMessageW(program.control(kEditBox1), EM_GETLIMITTEXT, 0, 0), systemMaximum);
  // The stacking order follows the definition: 按钮2, 彗星网页框1, 标签1, 按钮1, 编辑框1.
  HWND child = GetWindow(window, GW_CHILD);
  // Starting from GW_CHILD, each GW_HWNDNEXT step moves one place down the stacking order. Only
  // the first five children are checked.
  for (int id : {kHelpButton2, kWebView1, kLabel1, kQueryButton1, kEditBox1}) {
    ASSERT_TRUE(child);
    EXPECT_EQ(GetDlgCtrlID(child), id);
    child = GetWindow(child, GW_HWNDNEXT);
  }
}

TEST(MainWindowTest, TabCyclesThroughTheFocusOrder) {
  Program program;
  const HWND window = program.mainWindow();
  Bring(window);
  EXPECT_EQ(FocusedWindow(window), program.control(kEditBox1));

  // Tab starts from the edit box. Five presses cover the full cycle of four and one more, to show
  // it wraps round to the query button.
  const int forward[] = {kQueryButton1, kWebView1, kHelpButton2, kEditBox1, kQueryButton1};
  for (int id : forward) {
    PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(window) == program.control(id); }, 2000)) << id;
  }
  // Shift+Tab from the query button walks the same cycle in reverse and ends back on the query
  // button.
  const int backward[] = {kEditBox1, kHelpButton2, kWebView1, kQueryButton1};
  for (int id : backward) {
    PressKey(VK_TAB, /*shift=*/true);
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(window) == program.control(id); }, 2000)) << id;
  }

  // While the query button is disabled, Tab from the edit box goes straight to the web view.
  EnableWindow(program.control(kQueryButton1), FALSE);
  // The focus is still on the query button, which has just been disabled; Shift+Tab takes it back
  // to the edit box.
  PressKey(VK_TAB, true);  // back to the edit box
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == program.control(kEditBox1); }, 2000));
  PressKey(VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(window) == program.control(kWebView1); }, 2000));
  PressKey(VK_TAB, true);
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(window) == program.control(kEditBox1); }, 2000));
}

TEST(MainWindowTest, EnterInTheEditBoxDoesNothing) {
  loopback::Server server(loopback::Reply::WithBody(""));
  // The loopback server answers with an empty body. The environment entry points the program's
  // queries at its /word/ base.
  Program program({L"", {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(server.Url("/word/"))}});
  const HWND window = program.mainWindow();
  Bring(window);
  TypeText(L"abc");
  PressKey(VK_RETURN);
  TypeText(L"d");  // handled after Enter: once it shows, Enter has been handled
  ASSERT_TRUE(WaitUntil([&] { return WindowText(program.control(kEditBox1)) == L"abcd"; }));
  EXPECT_EQ(FocusedWindow(window), program.control(kEditBox1));
  // No other window, such as a message box, exists at this point.
  EXPECT_EQ(program.waitForOtherWindow(0), nullptr);
  // A query started now is the first request the service sees, unless Enter sent one before it.
  ClickWindow(program.control(kQueryButton1));
  ASSERT_TRUE(server.WaitForRequests(1, 5000));
  // Waiting for the button to come back enabled lets the query finish before the requests are
  // counted.
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.control(kQueryButton1)) != FALSE; }));
  // Exactly one request, the button's own, shows that Enter sent none.
  EXPECT_EQ(server.RequestCount(), 1u);
  // The keyword typed so far becomes the path between "/word/" and ".html", sent with POST.
  EXPECT_EQ(server.Requests()[0].requestLine, "POST /word/abcd.html HTTP/1.1");
}

// However the focus got lost, Tab brings it back to the edit box and Esc still closes the window.
TEST(MainWindowTest, TabAndEscWorkWhenNoControlHasTheFocus) {
  Program program;
  const HWND window = program.mainWindow();
  Bring(window);
  // The hook is sent synchronously, so the focus has already been dropped when the lambda checks
  // that no window holds it.
  const auto dropFocus = [&] {
    COPYDATASTRUCT request = {kTestHookDropFocus, 0, nullptr};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_NORMAL, 5000, &result);
    return FocusedWindow(window) == nullptr;
  };
  ASSERT_TRUE(dropFocus());
  PressKey(VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(window) == program.control(kEditBox1); }, 3000));
  ASSERT_TRUE(dropFocus());
  PressKey(VK_ESCAPE);
  ExpectExitsWith(program, 0);
}

TEST(MainWindowTest, EscInTheEditBoxEndsTheProgramWithZero) {
  TempFolder folder;
  const std::wstring trace = folder.file(L"trace.txt");
  // The trace file named in the environment records the order of the shutdown steps.
  Program program({folder.path(), {L"QUORVANE_TRACE=" + trace}});
  Bring(program.mainWindow());
  ASSERT_EQ(FocusedWindow(program.mainWindow()), program.control(kEditBox1));
  PressKey(VK_ESCAPE);
  ExpectExitsWith(program, 0);
  // The exit routine ran once, the matcher let COM go before the document holder, OLE went last.
  EXPECT_EQ(ReadFileBytes(trace),
            "ReleaseGlobals\r\nMatcher CoUninitialize\r\nResultDocument released\r\nOleUninitialize\r\n");
}

TEST(MainWindowTest, EscOnAButtonEndsTheProgram) {
  Program program;
  Bring(program.mainWindow());
  PressKey(VK_TAB);
  // One Tab from the edit box lands on the query button, as TabCyclesThroughTheFocusOrder shows.
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(program.mainWindow()) == program.control(kQueryButton1); }));
  PressKey(VK_ESCAPE);
  ExpectExitsWith(program, 0);
}

TEST(MainWindowTest, AltF4EndsTheProgramWithZero) {
  Program program;
  Bring(program.mainWindow());
  PressKey(VK_F4, false, /*alt=*/true);
  ExpectExitsWith(program, 0);
}

TEST(MainWindowTest, CloseMessageEndsTheProgramWithZero) {
  Program program;
  // Posting keeps the test thread free while the window handles the close in its own message loop.
  PostMessageW(program.mainWindow(), WM_CLOSE, 0, 0);
  ExpectExitsWith(program, 0);
}

TEST(MainWindowTest, CloseBoxEndsTheProgramWithZero) {
  Program program;
  Bring(program.mainWindow());
  POINT close;
  ASSERT_TRUE(FindCaptionPoint(program.mainWindow(), HTCLOSE, &close));
  ClickAt(close.x, close.y);
  ExpectExitsWith(program, 0);
}

// With error number 6 the box shows a code line; with 0 that line is left out.
TEST(MainWindowTest, FatalStopShowsTheErrorBoxAndEndsWithMinusOne) {
  struct Case {
    int32_t errorNumber;
    std::string message;
    std::wstring text;
  } cases[] = {
      {6, "调用DLL命令后发现堆栈错误",
       L"运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n"},
      {0, "载入启动窗口失败", L"运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::wstring trace = folder.file(L"trace.txt");
    Program program({folder.path(), {L"QUORVANE_TRACE=" + trace}});
    std::thread sender = SendHook(program.mainWindow(), kTestHookFatalStop, FatalPayload(c.errorNumber, c.message));
    const HWND box = program.waitForOtherWindow();
    ASSERT_TRUE(box);
    EXPECT_EQ(WindowText(box), L"错误");
    EXPECT_EQ(MessageBoxText(box), c.text);
    // A null owner means the box is a top-level window, not one owned by the main window.
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    // Posting IDOK dismisses the box without real input.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // The exit code -1 reads back as the DWORD 0xFFFFFFFF.
    ExpectExitsWith(program, static_cast<DWORD>(-1));
    // The sender's send returns once the process has ended, so the join does not hang.
    sender.join();
    // No exit routine after a fatal stop; OLE is still uninitialised.
    EXPECT_EQ(ReadFileBytes(trace), "FatalStop\r\nOleUninitialize\r\n");
  }
}

TEST(MainWindowTest, RunningOutOfMemoryEndsThroughTheErrorBox) {
  // The count is printed as the message's %d reads it: signed.
  struct Case {
    uint32_t tooMuch;
    std::wstring count;
  } cases[] = {{0x7FFFFFF0u, L"2147483632"}, {0xFFFFFFF0u, L"-16"}};
  for (const Case& c : cases) {
    Program program;
    // The payload is the count's four bytes in host order.
    std::thread sender = SendHook(program.mainWindow(), kTestHookAllocate,
                                  std::string(reinterpret_cast<const char*>(&c.tooMuch), sizeof(c.tooMuch)));
    const HWND box = program.waitForOtherWindow();
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageBoxText(box), L"运行时出错!\r\n\r\n错误信息：分配 " + c.count + L" 字节内存失败!\r\n");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ExpectExitsWith(program, static_cast<DWORD>(-1));
    sender.join();
  }
}
