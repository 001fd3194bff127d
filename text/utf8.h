// UTF-8, the one encoder of code points that the program and its tests use.
#pragma once

#include <string>

// Appends the 1 to 4 bytes of a code point (a Unicode scalar value; surrogates are the caller's to pair).
void AppendUtf8(std::string& out, char32_t codePoint);
