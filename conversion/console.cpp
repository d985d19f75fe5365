#include "conversion/console.h"

#include "conversion/text_codec.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <string>

namespace sequora {

#ifdef _WIN32
namespace {
// A real console shows UTF-16 through WriteConsoleW whatever its code page; a redirected
// stream gets the UTF-8 bytes unchanged so that files and pipes stay UTF-8.
bool WriteToWindowsConsole(std::FILE* stream, std::string_view text) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
    return false;
  if (text.empty())
    return true;
  const std::u16string wide = Utf8ToUtf16(text);
  std::fflush(stream);
  DWORD written = 0;
  return WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(wide.data()),
                       static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
}
}  // namespace
#endif

void WriteConsoleLine(std::FILE* stream, std::string_view utf8text) {
  std::string line(utf8text);
  line += '\n';
#ifdef _WIN32
  if (WriteToWindowsConsole(stream, line))
    return;
  // Redirected, the bytes are those of every other system: text mode would turn LF into CR LF.
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
#endif
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

Console StandardConsole(
    std::function<void(const std::string& title, const std::string& text)> showInfo) {
  Console console;
  console.showInfo = std::move(showInfo);
  console.out = [](const std::string& text) { WriteConsoleLine(stdout, text); };
  console.err = [](const std::string& text) { WriteConsoleLine(stderr, text); };
  return console;
}

}  // namespace sequora
