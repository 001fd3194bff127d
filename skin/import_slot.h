// Import slots for functions the program binds through the external function table (external_functions.h)
// instead of by the executable's import table.
//
// Code compiled against a library's header calls a __declspec(dllimport) function through its import
// slot, __imp__Name@bytes. IMPORT_SLOT(Name, bytes) defines that slot, holding CallName, a function of
// the same type that calls the function's row of the table; the linker finds the slot here since no
// import library of that library is linked. A wrong byte count leaves the caller's slot undefined, so
// the program does not link.
#pragma once

#define IMPORT_SLOT(name, argumentBytes) \
  extern "C" decltype(&name) const name##Slot asm("__imp__" #name "@" #argumentBytes) = Call##name
