// Runs one case through a regular-expression object's automation members, all text in UTF-16 (no
// code-page conversion on the way): the same calls for the system's VBScript.RegExp and the built-in
// engine, so that their answers can be compared as they are.
#pragma once

#include <string>
#include <string_view>

#include "regex/com_object.h"
#include "regex/regex_json.h"

// A BSTR holding the units.
Variant StringVariant(std::u16string_view units);

// An engine by name: "system" (VBScript.RegExp) or "builtin"; empty when it cannot be had.
ComObject CreateRegexEngine(std::string_view name);
// `flags` holds any of i, g, m. Execute failing reads as a refused pattern.
RegexOutcome RunThroughAutomation(ComObject& engine, std::u16string_view pattern, std::string_view flags,
                                  std::u16string_view subject, const std::u16string* replacement = nullptr);

// Holds the thread's COM library for its lifetime.
class ComLibrary {
 public:
  ComLibrary() { CoInitialize(nullptr); }
  ~ComLibrary() { CoUninitialize(); }
  ComLibrary(const ComLibrary&) = delete;
  ComLibrary& operator=(const ComLibrary&) = delete;
};
