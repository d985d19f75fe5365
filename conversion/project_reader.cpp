#include "conversion/project_reader.h"

#include <stdexcept>

namespace sequora {

std::vector<MediaItem> ReadMediaItems(const std::string&, const TrackFilter&, const Console&) {
  throw std::logic_error("not yet built");
}
std::vector<MediaItem> ReadMediaItemsFromBytes(std::string_view, const TrackFilter&,
                                               const Console&, std::string_view) {
  throw std::logic_error("not yet built");
}

}  // namespace sequora
