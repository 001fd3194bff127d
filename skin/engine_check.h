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

// The folder of this user's private copy of the carried engine: under the local application data
// folder, Quorvane\<the image's hash in 16 hex digits>, so that each version of the engine has its own.
// Empty when the system names no such folder.
Text PrivateEngineFolder();

// Loads `library` from `folder` when it is the carried engine; otherwise writes the carried engine
// there first (creating the folder, replacing whatever had that name) and loads it once checked.
// Null when the folder cannot be written.
HMODULE LoadPrivateEngine(const Text& folder, const char* library);

// The external function table's loader for the engine's row: the copy in the program directory,
// then the one in the system folder (the only place the program's library search looks), each
// only when it is the carried engine; when neither is, the private copy. A file of that name that
// is not ours (another program's, an earlier version's) is left as it is and never loaded.
HMODULE LoadCarriedEngine(const char* library);
