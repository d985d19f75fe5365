#include "ui/config_ini.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <system_error>

#include "conversion/failure.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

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

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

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
  throw std::runtime_error(std::to_string(number) + "行目: " + std::string(reason));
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

}  // namespace

IniFile ParseIni(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    throw std::runtime_error(
        "先頭にバイト順マーク (BOM) があります。BOM なしの UTF-8 で保存してください");
  IniFile ini;
  IniSection* current = nullptr;
  const auto lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    if (!IsValidUtf8(lines[i]))
      LineError(number, "UTF-8 として読めない文字があります");
    const auto line = Trim(lines[i]);
    if (line.empty() || line.front() == '#' || line.front() == ';')
      continue;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      const auto name = line.substr(1, line.size() - 2);
      if (FindSection(ini, name))
        LineError(number, "セクション [" + std::string(name) + "] が二度あります");
      ini.sections.push_back({std::string(name), {}});
      current = &ini.sections.back();
      continue;
    }
    const auto separator = line.find_first_of("=:");
    if (separator == std::string_view::npos)
      LineError(number, "セクションの見出しでもキーの行でもありません (「=」か「:」がありません)");
    const auto key = Trim(line.substr(0, separator));
    const auto value = Trim(line.substr(separator + 1));
    if (key.empty())
      LineError(number, "キーの名前がありません");
    if (!current)
      LineError(number, "最初のセクションより前にキーがあります");
    for (const auto& [existing, unused] : current->keys)
      if (SameKey(existing, key))
        LineError(number, "キー " + std::string(key) + " が同じセクションに二度あります");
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
        throw std::runtime_error("キー " + key + " の値に改行があるため保存できません");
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

void ReadConf(MyDict& dict, const std::filesystem::path& file,
              const std::function<void(const std::string&)>& err) {
  const std::string label = PathToUtf8(file);
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return;
  IniFile ini;
  try {
    ini = ParseIni(ReadFileBytes(file, "設定ファイル"));
  } catch (const std::exception& e) {
    err(label + ": " + FailureText(e) + " (保存されたフォルダは使わずに起動します)");
    return;
  }
  if (!FindSection(ini, kDirectorySection)) {
    err(label + ": セクション [Directory] がありません (保存されたフォルダは使わずに起動します)");
    return;
  }
  const std::array<std::pair<std::string_view, std::string*>, 3> keys{{
      {"RPPDir", &dict.RPPLastDir},
      {"EXODir", &dict.EXOLastDir},
      {"SrcDir", &dict.SrcLastDir},
  }};
  std::string missing;
  for (const auto& [key, field] : keys) {
    if (const auto* value = FindIniValue(ini, kDirectorySection, key)) {
      *field = *value;
    } else {
      missing += missing.empty() ? "" : ", ";
      missing += key;
    }
  }
  if (!missing.empty())
    err(label + ": [Directory] に " + missing +
        " がありません (そのフォルダは保存されたものを使わずに起動します)");
}

void WriteConf(const std::filesystem::path& file, std::string_view key,
               std::string_view chosenPath) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return;
  const std::string label = PathToUtf8(file);
  // A file that cannot be read is not replaced: its content would be lost.
  const std::string bytes = ReadFileBytes(file, "設定ファイル");
  IniFile ini;
  try {
    ini = ParseIni(bytes);
  } catch (const std::exception& e) {
    throw std::runtime_error(label + ": " + FailureText(e) + " (ファイルは変更していません)");
  }
  SetIniValue(ini, kDirectorySection, key, DirectoryPart(chosenPath));
  std::string text;
  try {
    text = FormatIni(ini);
  } catch (const std::exception& e) {
    throw std::runtime_error(label + ": " + FailureText(e) + " (ファイルは変更していません)");
  }
  ReplaceFileAtomically(file, text);
}

}  // namespace sequora
