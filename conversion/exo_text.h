#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sequora {

// Pieces of the object file's text, appended in place: the text of a large project runs
// to hundreds of megabytes, so nothing is built from temporaries.

inline void AppendNumber(std::string& text, std::int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

// "[n.k]", the header of section k of object n.
inline void AppendSectionHeader(std::string& text, std::int64_t n, std::int64_t k) {
  text += '[';
  AppendNumber(text, n);
  text += '.';
  AppendNumber(text, k);
  text += ']';
}

// A line break, then "key=value".
inline void AppendLine(std::string& text, std::string_view key, std::string_view value) {
  text += '\n';
  text += key;
  text += '=';
  text += value;
}

// What differs from one object to the next: its numbers as the .exo counts them (frames and
// layers from 1), the same from 0 as AviUtl2 counts them, and texts: an .object video's
// playback range, and when objects follow their items, the 再生位置, 再生速度, file and
// ループ再生 of each; a text object's text, in the format's form.
enum class Slot {
  Index,
  Start,
  End,
  Layer,
  StartFrom0,
  EndFrom0,
  LayerFrom0,
  PlaybackRange,
  PlaybackPosition,
  PlaybackSpeed,
  File,
  Loop,
  Text,
};
inline constexpr std::size_t kSlotKinds = static_cast<std::size_t>(Slot::Text) + 1;

inline constexpr bool IsTextSlot(Slot slot) {
  return slot >= Slot::PlaybackRange;
}

struct SlotValues {
  std::int64_t index;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t layer = 0;
  // The texts of the text slots, from Slot::PlaybackRange on, in the file's encoding.
  std::array<std::string_view, kSlotKinds - static_cast<std::size_t>(Slot::PlaybackRange)> texts{};

  std::string_view Text(Slot slot) const {
    return texts[static_cast<std::size_t>(slot) - static_cast<std::size_t>(Slot::PlaybackRange)];
  }
  std::string_view& Text(Slot slot) {
    return texts[static_cast<std::size_t>(slot) - static_cast<std::size_t>(Slot::PlaybackRange)];
  }

  // The number of a slot; the caller keeps the frames and the layer above INT64_MIN when a
  // template counts them from 0. 0 for a text slot.
  std::int64_t operator[](Slot slot) const {
    switch (slot) {
      case Slot::Index:
        return index;
      case Slot::Start:
        return start;
      case Slot::End:
        return end;
      case Slot::Layer:
        return layer;
      case Slot::StartFrom0:
        return start - 1;
      case Slot::EndFrom0:
        return end - 1;
      case Slot::LayerFrom0:
        return layer - 1;
      default:
        break;
    }
    return 0;
  }
};

// An object's text is the same for every object of a conversion but for a few numbers, so
// it is assembled once as literals with slots between them; objects only fill the slots.
struct ObjectTemplate {
  std::vector<std::string> literals{std::string()};
  std::vector<Slot> slots;  // slots[i] stands between literals[i] and literals[i + 1]

  void Text(std::string_view text) { literals.back() += text; }
  void Number(Slot slot) {
    slots.push_back(slot);
    literals.emplace_back();
  }
  // A line break and "key=value", or "key=" and a slot for the value.
  void Line(std::string_view key, std::string_view value) {
    Text("\n");
    Text(key);
    Text("=");
    Text(value);
  }
  void Line(std::string_view key, Slot value) {
    Text("\n");
    Text(key);
    Text("=");
    Number(value);
  }
  // A line break and "[n.k]".
  void SectionHeader(std::int64_t k) {
    Text("\n[");
    Number(Slot::Index);
    Text(".");
    AppendNumber(literals.back(), k);
    Text("]");
  }
};

// The text of a template with its slots filled in.
inline void AppendFilled(std::string& text, const std::vector<std::string>& literals,
                         const std::vector<Slot>& slots, const SlotValues& values) {
  text += literals.front();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (IsTextSlot(slots[i]))
      text += values.Text(slots[i]);
    else
      AppendNumber(text, values[slots[i]]);
    text += literals[i + 1];
  }
}

inline std::string Filled(const ObjectTemplate& t, const SlotValues& values) {
  std::string text;
  AppendFilled(text, t.literals, t.slots, values);
  return text;
}

}  // namespace sequora
