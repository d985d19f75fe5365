// Shows the window as a user sees it after adding effects, for the documentation's picture,
// and prints where it is on the screen ("geometry WxH+X+Y") for the capture. Runs until the
// window is closed.
// Usage: sequora-screenshot [--screen] [--texts] [--project FILE.rpp] [EFFECT ...]
// What it shows is StagePicture's (ui/program.h). The window stands at 20, 20 for the usual
// picture; with --screen or other effects at the screen's top left.
#include <windows.h>
//
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/program.h"
#include "ui/win32/main_window.h"
#include "ui/win32/text.h"
#include "ui/window.h"

int main() {
  return sequora::RunProgram([] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // The arguments as UTF-8, from the wide command line: the narrow one would pass through
    // the ANSI code page.
    std::vector<std::string> args;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
      for (int i = 1; i < count; ++i)
        args.push_back(sequora::win32::Narrow(wide[i]));
      LocalFree(wide);
    }
    const auto request = sequora::ReadPictureRequest(args, 0);
    if (!request) {
      sequora::WriteConsoleLine(stderr, "使い方: sequora-screenshot " +
                                            std::string(sequora::kPictureOptions) + " [効果 ...]");
      return 2;
    }

    sequora::MyDict dict;
    auto w = sequora::win32::CreateMainWindow(dict);
    // Nobody is there to close a box.
    w->dialogs.showInfo = [](const std::string& title, const std::string& text) {
      sequora::WriteConsoleLine(stderr, title + ": " + text);
    };
    sequora::StagePicture(w->state, w->dialogs, *request, std::filesystem::temp_directory_path());
    sequora::win32::ShowState(*w);

    const int at = request->effects.empty() && !request->wholeScreen ? 20 : 0;
    SetWindowPos(w->window, nullptr, at, at, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(w->window, SW_SHOWNORMAL);
    UpdateWindow(w->window);
    RECT r{};
    GetWindowRect(w->window, &r);
    std::printf("geometry %ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    std::fflush(stdout);
    return sequora::win32::RunMessageLoop(*w);
  });
}
