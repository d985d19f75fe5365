#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace sequora {

// What a conversion may say to the user. The window binds showInfo to a modal message box,
// the headless converter to a "title: text" line on standard error, tests to a recorder.
// out and err take one text and end it with a line break.
struct Console {
  std::function<void(const std::string& title, const std::string& text)> showInfo;
  std::function<void(const std::string& text)> out;
  std::function<void(const std::string& text)> err;
};

// Writes UTF-8 text and a line break to stdout or stderr so that a Japanese console shows it.
void WriteConsoleLine(std::FILE* stream, std::string_view utf8text);

// out and err bound to the process's standard streams; showInfo as given.
Console StandardConsole(
    std::function<void(const std::string& title, const std::string& text)> showInfo);

}  // namespace sequora
