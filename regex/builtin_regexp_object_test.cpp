// The built-in engine behind its automation members: every call that runs the pattern is bounded.
#include <gtest/gtest.h>

#include <string>

#include "regex/com_object.h"
#include "regex/regex_automation.h"

namespace {

// The member called with string arguments; its HRESULT.
HRESULT Call(const ComObject& engine, const wchar_t* name, const Variant& subject, const Variant& replacement) {
  DISPID member = DISPID_UNKNOWN;
  auto* names = const_cast<LPOLESTR>(name);
  HRESULT hr = engine.get()->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(hr)) return hr;
  VARIANT arguments[2] = {replacement.get(), subject.get()};  // last to first
  const bool replace = std::wstring(name) == L"Replace";
  DISPPARAMS params{replace ? arguments : arguments + 1, nullptr, replace ? 2u : 1u, 0};
  Variant result;
  return engine.get()->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.put(), nullptr,
                              nullptr);
}

TEST(BuiltinRegExpObject, ARunawayPatternFailsEachCallAsARefusedPatternDoes) {
  ComLibrary com;
  ComObject engine = CreateRegexEngine("builtin");
  ASSERT_FALSE(engine.IsEmpty());
  // (a*)*b tries every way of splitting the a's before it fails: twice the work for each a more, and
  // 24 of them many times the work a call may take.
  const Variant subject = StringVariant(std::u16string(24, u'a')), replacement = StringVariant(u"x");
  for (const wchar_t* member : {L"Execute", L"Test", L"Replace"}) {
    ASSERT_TRUE(engine.WriteProperty(L"Pattern", Text("(")));
    const HRESULT refused = Call(engine, member, subject, replacement);
    EXPECT_TRUE(FAILED(refused)) << member;
    ASSERT_TRUE(engine.WriteProperty(L"Pattern", Text("(a*)*b")));
    EXPECT_EQ(Call(engine, member, subject, replacement), refused) << member;
    // The object is not left broken: the next call runs as usual.
    ASSERT_TRUE(engine.WriteProperty(L"Pattern", Text("a+")));
    EXPECT_EQ(Call(engine, member, subject, replacement), S_OK) << member;
  }
}

}  // namespace
