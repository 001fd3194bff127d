// regex_probe.exe as anyone runs it: files in UTF-8, one line of JSON out, the same bytes from both
// engines.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Returns the folder of the running test executable with its trailing separator, where
// regex_probe.exe is expected; with no separator in the path, npos + 1 wraps to 0 and the result
// is empty.
std::wstring Folder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path.c_str(), L"wb"), fclose);
  ASSERT_TRUE(file);
  fwrite(bytes.data(), 1, bytes.size(), file.get());
}

std::string Probe(const std::wstring& arguments) {
  // _wpopen runs the line through cmd.exe, which strips the first and last quote of a line that
  // starts with one, so the extra outer pair keeps the quotes around the program path and the file
  // names.
  const std::wstring command = L"\"\"" + Folder() + L"regex_probe.exe\" " + arguments + L"\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(_wpopen(command.c_str(), L"rb"), _pclose);
  // Only a failed launch gives this text; a probe that exits with a usage or read error writes to
  // stderr, so the captured stdout is empty and the comparison fails.
  if (!pipe) return "cannot run";
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
  return out;
}

TEST(RegexProbeTest, BothEnginesPrintTheSameLine) {
  struct Case {
    const char* flags;
    const char* pattern;
    const char* subject;
    const char* replacement;  // null: no replacement file
    const char* expected;
  } cases[] = {
      {"g", "(a)|b", "ab\xF0\x9F\x98\x80", "[$1]",
       R"({"matches":[{"index":0,"length":1,"value":"a","submatches":["a"]},{"index":1,"length":1,"value":"b","submatches":[null]}],"replaced":"[a][]😀"})"},
      {"-", "\\uD83D", "\xF0\x9F\x98\x80", nullptr, R"({"matches":[{"index":0,"length":1,"value":"\ud83d","submatches":[]}]})"},
      {"im", "^\xE4\xB8\xAD(\"\\\\)$", "x\r\n\xE4\xB8\xAD\"\\", nullptr,
       R"({"matches":[{"index":3,"length":3,"value":"中\"\\","submatches":["\"\\"]}]})"},
      {"-", "(", "a", "x", R"({"error":true})"},
  };
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps concurrent runs of this test from writing the same temporary files.
  const std::wstring base = temp + std::wstring(L"regex_probe_") + std::to_wstring(GetCurrentProcessId());
  const std::wstring names[] = {base + L"_pattern.txt", base + L"_subject.txt", base + L"_replacement.txt"};
  for (const Case& c : cases) {
    WriteFile(names[0], c.pattern);
    WriteFile(names[1], c.subject);
    std::wstring files = L"\"" + names[0] + L"\" \"" + names[1] + L"\"";
    // Without a replacement the third file is not passed, so a file left by an earlier case is
    // never read.
    if (c.replacement) {
      WriteFile(names[2], c.replacement);
      files += L" \"" + names[2] + L"\"";
    }
    const std::wstring flags(c.flags, c.flags + strlen(c.flags));
    // The system engine is checked against the expected line and the builtin engine against the
    // system output, so both print byte-identical lines.
    const std::string system = Probe(L"system " + flags + L" " + files);
    EXPECT_EQ(system, std::string(c.expected) + "\n") << c.pattern;
    EXPECT_EQ(Probe(L"builtin " + flags + L" " + files), system) << c.pattern;
  }
  // Each case overwrites the files, so they are deleted once after the loop.
  for (const std::wstring& name : names) DeleteFileW(name.c_str());
}

}  // namespace
