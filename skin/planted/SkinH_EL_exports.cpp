// A SkinH_EL.dll that is not ours but exports SkinH_AttachRes in the right convention.
#include <cstdint>

extern "C" __declspec(dllexport) int32_t __stdcall SkinH_AttachRes(const void*, int32_t, const char*, int32_t,
                                                                   int32_t, int32_t) {
  return 0;
}
