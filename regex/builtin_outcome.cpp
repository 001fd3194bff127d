/*
 * Runs one case through the built-in engine. It compiles the pattern with the i and m flags, then
 * records each match's index, length and text, and each group's text. With g it records every
 * match, otherwise the first. Given a replacement, it also stores the replaced subject. A refused
 * pattern only sets the error flag.
 */
#include "regex/builtin_outcome.h"

#include "regex/builtin_regex.h"

RegexOutcome BuiltinOutcome(std::u16string_view pattern, std::string_view flags, std::u16string_view subject,
                            const std::u16string* replacement) {
  const auto has = [&](char f) { return flags.find(f) != std::string_view::npos; };
  const bool global = has('g');
  RegexOutcome outcome;
  const auto program = builtin_regex::Compile(pattern, {has('i'), has('m')});
  if (!program) {
    outcome.error = true;
    return outcome;
  }
  // No budget is passed, so this search and the Replace call run without a step bound.
  for (const builtin_regex::Match& m : builtin_regex::Execute(*program, subject, global)) {
    RegexOutcome::Match& out = outcome.matches.emplace_back();
    out.index = m.index;
    out.length = m.length;
    out.value = subject.substr(m.index, m.length);
    for (int g = 0; g < builtin_regex::GroupCount(*program); ++g) {
      if (m.Matched(g + 1)) {
        // Group g+1 spans groups[2g] to groups[2g+1]; a group outside the match gives an empty
        // submatch.
        out.submatches.emplace_back(subject.substr(m.groups[2 * g], m.groups[2 * g + 1] - m.groups[2 * g]));
      } else {
        out.submatches.emplace_back();
      }
    }
  }
  if (replacement) outcome.replaced = builtin_regex::Replace(*program, subject, *replacement, global);
  return outcome;
}
