#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "cli/job.h"
#include "conversion/failure.h"
#include "conversion/messages.h"
#include "conversion/text_codec.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include "service/win32/editor_link.h"
#endif

namespace {

int Main(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  // argv is in the ANSI code page, which loses Japanese file names: take the wide command line.
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i) {
    const std::wstring_view arg(wide[i]);
    args.push_back(sequora::Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
  }
  LocalFree(wide);
#else
  if (argc > 1)
    args.assign(argv + 1, argv + argc);
#endif
  sequora::Console console =
      sequora::StandardConsole([](const std::string& title, const std::string& text) {
        sequora::WriteConsoleLine(stderr, title + ": " + text);
      });
#ifdef _WIN32
  return sequora::RunCommandLine(args, console, sequora::win32::NativeEditorLink(nullptr));
#else
  return sequora::RunCommandLine(args, console);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Every job reports its own failures; this is the last word on one outside them, which
  // would otherwise end the program with the C++ runtime's English report.
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    sequora::WriteConsoleLine(stderr, sequora::FailureText(e));
  } catch (...) {
    sequora::WriteConsoleLine(stderr, std::string(sequora::texts::kUnknownFailure));
  }
  return 1;
}
