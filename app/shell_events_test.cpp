// ProcessPendingEvents, which the read loop of a response calls before every read: whatever kind of
// event waits, it is handled; a quit request stays queued.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>

#include "app/shell.h"
#include "testsupport/test_window.h"
#include "win32/scoped.h"

namespace {

constexpr UINT kNote = WM_APP + 7;
constexpr UINT_PTR kTimerId = 7;
constexpr wchar_t kClassName[] = L"QuorvaneShellEventsTest";

// What the window has been given, by kind.
struct Handled {
  bool note = false, timer = false, paint = false;
} handled;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kNote:
      handled.note = true;
      return 0;
    case WM_TIMER:
      KillTimer(window, wParam);
      handled.timer = true;
      return 0;
    case WM_PAINT: {
      ScopedPaint paint(window);
      handled.paint = true;
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

class ShellEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Visible, so that it can need painting; small and never activated.
    window_ = CreateTestWindow(kClassName, TestWindowProc, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WS_POPUP | WS_VISIBLE,
                               40, 40);
    ASSERT_TRUE(window_);
    DrainQueue();
    handled = {};
  }
  void TearDown() override { DrainQueue(); }

  static void DrainQueue() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    }
  }
  // Waits (bounded) until the queue holds an event of this kind, without handling any.
  static bool QueueHolds(DWORD kind) {
    if (HIWORD(GetQueueStatus(kind)) & kind) return true;
    return MsgWaitForMultipleObjectsEx(0, nullptr, 10000, kind, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
  }

  ScopedWindow window_;
};

TEST_F(ShellEventsTest, EveryKindOfWaitingEventIsHandled) {
  struct Case {
    const char* name;
    DWORD kind;                              // the queue state the event shows as
    std::function<void(HWND)> raise;
    const bool Handled::*seen;
  } cases[] = {
      {"posted message", QS_POSTMESSAGE, [](HWND w) { PostMessageW(w, kNote, 0, 0); }, &Handled::note},
      {"due timer", QS_TIMER, [](HWND w) { SetTimer(w, kTimerId, 1, nullptr); }, &Handled::timer},
      {"window to paint", QS_PAINT, [](HWND w) { InvalidateRect(w, nullptr, FALSE); }, &Handled::paint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrainQueue();
    handled = {};
    c.raise(window_.get());
    ASSERT_TRUE(QueueHolds(c.kind));
    ProcessPendingEvents();
    EXPECT_TRUE(handled.*c.seen);
  }
}

TEST_F(ShellEventsTest, MessageSentFromAnotherThreadIsHandled) {
  const HWND window = window_.get();
  std::thread sender([window] { SendMessageW(window, kNote, 0, 0); });
  ASSERT_TRUE(QueueHolds(QS_SENDMESSAGE) || handled.note);
  ProcessPendingEvents();
  EXPECT_TRUE(handled.note);
  sender.join();
}

TEST_F(ShellEventsTest, QuitRequestStaysQueuedAfterTheEventsBeforeIt) {
  PostMessageW(window_.get(), kNote, 0, 0);
  PostQuitMessage(5);
  ProcessPendingEvents();
  EXPECT_TRUE(handled.note);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
}

}  // namespace
