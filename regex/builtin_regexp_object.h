// The built-in engine behind the automation members of VBScript.RegExp that the program uses: the
// object's IgnoreCase, Multiline, Global, Pattern, Execute, Replace and Test; the match collection's
// Count and Item; a match's Value, FirstIndex, Length and SubMatches; the sub-matches' Count and Item
// (Empty for a group that took part in no match). Any other name fails as on the system's object.
// A refused pattern makes Execute, Replace and Test fail.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "win32/scoped.h"

ComPtr<IDispatch> CreateBuiltinRegExp();
