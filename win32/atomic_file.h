// Reading and writing a file whole or not at all.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Called before each piece of `bytes` from `done` on is written to `file` (tests cut a write there).
using BeforePiece = void (*)(HANDLE file, const uint8_t* bytes, uint32_t done, uint32_t piece);

// Writes the bytes to `partial` (made or emptied) and gives it the name `path` only once all of it is
// written and flushed, so a write that stops part way never leaves a broken file under that name.
// With `replace` false an entry that is at `path` stays as it is and the write fails; with it true it
// is replaced, and the new file keeps the replaced one's attributes and security. On failure the
// partial file is removed. 0, or the Win32 error.
DWORD WriteFileWhole(const std::wstring& path, const std::wstring& partial, const uint8_t* bytes, size_t count,
                     bool replace, BeforePiece beforePiece = nullptr);

// Reads the whole file into `bytes` (others may go on reading and writing it meanwhile). 0, or the
// Win32 error: ERROR_FILE_TOO_LARGE for a file of more than `largest` bytes.
DWORD ReadFileWhole(const std::wstring& path, uint64_t largest, std::string& bytes);
