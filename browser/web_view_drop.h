// The web view as an OLE drop target: a link or a piece of text dragged from another program, or a
// file, is navigated to.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <string>

// The address a dragged data object carries: a link (the URL formats), the first file, or the first
// line of its text, without surrounding blanks; empty when it carries none of them.
std::wstring DroppedAddress(IDataObject* data);

// Registers `view` as a drop target; a drop navigates it to DroppedAddress. The registration holds
// the target until RevokeDragDrop. False when the thread has no OLE apartment.
bool RegisterViewDropTarget(HWND view);
