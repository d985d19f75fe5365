// The config.ini reader and writer. Whatever a hand-edited file holds, reading it either
// fails with a well-formed message or gives sections that the writer stores and the reader
// reads back unchanged: the same sections, keys (in lower case) and values, and the same
// text when stored again. The input may carry a chosen file after a NUL byte; its directory
// is stored as the browse buttons store it and must be read back as stored (less the blanks
// around it, which the dialect drops).
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "service/config_ini.h"

namespace {

using sequora::IniFile;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\f\v";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Stores and reads back: everything must survive, keys in lower case.
void CheckRoundTrip(const IniFile& ini) {
  const std::string stored = sequora::FormatIni(ini);
  // The reader must take what the writer stored: a throw here is a finding.
  const IniFile read = sequora::ParseIni(stored);
  SEQUORA_FUZZ_CHECK(read.sections.size() == ini.sections.size());
  for (std::size_t s = 0; s < ini.sections.size(); ++s) {
    const auto& before = ini.sections[s];
    const auto& after = read.sections[s];
    SEQUORA_FUZZ_CHECK(after.name == before.name);
    SEQUORA_FUZZ_CHECK(after.keys.size() == before.keys.size());
    for (std::size_t k = 0; k < before.keys.size(); ++k) {
      SEQUORA_FUZZ_CHECK(after.keys[k].first == Lower(before.keys[k].first));
      SEQUORA_FUZZ_CHECK(after.keys[k].second == before.keys[k].second);
    }
  }
  SEQUORA_FUZZ_CHECK(sequora::FormatIni(read) == stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = sequora::fuzz::AsText(data, size);
  std::string_view chosen;
  const bool storesADirectory = text.find('\0') != std::string_view::npos;
  if (storesADirectory) {
    chosen = text.substr(text.find('\0') + 1);
    text = text.substr(0, text.find('\0'));
  }

  IniFile ini;
  try {
    ini = sequora::ParseIni(text);
  } catch (const std::runtime_error& e) {
    SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(e.what()));
    return 0;
  }
  CheckRoundTrip(ini);
  if (!storesADirectory || !sequora::fuzz::StrictUtf8(chosen))
    return 0;

  // As a browse button stores the folder of the chosen file.
  const std::string directory = sequora::DirectoryPart(chosen);
  SEQUORA_FUZZ_CHECK(chosen.starts_with(directory));
  static constexpr const char* kKeys[] = {"RPPDir", "EXODir", "SrcDir"};
  const char* key = kKeys[chosen.size() % 3];
  sequora::SetIniValue(ini, "Directory", key, directory);
  if (directory.find_first_of("\r\n") != std::string::npos) {
    bool refused = false;
    try {
      sequora::FormatIni(ini);
    } catch (const std::runtime_error&) {
      refused = true;
    }
    SEQUORA_FUZZ_CHECK(refused);
    return 0;
  }
  const IniFile read = sequora::ParseIni(sequora::FormatIni(ini));
  const std::string* value = sequora::FindIniValue(read, "Directory", key);
  SEQUORA_FUZZ_CHECK(value != nullptr && *value == TrimBlanks(directory));
  return 0;
}
