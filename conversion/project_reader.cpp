#include "conversion/project_reader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "conversion/lines.h"
#include "conversion/messages.h"
#include "conversion/number.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

constexpr std::string_view kTrackMarker = "<TRACK";
constexpr std::string_view kItemMarker = "<ITEM";
constexpr std::string_view kBrokenItem = "異常:RPPが変";

// A piece as a message quotes it: control characters made visible and a long piece cut
// short, so that a binary or huge field neither hides in nor floods the console.
std::string Shown(std::string_view piece) {
  constexpr std::size_t kMaxCharacters = 80;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < piece.size(); ++characters) {
    if (characters == kMaxCharacters) {
      shown += "…";
      break;
    }
    const std::size_t from = pos;
    const char32_t cp = NextCodePoint(piece, pos);
    if (cp < 0x20 || cp == 0x7F) {
      shown += "\\x";
      shown += kHex[cp >> 4];
      shown += kHex[cp & 0xF];
    } else {
      shown += piece.substr(from, pos - from);
    }
  }
  return shown;
}

struct ProjectText {
  std::string_view text;
  std::string_view fileLabel;

  [[noreturn]] void Fail(std::size_t lineNumber, const std::string& what) const {
    throw std::runtime_error("プロジェクトファイル「" + std::string(fileLabel) + "」の" +
                             std::to_string(lineNumber) + "行目: " + what);
  }

  // The line decoded, with its end as one LF, as the markers and numbers are read from it.
  std::string Decoded(const LineSpan& line) const {
    std::string decoded = DecodeCp932(text.substr(line.begin, line.end - line.begin));
    if (line.hasEnd)
      decoded += '\n';
    return decoded;
  }

  bool Contains(const LineSpan& line, std::string_view marker) const {
    return Decoded(line).find(marker) != std::string::npos;
  }

  // The number after keyword on the line: the piece after its first occurrence (up to a
  // second one), less its last character, which is normally the line end.
  double ReadField(const LineSpan& line, std::string_view keyword, std::string_view field) const {
    const auto lineNumber = [&] { return LineNumberAt(text, line.begin); };
    const std::string withEnd = Decoded(line);
    std::size_t at = withEnd.find(keyword);
    if (at == std::string::npos) {
      Fail(lineNumber(), std::string(field) + "の「" + std::string(keyword) + "」が見つかりません");
    }
    std::size_t from = at + keyword.size();
    std::size_t until = withEnd.find(keyword, from);
    std::string piece =
        withEnd.substr(from, until == std::string::npos ? std::string::npos : until - from);
    if (!piece.empty()) {
      std::size_t last = piece.size() - 1;
      while (last > 0 && (static_cast<unsigned char>(piece[last]) & 0xC0) == 0x80)
        --last;
      piece.erase(last);
    }
    std::optional<double> value = ReadNumber(piece);
    if (!value)
      Fail(lineNumber(), std::string(field) + "「" + Shown(piece) + "」を数値として読めません");
    return *value;
  }
};

// The track filter as a sorted list, looked up for every item line.
struct TrackSelection {
  bool everyTrack;
  std::vector<std::uint64_t> sorted;

  explicit TrackSelection(const TrackFilter& track) : everyTrack(!track.has_value()) {
    if (track)
      sorted = *track;
    std::sort(sorted.begin(), sorted.end());
  }
  bool Selected(std::uint64_t counter) const {
    return everyTrack || std::binary_search(sorted.begin(), sorted.end(), counter);
  }
};

// Walks the bytes of a project. Lines are found and decoded one by one: in Windows-31J
// neither a line break nor "<" can be part of a two-byte character, so the lines of the
// bytes are those of the decoded text, and a large project is never held twice.
std::vector<MediaItem> WalkProject(std::string_view text, const TrackFilter& track,
                                   const Console& console, std::string_view fileLabel) {
  ProjectText walk{text, fileLabel};
  const TrackSelection selection(track);

  std::vector<MediaItem> items;
  std::uint64_t trackCounter = 0;
  // Markers start with "<", which most lines of a project lack: jump from one "<" to the
  // next and walk only the lines that hold one. Line numbers are counted when a message
  // needs them.
  for (std::size_t pos = 0; pos < text.size();) {
    const void* hit = std::memchr(text.data() + pos, '<', text.size() - pos);
    if (hit == nullptr)
      break;
    std::size_t begin = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    while (begin > pos && text[begin - 1] != '\n' && text[begin - 1] != '\r')
      --begin;
    const LineSpan line = LineAt(text, begin);
    pos = line.next;
    if (walk.Contains(line, kTrackMarker))
      ++trackCounter;
    if (!selection.Selected(trackCounter) || !walk.Contains(line, kItemMarker))
      continue;

    if (line.next >= text.size()) {
      walk.Fail(LineNumberAt(text, line.begin), "<ITEM の後でファイルが終わっています");
    }
    const LineSpan first = LineAt(text, line.next);
    if (!walk.Contains(first, "POSITION")) {
      console.out(std::string(kBrokenItem));
      continue;
    }
    const LineSpan second = LineAt(text, first.next);
    if (first.next >= text.size() || second.next >= text.size()) {
      walk.Fail(LineNumberAt(text, line.begin), "<ITEM の後でファイルが終わっています");
    }
    const LineSpan third = LineAt(text, second.next);
    if (!walk.Contains(third, "LENGTH")) {
      console.out(std::string(kBrokenItem));
      continue;
    }
    MediaItem item{};
    item.position = walk.ReadField(first, "POSITION ", "位置");
    item.length = walk.ReadField(third, "LENGTH ", "長さ");
    items.push_back(item);
  }
  return items;
}

}  // namespace

std::vector<MediaItem> ReadMediaItemsFromBytes(std::string_view bytes, const TrackFilter& track,
                                               const Console& console, std::string_view fileLabel) {
  return WalkProject(bytes, track, console, fileLabel);
}

std::vector<MediaItem> ReadMediaItems(const std::string& rppPath, const TrackFilter& track,
                                      const Console& console) {
  const std::string bytes = ReadFileBytes(PathFromUtf8(rppPath), texts::kProjectFile);
  return WalkProject(bytes, track, console, rppPath);
}

}  // namespace sequora
