#include "conversion/project_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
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
constexpr std::string_view kEndsAfterItem = "<ITEM の後でファイルが終わっています";
// The longest marker less one: what a marker cut by the end of a piece can have of itself.
constexpr std::size_t kMarkerCarry = 5;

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

bool IsAscii(std::string_view bytes) {
  unsigned char any = 0;
  for (char c : bytes)
    any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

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

// Where the walk stopped: what went wrong, at a byte of the line concerned. The line's
// number is counted only for the message.
struct WalkFailure {
  std::uint64_t offset;
  std::string what;
};

// The number after keyword on a decoded line with its end: the piece after the keyword's
// first occurrence (up to a second one), less its last character, which is normally the line
// end.
std::optional<double> ReadField(std::string_view line, std::string_view keyword,
                                std::string_view field, std::string& failure) {
  const std::size_t at = line.find(keyword);
  if (at == std::string_view::npos) {
    failure = std::string(field) + "の「" + std::string(keyword) + "」が見つかりません";
    return std::nullopt;
  }
  const std::size_t from = at + keyword.size();
  const std::size_t until = line.find(keyword, from);
  std::string_view piece =
      line.substr(from, until == std::string_view::npos ? std::string_view::npos : until - from);
  if (!piece.empty()) {
    std::size_t last = piece.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(piece[last]) & 0xC0) == 0x80)
      --last;
    piece = piece.substr(0, last);
  }
  std::optional<double> value = ReadNumber(piece);
  if (!value)
    failure = std::string(field) + "「" + Shown(piece) + "」を数値として読めません";
  return value;
}

// A line without its leading blanks.
std::string_view Unindented(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
    ++first;
  return line.substr(first);
}

// The blank-separated fields after keyword when the line is that keyword's line.
std::optional<std::vector<std::string_view>> KeywordFields(std::string_view text,
                                                           std::string_view keyword) {
  if (!text.starts_with(keyword))
    return std::nullopt;
  text.remove_prefix(keyword.size());
  if (!text.empty() && text.front() != ' ' && text.front() != '\t')
    return std::nullopt;
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos)
      return fields;
    text.remove_prefix(from);
    const std::size_t until = std::min(text.find_first_of(" \t\r\n"), text.size());
    fields.push_back(text.substr(0, until));
    text.remove_prefix(until);
  }
}

// An "<ITEM" line of a selected track whose neighbours are still to come. It needs the next
// line (POSITION) and the third (LENGTH); the line between is not looked at.
struct PendingItem {
  enum class State { Waiting, Taken, Broken, Failed };
  State state = State::Waiting;
  std::uint64_t itemOffset = 0;  // a byte of the "<ITEM" line
  int linesAfter = 0;            // lines seen after the "<ITEM" line
  std::string positionLine;      // the next line, decoded, with its end as LF
  std::uint64_t positionOffset = 0;
  std::uint64_t ordinal = 0;  // among the items opened on selected tracks, from 1
  MediaItem item{};
  WalkFailure failure;
};

// The walk over the project's lines, fed the bytes piece by piece as they are read: lines
// are found in the bytes and only the lines that hold item fields are kept and decoded. In
// Windows-31J neither a line break nor "<" can be part of a two-byte character, and the
// letters after "<" in the markers cannot start one, so the lines and markers found in the
// bytes are those of the decoded text. Lines without "<" are passed over whole while no item
// waits for its neighbours, so a project that is mostly plugin state costs little more than
// reading it.
//
// What the walk finds is handed on in file order; an item's outcome is settled only once the
// items before it are, so console lines and the first failure come out as a walk over the
// whole text would give them. The items are not kept: the last one taken is held back only
// while its MUTE line may still come, so that memory stays the same whatever the project holds.
struct ItemWalk {
  ItemWalk(const TrackFilter& track, ProjectFacts* projectFacts, const ItemSink& itemSink)
      : selection(track), sink(itemSink), facts(projectFacts) {}

  const TrackSelection selection;
  const ItemSink& sink;
  std::optional<MediaItem> held;
  std::size_t brokenItems = 0;
  std::optional<WalkFailure> failure;

  // Gathered only when wanted: then every line of an item block and of the project's head
  // is looked at, which the walk otherwise passes over.
  ProjectFacts* const facts;
  // The block of the item opened last on a selected track, followed up to the item's own
  // MUTE line; blocks nested in it (<SOURCE, ...) have MUTE lines of their own.
  struct ItemBody {
    bool open = false;
    int depth = 0;
    std::uint64_t ordinal = 0;
    bool held = false;  // the item is taken and is the one held back
    bool muted = false;
  };
  ItemBody body;
  std::uint64_t openedItems = 0;
  // The project's head up to its first track, followed for its TIMEMODE line.
  bool headDone = false;
  int headDepth = 0;

  bool LinesWanted() const { return facts != nullptr && (body.open || !headDone); }

  // One line of the head or of an open item block, without its end.
  void FollowLine(std::string_view whole) {
    const std::string_view text = Unindented(whole);
    const char first = text.empty() ? '\0' : text.front();
    if (!headDone) {
      if (first == '<') {
        ++headDepth;
      } else if (first == '>') {
        --headDepth;
      } else if (headDepth == 1) {
        if (const auto fields = KeywordFields(text, "TIMEMODE")) {
          headDone = true;
          if (fields->size() >= 4) {
            const std::optional<double> rate = ReadNumber((*fields)[3]);
            if (rate && *rate > 0 && std::isfinite(*rate))
              facts->fps = *rate;
          }
        }
      }
    }
    if (!body.open)
      return;
    if (first == '<') {
      ++body.depth;
    } else if (first == '>') {
      if (--body.depth == 0)
        body.open = false;
    } else if (body.depth == 1 && first == 'M') {
      // The item's first MUTE line decides; the rest of the block is passed over as the walk
      // passes over any line, which saves following the item's sources.
      if (const std::optional<bool> on = MuteLine(text)) {
        body.open = false;
        if (*on) {
          body.muted = true;
          if (body.held)
            held->muted = true;
        }
      }
    }
  }

  // For a MUTE line, whether its first field is 1; nothing for any other line. Every item has
  // one, so the usual fields are told without reading a number.
  static std::optional<bool> MuteLine(std::string_view text) {
    constexpr std::string_view kMute = "MUTE";
    if (!text.starts_with(kMute))
      return std::nullopt;
    text.remove_prefix(kMute.size());
    if (!text.empty() && text.front() != ' ' && text.front() != '\t')
      return std::nullopt;
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos)
      return false;
    text.remove_prefix(from);
    const std::string_view field = text.substr(0, text.find_first_of(" \t\r\n"));
    if (field.size() == 1)
      return field.front() == '1';
    return ReadNumber(field) == 1.0;
  }

  // The lines of an open item block, followed here while nothing else needs them: each whole
  // line in this piece that holds no marker. Returns where the walk goes on: at the start of a
  // line it must walk itself, after the block, or at end.
  const char* FollowBody(const char* p, const char* end) {
    // The next "<" of the piece, looked for once for all the lines before it.
    const char* nextOpen = p;
    while (body.open && p < end) {
      const char* const lineEnd = FindLineEnd(p, end);
      if (lineEnd == end)
        return p;
      for (; nextOpen < lineEnd; ++nextOpen) {
        const void* hit = std::memchr(nextOpen, '<', static_cast<std::size_t>(end - nextOpen));
        nextOpen = hit == nullptr ? end : static_cast<const char*>(hit);
        if (nextOpen >= lineEnd)
          break;
        const auto left = static_cast<std::size_t>(lineEnd - nextOpen);
        if ((left >= kItemMarker.size() &&
             std::memcmp(nextOpen, kItemMarker.data(), kItemMarker.size()) == 0) ||
            (left >= kTrackMarker.size() &&
             std::memcmp(nextOpen, kTrackMarker.data(), kTrackMarker.size()) == 0))
          return p;
      }
      FollowLine(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
      p = PastLineEnd(lineEnd, end);
      if (afterCr)
        return p;
    }
    return p;
  }

  // An item block opened on a selected track; isHeld when its item is taken already.
  std::uint64_t OpenBody(bool isHeld) {
    ++openedItems;
    if (facts != nullptr)
      body = ItemBody{true, 1, openedItems, isHeld, false};
    return openedItems;
  }

  std::uint64_t trackCounter = 0;
  std::uint64_t pieceOffset = 0;  // offset in the file of the piece being walked
  // Items in file order from the oldest unsettled one; one line can open at most one, and
  // each is settled at the latest three lines later.
  std::array<PendingItem, 8> pending;
  std::size_t firstPending = 0;
  std::size_t pendingCount = 0;

  // The line being walked.
  bool inLine = false;
  bool keepLine = false;         // kept whole: it holds a field of a pending item
  std::string line;              // the kept line, without its end
  std::uint64_t lineOffset = 0;  // a byte of the line, its first when it is kept
  bool hasTrack = false;
  bool hasItem = false;
  std::array<char, kMarkerCarry> carry{};  // the line's last bytes from earlier pieces
  std::size_t carryLength = 0;
  bool afterCr = false;  // the last piece ended with CR, so an LF next ends no line
  std::string decoded;

  PendingItem& Pending(std::size_t i) { return pending[(firstPending + i) % pending.size()]; }

  // The item before this one can no longer change: an item taken later opened later, and
  // its block is the one followed now.
  void Keep(const MediaItem& item) {
    Release();
    held = item;
  }
  void Release() {
    if (held)
      sink(*held);
    held.reset();
  }

  bool NeedsWholeLine() {
    for (std::size_t i = 0; i < pendingCount; ++i) {
      const PendingItem& item = Pending(i);
      if (item.state == PendingItem::State::Waiting &&
          (item.linesAfter == 0 || item.linesAfter == 2))
        return true;
    }
    return false;
  }

  void FindMarkers(const char* at, std::size_t available) {
    if (available >= kTrackMarker.size() &&
        std::memcmp(at, kTrackMarker.data(), kTrackMarker.size()) == 0)
      hasTrack = true;
    if (available >= kItemMarker.size() &&
        std::memcmp(at, kItemMarker.data(), kItemMarker.size()) == 0)
      hasItem = true;
  }

  // Looks for the markers in a part of a line that is not kept; the line goes on past it
  // when continues.
  void ScanForMarkers(const char* begin, const char* end, bool continues) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (carryLength > 0) {
      // Markers that began in an earlier piece.
      std::array<char, 2 * kMarkerCarry> joined{};
      std::memcpy(joined.data(), carry.data(), carryLength);
      const std::size_t added = std::min(size, kMarkerCarry);
      std::memcpy(joined.data() + carryLength, begin, added);
      for (std::size_t i = 0; i < carryLength; ++i) {
        if (joined[i] == '<')
          FindMarkers(joined.data() + i, carryLength + added - i);
      }
    }
    for (const char* at = begin; at < end;) {
      const void* hit = std::memchr(at, '<', static_cast<std::size_t>(end - at));
      if (hit == nullptr)
        break;
      at = static_cast<const char*>(hit);
      FindMarkers(at, static_cast<std::size_t>(end - at));
      ++at;
    }
    if (!continues) {
      carryLength = 0;
      return;
    }
    // The line's last few bytes, for a marker that the next piece completes.
    std::array<char, 2 * kMarkerCarry> last{};
    std::memcpy(last.data(), carry.data(), carryLength);
    const std::size_t added = std::min(size, kMarkerCarry);
    std::memcpy(last.data() + carryLength, end - added, added);
    const std::size_t total = carryLength + added;
    carryLength = std::min(total, kMarkerCarry);
    std::memcpy(carry.data(), last.data() + total - carryLength, carryLength);
  }

  // The kept line decoded, with its end as one LF.
  std::string_view Decoded(bool hasEnd) {
    if (IsAscii(line))
      decoded.assign(line);
    else
      decoded = DecodeCp932(line);
    if (hasEnd)
      decoded += '\n';
    return decoded;
  }

  // The line that starts after the "<ITEM" line: POSITION must stand on it.
  void TakePositionLine(PendingItem& item, std::string_view text) {
    if (text.find("POSITION") == std::string_view::npos) {
      item.state = PendingItem::State::Broken;
      return;
    }
    item.positionLine.assign(text);
    item.positionOffset = lineOffset;
  }

  // The third line after the "<ITEM" line: LENGTH must stand on it; then both are read.
  void TakeLengthLine(PendingItem& item, std::string_view text) {
    if (text.find("LENGTH") == std::string_view::npos) {
      item.state = PendingItem::State::Broken;
      return;
    }
    std::string what;
    const std::optional<double> position = ReadField(item.positionLine, "POSITION ", "位置", what);
    if (!position) {
      item.state = PendingItem::State::Failed;
      item.failure = {item.positionOffset, std::move(what)};
      return;
    }
    const std::optional<double> length = ReadField(text, "LENGTH ", "長さ", what);
    if (!length) {
      item.state = PendingItem::State::Failed;
      item.failure = {lineOffset, std::move(what)};
      return;
    }
    item.item = {*position, *length};
    item.state = PendingItem::State::Taken;
  }

  void EndLine(bool hasEnd) {
    inLine = false;
    carryLength = 0;
    if (keepLine) {
      hasTrack = line.find(kTrackMarker) != std::string::npos;
      hasItem = line.find(kItemMarker) != std::string::npos;
      if (facts != nullptr)
        FollowLine(line);
      bool isDecoded = false;
      std::string_view text;
      for (std::size_t i = 0; i < pendingCount; ++i) {
        PendingItem& item = Pending(i);
        if (item.state != PendingItem::State::Waiting)
          continue;
        ++item.linesAfter;
        if (item.linesAfter != 1 && item.linesAfter != 3)
          continue;
        if (!isDecoded) {
          text = Decoded(hasEnd);
          isDecoded = true;
        }
        if (item.linesAfter == 1)
          TakePositionLine(item, text);
        else
          TakeLengthLine(item, text);
      }
    } else {
      for (std::size_t i = 0; i < pendingCount; ++i) {
        PendingItem& item = Pending(i);
        if (item.state == PendingItem::State::Waiting)
          ++item.linesAfter;
      }
    }
    if (hasTrack) {
      ++trackCounter;
      headDone = true;
      body.open = false;
    }
    if (hasItem && selection.Selected(trackCounter)) {
      PendingItem& item = pending[(firstPending + pendingCount) % pending.size()];
      ++pendingCount;
      item.state = PendingItem::State::Waiting;
      item.itemOffset = lineOffset;
      item.linesAfter = 0;
      item.ordinal = OpenBody(false);
    }
    Settle();
  }

  // Hands on the outcomes of the oldest items, as far as they are settled.
  void Settle() {
    while (pendingCount > 0 && !failure) {
      PendingItem& item = Pending(0);
      switch (item.state) {
        case PendingItem::State::Waiting:
          return;
        case PendingItem::State::Taken:
          Keep(item.item);
          if (body.ordinal == item.ordinal) {
            body.held = true;
            held->muted = body.muted;
          }
          break;
        case PendingItem::State::Broken:
          ++brokenItems;
          break;
        case PendingItem::State::Failed:
          failure = std::move(item.failure);
          break;
      }
      firstPending = (firstPending + 1) % pending.size();
      --pendingCount;
    }
  }

  void Feed(std::string_view piece) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    const auto offsetOf = [&](const char* at) {
      return pieceOffset + static_cast<std::uint64_t>(at - piece.data());
    };
    while (p < end && !failure) {
      if (afterCr) {
        afterCr = false;
        if (*p == '\n') {
          ++p;
          continue;
        }
      }
      if (!inLine) {
        if (pendingCount == 0 && body.open && headDone) {
          p = FollowBody(p, end);
          if (p == end)
            break;
        }
        if (pendingCount == 0 && !LinesWanted()) {
          // Nothing waits for this line: skip to the next marker. Its line is found only then,
          // since a line whose "<" start no marker plays no part.
          p = SkipToMarker(p, end);
          if (p == end)
            break;
          if (selection.Selected(trackCounter)) {
            if (const char* next = ReadItemBlock(p, end, offsetOf(p))) {
              p = next;
              continue;
            }
          }
          keepLine = false;
        } else {
          keepLine = NeedsWholeLine() || LinesWanted();
          line.clear();
        }
        inLine = true;
        lineOffset = offsetOf(p);
        hasTrack = false;
        hasItem = false;
      }
      const char* lineEnd = FindLineEnd(p, end);
      if (keepLine)
        line.append(p, lineEnd);
      else
        ScanForMarkers(p, lineEnd, lineEnd == end);
      if (lineEnd == end)
        break;
      p = PastLineEnd(lineEnd, end);
      EndLine(true);
    }
    pieceOffset += piece.size();
  }

  void Finish() {
    if (facts != nullptr)
      facts->tracks = trackCounter;
    if (failure)
      return;
    if (inLine)
      EndLine(false);
    for (std::size_t i = 0; i < pendingCount; ++i) {
      PendingItem& item = Pending(i);
      if (item.state == PendingItem::State::Waiting) {
        item.state = PendingItem::State::Failed;
        item.failure = {item.itemOffset, std::string(kEndsAfterItem)};
      }
    }
    Settle();
    if (!failure)
      Release();
  }

  // Where the line after the one ending at lineEnd starts: a CR LF ends a line as one. A CR
  // that ends the piece leaves afterCr set, so that an LF opening the next piece ends no line.
  const char* PastLineEnd(const char* lineEnd, const char* end) {
    const char* p = lineEnd + 1;
    if (*lineEnd == '\r') {
      if (p == end)
        afterCr = true;
      else if (*p == '\n')
        ++p;
    }
    return p;
  }

  // The first "<" in [p, end) that starts a marker, or one too close to end to tell; end
  // when there is none.
  static const char* SkipToMarker(const char* p, const char* end) {
    for (;;) {
      const void* hit = std::memchr(p, '<', static_cast<std::size_t>(end - p));
      if (hit == nullptr)
        return end;
      p = static_cast<const char*>(hit);
      const auto left = static_cast<std::size_t>(end - p);
      if (left < kTrackMarker.size())
        return p;
      // Most "<" open other blocks (<SOURCE, <FXCHAIN, ...): the second letter tells.
      if ((p[1] == 'I' && std::memcmp(p, kItemMarker.data(), kItemMarker.size()) == 0) ||
          (p[1] == 'T' && std::memcmp(p, kTrackMarker.data(), kTrackMarker.size()) == 0))
        return p;
      ++p;
    }
  }

  // After a line end at p: where the next line starts, or nullptr when p holds no line end
  // or this piece cannot tell (a CR as its last byte).
  static const char* AfterLineEnd(const char* p, const char* end) {
    if (p == end)
      return nullptr;
    if (*p == '\n')
      return p + 1;
    if (*p != '\r' || p + 1 == end)
      return nullptr;
    return p[1] == '\n' ? p + 2 : p + 1;
  }

  // A line as REAPER writes an item field: blanks, keyword (with its blank), a number of
  // digits with an optional fraction, and the line end. Such a line reads exactly as the
  // general walk reads it: the keyword's first occurrence is the one after the blanks, no
  // second one follows, and the number is what ReadNumber reads on its short path. Returns
  // where the next line starts, or nullptr for any other line.
  static const char* ReadPlainField(const char* p, const char* end, std::string_view keyword,
                                    double& value) {
    while (p < end && *p == ' ')
      ++p;
    if (static_cast<std::size_t>(end - p) <= keyword.size() ||
        std::memcmp(p, keyword.data(), keyword.size()) != 0)
      return nullptr;
    p += keyword.size();
    // Digits, then maybe a point and more digits; the limit keeps the integer exact.
    constexpr std::size_t kExactDigits = 15;
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t mantissa = 0;
    std::size_t digits = ReadDigits(p, end, mantissa);
    std::size_t fraction = 0;
    bool point = false;
    if (digits <= kExactDigits && p < end && *p == '.') {
      point = true;
      ++p;
      fraction = ReadDigits(p, end, mantissa);
      digits += fraction;
    }
    // Nothing to read, a number too long for this path (its point counts, as it always has
    // here), or no line end in this piece.
    if (digits == 0 || digits + (point ? 1 : 0) > kExactDigits || p == end)
      return nullptr;
    const auto m = static_cast<double>(mantissa);
    value = fraction == 0 ? m : m / kPowersOfTen[fraction];
    return AfterLineEnd(p, end);
  }

  // The decimal digits at p appended to mantissa, p moved past them; returns how many there
  // were. Eight bytes are looked at at once: item fields have a dozen digits or more, and a
  // digit at a time cost a fifth of the walk. Past 16 digits the mantissa is no longer
  // exact, and the caller takes no such number.
  static std::size_t ReadDigits(const char*& p, const char* end, std::uint64_t& mantissa) {
    static constexpr std::uint64_t kScale[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    std::size_t count = 0;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      std::uint64_t values = 0;
      const unsigned n = LeadingDigits(word, values);
      if (n > 0)
        mantissa = mantissa * kScale[n] + EightDigits(values << (8 * (8 - n)));
      p += n;
      count += n;
      if (n < 8 || count > 16)
        return count;
    }
    for (; p < end && static_cast<unsigned char>(*p - '0') < 10; ++p, ++count)
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    return count;
  }

  // How many of the eight bytes of word (the first in its lowest byte) are digits before the
  // first that is not; values gets each byte less '0', right for those digits. A byte below
  // '0' borrows and one above '9' carries into its top bit; a borrow or carry runs on only
  // from a byte that is no digit, past which nothing is looked at.
  static unsigned LeadingDigits(std::uint64_t word, std::uint64_t& values) {
    constexpr std::uint64_t kZeros = 0x3030303030303030u;
    constexpr std::uint64_t kAboveNine = 0x4646464646464646u;
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    values = word - kZeros;
    const std::uint64_t stops = (word | values | (word + kAboveNine)) & kTops;
    return stops == 0 ? 8 : static_cast<unsigned>(std::countr_zero(stops)) / 8;
  }

  // Eight digit values, the first in the lowest byte, as one number.
  static std::uint64_t EightDigits(std::uint64_t values) {
    values = values * 10 + (values >> 8);
    return ((values & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
            ((values >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
           32;
  }

  // The item block exactly as REAPER writes it: "<ITEM" alone on its line, the POSITION line,
  // one line without "<", the LENGTH line, all in this piece. Returns where the walk goes on
  // with the item taken, or nullptr.
  const char* ReadPlainItemBlock(const char* at, const char* end) {
    const char* p = AfterLineEnd(at + kItemMarker.size(), end);
    double position = 0;
    if (p != nullptr)
      p = ReadPlainField(p, end, "POSITION ", position);
    if (p == nullptr)
      return nullptr;
    const char* const secondEnd = FindLineEnd(p, end);
    if (std::memchr(p, '<', static_cast<std::size_t>(secondEnd - p)) != nullptr)
      return nullptr;
    const std::string_view second(p, static_cast<std::size_t>(secondEnd - p));
    p = AfterLineEnd(secondEnd, end);
    double length = 0;
    if (p != nullptr)
      p = ReadPlainField(p, end, "LENGTH ", length);
    if (p == nullptr)
      return nullptr;
    Keep({position, length});
    OpenBody(true);
    if (facts != nullptr)
      FollowLine(second);
    return p;
  }

  // The first LF or CR in [p, end), or end. Eight bytes at a time, as item lines are long
  // enough for it to count.
  static const char* FindLineEnd(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto hasZeroByte = [](std::uint64_t w) { return ((w - kOnes) & ~w & kHigh) != 0; };
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, sizeof w);
      if (hasZeroByte(w ^ (kOnes * '\n')) || hasZeroByte(w ^ (kOnes * '\r')))
        break;
      p += 8;
    }
    while (p < end && *p != '\n' && *p != '\r')
      ++p;
    return p;
  }

  // Where the line after the line end at lineEnd starts, or nullptr when this piece cannot
  // tell (a CR as its last byte) or ends there.
  static const char* NextLine(const char* lineEnd, const char* end) {
    const char* next = lineEnd + 1;
    if (*lineEnd == '\r') {
      if (next == end)
        return nullptr;
      if (*next == '\n')
        ++next;
    }
    return next < end ? next : nullptr;
  }

  // The item block as REAPER writes it, read at once when nothing waits: an "<ITEM" line
  // whose other bytes hold no "<", and three lines after it that lie in this piece, hold no
  // "<" and are ASCII. These open no further item, count no track and read as they are.
  // Returns where the walk goes on, or nullptr when the lines must be walked one by one.
  const char* ReadItemBlock(const char* at, const char* end, std::uint64_t offset) {
    if (static_cast<std::size_t>(end - at) < kItemMarker.size() ||
        std::memcmp(at, kItemMarker.data(), kItemMarker.size()) != 0)
      return nullptr;
    if (const char* next = ReadPlainItemBlock(at, end))
      return next;
    const char* itemEnd = FindLineEnd(at + kItemMarker.size(), end);
    const char* first = itemEnd == end ? nullptr : NextLine(itemEnd, end);
    if (first == nullptr)
      return nullptr;
    const char* firstEnd = FindLineEnd(first, end);
    const char* second = firstEnd == end ? nullptr : NextLine(firstEnd, end);
    if (second == nullptr)
      return nullptr;
    const char* secondEnd = FindLineEnd(second, end);
    const char* third = secondEnd == end ? nullptr : NextLine(secondEnd, end);
    if (third == nullptr)
      return nullptr;
    const char* thirdEnd = FindLineEnd(third, end);
    if (thirdEnd == end || std::memchr(at + 1, '<', static_cast<std::size_t>(thirdEnd - at - 1)))
      return nullptr;
    // With its line end, which stands where the decoded line has its LF.
    const std::string_view firstLine(first, static_cast<std::size_t>(firstEnd - first) + 1);
    const std::string_view thirdLine(third, static_cast<std::size_t>(thirdEnd - third) + 1);
    if (!IsAscii(firstLine) || !IsAscii(thirdLine))
      return nullptr;

    const auto offsetOf = [&](const char* byte) {
      return offset + static_cast<std::uint64_t>(byte - at);
    };
    OpenBody(false);
    if (facts != nullptr) {
      // As the line-by-line walk would follow them: the field lines may hold anything else.
      FollowLine(std::string_view(first, static_cast<std::size_t>(firstEnd - first)));
      FollowLine(std::string_view(second, static_cast<std::size_t>(secondEnd - second)));
      FollowLine(std::string_view(third, static_cast<std::size_t>(thirdEnd - third)));
    }
    if (firstLine.find("POSITION") == std::string_view::npos ||
        thirdLine.find("LENGTH") == std::string_view::npos) {
      ++brokenItems;
    } else {
      std::string what;
      const std::optional<double> position = ReadField(firstLine, "POSITION ", "位置", what);
      const std::optional<double> length =
          position ? ReadField(thirdLine, "LENGTH ", "長さ", what) : std::nullopt;
      if (!position)
        failure = WalkFailure{offsetOf(first), std::move(what)};
      else if (!length)
        failure = WalkFailure{offsetOf(third), std::move(what)};
      else
        Keep({*position, *length, body.muted});
      if (length)
        body.held = true;
    }
    // The line end of the third line may be a CR whose LF opens the next piece.
    return PastLineEnd(thirdEnd, end);
  }
};

// Counts the line ends in bytes fed piece by piece, up to a given offset: CR LF, a lone CR
// and a lone LF each end one line.
struct LineCounter {
  std::uint64_t until;
  std::uint64_t offset = 0;
  std::uint64_t ends = 0;
  bool afterCr = false;

  void Feed(std::string_view piece) {
    for (char c : piece) {
      if (offset >= until)
        return;
      if (c == '\r' || (c == '\n' && !afterCr))
        ++ends;
      afterCr = c == '\r';
      ++offset;
    }
  }
};

// The walk's outcome handed on: the console lines of the broken items, then the failure if
// the walk stopped, with the number of its line.
void Conclude(const ItemWalk& walk, const Console& console, std::string_view fileLabel,
              const std::function<std::uint64_t(std::uint64_t)>& lineNumberAt) {
  for (std::size_t i = 0; i < walk.brokenItems; ++i)
    console.out(std::string(kBrokenItem));
  if (walk.failure) {
    throw std::runtime_error(
        texts::ProjectLine(fileLabel, lineNumberAt(walk.failure->offset), walk.failure->what));
  }
}

// The items handed to a sink, gathered.
struct Gathered {
  std::vector<MediaItem> items;
  ItemSink sink{[this](const MediaItem& item) { items.push_back(item); }};
};

}  // namespace

std::vector<MediaItem> ReadMediaItemsFromBytes(std::string_view bytes, const TrackFilter& track,
                                               const Console& console, std::string_view fileLabel,
                                               std::size_t pieceSize, ProjectFacts* facts) {
  Gathered gathered;
  ItemWalk walk(track, facts, gathered.sink);
  pieceSize = std::max<std::size_t>(pieceSize, 1);
  for (std::size_t at = 0; at < bytes.size() && !walk.failure; at += pieceSize)
    walk.Feed(bytes.substr(at, pieceSize));
  walk.Finish();
  Conclude(walk, console, fileLabel, [&](std::uint64_t offset) {
    return static_cast<std::uint64_t>(LineNumberAt(bytes, static_cast<std::size_t>(offset)));
  });
  return std::move(gathered.items);
}

void ReadMediaItems(const std::string& rppPath, const TrackFilter& track, const Console& console,
                    ProjectFacts* facts, const ItemSink& sink) {
  const std::filesystem::path path = PathFromUtf8(rppPath);
  constexpr std::string_view kWhat = texts::kProjectFile;
  ItemWalk walk(track, facts, sink);
  // After a failure the file is still read to its end, so that a file that cannot be read
  // is reported as such wherever the fault lies.
  ReadFileInPieces(path, kWhat, [&](std::string_view piece) {
    if (!walk.failure)
      walk.Feed(piece);
  });
  walk.Finish();
  Conclude(walk, console, rppPath, [&](std::uint64_t offset) {
    // Counted on the file once more: only a failure needs it, and the walk never looks at most
    // of the lines.
    LineCounter counter{offset};
    ReadFileInPieces(path, kWhat, [&](std::string_view piece) { counter.Feed(piece); });
    return counter.ends + 1;
  });
}

std::vector<MediaItem> ReadMediaItems(const std::string& rppPath, const TrackFilter& track,
                                      const Console& console, ProjectFacts* facts) {
  Gathered gathered;
  ReadMediaItems(rppPath, track, console, facts, gathered.sink);
  return std::move(gathered.items);
}

}  // namespace sequora
