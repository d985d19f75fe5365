#pragma once

#include <span>
#include <string_view>

namespace sequora {

// How AviUtl2 holds a parameter in an .object file, where files saved by AviUtl2 show it.
enum class Aviutl2Kind {
  None,    // no counterpart whose form is known: left out, and the user is told
  Number,  // a value that can move: "start" or "start,end,<movement>,<flags>"
  Check,   // "0" or "1"
  Colour,  // six lower-case hexadecimal digits
  Text,    // a file name, written as it stands
  Select,  // written as its label; a code without a known label is left out
};

// AviUtl2's item for a catalogue parameter. labels (Select only) holds the label of code 0,
// 1, ...; an empty list means that the item's name is known but no code's label is.
struct Aviutl2Item {
  std::string_view name;
  Aviutl2Kind kind;
  std::span<const std::string_view> labels;
};

// A parameter of a catalogue effect: a value parameter (edited as text, starting at its
// default) or a check parameter (a check button, written as "0" or "1"), and its item in
// AviUtl2.
struct EffectParam {
  std::string_view name;
  bool isCheck;
  std::string_view defaultText;
  Aviutl2Item aviutl2;
};

// aviutl2Name is the effect's name in AviUtl2, empty when AviUtl2 has no such effect.
struct EffectEntry {
  std::string_view name;
  std::span<const EffectParam> params;
  std::string_view aviutl2Name;
};

// The twenty effects that can be added, in the order of the effect chooser.
std::span<const EffectEntry> EffDict();
const EffectEntry* FindEffect(std::string_view name);

// A movement as AviUtl2 writes it: "start,end,<name>,<flags>", followed by "|<setting>"
// when it takes a setting (defaultSetting is then what AviUtl2 writes for a fresh one).
// An empty name: no AviUtl2 form is known, and the value is written without its movement.
struct Aviutl2Movement {
  std::string_view name;
  std::string_view flags;
  bool takesSetting;
  std::string_view defaultSetting;
};

// A movement method and the code that follows the end value; "移動なし" comes first.
struct Movement {
  std::string_view name;
  std::string_view code;
  Aviutl2Movement aviutl2;
};

std::span<const Movement> XDict();
const Movement* FindMovement(std::string_view name);

}  // namespace sequora
