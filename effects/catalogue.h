#pragma once

#include <span>
#include <string_view>

namespace sequora {

// A parameter of a catalogue effect: a value parameter (edited as text, starting at its
// default) or a check parameter (a check button, written as "0" or "1").
struct EffectParam {
  std::string_view name;
  bool isCheck;
  std::string_view defaultText;
};

struct EffectEntry {
  std::string_view name;
  std::span<const EffectParam> params;
};

// The twenty effects that can be added, in the order of the effect chooser.
std::span<const EffectEntry> EffDict();
const EffectEntry* FindEffect(std::string_view name);

// A movement method and the code that follows the end value; "移動なし" comes first.
struct Movement {
  std::string_view name;
  std::string_view code;
};

std::span<const Movement> XDict();
const Movement* FindMovement(std::string_view name);

}  // namespace sequora
