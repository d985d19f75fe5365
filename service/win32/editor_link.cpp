#include "service/win32/editor_link.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace sequora::win32 {

namespace {

constexpr wchar_t kMutexName[] = L"GCMZDropsMutex";
constexpr wchar_t kMappingName[] = L"GCMZDrops";

struct CloseHandleOf {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, CloseHandleOf>;

struct UnmapView {
  void operator()(const void* view) const { UnmapViewOfFile(view); }
};
using View = std::unique_ptr<const void, UnmapView>;

}  // namespace

EditorLook LookAtRunningEditor(DWORD waitMs) {
  EditorLook look;
  // Without the mutex there is no extension, or its interface is off.
  const Handle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kMutexName));
  if (!mutex)
    return look;
  const Handle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, kMappingName));
  if (!mapping)
    return look;
  const View view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view)
    return look;
  // An older extension shares a shorter block; what lies beyond it is not read.
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(view.get(), &region, sizeof region) == 0)
    return look;
  const std::size_t size = std::min<std::size_t>(region.RegionSize, kEditorBlockSize);

  const DWORD waited = WaitForSingleObject(mutex.get(), waitMs);
  // An editor that ended while holding the lock leaves it abandoned, and it is ours then.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    look.seen = EditorSeen::Busy;
    return look;
  }
  std::vector<unsigned char> bytes(size);
  std::copy_n(static_cast<const unsigned char*>(view.get()), size, bytes.begin());
  ReleaseMutex(mutex.get());
  look.seen = EditorSeen::Seen;
  look.block = ReadEditorBlock(bytes);
  return look;
}

EditorAnswer SendToEditorWindow(const EditorBlock& block, const EditorRequest& request, HWND sender,
                                int timeoutMs) {
  // Window handles are shared between 32- and 64-bit programs as sign-extended 32-bit values.
  const HWND target = static_cast<HWND>(LongToHandle(static_cast<LONG>(block.window)));
  if (block.window == 0 || !IsWindow(target))
    return EditorAnswer::NoAnswer;
  COPYDATASTRUCT data{};
  data.dwData = request.kind;
  data.cbData = static_cast<DWORD>(request.bytes.size());
  data.lpData = const_cast<char*>(request.bytes.data());
  DWORD_PTR answer = 0;
  // SMTO_ABORTIFHUNG: a hung editor answers at once with a failure rather than at the end.
  const LRESULT delivered = SendMessageTimeoutW(
      target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data),
      SMTO_NORMAL | SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, static_cast<UINT>(std::max(timeoutMs, 0)),
      &answer);
  if (delivered == 0)
    return EditorAnswer::NoAnswer;
  return answer != 0 ? EditorAnswer::Accepted : EditorAnswer::Refused;
}

EditorLink NativeEditorLink(const HWND* sender, int timeoutMs) {
  EditorLink link;
  link.timeoutMs = timeoutMs;
  link.look = [] { return LookAtRunningEditor(); };
  link.send = [sender, timeoutMs](const EditorBlock& block, const EditorRequest& request) {
    return SendToEditorWindow(block, request, sender != nullptr ? *sender : nullptr, timeoutMs);
  };
  return link;
}

}  // namespace sequora::win32
