// DispatchObject: the plumbing of an automation object reached by member name only (no type
// information), for the built-in engine's objects. A subclass lists its members' names and DISPIDs and
// answers calls; unknown names fail with DISP_E_UNKNOWNNAME, as the system's objects do.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "regex/variant.h"
#include "win32/com_unknown.h"
#include "win32/scoped.h"

class DispatchObject : public ComUnknown<IDispatch> {
 public:
  struct Member {
    const wchar_t* name;
    DISPID id;
  };

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT* argumentError) override;

  // A new object of the kind, its one reference owned by the answer.
  template <typename T, typename... Args>
  static ComPtr<IDispatch> Make(Args&&... args) {
    return ComPtr<IDispatch>::Attach(new T(std::forward<Args>(args)...));
  }

 protected:
  explicit DispatchObject(std::initializer_list<Member> members) : members_(members) {}

  // Answers one call; `result` may be null. Exceptions are turned into failures by Invoke.
  virtual HRESULT Call(DISPID id, WORD kind, const DISPPARAMS& params, VARIANT* result) = 0;

  static bool IsGet(WORD kind) { return (kind & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0; }
  static bool IsPut(WORD kind) { return (kind & DISPATCH_PROPERTYPUT) != 0; }
  // The positional argument `k` (0 the first) converted to the type; false when missing or unconvertible.
  static bool Argument(const DISPPARAMS& params, UINT k, VARTYPE type, Variant* out);
  // The positional argument `k` as text: a string argument is read where it is (a big page is not
  // copied), anything else converted into `holder`. Nothing when missing or unconvertible.
  static std::optional<std::u16string_view> TextArgument(const DISPPARAMS& params, UINT k, Variant* holder);
  // The value a property write gives, converted to the type.
  static bool PutValue(const DISPPARAMS& params, VARTYPE type, Variant* out);
  static HRESULT AnswerBool(VARIANT* result, bool value);
  static HRESULT AnswerLong(VARIANT* result, int32_t value);
  static HRESULT AnswerString(VARIANT* result, std::u16string_view value);
  static HRESULT AnswerObject(VARIANT* result, ComPtr<IDispatch> object);

 private:
  std::vector<Member> members_;
};
