/*
 * Answers the end-to-end tests' WM_COPYDATA requests. HandleTestHook takes the request's dwData as
 * its kind and its bytes as a packed payload, and handles the fatal-stop, allocation, focus, DPI
 * and control-query kinds itself. It passes any other kind to the handlers bound by BindTestHook.
 * Without QUORVANE_TEST_HOOKS both functions are empty and every request gets FALSE.
 */
#include "app/test_hooks.h"

#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"

#ifdef QUORVANE_TEST_HOOKS
namespace {

// One binding of a request kind to its handler. Binding the same kind twice adds a second entry
// rather than replacing the first.
struct BoundHook {
  ULONG_PTR kind;
  TestHookHandler handler;
};

std::vector<BoundHook>& BoundHooks() {
  static std::vector<BoundHook> hooks;
  return hooks;
}

}  // namespace

void BindTestHook(ULONG_PTR kind, TestHookHandler handler) { BoundHooks().push_back({kind, handler}); }

LRESULT HandleTestHook(const COPYDATASTRUCT* request) {
  if (!request) return FALSE;
  const auto* bytes = static_cast<const char*>(request->lpData);
  const size_t size = request->cbData;
  switch (request->dwData) {
    // The payload is a four-byte error number followed by the message bytes, which may be none.
    // FatalStop never returns, so this case needs no break.
    case kTestHookFatalStop: {
      if (size < sizeof(int32_t)) return FALSE;
      int32_t errorNumber = 0;
      std::memcpy(&errorNumber, bytes, sizeof(errorNumber));
      FatalStop(Text(std::string_view(bytes + sizeof(errorNumber), size - sizeof(errorNumber))), errorNumber);
    }
    case kTestHookAllocate: {
      // The payload is read with memcpy, so its bytes need no alignment.
      if (size < sizeof(uint32_t)) return FALSE;
      uint32_t count = 0;
      std::memcpy(&count, bytes, sizeof(count));
      // A request the system cannot serve ends the program. Kept in a volatile so it is not elided.
      void* volatile block = ::operator new(count);
      ::operator delete(block);
      return TRUE;
    }
    case kTestHookDropFocus:
      SetFocus(nullptr);
      return TRUE;
    case kTestHookDpiChanged: {
      int32_t values[5] = {};
      if (size < sizeof(values) || !MainWindowHandle()) return FALSE;
      std::memcpy(values, bytes, sizeof(values));
      // The DPI goes into both 16-bit halves of wParam, so it must lie in 1..65535; a DPI of 144
      // gives wParam 0x00900090.
      if (values[0] <= 0 || values[0] > 0xFFFF) return FALSE;
      RECT suggested = {values[1], values[2], values[3], values[4]};
      SendMessageW(MainWindowHandle(), WM_DPICHANGED, MAKEWPARAM(values[0], values[0]),
                   reinterpret_cast<LPARAM>(&suggested));
      return TRUE;
    }
    case kTestHookControlQuery: {
      int32_t values[2] = {};
      // Every failure answers 0, including a question other than 1 or 2.
      if (size < sizeof(values) || !MainWindowHandle()) return 0;
      std::memcpy(values, bytes, sizeof(values));
      const HWND control = GetDlgItem(MainWindowHandle(), values[0]);
      if (!control) return 0;
      if (values[1] == 1) {
        LOGFONTW lf = {};
        const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
        return font && GetObjectW(font, sizeof(lf), &lf) ? lf.lfHeight : 0;
      }
      SCROLLINFO info = {};
      info.cbSize = sizeof(info);
      info.fMask = SIF_POS;
      return values[1] == 2 && GetScrollInfo(control, SB_VERT, &info) ? info.nPos : 0;
    }
    default:
      // Handlers are searched in binding order, so the first one bound for a kind answers; an
      // unbound kind gets FALSE.
      for (const BoundHook& hook : BoundHooks())
        if (hook.kind == request->dwData) return hook.handler(bytes, static_cast<uint32_t>(size)) ? TRUE : FALSE;
      return FALSE;
  }
}
#else
void BindTestHook(ULONG_PTR, TestHookHandler) {}
LRESULT HandleTestHook(const COPYDATASTRUCT*) { return FALSE; }
#endif
