// IUnknown for an object of one interface that lives on the heap and deletes itself with its last
// reference (created holding one reference, for ComPtr::Attach).
#pragma once

#include <unknwn.h>

#include <atomic>

template <typename Interface>
class ComUnknown : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown && iid != __uuidof(Interface)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComUnknown() = default;
  virtual ~ComUnknown() = default;

 private:
  std::atomic<ULONG> references_{1};
};
