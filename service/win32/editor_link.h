#pragma once

#include <windows.h>

#include "service/editor.h"

// The running editor through its drop extension's named objects: the block read under its
// mutex, a request handed to its message window with WM_COPYDATA.
namespace sequora::win32 {

// AviUtl2's extension puts the objects on the timeline before it answers.
inline constexpr int kSendTimeoutMs = 5000;
// Reading the block is a copy of a few hundred bytes; an editor that holds the lock longer
// is busy, and the window must not wait for it.
inline constexpr DWORD kBlockWaitMs = 200;

// What runs now.
EditorLook LookAtRunningEditor(DWORD waitMs = kBlockWaitMs);
// The request to the extension's window named in the block; sender is the WM_COPYDATA's
// window (may be null).
EditorAnswer SendToEditorWindow(const EditorBlock& block, const EditorRequest& request, HWND sender,
                                int timeoutMs);

// The link of a program: *sender is read at each send (the window may be created after the
// link), null for none.
EditorLink NativeEditorLink(const HWND* sender, int timeoutMs = kSendTimeoutMs);

}  // namespace sequora::win32
