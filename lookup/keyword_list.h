// The keywords of a batch look-up, read from a .txt file (one keyword a line) or a .csv file (the first
// field of each record). Pure: no Windows headers; the code page conversions come from the caller.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Code page 936 both ways. The program uses the system's conversions; native tests use iconv.
struct Cp936Codec {
  // Null when the bytes are not well-formed code page 936.
  std::optional<std::u16string> (*decode)(std::string_view bytes) = nullptr;
  // Null when a character has no code page 936 form (no best-fit substitutes).
  std::optional<std::string> (*encode)(std::u16string_view text) = nullptr;
};

constexpr size_t kMaxBatchKeywords = 10000;

struct KeywordList {
  std::vector<std::string> keywords;    // code page 936 bytes: trimmed, unique, in file order, at most kMaxBatchKeywords
  std::vector<std::u16string> skipped;  // trimmed lines whose characters code page 936 cannot hold (or that are malformed), unique, in file order
  size_t dropped = 0;                   // unique keywords after the first kMaxBatchKeywords, which do not run
};

enum class KeywordFileKind { kText, kCsv };

// The file's encoding: a byte order mark (UTF-8, UTF-16LE, UTF-16BE), else UTF-8 when the whole file is
// well-formed UTF-8, else code page 936, each line of which is converted alone. Linear in the file's
// size; any bytes are safe.
KeywordList ReadKeywordList(std::string_view fileBytes, KeywordFileKind kind, const Cp936Codec& codec);

// The codec of the system (MultiByteToWideChar / WideCharToMultiByte with code page 936); Windows only,
// defined in lookup/keyword_list_win.cpp.
const Cp936Codec& SystemCp936Codec();
