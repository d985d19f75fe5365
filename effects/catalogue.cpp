// Temporary catalogue until the full one lands.
#include "effects/catalogue.h"

#include <array>

namespace sequora {

namespace {
constexpr std::array<EffectParam, 3> kCoordinates{
    {{"X", false, "0.0"}, {"Y", false, "0.0"}, {"Z", false, "0.0"}}};
constexpr std::array<EffectEntry, 1> kEffects{{{"座標", kCoordinates}}};
constexpr std::array<Movement, 2> kMovements{{{"移動なし", ""}, {"直線移動", "1"}}};
}  // namespace

std::span<const EffectEntry> EffDict() { return kEffects; }
const EffectEntry* FindEffect(std::string_view name) {
  for (const auto& e : kEffects)
    if (e.name == name) return &e;
  return nullptr;
}
std::span<const Movement> XDict() { return kMovements; }
const Movement* FindMovement(std::string_view name) {
  for (const auto& m : kMovements)
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace sequora
