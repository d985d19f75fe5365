// Shows the window as a user sees it after adding effects, for the documentation's picture,
// and prints where it is on the screen ("geometry WxH+X+Y") for the capture. Runs until the
// window is closed.
// Usage: sequora-screenshot [--project FILE.rpp] [EFFECT ...]
// Without effects it adds 座標 (its X moving 直線移動 to 100) and 色調補正, at 20, 20; with
// effects the window stands at the screen's top left. With --project the project is entered,
// an object file in the temporary folder beside it, and 確認 pressed: the overview shows.
#include <windows.h>
//
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/win32/main_window.h"
#include "ui/win32/text.h"
#include "ui/window.h"

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  // The effects as UTF-8, from the wide command line: the narrow one would pass through the
  // ANSI code page.
  std::vector<std::string> effects;
  int count = 0;
  if (wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i)
      effects.push_back(sequora::win32::Narrow(args[i]));
    LocalFree(args);
  }
  std::string project;
  if (effects.size() >= 2 && effects.front() == "--project") {
    project = effects[1];
    effects.erase(effects.begin(), effects.begin() + 2);
  }
  const bool usual = effects.empty();
  if (usual)
    effects = {"座標", "色調補正"};

  sequora::MyDict dict;
  auto w = sequora::win32::CreateMainWindow(dict);
  // Nobody is there to close a box.
  w->dialogs.showInfo = [](const std::string& title, const std::string& text) {
    sequora::WriteConsoleLine(stderr, title + ": " + text);
  };
  for (const std::string& name : effects) {
    SetWindowTextW(sequora::win32::ControlByName(*w, "effectChooser"),
                   sequora::win32::Widen(name).c_str());
    sequora::win32::Press(*w, sequora::Handler::AddEffect);
  }
  if (usual && !w->state.rows.values.empty()) {
    w->state.rows.values.front().movement = "直線移動";
    w->state.rows.values.front().end = "100";
    sequora::win32::ShowState(*w);
  }
  if (!project.empty()) {
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    std::string name = project.substr(project.find_last_of("\\/") + 1);
    name = name.substr(0, name.find_last_of('.')) + ".exo";
    SetWindowTextW(sequora::win32::ControlByName(*w, "RPPPath"),
                   sequora::win32::Widen(project).c_str());
    SetWindowTextW(sequora::win32::ControlByName(*w, "EXOPath"),
                   (temporary + sequora::win32::Widen(name)).c_str());
    sequora::win32::Press(*w, sequora::Handler::Check);
  }

  const int at = usual ? 20 : 0;
  SetWindowPos(w->window, nullptr, at, at, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(w->window, SW_SHOWNORMAL);
  UpdateWindow(w->window);
  RECT r{};
  GetWindowRect(w->window, &r);
  std::printf("geometry %ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  std::fflush(stdout);
  return sequora::win32::RunMessageLoop(*w);
}
