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
#include "conversion/take_reader.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

constexpr std::string_view kTrackMarker = "<TRACK";
constexpr std::string_view kItemMarker = "<ITEM";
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
    failure = texts::FieldMissing(field, keyword);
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
    failure = texts::FieldUnreadable(field, Shown(piece));
  return value;
}

// What an item block on a selected track comes to: its item taken; broken, which the console
// tells with "異常:RPPが変"; or the failure that stops the walk. Waiting while lines it needs
// are still to come.
enum class ItemState { Waiting, Taken, Broken, Failed };

struct ItemOutcome {
  ItemState state = ItemState::Waiting;
  MediaItem item{};
  WalkFailure failure;
};

// The outcome of an item block from its POSITION line and its LENGTH line, each decoded with
// its end and given with the offset of its first byte.
ItemOutcome ReadFields(std::string_view positionLine, std::uint64_t positionOffset,
                       std::string_view lengthLine, std::uint64_t lengthOffset) {
  if (positionLine.find("POSITION") == std::string_view::npos ||
      lengthLine.find("LENGTH") == std::string_view::npos)
    return {ItemState::Broken, {}, {}};
  std::string what;
  const std::optional<double> position =
      ReadField(positionLine, "POSITION ", texts::kItemPosition, what);
  if (!position)
    return {ItemState::Failed, {}, {positionOffset, std::move(what)}};
  const std::optional<double> length = ReadField(lengthLine, "LENGTH ", texts::kItemLength, what);
  if (!length)
    return {ItemState::Failed, {}, {lengthOffset, std::move(what)}};
  return {ItemState::Taken, {*position, *length}, {}};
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
  const std::optional<std::string_view> rest = KeywordRest(text, keyword);
  if (!rest)
    return std::nullopt;
  text = *rest;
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

// The markers the walk looks for: "<TRACK" counts a track, "<ITEM" opens an item.
enum class Marker { None, Track, Item };

// The marker that starts at at, where available bytes may be looked at. Most "<" open other
// blocks (<SOURCE, <FXCHAIN, ...): the second letter tells.
Marker MarkerAt(const char* at, std::size_t available) {
  if (available >= kItemMarker.size() && at[1] == 'I' &&
      std::memcmp(at, kItemMarker.data(), kItemMarker.size()) == 0)
    return Marker::Item;
  if (available >= kTrackMarker.size() && at[1] == 'T' &&
      std::memcmp(at, kTrackMarker.data(), kTrackMarker.size()) == 0)
    return Marker::Track;
  return Marker::None;
}

// The first "<" in [p, end) that starts a marker, or one too close to end to tell; end
// when there is none.
const char* SkipToMarker(const char* p, const char* end) {
  for (;;) {
    const void* hit = std::memchr(p, '<', static_cast<std::size_t>(end - p));
    if (hit == nullptr)
      return end;
    p = static_cast<const char*>(hit);
    const auto left = static_cast<std::size_t>(end - p);
    if (left < kTrackMarker.size() || MarkerAt(p, left) != Marker::None)
      return p;
    ++p;
  }
}

// The line feeder: where lines end and the next ones start in a file that comes piece by
// piece. LF, CR LF and a lone CR each end a line; a CR that is a piece's last byte may be the
// first half of a CR LF, which only the next piece tells.

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;

// The first LF or CR in [p, end), or end. Eight bytes at a time, as item lines are long
// enough for it to count: a word is looked at closer only when it holds a control character
// below CR. The lowest byte that the test flags is the first such character, exactly; bytes
// above it may be flagged wrongly, and are looked at again.
const char* FindLineEnd(const char* p, const char* end) {
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const std::uint64_t low = (w - kOnes * ('\r' + 1)) & ~w & kHigh;
    if (low == 0) {
      p += 8;
      continue;
    }
    p += std::countr_zero(low) / 8;
    if (*p == '\n' || *p == '\r')
      return p;
    ++p;
  }
  while (p < end && *p != '\n' && *p != '\r')
    ++p;
  return p;
}

// The first byte in [p, end) that is neither a blank nor a tab, or end: a line's indentation,
// eight blanks at a time.
const char* SkipIndentation(const char* p, const char* end) {
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    w ^= kOnes * ' ';
    if (w != 0) {
      p += std::countr_zero(w) / 8;
      if (*p != '\t')
        return p;
      break;
    }
    p += 8;
  }
  while (p < end && (*p == ' ' || *p == '\t'))
    ++p;
  return p;
}

// Where the line after the line end at lineEnd (an LF or a CR) starts, in a piece that ends
// at end; nullptr when the piece cannot tell, as its last byte is that CR. The walk's other
// answers to where a line starts all come from here.
const char* NextLineStart(const char* lineEnd, const char* end) {
  if (*lineEnd == '\n')
    return lineEnd + 1;
  if (lineEnd + 1 == end)
    return nullptr;
  return lineEnd[1] == '\n' ? lineEnd + 2 : lineEnd + 1;
}

// The same at p, which may be the piece's end or hold any byte: nullptr too when p holds no
// line end.
const char* AfterLineEnd(const char* p, const char* end) {
  if (p == end || (*p != '\n' && *p != '\r'))
    return nullptr;
  return NextLineStart(p, end);
}

// A line that starts at begin in a piece: its text runs to end, and the next line starts at
// next, which is nullptr when the piece cannot tell (the line or its CR ends the piece).
struct PieceLine {
  const char* begin;
  const char* end;
  const char* next;

  std::string_view Text() const { return {begin, static_cast<std::size_t>(end - begin)}; }
};

PieceLine LineFrom(const char* begin, const char* pieceEnd) {
  const char* const end = FindLineEnd(begin, pieceEnd);
  return {begin, end, end == pieceEnd ? nullptr : NextLineStart(end, pieceEnd)};
}

// The pieces as they come, and the offsets in the file of their bytes. A CR that ends a piece
// is remembered, so that an LF opening the next piece ends no line of its own.
struct LineFeeder {
  std::string_view piece;
  std::uint64_t pieceOffset = 0;  // of piece in the file
  bool afterCr = false;

  // Takes the next piece; returns where the walk goes on in it.
  const char* Begin(std::string_view next) {
    pieceOffset += piece.size();
    piece = next;
    const char* p = piece.data();
    if (afterCr && !piece.empty()) {
      afterCr = false;
      if (*p == '\n')
        ++p;
    }
    return p;
  }
  const char* End() const { return piece.data() + piece.size(); }
  std::uint64_t OffsetOf(const char* at) const {
    return pieceOffset + static_cast<std::uint64_t>(at - piece.data());
  }
  // Where the line after the one that ends at lineEnd starts: the end of the piece when
  // lineEnd is a CR that ends it, whose LF, if the next piece opens with one, Begin passes over.
  const char* PastLineEnd(const char* lineEnd) {
    if (const char* next = NextLineStart(lineEnd, End()))
      return next;
    afterCr = true;
    return End();
  }
};

// The line being walked, which may go on over several pieces. It is kept whole when its
// text is needed; any other line is only looked at for the markers, and its last few bytes
// are carried into the next piece for a marker that piece completes.
struct CarriedLine {
  bool open = false;
  bool kept = false;
  std::string text;          // the kept line, without its end
  std::uint64_t offset = 0;  // a byte of the line, its first when it is kept
  bool hasTrack = false;
  bool hasItem = false;
  std::array<char, kMarkerCarry> carry{};  // the line's last bytes from earlier pieces
  std::size_t carryLength = 0;
  std::string decoded;

  void Start(std::uint64_t at, bool keep) {
    open = true;
    kept = keep;
    if (kept)
      text.clear();
    offset = at;
    hasTrack = false;
    hasItem = false;
  }

  // Takes the line's bytes from p to its end or the piece's: returns where the next line
  // starts, or nullptr when the line goes on in the next piece.
  const char* Take(LineFeeder& lines, const char* p) {
    const char* const end = lines.End();
    const char* const lineEnd = FindLineEnd(p, end);
    if (kept)
      text.append(p, lineEnd);
    else
      ScanForMarkers(p, lineEnd, lineEnd == end);
    if (lineEnd == end)
      return nullptr;
    return lines.PastLineEnd(lineEnd);
  }

  // The line has ended: the markers of a kept line are looked for now, in its whole text.
  void Close() {
    open = false;
    carryLength = 0;
    if (kept) {
      hasTrack = text.find(kTrackMarker) != std::string::npos;
      hasItem = text.find(kItemMarker) != std::string::npos;
    }
  }

  // The kept line decoded, with its end as one LF.
  std::string_view Decoded(bool hasEnd) {
    if (IsAscii(text))
      decoded.assign(text);
    else
      decoded = DecodeCp932(text);
    if (hasEnd)
      decoded += '\n';
    return decoded;
  }

  void FindMarkers(const char* at, std::size_t available) {
    switch (MarkerAt(at, available)) {
      case Marker::Track:
        hasTrack = true;
        break;
      case Marker::Item:
        hasItem = true;
        break;
      case Marker::None:
        break;
    }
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
};

// An item block read at once by the fast field reader. The walk fills the same one for every
// block, so that reading a block costs no string of its own.
struct ReadBlock {
  ItemOutcome outcome;
  // The lines after the "<ITEM" line that the follower of facts must see, without their ends:
  // all three, or the middle one alone of a plain block, whose field lines can be neither the
  // edge of a block nor a MUTE or TIMEMODE line.
  std::array<std::string_view, 3> followed;
  std::size_t followedCount = 0;
};

// The fast field reader: the item block as REAPER writes it, read straight from the piece
// that ends at end when nothing waits for the lines. The block must lie wholly in the piece;
// any other is left to the line-by-line walk, which reads every block alike.
struct FastFieldReader {
  const char* end;

  // An "<ITEM" line whose other bytes hold no "<", and three lines after it that hold no "<"
  // and whose field lines are ASCII. These open no further item, count no track and read as
  // they are. Returns the end of the block's LENGTH line, past which the walk goes on, with
  // block filled; nullptr when the lines must be walked one by one.
  const char* ReadItemBlock(const char* at, std::uint64_t offset, ReadBlock& block) const {
    if (static_cast<std::size_t>(end - at) < kItemMarker.size() ||
        std::memcmp(at, kItemMarker.data(), kItemMarker.size()) != 0)
      return nullptr;
    if (const char* lengthEnd = ReadPlainItemBlock(at, block))
      return lengthEnd;
    std::array<PieceLine, 3> lines{};
    const char* next = LineFrom(at + kItemMarker.size(), end).next;
    for (PieceLine& line : lines) {
      if (next == nullptr)
        return nullptr;
      line = LineFrom(next, end);
      next = line.next;
    }
    const PieceLine& first = lines[0];
    const PieceLine& third = lines[2];
    if (third.end == end ||
        std::memchr(at + 1, '<', static_cast<std::size_t>(third.end - at - 1)) != nullptr)
      return nullptr;
    // With its line end, which stands where the decoded line has its LF.
    const std::string_view firstLine(first.begin,
                                     static_cast<std::size_t>(first.end - first.begin) + 1);
    const std::string_view thirdLine(third.begin,
                                     static_cast<std::size_t>(third.end - third.begin) + 1);
    if (!IsAscii(firstLine) || !IsAscii(thirdLine))
      return nullptr;
    const auto offsetOf = [&](const char* byte) {
      return offset + static_cast<std::uint64_t>(byte - at);
    };
    block.outcome = ReadFields(firstLine, offsetOf(first.begin), thirdLine, offsetOf(third.begin));
    // All three lines are followed, as the line-by-line walk follows them: the field lines may
    // hold anything else.
    block.followed = {first.Text(), lines[1].Text(), third.Text()};
    block.followedCount = 3;
    return third.end;
  }

  // "<ITEM" alone on its line, a plain POSITION line, one line without "<", a plain LENGTH
  // line, all in this piece; their numbers eight digits at a time.
  const char* ReadPlainItemBlock(const char* at, ReadBlock& block) const {
    const char* const first = AfterLineEnd(at + kItemMarker.size(), end);
    double position = 0;
    const char* const positionEnd =
        first == nullptr ? nullptr : ReadPlainField(first, "POSITION ", position);
    if (positionEnd == nullptr)
      return nullptr;
    const PieceLine second = LineFrom(NextLineStart(positionEnd, end), end);
    if (second.next == nullptr ||
        std::memchr(second.begin, '<', static_cast<std::size_t>(second.end - second.begin)) !=
            nullptr)
      return nullptr;
    double length = 0;
    const char* const lengthEnd = ReadPlainField(second.next, "LENGTH ", length);
    if (lengthEnd == nullptr)
      return nullptr;
    block.outcome.state = ItemState::Taken;
    block.outcome.item = {position, length};
    block.followed[0] = second.Text();
    block.followedCount = 1;
    return lengthEnd;
  }

  // A line as REAPER writes an item field: blanks, keyword (with its blank), a number of
  // digits with an optional fraction, and the line end. Such a line reads exactly as the
  // general walk reads it: the keyword's first occurrence is the one after the blanks, no
  // second one follows, and the number is what ReadNumber reads on its short path. Returns
  // the line end when the piece also tells where the next line starts, or nullptr for any
  // other line.
  const char* ReadPlainField(const char* p, std::string_view keyword, double& value) const {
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
    std::size_t digits = ReadDigits(p, mantissa);
    std::size_t fraction = 0;
    bool point = false;
    if (digits <= kExactDigits && p < end && *p == '.') {
      point = true;
      ++p;
      fraction = ReadDigits(p, mantissa);
      digits += fraction;
    }
    // Nothing to read, a number too long for this path (its point counts, as it always has
    // here), or no line end that this piece can see past.
    if (digits == 0 || digits + (point ? 1 : 0) > kExactDigits || AfterLineEnd(p, end) == nullptr)
      return nullptr;
    const auto m = static_cast<double>(mantissa);
    value = fraction == 0 ? m : m / kPowersOfTen[fraction];
    return p;
  }

  // The decimal digits at p appended to mantissa, p moved past them; returns how many there
  // were. Eight bytes are looked at at once: item fields have a dozen digits or more, and a
  // digit at a time cost a fifth of the walk. Past 16 digits the mantissa is no longer
  // exact, and the caller takes no such number.
  std::size_t ReadDigits(const char*& p, std::uint64_t& mantissa) const {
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
};

// The block of the item opened last on a selected track, followed up to the item's own
// MUTE line, or to its end when its takes are read; blocks nested in it (<SOURCE, ...) have
// MUTE lines of their own.
struct ItemBody {
  bool open = false;
  int depth = 0;
  std::uint64_t ordinal = 0;
  bool held = false;  // the item is taken and is the one held back
  bool muted = false;
  bool muteSeen = false;
  TakeFollower take;
};

// The follower of project facts, when they are wanted: it follows the project's head up to
// its first track for its TIMEMODE line, and the block of each item on a selected track up
// to the item's own MUTE line. The walk otherwise passes over these lines.
struct FactFollower {
  explicit FactFollower(ProjectFacts* projectFacts) : facts(projectFacts) {}

  ProjectFacts* const facts;
  ItemBody body;
  std::uint64_t openedItems = 0;
  // The project's head up to its first track, followed for its TIMEMODE line.
  bool headDone = false;
  int headDepth = 0;

  bool LinesWanted() const { return facts != nullptr && (body.open || !headDone); }

  // An item block opened on a selected track: the item's ordinal among them, from 1, which
  // ties the item to its block once it is taken.
  std::uint64_t OpenBody() {
    ++openedItems;
    if (facts != nullptr) {
      body.open = true;
      body.depth = 1;
      body.ordinal = openedItems;
      body.held = false;
      body.muted = false;
      body.muteSeen = false;
      body.take.Restart();
    }
    return openedItems;
  }

  // A "<TRACK" line: the head is over, and so is any item block.
  void TrackLine() {
    headDone = true;
    body.open = false;
  }

  // One line of the head or of an open item block, without its end; only when facts are
  // wanted. The item's MUTE line reaches held when held is its block's item.
  void FollowLine(std::string_view whole, MediaItem& held) {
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
    if (facts->takes)
      body.take.Line(text);
    if (first == '<') {
      ++body.depth;
    } else if (first == '>') {
      if (--body.depth == 0) {
        body.open = false;
        if (body.held && facts->takes)
          held.play = body.take.Active();
      }
    } else if (body.depth == 1 && first == 'M' && !body.muteSeen) {
      // The item's first MUTE line decides; without takes to read, the rest of the block is
      // passed over as the walk passes over any line, which saves following its sources.
      if (const std::optional<bool> on = MuteLine(text)) {
        body.muteSeen = true;
        body.open = facts->takes;
        if (*on) {
          body.muted = true;
          if (body.held)
            held.muted = true;
        }
      }
    }
  }

  // For a MUTE line, whether its first field is 1; nothing for any other line. Every item has
  // one, so the usual fields are told without reading a number.
  static std::optional<bool> MuteLine(std::string_view text) {
    const std::optional<std::string_view> rest = KeywordRest(text, "MUTE");
    if (!rest)
      return std::nullopt;
    if (rest->empty())
      return false;
    text = *rest;
    const std::string_view field = text.substr(0, text.find_first_of(" \t\r\n"));
    if (field.size() == 1)
      return field.front() == '1';
    return ReadNumber(field) == 1.0;
  }

  // Whether a line of the open item block past the project's head, text after its indentation
  // and not empty, can change anything FollowLine keeps. On the item's own level most lines
  // cannot, and their first two letters tell: only the edges of blocks, MUTE and the lines the
  // take follower reads there (NAME, TAKE, SOFFS, SM, PLAYRATE, LOOP) can. Inside nested blocks
  // (sources, notes, envelopes) every line is looked at.
  bool Matters(const char* text, const char* lineEnd) const {
    const char first = *text;
    if (first == '<' || first == '>' || body.depth != 1)
      return true;
    if (lineEnd - text < 2)
      return false;
    const char second = text[1];
    switch (first) {
      case 'N':  // NAME
        return second == 'A';
      case 'T':  // TAKE
        return second == 'A';
      case 'S':  // SOFFS, SM
        return second == 'O' || second == 'M';
      case 'P':  // PLAYRATE
        return second == 'L';
      case 'L':  // LOOP
        return second == 'O';
      case 'M':  // MUTE
        return second == 'U' && !body.muteSeen;
      default:
        return false;
    }
  }

  // An item block past the project's head is followed, and nothing of the head is.
  bool FollowsBodyAlone() const { return body.open && headDone; }

  // The lines of the open item block, followed here while nothing else needs them: each
  // whole line of the piece from p that holds no marker. Returns where the walk goes on: at
  // the start of a line it must walk itself, after the block, or at the piece's end.
  const char* FollowBody(LineFeeder& lines, const char* p, MediaItem& held) {
    const char* const end = lines.End();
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
        if (MarkerAt(nextOpen, static_cast<std::size_t>(lineEnd - nextOpen)) != Marker::None)
          return p;
      }
      // Most of the block's lines do nothing for the follower: their first letters tell.
      if (const char* text = SkipIndentation(p, lineEnd);
          text < lineEnd && Matters(text, lineEnd)) {
        const std::string_view line(text, static_cast<std::size_t>(lineEnd - text));
        // On the item's own level a line that neither opens nor closes a block and is no MUTE
        // line is the take follower's alone.
        if (body.depth == 1 && *text != '<' && *text != '>' && *text != 'M') {
          if (facts->takes)
            body.take.Line(line);
        } else {
          FollowLine(line, held);
        }
      }
      // As lines.PastLineEnd, which a CR that ends the piece needs.
      if (*lineEnd == '\n')
        p = lineEnd + 1;
      else if (lineEnd + 1 < end)
        p = lineEnd[1] == '\n' ? lineEnd + 2 : lineEnd + 1;
      else
        p = lines.PastLineEnd(lineEnd);
    }
    return p;
  }
};

// An "<ITEM" line of a selected track whose neighbours are still to come. It needs the next
// line (POSITION) and the third (LENGTH); the line between is not looked at.
struct PendingItem {
  ItemOutcome outcome;
  std::uint64_t itemOffset = 0;  // a byte of the "<ITEM" line
  int linesAfter = 0;            // lines seen after the "<ITEM" line
  std::string positionLine;      // the next line, decoded, with its end as LF
  std::uint64_t positionOffset = 0;
  std::uint64_t ordinal = 0;  // among the items opened on selected tracks, from 1

  bool Waiting() const { return outcome.state == ItemState::Waiting; }

  // The line that starts after the "<ITEM" line: POSITION must stand on it.
  void TakePositionLine(std::string_view text, std::uint64_t offset) {
    if (text.find("POSITION") == std::string_view::npos) {
      outcome.state = ItemState::Broken;
      return;
    }
    positionLine.assign(text);
    positionOffset = offset;
  }

  // The third line after the "<ITEM" line: LENGTH must stand on it; then both are read.
  void TakeLengthLine(std::string_view text, std::uint64_t offset) {
    outcome = ReadFields(positionLine, positionOffset, text, offset);
  }
};

// The pending items: the items of the walk in file order, each settled only once the items
// before it are, so that console lines and the first failure come out as a walk over the
// whole text would give them. What they come to is handed on here: an item taken goes to the
// sink, the last one held back while its MUTE line may still come; a broken item is counted;
// the first failure stops the walk.
struct PendingItems {
  explicit PendingItems(const ItemSink& itemSink) : sink(itemSink) {}

  const ItemSink& sink;
  // Items in file order from the oldest unsettled one; one line can open at most one, and
  // each is settled at the latest three lines later.
  std::array<PendingItem, 8> ring;
  std::size_t first = 0;
  std::size_t count = 0;
  // The item held back, when holding: a plain member, as an optional one that holds a
  // string confuses GCC's analysis of what is initialised.
  MediaItem held{0, 0};
  bool holding = false;
  std::size_t brokenItems = 0;
  std::optional<WalkFailure> failure;

  PendingItem& Pending(std::size_t i) { return ring[(first + i) % ring.size()]; }
  const PendingItem& Pending(std::size_t i) const { return ring[(first + i) % ring.size()]; }
  bool Empty() const { return count == 0; }

  // Whether an item takes the line being walked as one of its field lines, which must then be
  // kept whole.
  bool NeedsWholeLine() const {
    for (std::size_t i = 0; i < count; ++i) {
      const PendingItem& item = Pending(i);
      if (item.Waiting() && (item.linesAfter == 0 || item.linesAfter == 2))
        return true;
    }
    return false;
  }

  // An "<ITEM" line at offset on a selected track.
  void Open(std::uint64_t offset, std::uint64_t ordinal) {
    PendingItem& item = Pending(count);
    ++count;
    item.outcome.state = ItemState::Waiting;
    item.itemOffset = offset;
    item.linesAfter = 0;
    item.ordinal = ordinal;
  }

  // A line at offset has ended; text is the line decoded, which is asked for only when
  // NeedsWholeLine says that an item takes it.
  void LineEnded(std::string_view text, std::uint64_t offset) {
    for (std::size_t i = 0; i < count; ++i) {
      PendingItem& item = Pending(i);
      if (!item.Waiting())
        continue;
      ++item.linesAfter;
      if (item.linesAfter == 1)
        item.TakePositionLine(text, offset);
      else if (item.linesAfter == 3)
        item.TakeLengthLine(text, offset);
    }
  }

  // Hands on the outcomes of the oldest items, as far as they are settled.
  void Settle(ItemBody& body) {
    while (count > 0 && !failure) {
      PendingItem& item = Pending(0);
      if (item.Waiting())
        return;
      Hand(item.outcome, item.ordinal, body);
      first = (first + 1) % ring.size();
      --count;
    }
  }

  // One item's outcome handed on. An item taken is held back, and tied to its block when that
  // is the block followed, so that the block's MUTE line, seen already or still to come,
  // reaches it.
  void Hand(ItemOutcome& outcome, std::uint64_t ordinal, ItemBody& body) {
    switch (outcome.state) {
      case ItemState::Waiting:  // not settled yet: never handed on
        break;
      case ItemState::Taken:
        Keep(outcome.item);
        if (body.ordinal == ordinal) {
          body.held = true;
          held.muted = body.muted;
          if (body.take.Done())
            held.play = body.take.Active();
        }
        break;
      case ItemState::Broken:
        ++brokenItems;
        break;
      case ItemState::Failed:
        failure = std::move(outcome.failure);
        break;
    }
  }

  // The file has ended: an item still waiting lacks its lines.
  void Finish(ItemBody& body) {
    for (std::size_t i = 0; i < count; ++i) {
      PendingItem& item = Pending(i);
      if (item.Waiting()) {
        item.outcome.state = ItemState::Failed;
        item.outcome.failure = {item.itemOffset, std::string(texts::kEndsAfterItem)};
      }
    }
    Settle(body);
    if (!failure)
      Release();
  }

  // The item before this one can no longer change: an item taken later opened later, and
  // its block is the one followed now.
  void Keep(const MediaItem& item) {
    Release();
    held = item;
    holding = true;
  }
  void Release() {
    if (holding)
      sink(held);
    holding = false;
  }
};

// The walk over the project's lines, fed the bytes piece by piece as they are read: lines
// are found in the bytes and only the lines that hold item fields are kept and decoded. In
// Windows-31J neither a line break nor "<" can be part of a two-byte character, and the
// letters after "<" in the markers cannot start one, so the lines and markers found in the
// bytes are those of the decoded text. Lines without "<" are passed over whole while no item
// waits for its neighbours, so a project that is mostly plugin state costs little more than
// reading it.
//
// What the walk finds is handed on in file order by the pending items. The items are not
// kept: the last one taken is held back only while its MUTE line may still come, so that
// memory stays the same whatever the project holds.
struct ItemWalk {
  ItemWalk(const TrackFilter& track, ProjectFacts* facts, const ItemSink& sink)
      : selection(track), pending(sink), follower(facts) {}

  const TrackSelection selection;
  LineFeeder lines;
  CarriedLine line;
  PendingItems pending;
  // Gathered only when wanted: then every line of an item block and of the project's head
  // is looked at, which the walk otherwise passes over.
  FactFollower follower;
  std::uint64_t trackCounter = 0;
  ReadBlock block;  // the item block read at once last

  void Feed(std::string_view piece) {
    const char* p = lines.Begin(piece);
    const char* const end = lines.End();
    const FastFieldReader fields{end};
    while (p < end && !pending.failure) {
      if (!line.open) {
        if (pending.Empty() && follower.FollowsBodyAlone()) {
          p = follower.FollowBody(lines, p, pending.held);
          if (p == end)
            break;
        }
        bool keep = false;
        if (pending.Empty() && !follower.LinesWanted()) {
          // Nothing waits for this line: skip to the next marker. Its line is found only then,
          // since a line whose "<" start no marker plays no part.
          p = SkipToMarker(p, end);
          if (p == end)
            break;
          if (selection.Selected(trackCounter)) {
            if (const char* lengthEnd = fields.ReadItemBlock(p, lines.OffsetOf(p), block)) {
              TakeBlock();
              p = lines.PastLineEnd(lengthEnd);
              continue;
            }
          }
        } else {
          keep = pending.NeedsWholeLine() || follower.LinesWanted();
        }
        line.Start(lines.OffsetOf(p), keep);
      }
      p = line.Take(lines, p);
      if (p == nullptr)
        break;
      EndLine(true);
    }
  }

  // An item block read at once: opened, followed and settled as the line-by-line walk does
  // it, with nothing pending before it.
  void TakeBlock() {
    const std::uint64_t ordinal = follower.OpenBody();
    if (follower.facts != nullptr) {
      for (std::size_t i = 0; i < block.followedCount; ++i)
        follower.FollowLine(block.followed[i], pending.held);
    }
    pending.Hand(block.outcome, ordinal, follower.body);
  }

  void EndLine(bool hasEnd) {
    line.Close();
    if (line.kept && follower.facts != nullptr)
      follower.FollowLine(line.text, pending.held);
    pending.LineEnded(pending.NeedsWholeLine() ? line.Decoded(hasEnd) : std::string_view(),
                      line.offset);
    if (line.hasTrack) {
      ++trackCounter;
      follower.TrackLine();
    }
    if (line.hasItem && selection.Selected(trackCounter))
      pending.Open(line.offset, follower.OpenBody());
    pending.Settle(follower.body);
  }

  void Finish() {
    if (follower.facts != nullptr)
      follower.facts->tracks = trackCounter;
    if (pending.failure)
      return;
    if (line.open)
      EndLine(false);
    pending.Finish(follower.body);
  }
};

// Counts the lines before a given offset in bytes fed piece by piece, where the walk finds
// them: the number of the line that the offset lies on.
struct LineCounter {
  explicit LineCounter(std::uint64_t offset) : until(offset) {}

  const std::uint64_t until;
  std::uint64_t ends = 0;
  LineFeeder lines;

  void Feed(std::string_view piece) {
    const char* p = lines.Begin(piece);
    const char* const end = lines.End();
    while (p < end && lines.OffsetOf(p) < until) {
      const char* const lineEnd = FindLineEnd(p, end);
      if (lineEnd == end || lines.OffsetOf(lineEnd) >= until)
        return;
      ++ends;
      p = lines.PastLineEnd(lineEnd);
    }
  }
  std::uint64_t Number() const { return ends + 1; }
};

// The walk's outcome handed on: the console lines of the broken items, then the failure if
// the walk stopped, with the number of its line, counted on the bytes that feedAgain hands the
// counter once more.
void Conclude(const ItemWalk& walk, const Console& console, std::string_view fileLabel,
              const std::function<void(LineCounter& counter)>& feedAgain) {
  for (std::size_t i = 0; i < walk.pending.brokenItems; ++i)
    console.out(std::string(texts::kBrokenItem));
  if (const std::optional<WalkFailure>& failure = walk.pending.failure) {
    LineCounter counter{failure->offset};
    feedAgain(counter);
    throw std::runtime_error(texts::ProjectLine(fileLabel, counter.Number(), failure->what));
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
  for (std::size_t at = 0; at < bytes.size() && !walk.pending.failure; at += pieceSize)
    walk.Feed(bytes.substr(at, pieceSize));
  walk.Finish();
  Conclude(walk, console, fileLabel, [&](LineCounter& counter) { counter.Feed(bytes); });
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
    if (!walk.pending.failure)
      walk.Feed(piece);
  });
  walk.Finish();
  Conclude(walk, console, rppPath, [&](LineCounter& counter) {
    // The file is read once more: only a failure needs its line counted, and the walk never
    // looks at most of the lines.
    ReadFileInPieces(path, kWhat, [&](std::string_view piece) { counter.Feed(piece); });
  });
}

std::vector<MediaItem> ReadMediaItems(const std::string& rppPath, const TrackFilter& track,
                                      const Console& console, ProjectFacts* facts) {
  Gathered gathered;
  ReadMediaItems(rppPath, track, console, facts, gathered.sink);
  return std::move(gathered.items);
}

}  // namespace sequora
