#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/exo_text.h"

namespace sequora {

// An effect file, decoded as UTF-8 with replacement (a byte-order mark stays as U+FEFF) and
// split into lines that keep their end as one LF (the last line may have none).
struct EffectFile {
  std::vector<std::string> lines;
  // Derived once, since the same file is imported into every object: the text between
  // section headers (one more piece than headers) and the lines that draw the warning.
  std::vector<std::string> pieces;
  std::vector<std::string> warnedLines;
};

EffectFile ParseEffectFile(std::string_view bytes);
// Throws std::runtime_error when the file cannot be read.
EffectFile ReadEffectFile(const std::string& path);

struct ImportedSections {
  std::string text;    // begins with a line break
  std::int64_t count;  // section headers found (L)
};

// Shows the warning for every line before the first header that is not exactly "[0.1]"
// with its line end: the line on the console, then an "エラー" box.
void WarnAboutEffectFile(const EffectFile& file, const Console& console);

// Appends the effect file's text to an object's template, headers renumbered from
// effectCount + 1 (the number of sections before them); returns the number of headers (L).
std::int64_t AppendImportedSections(ObjectTemplate& object, const EffectFile& file,
                                    std::size_t effectCount);

// The effect file's sections for object n, headers renumbered from effectCount + 1.
// Warns ("エラー" box and the line on the console) for every line before the first header
// that is not exactly "[0.1]" with its line end.
ImportedSections LoadEffectFromFile(const EffectFile& file, std::int64_t n, std::size_t effectCount,
                                    const Console& console);

// The script text as the object file carries it: UTF-16LE bytes in lowercase hex,
// padded with "0" to 4096 characters when shorter.
std::string ScriptHex(std::string_view script);

// Appends the section k that carries an already converted script text to a template.
void AppendScriptControlSection(ObjectTemplate& object, std::string_view hex, std::int64_t k);
// The same section's body alone.
void AppendScriptControlBody(ObjectTemplate& object, std::string_view hex);

// The script-control section [n.k], beginning with a line break; prints the script text.
std::string AddScriptControl(std::string_view script, std::int64_t n, std::int64_t k,
                             const Console& console);

}  // namespace sequora
