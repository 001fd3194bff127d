// The file dialogs (the Save dialog of a table export, the Open dialog of a batch lookup), bound
// through the external function table at their first call instead of by the executable's import
// table: the dialogs' library (comdlg32) and what it loads in turn then cost nothing at start-up,
// when nothing needs them. Code that shows a dialog calls GetSaveFileNameW or GetOpenFileNameW as usual.
#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "skin/external_functions.h"
#include "skin/import_slot.h"

namespace {

BOOL WINAPI CallGetSaveFileNameW(OPENFILENAMEW* dialog) {
  const auto word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog));
  return static_cast<BOOL>(CallExternal(ExternalRowOf(kGetSaveFileNameW), {word}));
}

BOOL WINAPI CallGetOpenFileNameW(OPENFILENAMEW* dialog) {
  const auto word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog));
  return static_cast<BOOL>(CallExternal(ExternalRowOf(kGetOpenFileNameW), {word}));
}

}  // namespace

IMPORT_SLOT(GetSaveFileNameW, 4);
IMPORT_SLOT(GetOpenFileNameW, 4);
