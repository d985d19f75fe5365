#include "conversion/take_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/lines.h"
#include "conversion/number.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

// The first blank-separated field of text (from its start).
std::string_view FirstField(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t')
    ++end;
  return text.substr(0, end);
}

SourceKind KindOf(std::string_view type) {
  if (type == "EMPTY")
    return SourceKind::None;
  if (type.starts_with("MIDI"))
    return SourceKind::Midi;
  if (type == "CLICK")
    return SourceKind::Click;
  if (type == "LTC")
    return SourceKind::Timecode;
  if (type == "VIDEOEFFECT")
    return SourceKind::Processor;
  // Until its FILE line comes: a source that names no file is made by REAPER.
  return SourceKind::Generated;
}

// The records of an SM line, "pos srcpos [slope]" separated by " + ", added to markers. A
// record that does not read as two finite numbers is passed over. The slope only shapes the
// rate between two markers, whose mean it leaves as it is.
void ReadStretchMarkers(std::string_view fields, std::vector<StretchMarker>& markers) {
  while (!fields.empty()) {
    const std::size_t plus = fields.find('+');
    std::string_view record = fields.substr(0, plus);
    fields = plus == std::string_view::npos ? std::string_view() : fields.substr(plus + 1);
    const auto next = [&record]() -> std::optional<double> {
      const std::size_t from = record.find_first_not_of(" \t");
      if (from == std::string_view::npos)
        return std::nullopt;
      record.remove_prefix(from);
      const std::size_t end = record.find_first_of(" \t");
      const std::optional<double> value = ReadNumber(record.substr(0, end));
      record.remove_prefix(end == std::string_view::npos ? record.size() : end);
      if (!value || !std::isfinite(*value))
        return std::nullopt;
      return value;
    };
    const std::optional<double> pos = next();
    const std::optional<double> source = next();
    if (pos && source)
      markers.push_back({*pos, *source});
  }
}

}  // namespace

std::string_view FirstQuotedField(std::string_view text) {
  if (text.empty())
    return text;
  const char quote = text.front();
  if (quote == '"' || quote == '\'' || quote == '`') {
    const std::size_t close = text.find(quote, 1);
    return text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  }
  return FirstField(text);
}

std::string_view NextProjectField(std::string_view& rest) {
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
  const std::string_view field = FirstQuotedField(rest);
  // A quoted field is followed by its closing quote, unless the line ends first.
  const bool quoted = field.data() != rest.data();
  rest.remove_prefix(std::min(rest.size(), field.size() + (quoted ? 2 : 0)));
  return field;
}

namespace {

// play as a new TakePlay, its file's and markers' storage kept for the next item's.
void ClearKeepingStorage(TakePlay& play) {
  std::string file = std::move(play.file);
  std::vector<StretchMarker> markers = std::move(play.markers);
  play = TakePlay{};
  file.clear();
  markers.clear();
  play.file = std::move(file);
  play.markers = std::move(markers);
}

}  // namespace

void TakeFollower::Restart() {
  TakePlay take = std::move(take_);
  TakePlay active = std::move(active_);
  *this = TakeFollower{};
  ClearKeepingStorage(take);
  ClearKeepingStorage(active);
  take_ = std::move(take);
  active_ = std::move(active);
}

void TakeFollower::StartTake(std::string_view fields) {
  anyTake_ = true;
  EndTake();
  ClearKeepingStorage(take_);
  section_ = false;
  // "TAKE SEL", and "TAKE NULL" for an empty take, perhaps both.
  bool selected = false;
  while (!fields.empty()) {
    const std::size_t end = fields.find_first_of(" \t");
    selected = selected || fields.substr(0, end) == "SEL";
    if (end == std::string_view::npos)
      break;
    fields.remove_prefix(end + 1);
  }
  currentSelected_ = selected;
}

void TakeFollower::EndTake() {
  if (!currentSelected_)
    return;
  // The take read is done with: after it, a new take starts or the block ends.
  std::swap(active_, take_);
  if (active_.markers.size() > 1)
    std::stable_sort(active_.markers.begin(), active_.markers.end(),
                     [](const StretchMarker& a, const StretchMarker& b) { return a.pos < b.pos; });
}

void TakeFollower::Line(std::string_view text) {
  if (depth_ == 0)
    return;
  const char first = text.empty() ? '\0' : text.front();
  if (notesDepth_ > 0 && depth_ == notesDepth_ && first != '>') {
    const std::size_t bar = text.find('|');
    if (bar != std::string_view::npos && bar <= 1 &&
        text.find_first_not_of(" \t", bar + 1) != std::string_view::npos)
      notesWords_ = true;
    return;
  }
  if (first == '>') {
    --depth_;
    if (depth_ < notesDepth_)
      notesDepth_ = 0;
    if (depth_ < sourceDepth_)
      sourceDepth_ = 0;
    if (depth_ < innerDepth_)
      innerDepth_ = 0;
    if (depth_ == 0) {
      EndTake();
      active_.wordsOnly = !anyTake_ && notesWords_;
      active_.loops = loops_;
    }
    return;
  }
  if (first == '<') {
    if (depth_ == 1 && KeywordRest(text.substr(1), "NOTES"))
      notesDepth_ = depth_ + 1;
    const std::optional<std::string_view> type = KeywordRest(text.substr(1), "SOURCE");
    if (type && depth_ == 1 && !type->starts_with("EMPTY"))
      anyTake_ = true;
    if (type && depth_ == 1 && sourceDepth_ == 0) {
      const std::string_view name = FirstField(*type);
      section_ = name == "SECTION";
      take_.kind = section_ ? SourceKind::None : KindOf(name);
      sourceDepth_ = depth_ + 1;
    } else if (type && section_ && depth_ == sourceDepth_ && innerDepth_ == 0) {
      take_.kind = KindOf(FirstField(*type));
      innerDepth_ = depth_ + 1;
    }
    ++depth_;
    return;
  }
  if (depth_ == 1) {
    // Most of an item's lines are none of these: their first letter tells at once.
    switch (first) {
      case 'N':
        if (KeywordRest(text, "NAME"))
          anyTake_ = true;
        break;
      case 'T':
        if (const auto rest = KeywordRest(text, "TAKE"))
          StartTake(*rest);
        break;
      case 'S':
        if (const auto offset = KeywordRest(text, "SOFFS"))
          take_.offset = ReadFirstNumber(*offset).value_or(0);
        else if (const auto markers = KeywordRest(text, "SM"))
          ReadStretchMarkers(*markers, take_.markers);
        break;
      case 'P':
        if (const auto rate = KeywordRest(text, "PLAYRATE")) {
          const std::optional<double> value = ReadFirstNumber(*rate);
          take_.rate = value && *value > 0 ? *value : 1;
        }
        break;
      case 'L':
        if (const auto loop = KeywordRest(text, "LOOP"))
          loops_ = ReadFirstNumber(*loop).value_or(0) == 1;
        break;
      default:
        break;
    }
    return;
  }
  const bool fileLevel = section_ ? depth_ == innerDepth_ : depth_ == sourceDepth_;
  if (fileLevel) {
    if (const auto rest = KeywordRest(text, "FILE")) {
      // REAPER writes UTF-8; older saves the system's code page, Japanese here.
      const std::string_view raw = FirstQuotedField(*rest);
      if (IsValidUtf8(raw))
        take_.file.assign(raw);
      else
        take_.file = DecodeCp932(raw);
      if (take_.kind == SourceKind::Generated)
        take_.kind = SourceKind::Media;
    }
    return;
  }
  if (section_ && depth_ == sourceDepth_) {
    if (const auto length = KeywordRest(text, "LENGTH")) {
      take_.sectionLength = ReadFirstNumber(*length).value_or(0);
    } else if (const auto start = KeywordRest(text, "STARTPOS")) {
      take_.sectionStart = ReadFirstNumber(*start).value_or(0);
    } else if (const auto modeText = KeywordRest(text, "MODE")) {
      // Documented as 2 for a section played backwards and 3 for backwards alone.
      const std::optional<double> mode = ReadFirstNumber(*modeText);
      take_.reversed = mode && (*mode == 2 || *mode == 3);
    }
  }
}

}  // namespace sequora
