#include "cli/job.h"

#include <stdexcept>

namespace sequora {

Job ParseJob(std::string_view, const std::filesystem::path&, std::string_view) {
  throw std::logic_error("ParseJob: not yet built");
}

int RunJobFile(const std::filesystem::path&, const Console&) {
  return 1;
}

}  // namespace sequora
