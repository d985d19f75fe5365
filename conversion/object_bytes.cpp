#include "conversion/object_bytes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "conversion/exo_text.h"
#include "conversion/messages.h"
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
  return texts::Unencodable(lineNumber,
                            objectIndex >= 0 ? std::optional(objectIndex) : std::nullopt,
                            DescribeCodePoint(bad.ch), line);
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

EncodedObject EncodeObject(const ObjectFormat& format, ObjectTemplate object) {
  EncodedObject encoded{std::move(object), std::vector<std::string>(), {}, 0, 0, {}, 0};
  for (const std::string& literal : encoded.text.literals) {
    std::string bytes;
    if (format.encode(bytes, literal)) {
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

// A text of a text slot in the file's encoding, encoded again only when it changes: most
// objects share theirs with the one before.
struct EncodedText {
  std::string source;
  std::string bytes;
  bool known = false;
  bool encodable = true;

  bool Encode(const ObjectFormat& format, std::string_view text) {
    if (known && text == source)
      return encodable;
    source.assign(text);
    bytes.clear();
    encodable = !format.encode(bytes, text);
    known = true;
    return encodable;
  }
};

// formattedText: a text object's text as the format writes it (textValue).
std::string_view TextOf(const ObjectValues& values, Slot slot, std::string_view formattedText) {
  switch (slot) {
    case Slot::Text:
      return formattedText;
    case Slot::PlaybackRange:
      return values.playbackRange;
    case Slot::PlaybackPosition:
      return values.playbackPosition;
    case Slot::PlaybackSpeed:
      return values.playbackSpeed;
    case Slot::File:
      return values.file;
    case Slot::Loop:
      return values.loop;
    default:
      break;
  }
  return {};
}

// a - b, held at the ends of 64 bits: an .exo's frames may lie anywhere.
std::int64_t Difference(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (b > 0 && a < kMin + b)
    return kMin;
  if (b < 0 && a > kMax + b)
    return kMax;
  return a - b;
}

SlotValues NumbersOf(const ObjectValues& values) {
  return {values.index, values.placement.start, values.placement.end, values.placement.layer};
}

}  // namespace

// What turns values into bytes, for either writer: the shapes as encoded, the slots' texts
// as encoded, and the first character that could not be.
struct ObjectBytes {
  explicit ObjectBytes(const ObjectFormat& f) : format(f) {}

  const ObjectFormat& format;
  // Index 0 for objects with the flip section, 1 for those without; then 1 for a picture
  // object of a video conversion.
  std::optional<EncodedObject> shapes[2][2];
  // The text objects' one shape, and the text of the one at hand as the format writes it.
  std::optional<EncodedObject> textShape;
  std::string formattedText;
  EncodedText texts[kSlotKinds - static_cast<std::size_t>(Slot::PlaybackRange)];
  // The first character that cannot be encoded; nothing more is written after it.
  std::optional<std::string> unencodable;
  // Line breaks written so far, to name the line of a character that cannot be encoded.
  std::uint64_t lineBreaks = 0;

  // The header's bytes, counted; nothing for a format without one.
  std::string Header() {
    std::string bytes;
    if (format.header == nullptr)
      return bytes;
    const std::string header = format.header();
    if (const std::optional<Unencodable> bad = format.encode(bytes, header)) {
      unencodable = UnencodableMessage(header, *bad, 0, -1);
      bytes.clear();
    } else {
      lineBreaks += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    }
    return bytes;
  }

  // The object's shape, its line breaks counted, with its slots in slots (texts in the file's
  // encoding); null, the character named, when the object cannot be encoded or one before it
  // could not.
  const EncodedObject* Prepare(const ObjectShape& shape, const ObjectValues& values,
                               SlotValues& slots) {
    std::optional<EncodedObject>& encoded =
        values.isText ? textShape : shapes[values.flip ? 0 : 1][values.picture ? 1 : 0];
    if (!encoded) {
      if (values.isText) {
        encoded = EncodeObject(format, AssembleTextObject(format, *shape.textStyle));
      } else {
        ObjectShape own = shape;
        own.picture = values.picture;
        encoded = EncodeObject(format, AssembleObject(format, own, values.flip));
      }
    }
    if (unencodable)
      return nullptr;
    if (values.isText)
      formattedText = format.textValue(values.text);
    slots.index = values.index;
    slots.start = values.placement.start;
    slots.end = values.placement.end;
    slots.layer = values.placement.layer;
    bool encodable = encoded->literals.has_value();
    for (const Slot slot : encoded->textSlots) {
      EncodedText& text =
          texts[static_cast<std::size_t>(slot) - static_cast<std::size_t>(Slot::PlaybackRange)];
      encodable = text.Encode(format, TextOf(values, slot, formattedText)) && encodable;
      slots.Text(slot) = text.bytes;
    }
    if (!encodable) {
      // Filled in to name the line and the character.
      SlotValues plain = NumbersOf(values);
      for (const Slot slot : encoded->textSlots)
        plain.Text(slot) = TextOf(values, slot, formattedText);
      const std::string text = Filled(encoded->text, plain);
      std::string ignored;
      if (const std::optional<Unencodable> bad = format.encode(ignored, text))
        unencodable = UnencodableMessage(text, *bad, lineBreaks, values.index);
      return nullptr;
    }
    lineBreaks += encoded->lineBreaks;
    return &*encoded;
  }

  void ThrowUnencodable() const {
    if (unencodable)
      throw std::runtime_error(*unencodable);
  }
};

struct ObjectFileWriter::State {
  State(const ObjectFormat& format, std::function<bool(std::string_view)> w)
      : bytes(format), write(std::move(w)) {}

  ObjectBytes bytes;
  const std::function<bool(std::string_view)> write;
  ObjectFileOutput out{write};
  bool first = true;

  void Add(const ObjectShape& shape, const ObjectValues& values) {
    SlotValues slots{0};
    const EncodedObject* const encoded = bytes.Prepare(shape, values, slots);
    // Without a header the file's first line is the first object's, without the line break
    // (CR LF) that comes before it.
    const std::size_t skip = bytes.format.header == nullptr && first ? 2 : 0;
    first = false;
    if (encoded == nullptr || !out.wanted)
      return;
    std::size_t texts = 0;
    for (const Slot slot : encoded->textSlots)
      texts += slots.Text(slot).size();
    if (skip == 0 && encoded->largest + texts <= ObjectFileOutput::kWholeObject) {
      // Each number written out once: the index stands in every section header.
      SlotTexts numbers;
      for (unsigned kind = 0; kind < SlotTexts::kKinds; ++kind) {
        if ((encoded->kinds >> kind & 1u) == 0 || IsTextSlot(static_cast<Slot>(kind)))
          continue;
        numbers.size[kind] = Decimal(numbers.text[kind], slots[static_cast<Slot>(kind)]);
      }
      char* const start = out.Room();
      out.used += static_cast<std::size_t>(encoded->PutWhole(start, numbers, slots) - start);
      return;
    }
    const std::vector<Slot>& order = encoded->text.slots;
    // The object's index stands in every section header: written out once, with room for
    // PutShort's blocks.
    char index[24 + ObjectFileOutput::kBlock];
    const auto indexSize =
        static_cast<std::size_t>(std::to_chars(index, index + 24, values.index).ptr - index);
    encoded->Put(out, 0, skip);
    for (std::size_t s = 0; s < order.size(); ++s) {
      if (order[s] == Slot::Index)
        out.PutShort(index, indexSize);
      else if (IsTextSlot(order[s]))
        out.Put(slots.Text(order[s]));
      else
        out.PutNumber(slots[order[s]]);
      encoded->Put(out, s + 1);
    }
  }
};

ObjectFileWriter::ObjectFileWriter(const ObjectFormat& format,
                                   std::function<bool(std::string_view)> write)
    : state(std::make_unique<State>(format, std::move(write))) {
  state->out.Put(state->bytes.Header());
}

ObjectFileWriter::~ObjectFileWriter() = default;

void ObjectFileWriter::Add(const ObjectShape& shape, const ObjectValues& values) {
  state->Add(shape, values);
}

void ObjectFileWriter::Finish(std::size_t objects) {
  State& s = *state;
  s.bytes.ThrowUnencodable();
  if (s.bytes.format.endsWithLineBreak && objects > 0)
    s.out.Put("\r\n");
  s.out.Flush();
}

struct ObjectTextWriter::State {
  State(const ObjectFormat& format, std::function<void(const HostObject&)> t)
      : bytes(format), take(std::move(t)) {}

  ObjectBytes bytes;
  const std::function<void(const HostObject&)> take;
  std::string text;
};

ObjectTextWriter::ObjectTextWriter(const ObjectFormat& format,
                                   std::function<void(const HostObject&)> take)
    : state(std::make_unique<State>(format, std::move(take))) {
  // Counted, so that a character that cannot be encoded is named on the file's line.
  state->bytes.Header();
}

ObjectTextWriter::~ObjectTextWriter() = default;

void ObjectTextWriter::Add(const ObjectShape& shape, const ObjectValues& values) {
  State& s = *state;
  SlotValues slots{0};
  const EncodedObject* const encoded = s.bytes.Prepare(shape, values, slots);
  if (encoded == nullptr)
    return;
  // The literals carry the padding of the block copies, which is left out.
  s.text.clear();
  s.text += encoded->literals->front().substr(0, encoded->sizes.front());
  for (std::size_t i = 0; i < encoded->text.slots.size(); ++i) {
    const Slot slot = encoded->text.slots[i];
    if (IsTextSlot(slot))
      s.text += slots.Text(slot);
    else
      AppendNumber(s.text, slots[slot]);
    s.text.append((*encoded->literals)[i + 1], 0, encoded->sizes[i + 1]);
  }
  // Every object's text begins with its line break: moved to its end, where a file of this
  // object alone has it.
  if (s.text.starts_with("\r\n"))
    s.text.erase(0, 2);
  s.text += "\r\n";
  const Placement& p = values.placement;
  s.take({values, s.text, Difference(p.layer, 1), Difference(p.start, 1),
          Difference(Difference(p.end, p.start), -1)});
}

void ObjectTextWriter::Finish() {
  state->bytes.ThrowUnencodable();
}

ObjectSink ObjectFileSink(const ObjectFormat& format, std::function<bool(std::string_view)> write) {
  // The writer's state itself, so that the object's bytes are made without another call.
  auto writer = std::make_shared<ObjectFileWriter>(format, std::move(write));
  return {[writer, state = writer->state.get()](
              const ObjectShape& shape, const ObjectValues& values) { state->Add(shape, values); },
          [writer](std::size_t objects) { writer->Finish(objects); }};
}

ObjectSink ObjectTextSink(const ObjectFormat& format, std::function<void(const HostObject&)> take) {
  auto writer = std::make_shared<ObjectTextWriter>(format, std::move(take));
  return {[writer](const ObjectShape& shape, const ObjectValues& values) {
            writer->Add(shape, values);
          },
          [writer](std::size_t) { writer->Finish(); }};
}

}  // namespace sequora
