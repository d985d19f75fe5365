/*
 * Turns a style file into a reusable text object template, and prepares the text and frames that
 * go with it. Bytes are decoded, cut into lines, checked for the wanted editor's key and reduced
 * to the first text object's sections. AppendTextSections replays those sections with a slot at
 * the recorded byte offset, so nothing before that offset may change after parsing. ExoTextHex
 * pads but does not shorten, so a text must go through CutToUnits first to fit the fixed width.
 */
#include "conversion/text_object.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "conversion/lines.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

constexpr std::size_t kExoTextHexWidth = 4096;

// "[object.section]" or "[object]": the object's name and the section's, which is empty for
// the object's own header. Nothing for a line that is no header.
struct Header {
  std::string_view object;
  std::optional<std::string_view> section;
};

// Splits at the first dot: "[3.0]" gives object "3" and section "0", while "[3]" gives no section
// at all.
std::optional<Header> HeaderOf(std::string_view line) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']')
    return std::nullopt;
  const std::string_view inner = line.substr(1, line.size() - 2);
  const std::size_t dot = inner.find('.');
  if (dot == std::string_view::npos)
    return Header{inner, std::nullopt};
  return Header{inner.substr(0, dot), inner.substr(dot + 1)};
}

bool HasKey(std::string_view line, std::string_view key) {
  return line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=';
}

}  // namespace

TextStyle ParseTextStyle(std::string_view bytes, const StyleWords& words, std::string_view label) {
  if (words.shiftJis)
    return ParseDecodedTextStyle(DecodeCp932(bytes), words, label);
  // A byte order mark left in place would stand before the first "[" and keep HeaderOf from seeing
  // that header.
  if (bytes.starts_with("\xEF\xBB\xBF"))
    bytes.remove_prefix(3);
  return ParseDecodedTextStyle(DecodeUtf8Lossy(bytes), words, label);
}

TextStyle ParseDecodedTextStyle(std::string_view text, const StyleWords& words,
                                std::string_view label) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const LineSpan span = LineAt(text, pos);
    lines.push_back(text.substr(span.begin, span.end - span.begin));
    pos = span.next;
  }
  // Which editor wrote it: its sections begin with its own key.
  const StyleWords& other = words.shiftJis ? kAviutl2Words : kAviutlWords;
  bool ownWords = false;
  bool otherWords = false;
  for (const std::string_view line : lines) {
    ownWords = ownWords || HasKey(line, words.nameKey);
    otherWords = otherWords || HasKey(line, other.nameKey);
  }
  if (otherWords && !ownWords)
    throw std::runtime_error(texts::StyleOfOtherEditor(label, words.shiftJis));

  // The first object whose section 0 is a text.
  std::optional<std::string_view> textObject;
  // Stopping at i + 1 keeps the look at the following line in bounds, also for an empty file.
  for (std::size_t i = 0; i + 1 < lines.size() && !textObject; ++i) {
    const std::optional<Header> header = HeaderOf(lines[i]);
    if (header && header->section == "0" &&
        lines[i + 1] == std::string(words.nameKey) + "=テキスト")
      textObject = header->object;
  }
  if (!textObject)
    throw std::runtime_error(texts::NoTextObjectInStyle(label));

  TextStyle style;
  bool inside = false;
  bool textFound = false;
  for (const std::string_view line : lines) {
    if (const std::optional<Header> header = HeaderOf(line)) {
      // The object's own "[n]" header has no section, so its lines are skipped like those of other
      // objects.
      inside = header->object == *textObject && header->section.has_value();
      if (inside)
        style.sections.emplace_back();
      continue;
    }
    if (!inside || line.empty())
      continue;
    std::string& section = style.sections.back();
    section += '\n';
    // The sample's own value is dropped and only its key kept. After "\n_name=テキスト" (19 bytes),
    // "\ntext=" makes textAt 25; later lines are appended behind it, so the offset stays right.
    if (!textFound && style.sections.size() == 1 && HasKey(line, words.textKey)) {
      section += words.textKey;
      section += '=';
      style.textSection = 0;
      style.textAt = section.size();
      textFound = true;
      continue;
    }
    section += line;
  }
  if (!textFound) {
    // A text section without its text line: the text goes last, where AviUtl would read it.
    style.sections.front() += '\n';
    style.sections.front() += words.textKey;
    style.sections.front() += '=';
    style.textAt = style.sections.front().size();
  }
  return style;
}

TextStyle ReadTextStyle(const std::string& path, const StyleWords& words) {
  return ParseTextStyle(ReadFileBytes(PathFromUtf8(path), texts::kTextStyleFile), words, path);
}

// Sections are numbered by their position in the style, from 0, whatever numbers their headers had
// in the file.
void AppendTextSections(ObjectTemplate& object, const TextStyle& style) {
  for (std::size_t k = 0; k < style.sections.size(); ++k) {
    object.SectionHeader(static_cast<std::int64_t>(k));
    const std::string& section = style.sections[k];
    if (k != style.textSection) {
      object.Text(section);
      continue;
    }
    object.Text(std::string_view(section).substr(0, style.textAt));
    object.Number(Slot::Text);
    object.Text(std::string_view(section).substr(style.textAt));
  }
}

// Writes the low byte first: "A" (0x0041) becomes "4100" and a line break "0d000a00". Line breaks
// must come in as LF alone, since a CR already there would be doubled.
std::string ExoTextHex(std::string_view clean) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string crlf;
  for (const char c : clean) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  const std::u16string units = Utf8ToUtf16(crlf);
  std::string hex;
  hex.reserve(std::max(units.size() * 4, kExoTextHexWidth));
  for (const char16_t unit : units) {
    for (const unsigned byte : {unit & 0xFFu, (unit >> 8) & 0xFFu}) {
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 0xF];
    }
  }
  if (hex.size() < kExoTextHexWidth)
    hex.append(kExoTextHexWidth - hex.size(), '0');
  return hex;
}

bool CutToUnits(std::string& text, std::size_t units) {
  std::size_t used = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t from = pos;
    const char32_t cp = NextCodePoint(text, pos);
    // Characters above U+FFFF take a surrogate pair. With units = 3, "a\nb" uses 1 + 2 for "a\n",
    // so the cut falls before "b".
    const std::size_t size = cp == U'\n' ? 2 : cp > 0xFFFF ? 2 : 1;
    if (used + size > units) {
      text.resize(from);
      return true;
    }
    used += size;
  }
  return false;
}

std::vector<Placement> PlaceTexts(const std::vector<TextTime>& times, double fps,
                                  std::int64_t firstLayer) {
  const auto frame = [&](double value, std::size_t i, std::string_view what) {
    const double rounded = std::nearbyint(value);
    // Written as a negated range so that NaN fails too; converting NaN or a value outside int64
    // would be undefined.
    if (!(rounded >= -9e18 && rounded <= 9e18))
      throw std::runtime_error(texts::BeyondFrames(i, what));
    return static_cast<std::int64_t>(rounded);
  };
  std::vector<Placement> placements;
  placements.reserve(times.size());
  // The last frame taken on each text layer, from firstLayer on.
  std::vector<std::int64_t> lastTaken;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // From the frame a media item starting there gets to the frame before the one an item
    // starting at its end gets: back-to-back words meet without a gap or a shared frame, and
    // ties round as a media item's start does. One frame at least.
    const std::int64_t start = frame(times[i].start * fps + 1.0, i, texts::kStartFrame);
    const std::int64_t next = frame(times[i].end * fps + 1.0, i, texts::kEndFrame);
    // At 30 fps a text from 1.0 to 2.0 s gets frames 31 to 60, and one starting at 2.0 s begins on
    // 61. A text of no length would end on 30, so max lifts it to 31.
    const std::int64_t end = std::max(next - 1, start);
    std::size_t layer = 0;
    // Takes the lowest layer already free at start. With 31-60 on the first layer, 45-50 opens a
    // second, and a text from 61 returns to the first. Keeping one last frame per layer is enough
    // only because times come in order of start.
    while (layer < lastTaken.size() && lastTaken[layer] >= start)
      ++layer;
    if (layer == lastTaken.size())
      lastTaken.push_back(end);
    else
      lastTaken[layer] = end;
    placements.push_back({start, end, firstLayer + static_cast<std::int64_t>(layer)});
  }
  return placements;
}

}  // namespace sequora
