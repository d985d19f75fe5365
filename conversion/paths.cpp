#include "conversion/paths.h"

#include <stdexcept>

namespace sequora {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

std::string ReadFileBytes(const std::filesystem::path&, std::string_view) {
  throw std::logic_error("not yet built");
}
void ReplaceFileAtomically(const std::filesystem::path&, std::string_view) {
  throw std::logic_error("not yet built");
}

}  // namespace sequora
