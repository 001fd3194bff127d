// Loading SkinH_EL.dll only when it is the engine the program carries: a file of that name may have
// arrived in the program's folder from anywhere (a downloads folder collects files unasked), and
// loading a library runs its code.
#pragma once

#include <windows.h>

#include "text/text.h"

// Loads the library at `path` when the file's bytes are exactly the carried engine image; otherwise
// (another file, a directory, no entry, a file someone holds open for writing) loads nothing and
// gives null. From the comparison until it is loaded the file is held open, shared for reading
// only, so nobody can change, rename or replace it in between.
HMODULE LoadIfCarriedEngine(const Text& path);

// The external function table's loader for the engine's row: the copy in the program directory,
// then the one in the system folder (the only place the program's library search looks), each
// only when it is the carried engine.
HMODULE LoadCarriedEngine(const char* library);
