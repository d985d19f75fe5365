// The program on Windows: the native window. A console program, as on every system, so that
// its diagnostics reach the console it was started from (or one of its own).
#include <windows.h>
//
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "conversion/console.h"
#include "conversion/paths.h"
#include "conversion/settings.h"
#include "service/config_ini.h"
#include "ui/program.h"
#include "ui/win32/main_window.h"

namespace {

// The folder that holds the program, where the dialogs start until config.ini says otherwise.
std::string ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return sequora::PathToUtf8(std::filesystem::path(path).parent_path());
}

}  // namespace

int main() {
  // The file dialogs are COM objects of this, the window's, thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const int status = sequora::RunProgram([] {
    sequora::MyDict dict = sequora::StartingSettings(
        ProgramDirectory(),
        [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });

    auto window = sequora::win32::CreateMainWindow(dict);
    ShowWindow(window->window, SW_SHOWDEFAULT);
    UpdateWindow(window->window);
    return sequora::win32::RunMessageLoop(*window);
  });
  if (SUCCEEDED(com))
    CoUninitialize();
  return status;
}
