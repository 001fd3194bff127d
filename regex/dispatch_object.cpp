/*
 * Implements the IDispatch plumbing shared by the engine's objects. Names resolve
 * case-insensitively against the subclass's member list. Invoke rejects DISPIDs not on that list,
 * sets the result to Empty and hands the call to the subclass's Call, turning C++ exceptions into
 * HRESULTs. Static helpers read positional arguments in caller order and write typed results.
 */
#include "regex/dispatch_object.h"

#include <new>
#include <stdexcept>

STDMETHODIMP DispatchObject::GetTypeInfoCount(UINT* count) {
  // There is no type information, so callers can only bind by name through GetIDsOfNames.
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  for (UINT k = 0; k < count; ++k) ids[k] = DISPID_UNKNOWN;
  // Every slot is already DISPID_UNKNOWN, so a request that also names arguments fails with
  // nothing resolved.
  if (count > 1 || !names[0]) return DISP_E_UNKNOWNNAME;  // no member takes named arguments
  for (const Member& member : members_) {
    // The comparison ignores case, so "pattern" and "PATTERN" both resolve to the Pattern member.
    if (_wcsicmp(member.name, names[0]) == 0) {
      ids[0] = member.id;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO*, UINT* argumentError) {
  if (argumentError) *argumentError = 0;
  if (!params) return E_INVALIDARG;
  bool known = false;
  for (const Member& member : members_) known = known || member.id == id;
  if (!known) return DISP_E_MEMBERNOTFOUND;
  // The result starts as VT_EMPTY, so a Call that writes nothing answers Empty.
  if (result) VariantInit(result);
  try {
    return Call(id, kind, *params, result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

bool DispatchObject::Argument(const DISPPARAMS& params, UINT k, VARTYPE type, Variant* out) {
  const UINT positional = params.cArgs - params.cNamedArgs;
  if (k >= positional) return false;
  // Invoke hands positional arguments last to first, after the named ones.
  VARIANT* source = &params.rgvarg[params.cArgs - 1 - k];
  // With two positional arguments, k = 0 reads rgvarg[1] and k = 1 reads rgvarg[0]. The converted
  // copy is owned by `out`.
  return SUCCEEDED(VariantChangeType(out->put(), source, 0, type));
}

std::optional<std::u16string_view> DispatchObject::TextArgument(const DISPPARAMS& params, UINT k, Variant* holder) {
  const UINT positional = params.cArgs - params.cNamedArgs;
  if (k >= positional) return std::nullopt;
  const VARIANT& source = params.rgvarg[params.cArgs - 1 - k];
  BSTR text = nullptr;
  // A BSTR, by value or by reference, is viewed in place. Only other types are converted into
  // `holder`, which the caller must keep alive while the view is used.
  if (source.vt == VT_BSTR) {
    text = source.bstrVal;
  } else if (source.vt == (VT_BSTR | VT_BYREF) && source.pbstrVal) {
    text = *source.pbstrVal;
  } else if (Argument(params, k, VT_BSTR, holder)) {
    text = holder->get().bstrVal;
  } else {
    return std::nullopt;
  }
  // A null BSTR becomes an empty view.
  return std::u16string_view(reinterpret_cast<const char16_t*>(text), text ? SysStringLen(text) : 0u);
}

bool DispatchObject::PutValue(const DISPPARAMS& params, VARTYPE type, Variant* out) {
  // A property put carries its value in rgvarg[0], the last argument in caller order.
  return params.cArgs >= 1 && SUCCEEDED(VariantChangeType(out->put(), &params.rgvarg[0], 0, type));
}

HRESULT DispatchObject::AnswerBool(VARIANT* result, bool value) {
  if (result) {
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return S_OK;
}

HRESULT DispatchObject::AnswerLong(VARIANT* result, int32_t value) {
  if (result) {
    result->vt = VT_I4;
    result->lVal = value;
  }
  return S_OK;
}

HRESULT DispatchObject::AnswerString(VARIANT* result, std::u16string_view value) {
  // With no place to answer, nothing is allocated.
  if (!result) return S_OK;
  BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()), static_cast<UINT>(value.size()));
  // SysAllocStringLen returns null only when it cannot allocate.
  if (!text) return E_OUTOFMEMORY;
  result->vt = VT_BSTR;
  result->bstrVal = text;  // the caller's now
  return S_OK;
}

HRESULT DispatchObject::AnswerObject(VARIANT* result, ComPtr<IDispatch> object) {
  if (result) {
    result->vt = VT_DISPATCH;
    // detach hands over the reference, so it is not released when `object` goes out of scope.
    result->pdispVal = object.detach();  // the caller's reference now
  }
  return S_OK;
}
