#pragma once

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// The platform's own file dialogs and message box, spoken to in UTF-8. Each is modal to owner.
namespace sequora::win32 {

// A file type's patterns as Windows' dialogs take them: blanks between patterns become ";",
// and "*" becomes "*.*", Windows' word for every file.
std::wstring DialogPattern(std::string_view pattern);

// The folder a dialog opens in: separators made Windows', a relative folder taken from the
// working directory, and the working directory itself for an empty one.
std::wstring DialogFolder(std::string_view dir);

// A file type that a dialog offers: its name and its patterns.
struct DialogType {
  std::string_view name;
  std::string_view pattern;
};

// The chosen file's full path, or an empty text when the user cancelled. An empty title
// leaves the platform's own. No extension is added to a typed name. Throws
// std::runtime_error when the dialog cannot be shown.
// The open dialog offers the one file type typeName for pattern.
std::string OpenFileDialog(HWND owner, std::string_view title, std::string_view typeName,
                           std::string_view pattern, std::string_view dir);
// The save dialog offers types and also tells which of them (from 0) was selected.
std::string SaveFileDialog(HWND owner, std::string_view title, std::span<const DialogType> types,
                           std::string_view dir, std::size_t& chosenType);

void ShowMessageBox(HWND owner, std::string_view title, std::string_view text);

}  // namespace sequora::win32
