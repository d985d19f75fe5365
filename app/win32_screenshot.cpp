// Shows the window as a user sees it after adding two effects, for the documentation's
// picture, and prints where it is on the screen ("geometry WxH+X+Y") for the capture.
// Runs until the window is closed.
#include <windows.h>
//
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/win32/main_window.h"
#include "ui/window.h"

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  sequora::MyDict dict;
  auto w = sequora::win32::CreateMainWindow(dict);
  // Nobody is there to close a box.
  w->dialogs.showInfo = [](const std::string& title, const std::string& text) {
    sequora::WriteConsoleLine(stderr, title + ": " + text);
  };
  for (const wchar_t* name : {L"座標", L"色調補正"}) {
    SetWindowTextW(sequora::win32::ControlByName(*w, "effectChooser"), name);
    sequora::win32::Press(*w, sequora::Handler::AddEffect);
  }
  if (!w->state.rows.values.empty()) {
    w->state.rows.values.front().movement = "直線移動";
    w->state.rows.values.front().end = "100";
    sequora::win32::ShowState(*w);
  }

  SetWindowPos(w->window, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(w->window, SW_SHOWNORMAL);
  UpdateWindow(w->window);
  RECT r{};
  GetWindowRect(w->window, &r);
  std::printf("geometry %ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  std::fflush(stdout);
  return sequora::win32::RunMessageLoop(*w);
}
