#include "conversion/text_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "conversion/ascii.h"
#include "conversion/lines.h"
#include "conversion/messages.h"
#include "conversion/number.h"
#include "conversion/paths.h"
#include "conversion/take_reader.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

// Extensions of the media REAPER's takes play, which it puts into a take's name when it names
// the take after its file.
constexpr std::array<std::string_view, 24> kMediaExtensions{
    ".wav", ".mp3", ".flac", ".ogg", ".opus", ".m4a",  ".aif", ".aiff",
    ".wv",  ".mid", ".midi", ".mp4", ".mov",  ".avi",  ".mkv", ".webm",
    ".wmv", ".m4v", ".mpg",  ".png", ".jpg",  ".jpeg", ".gif", ".bmp"};

std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A take's name without its file's extension when the name is a file name: the take's own
// file's name, or any name ending in a media extension.
std::string TakeNameShown(std::string_view name, std::string_view file) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return std::string(name);
  const std::string_view extension = name.substr(dot);
  const bool ownFile = !file.empty() && EqualsIgnoringAsciiCase(FileName(file), name);
  const bool media = std::ranges::any_of(kMediaExtensions, [&](std::string_view known) {
    return EqualsIgnoringAsciiCase(extension, known);
  });
  return std::string(ownFile || media ? name.substr(0, dot) : name);
}

// One item block being read: its fields, its active take's name and file, its notes.
struct ItemText {
  int depth = 0;  // the depth of the item's own lines
  bool selected = false;
  std::optional<double> position;
  std::optional<double> length;
  bool muted = false;
  bool hasTake = false;
  // The take being read (from the item's own lines, or a TAKE line), whether TAKE SEL marks
  // it, and the first take's and the marked one's name and file: the marked take is the
  // active one, else the first.
  bool takeSelected = false;
  std::size_t takesEnded = 0;
  bool selectedSeen = false;
  std::string takeName;
  std::string takeFile;
  std::string activeName;
  std::string activeFile;
  bool inNotes = false;
  bool hasNotes = false;
  std::string notes;
  int sourceDepth = 0;

  void EndTake() {
    if (takeSelected || (takesEnded == 0 && !selectedSeen)) {
      activeName = takeName;
      activeFile = takeFile;
      selectedSeen = selectedSeen || takeSelected;
    }
    ++takesEnded;
  }
};

// The walk over the project's lines, one at a time.
struct TextWalk {
  TextWalk(const TrackFilter& filter, const TextSources& s, const Console& c)
      : sources(s), console(c) {
    if (filter)
      selectedTracks = *filter;
    everyTrack = !filter.has_value();
  }

  const TextSources& sources;
  const Console& console;
  bool everyTrack;
  std::vector<std::uint64_t> selectedTracks;
  TextsRead read;
  int depth = 0;
  std::uint64_t track = 0;
  std::optional<ItemText> item;
  // A region's start line, waiting for its end on the next line.
  struct OpenRegion {
    double start;
    std::string name;
  };
  std::optional<OpenRegion> region;

  bool Selected() const {
    return everyTrack ||
           std::find(selectedTracks.begin(), selectedTracks.end(), track) != selectedTracks.end();
  }

  void Add(double start, double end, TextSource source, std::string text) {
    read.texts.push_back({start, end, source, std::move(text)});
  }

  // A project-level MARKER line: a region's start, its end, or a marker.
  void Marker(std::string_view rest) {
    std::string_view fields = rest;
    NextProjectField(fields);  // the displayed number
    const std::optional<double> position = ReadNumber(NextProjectField(fields));
    const std::string_view name = NextProjectField(fields);
    const std::optional<double> flags = ReadNumber(NextProjectField(fields));
    const bool isRegion = flags && std::isfinite(*flags) && *flags >= 0 && *flags < 1e9 &&
                          (static_cast<std::int64_t>(*flags) & 1) == 1;
    if (region) {
      // The line right after a region's start is its end.
      const OpenRegion open = std::move(*region);
      region.reset();
      if (isRegion && position && std::isfinite(*position)) {
        // Only regions asked for are told of: a backward region says nothing to a
        // conversion of notes or take names alone.
        if (!sources.regions)
          return;
        if (*position < open.start) {
          ++read.backwardRegions;
          console.out(texts::BackwardRegion(open.name));
        } else if (HasWords(open.name)) {
          Add(open.start, *position, TextSource::Region, open.name);
        }
        return;
      }
      ++read.regionsWithoutEnd;
    }
    if (isRegion && position && std::isfinite(*position))
      region = OpenRegion{*position, std::string(name)};
  }

  void ItemLine(ItemText& it, std::string_view text) {
    const char first = text.empty() ? '\0' : text.front();
    if (it.inNotes) {
      if (first == '>') {
        it.inNotes = false;
        --depth;
        return;
      }
      // "|text"; WDL's reader also takes a letter before the bar: c continues the line before.
      const std::size_t bar = text.find('|');
      if (bar == std::string_view::npos || bar > 1)
        return;
      const bool continues = bar == 1 && text.front() == 'c';
      if (it.hasNotes && !continues)
        it.notes += '\n';
      it.notes.append(text.substr(bar + 1));
      it.hasNotes = true;
      return;
    }
    if (first == '<') {
      ++depth;
      if (depth - 1 == it.depth) {
        if (KeywordRest(text.substr(1), "NOTES")) {
          it.inNotes = true;
        } else if (const auto type = KeywordRest(text.substr(1), "SOURCE")) {
          if (!type->starts_with("EMPTY"))
            it.hasTake = true;
          it.sourceDepth = depth;
        }
      }
      return;
    }
    if (first == '>') {
      --depth;
      if (depth < it.depth)
        EndItem(it);
      else if (depth < it.sourceDepth)
        it.sourceDepth = 0;
      return;
    }
    if (depth == it.depth) {
      if (const auto position = KeywordRest(text, "POSITION")) {
        it.position = ReadFirstNumber(*position);
      } else if (const auto length = KeywordRest(text, "LENGTH")) {
        it.length = ReadFirstNumber(*length);
      } else if (const auto mute = KeywordRest(text, "MUTE")) {
        it.muted = ReadFirstNumber(*mute) == 1.0;
      } else if (const auto name = KeywordRest(text, "NAME")) {
        std::string_view fields = *name;
        it.takeName = std::string(NextProjectField(fields));
        it.hasTake = true;
      } else if (const auto take = KeywordRest(text, "TAKE")) {
        it.EndTake();
        it.hasTake = true;
        it.takeName.clear();
        it.takeFile.clear();
        it.takeSelected = take->find("SEL") != std::string_view::npos;
      }
      return;
    }
    if (it.sourceDepth > 0 && depth >= it.sourceDepth) {
      if (const auto rest = KeywordRest(text, "FILE"))
        it.takeFile = std::string(FirstQuotedField(*rest));
    }
  }

  void EndItem(ItemText& it) {
    it.EndTake();
    const ItemText done = std::move(it);
    item.reset();
    if (!done.selected || !done.position || !done.length || (sources.skipMuted && done.muted))
      return;
    const double start = *done.position;
    const double end = start + std::max(*done.length, 0.0);
    if (!done.hasTake) {
      if (sources.notes && done.hasNotes && HasWords(done.notes))
        Add(start, end, TextSource::Note, done.notes);
      return;
    }
    if (done.hasNotes && HasWords(done.notes))
      ++read.notesOnMediaItems;
    if (sources.takeNames && HasWords(done.activeName))
      Add(start, end, TextSource::TakeName, TakeNameShown(done.activeName, done.activeFile));
  }

  void Line(std::string_view raw) {
    // REAPER writes UTF-8; older saves the system's code page, Japanese here.
    std::string decoded;
    std::string_view line = raw;
    if (!IsValidUtf8(raw)) {
      decoded = DecodeCp932(raw);
      line = decoded;
    }
    // Counted as the media items' reading counts tracks, so that both filter alike.
    if (line.find("<TRACK") != std::string_view::npos)
      ++track;
    std::size_t indent = 0;
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t'))
      ++indent;
    const std::string_view text = line.substr(indent);
    if (item) {
      ItemLine(*item, text);
      return;
    }
    const std::optional<std::string_view> marker =
        depth == 1 ? KeywordRest(text, "MARKER") : std::nullopt;
    if (marker) {
      Marker(*marker);
      return;
    }
    if (region) {
      region.reset();
      ++read.regionsWithoutEnd;
    }
    if (!text.empty() && text.front() == '<') {
      ++depth;
      if (KeywordRest(text.substr(1), "ITEM")) {
        item.emplace();
        item->depth = depth;
        item->selected = Selected();
      }
    } else if (!text.empty() && text.front() == '>') {
      --depth;
    }
  }

  void Finish() {
    if (region) {
      region.reset();
      ++read.regionsWithoutEnd;
    }
  }
};

// The lines of pieces as they come; LF, CR LF and a lone CR each end a line.
struct LineJoiner {
  std::string carried;
  bool afterCr = false;

  template <typename OnLine>
  void Feed(std::string_view piece, OnLine&& onLine) {
    std::size_t pos = 0;
    if (afterCr && !piece.empty() && piece.front() == '\n')
      pos = 1;
    afterCr = false;
    while (pos < piece.size()) {
      const std::size_t end = piece.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) {
        carried.append(piece.substr(pos));
        return;
      }
      if (carried.empty()) {
        onLine(piece.substr(pos, end - pos));
      } else {
        carried.append(piece.substr(pos, end - pos));
        onLine(std::string_view(carried));
        carried.clear();
      }
      pos = end + 1;
      if (piece[end] == '\r') {
        if (pos == piece.size())
          afterCr = true;
        else if (piece[pos] == '\n')
          ++pos;
      }
    }
  }
  template <typename OnLine>
  void Finish(OnLine&& onLine) {
    if (!carried.empty())
      onLine(std::string_view(carried));
    carried.clear();
  }
};

}  // namespace

std::string CleanText(std::string_view text) {
  const std::string valid = DecodeUtf8Lossy(text);
  std::string clean;
  clean.reserve(valid.size());
  for (std::size_t pos = 0; pos < valid.size();) {
    const std::size_t from = pos;
    const char32_t cp = NextCodePoint(valid, pos);
    if (cp == U'\r') {
      clean += '\n';
      if (pos < valid.size() && valid[pos] == '\n')
        ++pos;
      continue;
    }
    if (cp == U'\n' || cp == U'\t') {
      clean += static_cast<char>(cp);
      continue;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
      continue;
    if (cp == U'<' && pos < valid.size() && valid[pos] == '?') {
      clean += "＜";
      continue;
    }
    clean.append(valid, from, pos - from);
  }
  return clean;
}

bool HasWords(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

TextsRead ReadTextItemsFromBytes(std::string_view bytes, const TrackFilter& track,
                                 const TextSources& sources, const Console& console) {
  TextWalk walk(track, sources, console);
  LineJoiner lines;
  const auto onLine = [&](std::string_view line) { walk.Line(line); };
  lines.Feed(bytes, onLine);
  lines.Finish(onLine);
  walk.Finish();
  return std::move(walk.read);
}

TextsRead ReadTextItems(const std::string& rppPath, const TrackFilter& track,
                        const TextSources& sources, const Console& console) {
  TextWalk walk(track, sources, console);
  LineJoiner lines;
  const auto onLine = [&](std::string_view line) { walk.Line(line); };
  ReadFileInPieces(PathFromUtf8(rppPath), texts::kProjectFile,
                   [&](std::string_view piece) { lines.Feed(piece, onLine); });
  lines.Finish(onLine);
  walk.Finish();
  return std::move(walk.read);
}

}  // namespace sequora
