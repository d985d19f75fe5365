#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/project_reader.h"

namespace sequora {

// The words the user timed in REAPER, each to become a text object: a region's name, an
// empty item's notes, or an item's active take name.
enum class TextSource : std::uint8_t { Region, Note, TakeName };

struct TextItem {
  // Seconds in the project, as written; end >= start.
  double start = 0;
  double end = 0;
  TextSource source = TextSource::Region;
  // UTF-8 as REAPER holds it (notes' lines joined by LF); CleanText makes it safe to write.
  std::string text;
};

// Which texts to read. The track filter applies to notes and take names (an item's track),
// never to regions (the project's own).
struct TextSources {
  bool regions = false;
  bool notes = false;
  bool takeNames = false;
  // Muted items give no text either (ミュートしたアイテムを除く).
  bool skipMuted = false;
  bool Any() const { return regions || notes || takeNames; }
};

// What reading the texts found, beyond the texts themselves, for the overview and --check.
struct TextsRead {
  std::vector<TextItem> texts;
  // Regions whose end line is before their start: left out, each named on the console (when
  // regions are read).
  std::size_t backwardRegions = 0;
  // Region lines without the end line that must follow them: read as markers, not texts.
  std::size_t regionsWithoutEnd = 0;
  // Items with a take whose notes are not read: only an empty item's notes are words to show.
  std::size_t notesOnMediaItems = 0;
};

// The texts of the project at rppPath in file order: regions as their MARKER lines give them
// (the start line with the region flag, its end on the very next line), notes of items without
// a take (every line, the `|` of each taken away), and the name of each item's active take
// (without its file's extension when the name is the file's). A region or note with no text
// gives nothing. Throws std::runtime_error when the file cannot be read; a field that cannot
// be read leaves its text out (the media items' reading names such faults).
TextsRead ReadTextItems(const std::string& rppPath, const TrackFilter& track,
                        const TextSources& sources, const Console& console);
TextsRead ReadTextItemsFromBytes(std::string_view bytes, const TrackFilter& track,
                                 const TextSources& sources, const Console& console);

// The rules that make any text safe to write as a text object's, whatever the project holds:
// invalid UTF-8 becomes U+FFFD; CR LF and a lone CR become LF; other control characters
// (C0 but tab and LF, DEL, C1) are dropped, as they show nothing and a CR or NUL would break
// the file; and "<?" becomes "＜?", since AviUtl and AviUtl2 run the Lua between "<?" and "?>"
// of a text object, and a project's words must never run as a program.
std::string CleanText(std::string_view text);

// Whether an empty item's notes are to be shown: some line holds more than blanks.
bool HasWords(std::string_view text);

}  // namespace sequora
