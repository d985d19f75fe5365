#include "conversion/object_stream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "conversion/aviutl2_text.h"
#include "conversion/effect_import.h"
#include "conversion/exo_text.h"
#include "conversion/item_play.h"
#include "conversion/messages.h"
#include "conversion/number.h"
#include "conversion/paths.h"
#include "conversion/placement.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

// The object file's bytes, gathered into pieces of 256 KiB that are handed to write as they
// fill. A small piece stays in the processor's cache between being filled and being written,
// and fresh memory is costly to touch on some machines. Once write wants no more, bytes are no
// longer gathered.
struct ObjectFileOutput {
  static constexpr std::size_t kPiece = std::size_t{256} << 10;
  // Short texts are copied in blocks that may run past them (see PutShort).
  static constexpr std::size_t kBlock = 16;
  static constexpr std::size_t kShort = 256;
  // Room past a full piece for one short text or one number.
  static constexpr std::size_t kSlack = kShort + kBlock + 32;
  // Room past a full piece for a whole object of at most this size, written at once (Room).
  static constexpr std::size_t kWholeObject = std::size_t{16} << 10;

  const std::function<bool(std::string_view)>& write;
  std::unique_ptr<char[]> buffer{new char[kPiece + kWholeObject + 2 * kBlock]};
  std::size_t used = 0;
  bool wanted = true;

  void Flush() {
    if (used > 0 && wanted)
      wanted = write(std::string_view(buffer.get(), used));
    used = 0;
  }
  void Put(std::string_view bytes) {
    if (used + bytes.size() > kPiece) {
      Flush();
      if (bytes.size() > kPiece) {
        if (wanted)
          wanted = write(bytes);
        return;
      }
    }
    std::memcpy(buffer.get() + used, bytes.data(), bytes.size());
    used += bytes.size();
  }
  // Most pieces of an object are a few bytes long, where a call of memcpy costs more than
  // the copy: they are copied in fixed blocks instead. The text must be followed by at least
  // kBlock - 1 readable bytes; what is copied past it is overwritten next or never written.
  void PutShort(const char* text, std::size_t size) {
    if (used > kPiece)
      Flush();
    for (std::size_t i = 0; i < size; i += kBlock)
      std::memcpy(buffer.get() + used + i, text + i, kBlock);
    used += size;
  }
  void PutNumber(std::int64_t value) {
    if (used > kPiece)
      Flush();
    used = static_cast<std::size_t>(
        std::to_chars(buffer.get() + used, buffer.get() + used + kSlack, value).ptr - buffer.get());
  }
  // Where a whole object of at most kWholeObject bytes goes, with 2 * kBlock bytes more that
  // block copies may run past it; the caller then moves used past what it wrote.
  char* Room() {
    if (used > kPiece)
      Flush();
    return buffer.get() + used;
  }
};

// The texts of an object's numbers, each at most 20 characters and copied as two blocks.
struct SlotTexts {
  static constexpr std::size_t kKinds = kSlotKinds;
  char text[kKinds][2 * ObjectFileOutput::kBlock];
  std::uint8_t size[kKinds];
};

// The decimal digits of value at text, which has room for 24 characters; returns how many.
// An object's numbers are mostly below 10^8, whose eight digits are made at once in a word
// (the first in its lowest byte) and stored whole, in less time than a call of std::to_chars
// takes for them.
inline std::uint8_t Decimal(char* text, std::int64_t value) {
  if (value < 0 || value >= 100000000)
    return static_cast<std::uint8_t>(std::to_chars(text, text + 24, value).ptr - text);
  const auto v = static_cast<std::uint64_t>(value);
  // Four digits in each half, two in each quarter, one in each byte.
  const std::uint64_t halves = v / 10000 | (v % 10000) << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Fu;
  const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000Fu;
  const std::uint64_t digits = tens | (quarters - tens * 10) << 8;
  // The leading zeros are the lowest bytes that are zero; a zero keeps its last digit.
  const unsigned zeros = digits == 0 ? 7 : static_cast<unsigned>(std::countr_zero(digits)) / 8;
  const std::uint64_t ascii = (digits + 0x3030303030303030u) >> (8 * zeros);
  std::memcpy(text, &ascii, sizeof ascii);
  return static_cast<std::uint8_t>(8 - zeros);
}

// Copies size bytes from a text followed by at least kBlock - 1 readable bytes, in blocks that
// may run past it into room that the caller has; returns the end of the copy. Separate from
// the output, so that the compiler may keep everything in registers while it stores.
inline char* CopyBlocks(char* __restrict to, const char* __restrict from, std::size_t size) {
  for (std::size_t i = 0; i < size; i += ObjectFileOutput::kBlock)
    std::memcpy(to + i, from + i, ObjectFileOutput::kBlock);
  return to + size;
}

// Which line of the object file holds the first character that cannot be encoded, and what
// it looks like there.
std::string UnencodableMessage(std::string_view utf8, const Unencodable& bad,
                               std::uint64_t lineBreaksBefore, std::int64_t objectIndex) {
  const auto lineNumber =
      lineBreaksBefore +
      static_cast<std::uint64_t>(
          std::count(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(bad.offset), '\n')) +
      1;
  std::size_t lineStart = utf8.rfind('\n', bad.offset);
  lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  std::string_view line = utf8.substr(lineStart);
  std::size_t cut = std::min(line.find('\n'), std::size_t{200});
  // Cut before a character, never inside one, so that the message stays valid UTF-8.
  while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
    --cut;
  line = line.substr(0, cut);
  return "オブジェクトファイルの" + std::to_string(lineNumber) + "行目" +
         (objectIndex >= 0 ? "（オブジェクト" + std::to_string(objectIndex) + "）" : "") +
         "に Shift_JIS で書けない文字 " + DescribeCodePoint(bad.ch) +
         " があります: " + std::string(line);
}

// A template whose literals are already Shift_JIS, or nothing when one cannot be encoded,
// with the number of line breaks that every object of this shape holds.
struct EncodedObject {
  ObjectTemplate text;
  // Each literal followed by ObjectFileOutput::kBlock bytes of padding, for PutShort.
  std::optional<std::vector<std::string>> literals;
  std::vector<std::size_t> sizes;
  std::uint64_t lineBreaks = 0;
  // The most bytes an object takes, less the texts of its text slots, which are these.
  std::size_t largest = 0;
  std::vector<Slot> textSlots;
  // The slot kinds that occur, by bit.
  unsigned kinds = 0;

  // A whole object at dst, in blocks: most objects are a few hundred bytes of short pieces,
  // which are copied without a call or a check each. Returns its end.
  char* PutWhole(char* dst, const SlotTexts& texts, const SlotValues& values) const {
    const std::vector<std::string>& pieces = *literals;
    const std::vector<Slot>& slots = text.slots;
    dst = CopyBlocks(dst, pieces[0].data(), sizes[0]);
    for (std::size_t s = 0; s < slots.size(); ++s) {
      const auto kind = static_cast<std::size_t>(slots[s]);
      if (IsTextSlot(slots[s])) {
        const std::string_view value = values.Text(slots[s]);
        std::memcpy(dst, value.data(), value.size());
        dst += value.size();
      } else {
        // Two blocks whatever the size: a loop here becomes a string instruction, whose start
        // costs more than the copy.
        std::memcpy(dst, texts.text[kind], ObjectFileOutput::kBlock);
        std::memcpy(dst + ObjectFileOutput::kBlock, texts.text[kind] + ObjectFileOutput::kBlock,
                    ObjectFileOutput::kBlock);
        dst += texts.size[kind];
      }
      dst = CopyBlocks(dst, pieces[s + 1].data(), sizes[s + 1]);
    }
    return dst;
  }

  // Literal i from its byte skip on.
  void Put(ObjectFileOutput& out, std::size_t i, std::size_t skip = 0) const {
    const std::string& literal = (*literals)[i];
    if (sizes[i] <= ObjectFileOutput::kShort)
      out.PutShort(literal.data() + skip, sizes[i] - skip);
    else
      out.Put(std::string_view(literal.data() + skip, sizes[i] - skip));
  }
};

// Appends text in the format's encoding with CR LF: UTF-8, which holds every character, or
// Shift_JIS, which may not; then the first character it cannot hold.
std::optional<Unencodable> Encode(std::string& bytes, std::string_view text, bool utf8) {
  if (!utf8)
    return AppendShiftJis(bytes, text);
  AppendCrLf(bytes, text);
  return std::nullopt;
}

EncodedObject EncodeObject(ObjectTemplate object, bool utf8) {
  EncodedObject encoded{std::move(object), std::vector<std::string>(), {}, 0, 0, {}, 0};
  for (const std::string& literal : encoded.text.literals) {
    std::string bytes;
    if (Encode(bytes, literal, utf8)) {
      encoded.literals.reset();
      break;
    }
    encoded.lineBreaks += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    encoded.sizes.push_back(bytes.size());
    encoded.largest += bytes.size();
    bytes.append(ObjectFileOutput::kBlock, '\0');
    encoded.literals->push_back(std::move(bytes));
  }
  for (const Slot slot : encoded.text.slots) {
    encoded.kinds |= 1u << static_cast<unsigned>(slot);
    if (IsTextSlot(slot))
      encoded.textSlots.push_back(slot);
    else
      encoded.largest += 20;  // the digits and sign of any 64-bit number
  }
  return encoded;
}

}  // namespace

// What the objects of one conversion share, and what carries over from one to the next.
struct ObjectStream::State {
  State(const ObjectFormat& f, const MyDict& d, const WindowInputs& i, const Console& c,
        std::function<bool(std::string_view)> w,
        std::function<void(const MediaItem&, const Placement&)> p, bool defer)
      : format(f),
        dict(d),
        inputs(i),
        console(c),
        write(std::move(w)),
        placed(std::move(p)),
        deferred(defer) {}

  const ObjectFormat& format;
  const MyDict& dict;
  const WindowInputs& inputs;
  // A copy: a console is often made for the call, and it is used until Finish.
  const Console console;
  const std::function<bool(std::string_view)> write;
  const std::function<void(const MediaItem&, const Placement&)> placed;
  const bool deferred;
  const bool flipEven = dict.IsFlipHEvenObj == "1";
  const bool hasScript = !inputs.ScriptText.empty();
  // Objects follow their items: a filter object plays nothing, an image has no time.
  const bool filterOnly = dict.IsAddFilterAsMediaObj == "1";
  const bool followPlayback = inputs.FollowItems && !inputs.PlaceAsImage && !filterOnly;
  const bool followFiles = inputs.ItemVideoFiles && !filterOnly;
  const PlacementOptions options{inputs.AlternateLayers, inputs.NoGap};

  ObjectFileOutput out{write};
  // The first character that cannot be encoded; every object is still run through for its
  // console lines, boxes and failures, but nothing more is written.
  std::optional<std::string> unencodable;
  // Line breaks written so far, to name the line of a character that cannot be encoded.
  std::uint64_t lineBreaks = 0;
  // Read when the first item is placed, so that a project without items never needs them.
  double fps = 0;
  double startSeconds = 0;
  std::string range;
  double rangeSpan = 0;
  // Following the items: the entry's frame and the texts of the objects that keep the entry
  // (in the file's encoding), the texts of the object being made (its file also in the file's
  // encoding), the takes' files as found, and what was followed.
  std::int64_t entryFrame = 1;
  std::string plainSpeed;
  std::string plainPosition;
  bool plainPositionEncoded = true;
  std::string position;
  std::string speed;
  std::string file;
  std::string fileBytes;
  std::optional<std::string> encodedFile;  // the file that fileBytes holds
  struct TakeFile {
    bool picture;  // shown: a picture (an image, for an image object)
    std::string resolved;
    bool exists;
  };
  static constexpr std::size_t kTakeFiles = 256;
  std::unordered_map<std::string, TakeFile> takeFiles;
  FollowCounts follow;
  std::optional<EffectFile> effectFile;
  std::string script;  // as the file holds it (the format's scriptText)
  // Index 0 for objects with the flip section, 1 for those without.
  std::optional<EncodedObject> shapes[2];
  PlacementState placement;
  std::size_t count = 0;  // objects made so far
  // The item that waits for the one after it, which its placement may look at.
  std::optional<MediaItem> waiting;
  // Deferred: the first failure, and how many objects have had their say without saying it.
  std::exception_ptr failure;
  std::size_t unsaid = 0;

  // The console lines and boxes of one object.
  void Say() const {
    if (effectFile)
      WarnAboutEffectFile(*effectFile, console);
    if (hasScript)
      console.out(inputs.ScriptText);
  }

  // Read at the first object, before anything else reads the entry: it is a frame number.
  void StartFollowing() {
    entryFrame = EntryFrame(dict.SrcPosition);
    plainSpeed = format.plainSpeed(dict);
    if (format.utf8)
      plainPosition = dict.SrcPosition;
    else
      plainPositionEncoded = !AppendShiftJis(plainPosition, dict.SrcPosition);
  }

  // The 再生位置 and 再生速度 of an object at where that follows its item's take; false, with
  // the take counted, when the take plays no file and the object keeps the entry's values.
  bool FollowPlayback(const TakePlay& play, const Placement& where) {
    if (play.kind != SourceKind::Media) {
      ++follow.withoutFile;
      return false;
    }
    ++follow.followed;
    if (play.reversed)
      ++(format.playsBackwards ? follow.reversed : follow.reversedForwards);
    if (play.stretchMarkers)
      ++follow.stretchMarkers;
    format.followedPlayback(TakePlayback(play, entryFrame, fps, format.playsBackwards), where, fps,
                            position, speed);
    return true;
  }

  // The file an object shows: its take's own when that is a picture (an image, for an image
  // object), else the 素材 entry.
  void ChooseFile(const TakePlay& play) {
    if (play.kind != SourceKind::Media || play.file.empty()) {
      file = dict.SrcPath;
      return;
    }
    // Items take their files from a few: each is told and looked for on the disk once, the
    // cache kept small whatever the project holds.
    auto known = takeFiles.find(play.file);
    if (known == takeFiles.end()) {
      TakeFile found{IsPictureFile(play.file, inputs.PlaceAsImage), {}, false};
      if (found.picture) {
        found.resolved = ResolveTakeFile(dict.RPPPath, play.file);
        std::error_code ec;
        found.exists = std::filesystem::exists(PathFromUtf8(found.resolved), ec);
      }
      if (takeFiles.size() >= kTakeFiles)
        takeFiles.clear();
      known = takeFiles.emplace(play.file, std::move(found)).first;
    }
    if (!known->second.picture) {
      file = dict.SrcPath;
      return;
    }
    ++follow.ownFiles;
    if (!known->second.exists)
      ++follow.missingFiles;
    file = known->second.resolved;
  }

  void Make(const MediaItem& item, const MediaItem* next) {
    const std::size_t i = count++;
    const auto n = static_cast<std::int64_t>(i);
    if (i == 0) {
      std::optional<double> rate = ReadNumber(dict.fps);
      if (!rate)
        throw std::runtime_error(texts::FpsNotANumber(dict.fps));
      if (!std::isfinite(*rate) || *rate <= 0)
        throw std::runtime_error(texts::FpsNotPositive(dict.fps));
      fps = *rate;
    }
    const Placement where = PlaceItem(placement, item, next, i, fps, options);
    if (format.countsFromZero) {
      constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
      if (where.start == kLowest || where.end == kLowest || where.layer == kLowest)
        throw std::runtime_error(texts::BeyondCountFromZero(i));
    }
    if (followPlayback && i == 0)
      StartFollowing();
    if (format.playbackStart != nullptr) {
      if (i == 0)
        startSeconds = format.playbackStart(dict, inputs, fps);
      // The range depends on the object's length alone, which most objects share with the
      // one before.
      const double span = static_cast<double>(where.end) - static_cast<double>(where.start);
      if (i == 0 || span != rangeSpan) {
        range = format.playbackRange(dict, inputs, startSeconds, fps, where);
        rangeSpan = span;
      }
    }
    const bool followed = followPlayback && FollowPlayback(item.play, where);
    if (followFiles)
      ChooseFile(item.play);
    if (placed)
      placed(item, where);
    if (!inputs.EffectFilePath.empty() && !effectFile) {
      effectFile = format.readEffectFile(inputs.EffectFilePath);
    }
    if (deferred)
      ++unsaid;
    else
      Say();
    if (hasScript && script.empty())
      script = format.scriptText(inputs.ScriptText);

    const bool flip = flipEven && n % 2 == 0;
    std::optional<EncodedObject>& shape = shapes[flip ? 0 : 1];
    if (!shape) {
      const EffectFile* imported = effectFile ? &*effectFile : nullptr;
      shape =
          EncodeObject(AssembleObject(format, {dict, inputs, imported, script}, flip), format.utf8);
    }
    if (unencodable)
      return;
    SlotValues values{n, where.start, where.end, where.layer};
    values.Text(Slot::PlaybackRange) = followed ? position : range;
    values.Text(Slot::PlaybackPosition) = followed ? position : plainPosition;
    values.Text(Slot::PlaybackSpeed) = followed ? speed : plainSpeed;
    values.Text(Slot::File) = file;
    // The file and the entry are the texts of an object that may not be encodable.
    bool encoded = followed || !followPlayback || plainPositionEncoded;
    if (followFiles && !format.utf8) {
      if (encodedFile != file) {
        fileBytes.clear();
        if (AppendShiftJis(fileBytes, file))
          encodedFile.reset();
        else
          encodedFile = file;
      }
      encoded = encoded && encodedFile.has_value();
      values.Text(Slot::File) = fileBytes;
    }
    if (!shape->literals || !encoded) {
      // Filled in to name the line and the character.
      values.Text(Slot::File) = file;
      if (!followed)
        values.Text(Slot::PlaybackPosition) = dict.SrcPosition;
      const std::string text = Filled(shape->text, values);
      std::string ignored;
      if (const std::optional<Unencodable> bad = AppendShiftJis(ignored, text))
        unencodable = UnencodableMessage(text, *bad, lineBreaks, n);
      return;
    }
    lineBreaks += shape->lineBreaks;
    if (!out.wanted)
      return;
    // Without a header the file's first line is the first object's, without the line break
    // (CR LF) that comes before it.
    const std::size_t skip = format.header == nullptr && i == 0 ? 2 : 0;
    std::size_t texts = 0;
    for (const Slot slot : shape->textSlots)
      texts += values.Text(slot).size();
    if (skip == 0 && shape->largest + texts <= ObjectFileOutput::kWholeObject) {
      // Each number written out once: the index stands in every section header.
      SlotTexts numbers;
      for (unsigned kind = 0; kind < SlotTexts::kKinds; ++kind) {
        if ((shape->kinds >> kind & 1u) == 0 || IsTextSlot(static_cast<Slot>(kind)))
          continue;
        numbers.size[kind] = Decimal(numbers.text[kind], values[static_cast<Slot>(kind)]);
      }
      char* const start = out.Room();
      out.used += static_cast<std::size_t>(shape->PutWhole(start, numbers, values) - start);
      return;
    }
    const std::vector<Slot>& slots = shape->text.slots;
    // The object's index stands in every section header: written out once, with room for
    // PutShort's blocks.
    char index[24 + ObjectFileOutput::kBlock];
    const auto indexSize =
        static_cast<std::size_t>(std::to_chars(index, index + 24, n).ptr - index);
    shape->Put(out, 0, skip);
    for (std::size_t s = 0; s < slots.size(); ++s) {
      if (slots[s] == Slot::Index)
        out.PutShort(index, indexSize);
      else if (IsTextSlot(slots[s]))
        out.Put(values.Text(slots[s]));
      else
        out.PutNumber(values[slots[s]]);
      shape->Put(out, s + 1);
    }
  }

  // Deferred, a failure stops the objects but not the items, which are passed over.
  void MakeOrKeepFailure(const MediaItem& item, const MediaItem* next) {
    if (!deferred) {
      Make(item, next);
      return;
    }
    if (failure)
      return;
    try {
      Make(item, next);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
  }
};

ObjectStream::ObjectStream(const ObjectFormat& format, const MyDict& dict,
                           const WindowInputs& inputs, const Console& console,
                           std::function<bool(std::string_view)> write,
                           std::function<void(const MediaItem&, const Placement&)> placed,
                           bool deferred)
    : state(std::make_unique<State>(format, dict, inputs, console, std::move(write),
                                    std::move(placed), deferred)) {
  State& s = *state;
  CheckWritable(format, dict);
  if (format.header != nullptr) {
    const std::string header = format.header();
    std::string bytes;
    if (const std::optional<Unencodable> bad = Encode(bytes, header, format.utf8)) {
      s.unencodable = UnencodableMessage(header, *bad, 0, -1);
    } else {
      s.out.Put(bytes);
      s.lineBreaks += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    }
  }
}

ObjectStream::~ObjectStream() = default;

void ObjectStream::Add(const MediaItem& item) {
  State& s = *state;
  if (s.waiting)
    s.MakeOrKeepFailure(*s.waiting, &item);
  s.waiting = item;
}

const FollowCounts& ObjectStream::Followed() const {
  return state->follow;
}

void ObjectStream::Finish() {
  State& s = *state;
  if (s.waiting)
    s.MakeOrKeepFailure(*s.waiting, nullptr);
  s.waiting.reset();
  for (; s.unsaid > 0; --s.unsaid)
    s.Say();
  if (s.failure)
    std::rethrow_exception(s.failure);
  if (s.unencodable)
    throw std::runtime_error(*s.unencodable);
  if (s.format.endsWithLineBreak && s.count > 0)
    s.out.Put("\r\n");
  s.out.Flush();
}

void WriteObjectFile(const ObjectFormat& format, const MyDict& dict, const WindowInputs& inputs,
                     const std::vector<MediaItem>& items, const Console& console,
                     const std::function<bool(std::string_view)>& write,
                     const std::function<void(const MediaItem&, const Placement&)>& placed) {
  ObjectStream objects(format, dict, inputs, console, write, placed);
  for (const MediaItem& item : items)
    objects.Add(item);
  objects.Finish();
}

std::string BuildObjectFile(const ObjectFormat& format, const MyDict& dict,
                            const WindowInputs& inputs, const std::vector<MediaItem>& items,
                            const Console& console) {
  std::string bytes;
  WriteObjectFile(format, dict, inputs, items, console, [&](std::string_view piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

}  // namespace sequora
