#include "conversion/exo_writer.h"

#include <stdexcept>

namespace sequora {

std::string ExoHeader() { throw std::logic_error("not yet built"); }
std::string EXOAddEff(const MyDict&, std::int64_t) { throw std::logic_error("not yet built"); }
std::string BuildObjectFile(const MyDict&, const WindowInputs&, const std::vector<MediaItem>&,
                            const Console&) {
  throw std::logic_error("not yet built");
}
void main(const MyDict&, const WindowInputs&, const Console&) {
  throw std::logic_error("not yet built");
}

}  // namespace sequora
