// regex_probe ENGINE FLAGS PATTERN_FILE SUBJECT_FILE [REPLACEMENT_FILE]
// Runs one case through an engine's automation members and prints one line of UTF-8 JSON.
// ENGINE is "system" (VBScript.RegExp) or "builtin"; FLAGS any of i g m, or - for none; the files
// hold UTF-8 text.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "regex/regex_automation.h"
#include "regex/regex_json.h"

namespace {

bool ReadFile(const wchar_t* path, std::string* out) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path, L"rb"), fclose);
  if (!file) return false;
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file.get())) > 0) out->append(buffer, got);
  return !ferror(file.get());
}

std::string Narrow(const wchar_t* s) { return std::string(s, s + wcslen(s)); }

}  // namespace

int main() {
  int argc = 0;
  std::unique_ptr<LPWSTR, HLOCAL (*)(LPWSTR*)> argv(CommandLineToArgvW(GetCommandLineW(), &argc),
                                                   [](LPWSTR* p) { return LocalFree(p); });
  if (!argv || (argc != 5 && argc != 6)) {
    fprintf(stderr, "usage: regex_probe ENGINE FLAGS PATTERN_FILE SUBJECT_FILE [REPLACEMENT_FILE]\n");
    return 2;
  }
  const std::string engineName = Narrow(argv.get()[1]), flags = Narrow(argv.get()[2]);
  std::string pattern, subject, replacement;
  if (!ReadFile(argv.get()[3], &pattern) || !ReadFile(argv.get()[4], &subject) ||
      (argc == 6 && !ReadFile(argv.get()[5], &replacement))) {
    fprintf(stderr, "regex_probe: cannot read a file\n");
    return 2;
  }
  const ComLibrary com;
  ComObject engine = CreateRegexEngine(engineName);
  if (engine.IsEmpty()) {
    fprintf(stderr, "regex_probe: no engine \"%s\" (system or builtin)\n", engineName.c_str());
    return 2;
  }
  const std::u16string units = Utf16FromUtf8(replacement);
  const RegexOutcome outcome = RunThroughAutomation(engine, Utf16FromUtf8(pattern), flags == "-" ? "" : flags,
                                                    Utf16FromUtf8(subject), argc == 6 ? &units : nullptr);
  engine.Clear();
  const std::string line = RegexOutcomeJson(outcome) + "\n";
  _setmode(_fileno(stdout), _O_BINARY);
  fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}
