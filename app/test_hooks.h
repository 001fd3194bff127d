// Requests that only the end-to-end tests send, as WM_COPYDATA to the main window. Built only with
// QUORVANE_TEST_HOOKS; otherwise every request is refused (FALSE).
#pragma once

#include <windows.h>

#include <cstdint>

// dwData values.
constexpr ULONG_PTR kTestHookFatalStop = 0x51564653;    // 'QVFS': int32 error number, then the message bytes
constexpr ULONG_PTR kTestHookAllocate = 0x5156414C;     // 'QVAL': uint32 byte count to allocate
constexpr ULONG_PTR kTestHookApplySkin = 0x5156534B;    // 'QVSK': int32 skin number for ApplySkin
constexpr ULONG_PTR kTestHookDropFocus = 0x5156444F;    // 'QVDO': no data; the thread is left without a focus window
// 'QVDC': int32 DPI, then the suggested window rectangle as four int32 (left, top, right, bottom); the
// main window gets WM_DPICHANGED as if it had moved to a screen of that DPI.
constexpr ULONG_PTR kTestHookDpiChanged = 0x51564443;
// 'QVCQ': int32 control id, int32 question; answers what another process cannot read under Wine:
// 1 the height (lfHeight) of the control's font, 2 its vertical scroll position.
constexpr ULONG_PTR kTestHookControlQuery = 0x51564351;

LRESULT HandleTestHook(const COPYDATASTRUCT* request);

// A request handled above the shell, bound where the program is put together: true when handled.
using TestHookHandler = bool (*)(const void* payload, uint32_t size);
void BindTestHook(ULONG_PTR kind, TestHookHandler handler);
