/*
 * Expands a replacement template for one match, copying ordinary units and turning $$, $&, $`, $'
 * and $n or $nn into a dollar, the matched text, the text before or after it, or a group's text. A
 * trailing $ or an unknown form is copied as it is.
 */
#include "regex/builtin_regex_program.h"

namespace builtin_regex {

void AppendReplacement(const Program& program, std::u16string_view subject, const Match& match,
                       std::u16string_view replacement, std::u16string* out) {
  const auto digit = [&](size_t k) { return k < replacement.size() && replacement[k] >= u'0' && replacement[k] <= u'9'; };
  const auto group = [&](int number) {
    if (match.Matched(number)) {
      const int32_t start = match.groups[2 * (number - 1)];
      // The groups vector holds start and end pairs from group 1 on, so group n sits at 2*(n-1);
      // an unmatched group appends nothing.
      out->append(subject.substr(start, match.groups[2 * (number - 1) + 1] - start));
    }
  };
  for (size_t k = 0; k < replacement.size(); ++k) {
    const char16_t c = replacement[k];
    if (c != u'$' || k + 1 >= replacement.size()) {
      out->push_back(c);
      continue;
    }
    const char16_t next = replacement[k + 1];
    if (next == u'$') {
      out->push_back(u'$');
    } else if (next == u'&') {
      out->append(subject.substr(match.index, match.length));
    } else if (next == u'`') {
      out->append(subject.substr(0, match.index));
    } else if (next == u'\'') {
      out->append(subject.substr(match.index + match.length));
    } else if (digit(k + 1)) {
      // Two digits when they name a group, else one; no group of that number leaves the $ as it is.
      const int one = next - u'0';
      const int two = digit(k + 2) ? one * 10 + (replacement[k + 2] - u'0') : 0;
      // With one group, "$10" takes group 1 then a literal 0, while "$01" gives group 1.
      if (two >= 1 && two <= program.groups) {
        group(two);
        k += 2;
      } else if (one >= 1 && one <= program.groups) {
        group(one);
        k += 1;
      } else {
        out->push_back(c);
      }
      continue;
    } else {
      out->push_back(c);
      continue;
    }
    // Skips the unit after $ that the form used up.
    ++k;
  }
}

}  // namespace builtin_regex
