#include "conversion/effect_import.h"

#include <algorithm>

#include "conversion/exo_text.h"
#include "conversion/lines.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

constexpr std::string_view kExpectedFirstLine = "[0.1]\n";
constexpr std::string_view kWarningTitle = texts::kErrorTitle;
constexpr std::string_view kWarningText = texts::kEffectFileProblem;
constexpr std::size_t kScriptHexWidth = 4096;

}  // namespace

EffectFile ParseEffectFile(std::string_view bytes) {
  EffectFile file;
  const std::string text = DecodeUtf8Lossy(bytes);
  for (std::size_t pos = 0; pos < text.size();) {
    const LineSpan span = LineAt(text, pos);
    std::string line = text.substr(span.begin, span.end - span.begin);
    if (span.hasEnd)
      line += '\n';
    file.lines.push_back(std::move(line));
    pos = span.next;
  }

  // Every line up to the first header draws the warning, unless it is that exact header.
  bool headerSeen = false;
  file.pieces.emplace_back();
  for (const std::string& line : file.lines) {
    if (!headerSeen && line != kExpectedFirstLine) {
      file.warnedLines.push_back(line.back() == '\n' ? line.substr(0, line.size() - 1) : line);
    }
    if (line.front() == '[') {
      headerSeen = true;
      file.pieces.emplace_back();
    } else {
      file.pieces.back() += line;
    }
  }
  return file;
}

EffectFile ReadEffectFile(const std::string& path) {
  return ParseEffectFile(ReadFileBytes(PathFromUtf8(path), texts::kEffectFile));
}

void WarnAboutEffectFile(const EffectFile& file, const Console& console) {
  for (const std::string& line : file.warnedLines) {
    console.out(line);
    console.showInfo(std::string(kWarningTitle), std::string(kWarningText));
  }
}

std::int64_t AppendImportedSections(ObjectTemplate& object, const EffectFile& file,
                                    std::size_t effectCount) {
  object.Text("\n");
  object.Text(file.pieces.front());
  std::int64_t k = static_cast<std::int64_t>(effectCount) + 1;
  for (std::size_t c = 1; c < file.pieces.size(); ++c) {
    object.Text("[");
    object.Number(Slot::Index);
    object.Text(".");
    AppendNumber(object.literals.back(), k++);
    object.Text("]\n");
    object.Text(file.pieces[c]);
  }
  return static_cast<std::int64_t>(file.pieces.size()) - 1;
}

ImportedSections LoadEffectFromFile(const EffectFile& file, std::int64_t n, std::size_t effectCount,
                                    const Console& console) {
  WarnAboutEffectFile(file, console);
  ObjectTemplate object;
  const std::int64_t count = AppendImportedSections(object, file, effectCount);
  return {Filled(object, {n}), count};
}

std::string ScriptHex(std::string_view script) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::u16string units = Utf8ToUtf16(script);
  std::string hex;
  hex.reserve(std::max(units.size() * 4, kScriptHexWidth));
  for (char16_t unit : units) {
    for (unsigned byte : {unit & 0xFFu, (unit >> 8) & 0xFFu}) {
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 0xF];
    }
  }
  if (hex.size() < kScriptHexWidth)
    hex.append(kScriptHexWidth - hex.size(), '0');
  return hex;
}

void AppendScriptControlSection(ObjectTemplate& object, std::string_view hex, std::int64_t k) {
  object.SectionHeader(k);
  AppendScriptControlBody(object, hex);
}

void AppendScriptControlBody(ObjectTemplate& object, std::string_view hex) {
  object.Text("\n_name=スクリプト制御\ntext=");
  object.Text(hex);
}

std::string AddScriptControl(std::string_view script, std::int64_t n, std::int64_t k,
                             const Console& console) {
  console.out(std::string(script));
  ObjectTemplate object;
  AppendScriptControlSection(object, ScriptHex(script), k);
  return Filled(object, {n});
}

}  // namespace sequora
