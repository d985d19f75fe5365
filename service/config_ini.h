#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/settings.h"

// The remembered directories of the file dialogs and the small INI dialect of "config.ini".
// Kept free of Qt so that the reader and writer can be fuzzed and tested on their own.
namespace sequora {

struct IniSection {
  std::string name;
  // Keys as read; they are compared without regard to ASCII case and written in lower case.
  std::vector<std::pair<std::string, std::string>> keys;
};

struct IniFile {
  std::vector<IniSection> sections;
};

// Reads the dialect: "[name]" opens a section (names compared exactly); "key = value" or
// "key: value" split at the first "=" or ":", both sides trimmed of blanks; lines whose first
// non-blank character is "#" or ";" are comments; empty lines are ignored. LF, CR LF and a
// lone CR end lines. Values are taken literally: no "%" interpolation, no continuation lines,
// and "DEFAULT" is a section like any other.
// Throws std::runtime_error naming the line when the text is not valid UTF-8, starts with a
// byte-order mark, has a key before the first section, a line that is neither section, key nor
// comment, an empty key or section name, or a section or key given twice.
IniFile ParseIni(std::string_view text);

// The whole file as it is stored: per section its header, "key = value" lines with the key in
// lower case, and an empty line; CR LF line ends. Comments are not kept.
// Throws std::runtime_error for a value holding a line break, which could not be read back.
std::string FormatIni(const IniFile& ini);

const std::string* FindIniValue(const IniFile& ini, std::string_view section, std::string_view key);
// Sets the key, adding it last in its section and the section last in the file when missing.
void SetIniValue(IniFile& ini, std::string_view section, std::string_view key, std::string value);

// The directory part of a path by Windows rules: "/" and "\" both separate; trailing
// separators are dropped except the one of a root; a drive ("C:") or a UNC share
// ("//server/share") is kept. C:/music//song.rpp -> C:/music, C:/song.rpp -> C:/,
// C:song.rpp -> C:, song.rpp -> "".
std::string DirectoryPart(std::string_view path);

// Sets RPPLastDir, EXOLastDir and SrcLastDir from the section "Directory" of the file when it
// exists; a key that is missing (its dialog was never used) leaves its directory as it was.
// Never fails: a file that cannot be read or parsed, or lacks the section, leaves the
// directories as they were and reports the problem as one line on err.
void ReadConf(MyDict& dict, const std::filesystem::path& file,
              const std::function<void(const std::string&)>& err);

// The settings a window program starts with: the window's first values, the dialogs
// starting in programDir (the folder that holds the program) until config.ini, read from the
// working directory, says otherwise; its problems go to err. Both window programs start so.
MyDict StartingSettings(const std::string& programDir,
                        const std::function<void(const std::string&)>& err);

// Stores the directory part of chosenPath under key ("RPPDir", "EXODir" or "SrcDir") of the
// section "Directory", adding the section when missing, and rewrites the file, through a
// temporary file beside it, or in place where the folder takes no new file. A file that does
// not exist yet is created with the section and that key. Throws std::runtime_error, leaving
// the file as it was, when it cannot be read, parsed or written, or may not be written (a
// read-only file is never replaced).
void WriteConf(const std::filesystem::path& file, std::string_view key,
               std::string_view chosenPath);

}  // namespace sequora
