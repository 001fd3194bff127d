/*
 * Drives a regular-expression object through its IDispatch members and gathers its answers into a
 * RegexOutcome, with text crossing as BSTRs built straight from UTF-16 units and read back unit
 * for unit. RunThroughAutomation writes IgnoreCase, Global, Multiline and Pattern first, because
 * Execute works with whatever the object holds at that moment. It then walks the match collection
 * and each match's SubMatches. When a replacement is given, it also calls Replace through
 * CallForString.
 */
#include "regex/regex_automation.h"

#include <ole2.h>

#include "regex/builtin_regexp_object.h"

Variant StringVariant(std::u16string_view units) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // SysAllocStringLen copies exactly size() units, so embedded NULs survive and an empty view
  // gives a zero-length BSTR.
  v.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()), static_cast<UINT>(units.size()));
  return Variant::Attach(v);
}

namespace {

std::u16string UnitsOf(const Variant& value) {
  // A non-BSTR or null BSTR answer reads as empty text rather than failing, so such a Value shows
  // up as "".
  if (value.type() != VT_BSTR || !value.get().bstrVal) return {};
  // SysStringLen gives the length in units, so text past an embedded NUL is kept.
  return {reinterpret_cast<const char16_t*>(value.get().bstrVal), SysStringLen(value.get().bstrVal)};
}

// A method call with string arguments, its answer kept as UTF-16.
std::optional<std::u16string> CallForString(const ComObject& object, const wchar_t* name, const Variant& first,
                                            const Variant& second) {
  IDispatch* dispatch = object.get();
  DISPID member = DISPID_UNKNOWN;
  // GetIDsOfNames takes a non-const name array; the cast only meets that signature.
  auto* names = const_cast<LPOLESTR>(name);
  if (!dispatch || FAILED(dispatch->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &member))) {
    return std::nullopt;
  }
  // IDispatch takes arguments in reverse order, so Replace(subject, replacement) puts the
  // replacement in slot 0.
  VARIANT arguments[2] = {second.get(), first.get()};  // last to first; views, the Variants keep ownership
  DISPPARAMS params{arguments, nullptr, 2, 0};
  Variant result;
  // A failed name lookup or Invoke gives nullopt, which the caller records as an error.
  if (FAILED(dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.put(),
                              nullptr, nullptr))) {
    return std::nullopt;
  }
  return UnitsOf(result);
}

}  // namespace

ComObject CreateRegexEngine(std::string_view name) {
  ComObject engine;
  // Any name other than these two leaves the engine empty.
  if (name == "system") engine.CreateFromProgId(L"VBScript.RegExp");
  if (name == "builtin") engine = ComObject(CreateBuiltinRegExp());
  return engine;
}

RegexOutcome RunThroughAutomation(ComObject& engine, std::u16string_view pattern, std::string_view flags,
                                  std::u16string_view subject, const std::u16string* replacement) {
  // Each letter is looked for anywhere in flags and other letters are ignored, so "gim" sets all
  // three properties.
  const auto has = [&](char f) { return flags.find(f) != std::string_view::npos; };
  engine.WriteProperty(L"IgnoreCase", has('i'));
  engine.WriteProperty(L"Global", has('g'));
  engine.WriteProperty(L"Multiline", has('m'));
  engine.WriteProperty(L"Pattern", StringVariant(pattern));
  const Variant subjectText = StringVariant(subject);
  RegexOutcome outcome;
  const ComObject matches = engine.CallObject(L"Execute", {subjectText});
  // Execute failing leaves an empty collection; the outcome is then only an error, with no matches
  // and no Replace call.
  if (matches.IsEmpty()) {
    outcome.error = true;
    return outcome;
  }
  const int32_t count = static_cast<int32_t>(matches.ReadNumber(L"Count"));
  for (int32_t m = 0; m < count; ++m) {
    const ComObject item = matches.ReadObject(L"Item", {m});
    RegexOutcome::Match& match = outcome.matches.emplace_back();
    match.index = static_cast<int32_t>(item.ReadNumber(L"FirstIndex"));
    match.length = static_cast<int32_t>(item.ReadNumber(L"Length"));
    match.value = UnitsOf(item.ReadVariant(L"Value"));
    const ComObject groups = item.ReadObject(L"SubMatches");
    const int32_t groupCount = static_cast<int32_t>(groups.ReadNumber(L"Count"));
    for (int32_t g = 0; g < groupCount; ++g) {
      const Variant group = groups.ReadVariant(L"Item", {g});
      // A VT_EMPTY group becomes nullopt (printed as null); any other non-BSTR type reads as ""
      // through UnitsOf.
      if (group.type() == VT_EMPTY) match.submatches.emplace_back();
      else match.submatches.emplace_back(UnitsOf(group));
    }
  }
  if (replacement) {
    outcome.replaced = CallForString(engine, L"Replace", subjectText, StringVariant(*replacement));
    // A failed Replace marks the whole outcome as an error even though matches were collected.
    if (!outcome.replaced) outcome.error = true;
  }
  return outcome;
}
