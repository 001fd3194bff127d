// The Save dialog of a table export, bound through the external function table at its first call
// instead of by the executable's import table: the dialog's library (comdlg32) and what it loads in
// turn then cost nothing at start-up, when nothing needs them. Code that shows the dialog calls
// GetSaveFileNameW as usual.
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

}  // namespace

IMPORT_SLOT(GetSaveFileNameW, 4);
