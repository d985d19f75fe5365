// Starts a program, waits for its Sequora window, counts the window's controls, closes it as
// the title bar's close button would (WM_CLOSE) and waits for the program to end. For the
// check of the packed program: "sequora_window_probe PROGRAM.exe". Prints what it saw;
// exit status 0 when the window came, had controls, and the program ended with status 0.
#include <windows.h>
//
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD process = 0;
  HWND found = nullptr;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner == search->process && IsWindowVisible(window) &&
      std::wstring(name) == L"SequoraMainWindow") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CountControl(HWND, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return TRUE;
}

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count != 2) {
    std::fprintf(stderr, "usage: sequora_window_probe PROGRAM.exe\n");
    return 2;
  }
  std::wstring command = L"\"" + std::wstring(args[1]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(args[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("could not start %s (%lu)\n", Utf8(args[1]).c_str(), GetLastError());
    return 1;
  }
  Search search{process.dwProcessId, nullptr};
  for (int waited = 0; !search.found && waited < 600; ++waited) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
      break;
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  }
  if (!search.found) {
    std::printf("no window within 60 s\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  wchar_t title[64] = {};
  GetWindowTextW(search.found, title, 64);
  int controls = 0;
  EnumChildWindows(search.found, CountControl, reinterpret_cast<LPARAM>(&controls));
  PostMessageW(search.found, WM_CLOSE, 0, 0);
  DWORD status = 1;
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    std::printf("window \"%s\" with %d controls did not close within 30 s\n", Utf8(title).c_str(),
                controls);
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("window \"%s\" with %d controls; closed, exit status %lu\n", Utf8(title).c_str(),
              controls, status);
  return status == 0 && controls > 0 && std::wstring(title) == L"Sequora" ? 0 : 1;
}
