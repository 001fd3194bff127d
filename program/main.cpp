// Where the program is put together: the shell's window events and test requests are bound to the
// handlers of the subsystems above it, then the shell runs the tool's whole life.
#include <windows.h>

#include "app/main_window.h"
#include "app/shell.h"
#include "app/test_hooks.h"
#include "trace/test_trace.h"
#include "browser/web_view.h"
#include "lookup/batch.h"
#include "lookup/help.h"
#include "lookup/query.h"
#include "skin/skin.h"
#include "skin/skin_test_hooks.h"

// Set by the entry point (app/process_start.cpp).
extern long long ProcessEntryCounter;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  TestTraceTimeLater("start-up: entry point", ProcessEntryCounter);
  TestTraceTimeLater("start-up: WinMain");
  BindMainWindowEvents({OnMainWindowCreated, OnQueryClicked, OnHelpClicked});
  SetWebViewHost(BatchViewHost());
  RegisterExitRoutine(DiscardBatchResults);
  BindTestHook(kTestHookApplySkin, HandleApplySkinRequest);
  const int exitCode = StartProgram();
  ShutDownProgram();
  return exitCode;
}
