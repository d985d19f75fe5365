// Temporary composition until the full one lands.
#include "effects/compose.h"

namespace sequora {

void AppendDefaultRows(EffectRows&, std::string_view) {}
bool ComposeEffects(MyDict&, const EffectRows&, const Console&) { return true; }

}  // namespace sequora
