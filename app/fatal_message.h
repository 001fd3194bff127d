#pragma once

#include <cstdint>

#include "text/text.h"

// The error box's text: the heading, then the error number and the message when there are any,
// each block followed by CR LF line breaks.
Text FatalMessageText(const Text& message, int32_t errorNumber);
// The out-of-memory message naming the byte count of the failed request, printed as a signed 32-bit
// number as the message's %d reads it (a request of 2 GB or more shows as negative).
Text OutOfMemoryMessage(int32_t byteCount);
