#include "service/config_ini.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "conversion/ascii.h"
#include "conversion/failure.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace sequora {

namespace {

constexpr std::string_view kBlanks = " \t\f\v";
constexpr std::string_view kDirectorySection = "Directory";

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

using sequora::AsciiLower;

std::string AsciiLower(std::string_view s) {
  std::string result(s);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char c) { return AsciiLower(c); });
  return result;
}

bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// LF, CR LF and a lone CR each end a line; the ends are not kept.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

[[noreturn]] void LineError(std::size_t number, std::string_view reason) {
  throw std::runtime_error(texts::IniLine(number, reason));
}

IniSection* FindSection(IniFile& ini, std::string_view name) {
  for (auto& section : ini.sections)
    if (section.name == name)
      return &section;
  return nullptr;
}

const IniSection* FindSection(const IniFile& ini, std::string_view name) {
  for (const auto& section : ini.sections)
    if (section.name == name)
      return &section;
  return nullptr;
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Bytes taken by the first UTF-8 character; a drive letter may be any character.
std::size_t FirstCharLength(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 1;
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  return std::min(length, s.size());
}

// Length of the drive: "C:" or a UNC share "//server/share"; 0 when there is none.
std::size_t DriveLength(std::string_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    if (path.size() > 2 && IsSeparator(path[2]))
      return 0;
    const auto isSep = [](char c) { return IsSeparator(c); };
    const auto serverEnd = std::find_if(path.begin() + 2, path.end(), isSep);
    if (serverEnd == path.end())
      return 0;
    const auto shareEnd = std::find_if(serverEnd + 1, path.end(), isSep);
    if (shareEnd == serverEnd + 1)
      return 0;
    return static_cast<std::size_t>(shareEnd - path.begin());
  }
  if (path.empty())
    return 0;
  const auto first = FirstCharLength(path);
  return (path.size() > first && path[first] == ':') ? first + 1 : 0;
}

using texts::Quoted;

// Whether the file may not be written: no write permission at all (on Windows the read-only
// attribute, which std::filesystem shows as the permissions), or none for this user.
bool IsReadOnly(const std::filesystem::path& file, std::filesystem::file_status status) {
  using std::filesystem::perms;
  if ((status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) ==
      perms::none)
    return true;
#ifdef _WIN32
  (void)file;
  return false;
#else
  // The permissions alone do not say whose they are; root may write them all.
  return access(file.c_str(), W_OK) != 0;
#endif
}

bool WriteInPlace(const std::filesystem::path& file, std::string_view text) {
#ifdef _WIN32
  std::FILE* out = _wfopen(file.c_str(), L"r+b");
#else
  std::FILE* out = std::fopen(file.c_str(), "r+b");
#endif
  if (out == nullptr)
    return false;
  bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size();
  written = std::fflush(out) == 0 && written;
  written = std::fclose(out) == 0 && written;
  std::error_code ec;
  if (written)
    std::filesystem::resize_file(file, text.size(), ec);
  return written && !ec;
}

// config.ini is replaced through a temporary file beside it, so that it is whole or as it was.
// A folder that takes no new file (a program folder the user may not write, holding a
// config.ini they may) leaves only rewriting the file itself; should that fail, the old text
// is written back.
bool RewriteInPlace(const std::filesystem::path& file, std::string_view text,
                    std::string_view old) {
  if (WriteInPlace(file, text))
    return true;
  WriteInPlace(file, old);
  return false;
}

}  // namespace

IniFile ParseIni(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    throw std::runtime_error(std::string(texts::kIniHasBom));
  IniFile ini;
  IniSection* current = nullptr;
  const auto lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    if (!IsValidUtf8(lines[i]))
      LineError(number, texts::kIniNotUtf8);
    const auto line = Trim(lines[i]);
    if (line.empty() || line.front() == '#' || line.front() == ';')
      continue;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      const auto name = line.substr(1, line.size() - 2);
      if (FindSection(ini, name))
        LineError(number, texts::IniSectionTwice(name));
      ini.sections.push_back({std::string(name), {}});
      current = &ini.sections.back();
      continue;
    }
    const auto separator = line.find_first_of("=:");
    if (separator == std::string_view::npos)
      LineError(number, texts::kIniNotALine);
    const auto key = Trim(line.substr(0, separator));
    const auto value = Trim(line.substr(separator + 1));
    if (key.empty())
      LineError(number, texts::kIniNoKeyName);
    if (!current)
      LineError(number, texts::kIniKeyBeforeSection);
    for (const auto& [existing, unused] : current->keys)
      if (SameKey(existing, key))
        LineError(number, texts::IniKeyTwice(key));
    current->keys.emplace_back(std::string(key), std::string(value));
  }
  return ini;
}

std::string FormatIni(const IniFile& ini) {
  std::string text;
  for (const auto& section : ini.sections) {
    text += "[" + section.name + "]\r\n";
    for (const auto& [key, value] : section.keys) {
      if (value.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error(texts::IniValueHasLineBreak(key));
      text += AsciiLower(key) + " = " + value + "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

const std::string* FindIniValue(const IniFile& ini, std::string_view section,
                                std::string_view key) {
  const auto* found = FindSection(ini, section);
  if (!found)
    return nullptr;
  for (const auto& [name, value] : found->keys)
    if (SameKey(name, key))
      return &value;
  return nullptr;
}

void SetIniValue(IniFile& ini, std::string_view section, std::string_view key, std::string value) {
  auto* found = FindSection(ini, section);
  if (!found) {
    ini.sections.push_back({std::string(section), {}});
    found = &ini.sections.back();
  }
  for (auto& [name, existing] : found->keys) {
    if (SameKey(name, key)) {
      existing = std::move(value);
      return;
    }
  }
  found->keys.emplace_back(std::string(key), std::move(value));
}

std::string DirectoryPart(std::string_view path) {
  const auto driveLength = DriveLength(path);
  const auto drive = path.substr(0, driveLength);
  const auto rest = path.substr(driveLength);
  auto end = rest.size();
  while (end > 0 && !IsSeparator(rest[end - 1]))
    --end;
  auto head = rest.substr(0, end);
  auto trimmed = head;
  while (!trimmed.empty() && IsSeparator(trimmed.back()))
    trimmed.remove_suffix(1);
  // A root keeps its separator.
  if (trimmed.empty())
    trimmed = head;
  return std::string(drive) + std::string(trimmed);
}

MyDict StartingSettings(const std::string& programDir,
                        const std::function<void(const std::string&)>& err) {
  MyDict dict;
  dict.RPPLastDir = programDir;
  dict.EXOLastDir = programDir;
  dict.SrcLastDir = programDir;
  ReadConf(dict, "config.ini", err);
  return dict;
}

void ReadConf(MyDict& dict, const std::filesystem::path& file,
              const std::function<void(const std::string&)>& err) {
  const std::string label = PathToUtf8(file);
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return;
  IniFile ini;
  try {
    ini = ParseIni(ReadFileBytes(file, texts::kSettingsFile));
  } catch (const std::exception& e) {
    err(texts::IniNotUsed(label, FailureText(e)));
    return;
  }
  if (!FindSection(ini, kDirectorySection)) {
    err(texts::IniNotUsed(label, texts::IniSectionMissing(kDirectorySection)));
    return;
  }
  const std::array<std::pair<std::string_view, std::string*>, 3> keys{{
      {"RPPDir", &dict.RPPLastDir},
      {"EXODir", &dict.EXOLastDir},
      {"SrcDir", &dict.SrcLastDir},
  }};
  // A key is stored when its dialog is first used: one that is missing was never chosen.
  for (const auto& [key, field] : keys)
    if (const auto* value = FindIniValue(ini, kDirectorySection, key))
      *field = *value;
}

void WriteConf(const std::filesystem::path& file, std::string_view key,
               std::string_view chosenPath) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  const bool exists = status.type() != std::filesystem::file_type::not_found;
  const std::string label = PathToUtf8(file);
  // A file that cannot be read is not replaced: its content would be lost. Nor is one that
  // may not be written, which the rename of a new file over it would replace all the same.
  if (exists && std::filesystem::is_regular_file(status) && IsReadOnly(file, status))
    throw std::runtime_error(texts::IniReadOnly(texts::kSettingsFile, label));
  const std::string bytes = exists ? ReadFileBytes(file, texts::kSettingsFile) : std::string();
  IniFile ini;
  try {
    ini = ParseIni(bytes);
  } catch (const std::exception& e) {
    throw std::runtime_error(texts::IniLeftUnchanged(label, FailureText(e)));
  }
  SetIniValue(ini, kDirectorySection, key, DirectoryPart(chosenPath));
  std::string text;
  try {
    text = FormatIni(ini);
  } catch (const std::exception& e) {
    throw std::runtime_error(texts::IniLeftUnchanged(label, FailureText(e)));
  }
  try {
    ReplaceFileAtomically(file, text, texts::kSettingsFile);
  } catch (const std::exception&) {
    if (!exists || !RewriteInPlace(file, text, bytes))
      throw;
  }
}

}  // namespace sequora
