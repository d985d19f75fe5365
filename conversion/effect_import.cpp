#include "conversion/effect_import.h"

#include <stdexcept>

namespace sequora {

EffectFile ParseEffectFile(std::string_view) { throw std::logic_error("not yet built"); }
EffectFile ReadEffectFile(const std::string&) { throw std::logic_error("not yet built"); }
ImportedSections LoadEffectFromFile(const EffectFile&, std::int64_t, std::size_t,
                                    const Console&) {
  throw std::logic_error("not yet built");
}
std::string ScriptHex(std::string_view) { throw std::logic_error("not yet built"); }
std::string AddScriptControl(std::string_view, std::int64_t, std::int64_t, const Console&) {
  throw std::logic_error("not yet built");
}

}  // namespace sequora
