// Writing the carried engine image to a file.
#pragma once

#include "text/text.h"

// Writes the image to `partial` first and gives it the name `path` only once it is whole, so a write
// that stops part way never leaves a broken engine under the engine's name. With `replace` false an
// entry that appeared at `path` meanwhile stays as it is; with it true it is replaced. The partial
// file is removed again when anything fails. True when `path` now holds what was written.
bool WriteCarriedEngine(const Text& path, const Text& partial, bool replace);
