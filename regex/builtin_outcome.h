// The built-in engine's outcome for one case, straight from the pure core (the automation wrapper gives
// the same through its members).
#pragma once

#include <string_view>

#include "regex/regex_json.h"

// `flags` holds any of i, g, m.
RegexOutcome BuiltinOutcome(std::u16string_view pattern, std::string_view flags, std::u16string_view subject,
                            const std::u16string* replacement = nullptr);
