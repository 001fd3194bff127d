// For the tests of MainBlockBytes: a block as the built-in engine finds it in a page read into UTF-16
// units the way code page 936 is read, so that a search over the whole page and one over the block's
// own bytes can be compared.
#pragma once

#include <string>

// Two ways a converter might read a byte that is not a whole character: a lead byte swallowing
// whatever follows it, or standing alone. MainBlockBytes must be right under either.
enum class Reading { LeadTakesNextByte, LeadStandsAlone };

// The page as UTF-16 units through its first zero byte, terminated, as MultiByteToWideChar(936, ...,
// -1) would give it: ASCII as itself, every two-byte character as one unit beyond ASCII.
std::u16string UnitsOf(const std::string& page, Reading reading);

// Match number `number` (from 1) of <div id="main">[\s\S]*?</div> (case ignored, global) in the page's
// units, or u"(none)".
std::u16string BlockOf(const std::string& page, int number, Reading reading);
