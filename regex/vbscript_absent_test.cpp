// Run with the system's VBScript switched off (QV_WINEDLLOVERRIDES=vbscript=d, as on a Windows that has
// removed it), next to the PatternMatcher tests: they then pass through the built-in engine.
#include <gtest/gtest.h>

#include "regex/com_object.h"
#include "regex/pattern_matcher.h"

TEST(VBScriptAbsent, TheSystemEngineCannotBeCreatedAndPatternMatcherStillMatches) {
  PatternMatcher matcher;  // holds the COM library
  ComObject system;
  EXPECT_FALSE(system.CreateFromProgId(L"VBScript.RegExp"));
  ASSERT_TRUE(matcher.Create(Text("b(\\d)"), Text("ab1 b2")));
  EXPECT_EQ(matcher.MatchCount(), 2);
  EXPECT_EQ(matcher.SubMatchText(2, 1), Text("2"));
}
