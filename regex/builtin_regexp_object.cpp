/*
 * Implements a script-visible regular-expression object on top of builtin_regex. RegExpObject
 * keeps the pattern and three flags as properties and compiles the pattern again on each Execute,
 * Replace or Test call. Test and Replace answer at once. Execute copies the subject into a Found
 * that is shared through shared_ptr by a MatchCollection, the MatchObjects its Item makes and the
 * SubMatches each match makes, so results stay readable after the regexp object changes or is
 * released. Every object answers through DispatchObject::Call, keyed by the DISPIDs it lists.
 */
#include "regex/builtin_regexp_object.h"

#include <memory>
#include <string>
#include <vector>

#include "regex/builtin_regex.h"
#include "regex/dispatch_object.h"

namespace {

// A view over the BSTR's UTF-16 units, with its length taken from SysStringLen; a null BSTR gives
// an empty view. It is valid only while `text` holds the string.
std::u16string_view Units(const Variant& text) {
  const BSTR s = text.get().bstrVal;
  return {reinterpret_cast<const char16_t*>(s), s ? SysStringLen(s) : 0u};
}

// What one Execute found, shared by the collection and the matches read from it.
struct Found {
  // Owned copy of the searched text, so that Value and the group texts can be cut from it at any
  // later time.
  std::u16string subject;
  std::vector<builtin_regex::Match> matches;
  // Capture-group count from GroupCount; it bounds the Item number a SubMatches accepts.
  int groups = 0;
};

// The capture groups of one match. Count gives the group count and Item(k) gives group k's text,
// counted from 0.
class SubMatches : public DispatchObject {
 public:
  SubMatches(std::shared_ptr<const Found> found, size_t index)
      : DispatchObject({{L"Count", 1}, {L"Item", DISPID_VALUE}}), found_(std::move(found)), index_(index) {}

 private:
  HRESULT Call(DISPID id, WORD kind, const DISPPARAMS& params, VARIANT* result) override {
    if (!IsGet(kind)) return DISP_E_MEMBERNOTFOUND;
    if (id == 1) return AnswerLong(result, found_->groups);
    Variant number;
    if (!Argument(params, 0, VT_I4, &number)) return DISP_E_TYPEMISMATCH;
    const int32_t group = number.get().lVal;
    // With 2 groups, Item(0) and Item(1) are valid and Item(2) or Item(-1) gives E_INVALIDARG.
    if (group < 0 || group >= found_->groups) return E_INVALIDARG;
    const builtin_regex::Match& match = found_->matches[index_];
    // Invoke has already set the result to VT_EMPTY, so returning without writing answers Empty.
    if (!match.Matched(group + 1)) return S_OK;  // Empty
    // groups holds start/end pairs per group. In "k=v" matched by (\w+)=(\w+), group 1 is the pair
    // 2,3, which gives start 2 and length 1, so the answer is "v".
    const int32_t start = match.groups[2 * group];
    return AnswerString(result, std::u16string_view(found_->subject).substr(start, match.groups[2 * group + 1] - start));
  }

  std::shared_ptr<const Found> found_;
  size_t index_;
};

class MatchObject : public DispatchObject {
 public:
  MatchObject(std::shared_ptr<const Found> found, size_t index)
      : DispatchObject({{L"Value", DISPID_VALUE}, {L"FirstIndex", 1}, {L"Length", 2}, {L"SubMatches", 3}}),
        found_(std::move(found)),
        index_(index) {}

 private:
  HRESULT Call(DISPID id, WORD kind, const DISPPARAMS&, VARIANT* result) override {
    if (!IsGet(kind)) return DISP_E_MEMBERNOTFOUND;
    // index_ was range-checked by MatchCollection before this object was made.
    const builtin_regex::Match& match = found_->matches[index_];
    switch (id) {
      case DISPID_VALUE: return AnswerString(result, std::u16string_view(found_->subject).substr(match.index, match.length));
      case 1: return AnswerLong(result, match.index);
      case 2: return AnswerLong(result, match.length);
      // Invoke lets through only listed DISPIDs, so the default branch is reached only for
      // SubMatches (3). It shares the same Found.
      default: return AnswerObject(result, Make<SubMatches>(found_, index_));
    }
  }

  std::shared_ptr<const Found> found_;
  size_t index_;
};

class MatchCollection : public DispatchObject {
 public:
  explicit MatchCollection(std::shared_ptr<const Found> found)
      : DispatchObject({{L"Count", 1}, {L"Item", DISPID_VALUE}}), found_(std::move(found)) {}

 private:
  HRESULT Call(DISPID id, WORD kind, const DISPPARAMS& params, VARIANT* result) override {
    if (!IsGet(kind)) return DISP_E_MEMBERNOTFOUND;
    if (id == 1) return AnswerLong(result, static_cast<int32_t>(found_->matches.size()));
    Variant number;
    if (!Argument(params, 0, VT_I4, &number)) return DISP_E_TYPEMISMATCH;
    const int32_t index = number.get().lVal;
    // A negative number is rejected before the cast, so it cannot wrap to a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= found_->matches.size()) return E_INVALIDARG;
    return AnswerObject(result, Make<MatchObject>(found_, static_cast<size_t>(index)));
  }

  std::shared_ptr<const Found> found_;
};

// Numbering starts at 1, and none of these is DISPID_VALUE, so the regexp object has no default
// member.
enum RegExpMember : DISPID { kPattern = 1, kIgnoreCase, kGlobal, kMultiline, kExecute, kReplace, kTest };

class RegExpObject : public DispatchObject {
 public:
  RegExpObject()
      : DispatchObject({{L"Pattern", kPattern}, {L"IgnoreCase", kIgnoreCase}, {L"Global", kGlobal},
                        {L"Multiline", kMultiline}, {L"Execute", kExecute}, {L"Replace", kReplace},
                        {L"Test", kTest}}) {}

 private:
  HRESULT Call(DISPID id, WORD kind, const DISPPARAMS& params, VARIANT* result) override {
    switch (id) {
      case kPattern: return Property(kind, params, result, VT_BSTR);
      case kIgnoreCase:
      case kGlobal:
      // The three flags share one path, and `id` picks which field is read or written.
      case kMultiline: return Property(kind, params, result, VT_BOOL, id == kIgnoreCase ? &ignoreCase_ : id == kGlobal ? &global_ : &multiline_);
      default: break;
    }
    // Only Execute, Replace and Test remain, and all three are called as methods or gets.
    if (!IsGet(kind)) return DISP_E_MEMBERNOTFOUND;
    Variant converted;
    // `subject` may point into the caller's BSTR or into `converted`, so both must outlive its
    // use.
    const std::optional<std::u16string_view> subject = TextArgument(params, 0, &converted);
    if (!subject) return DISP_E_TYPEMISMATCH;
    // Compiled on use, as the system's object does: a refused pattern fails the call that runs it. A
    // run that exceeds the call's budget fails it the same way (Invoke turns the exception into E_FAIL).
    const auto program = builtin_regex::Compile(pattern_, {ignoreCase_, multiline_});
    // A pattern the engine refuses turns into E_FAIL for whichever of the three calls ran it.
    if (!program) return E_FAIL;
    if (id == kTest) {
      builtin_regex::Match match;
      // Searches from unit 0 into a match record that is then dropped. Only whether something was
      // found is answered.
      return AnswerBool(result, builtin_regex::Search(*program, *subject, 0, &match, builtin_regex::kCallBudget));
    }
    if (id == kReplace) {
      Variant convertedReplacement;
      const std::optional<std::u16string_view> replacement = TextArgument(params, 1, &convertedReplacement);
      if (!replacement) return DISP_E_TYPEMISMATCH;
      // global_ decides whether only the first match or every match is replaced.
      return AnswerString(result, builtin_regex::Replace(*program, *subject, *replacement, global_, builtin_regex::kCallBudget));
    }
    auto found = std::make_shared<Found>();
    found->subject = *subject;  // the matches outlive the call's argument
    // The subject now lives in `found`, so any converted copy is released before the search. This
    // keeps only one copy of a large text in memory while Execute runs.
    converted.Clear();
    found->matches = builtin_regex::Execute(*program, found->subject, global_, builtin_regex::kCallBudget);
    // Stored after Execute, but before the collection exists, so every SubMatches sees it.
    found->groups = builtin_regex::GroupCount(*program);
    return AnswerObject(result, Make<MatchCollection>(std::move(found)));
  }

  // Serves Pattern when `flag` is null and one of the booleans otherwise. A put converts the value
  // to `type` first and fails with DISP_E_TYPEMISMATCH if it cannot.
  HRESULT Property(WORD kind, const DISPPARAMS& params, VARIANT* result, VARTYPE type, bool* flag = nullptr) {
    if (IsPut(kind)) {
      Variant value;
      if (!PutValue(params, type, &value)) return DISP_E_TYPEMISMATCH;
      // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
      if (flag) *flag = value.get().boolVal != VARIANT_FALSE;
      else pattern_ = Units(value);
      return S_OK;
    }
    // A kind with neither the get/method bits nor the put bit is refused.
    if (!IsGet(kind)) return DISP_E_MEMBERNOTFOUND;
    return flag ? AnswerBool(result, *flag) : AnswerString(result, pattern_);
  }

  std::u16string pattern_;
  bool ignoreCase_ = false, global_ = false, multiline_ = false;
};

}  // namespace

// Each call gives a fresh object with default settings, its one reference held by the returned
// pointer.
ComPtr<IDispatch> CreateBuiltinRegExp() { return DispatchObject::Make<RegExpObject>(); }
