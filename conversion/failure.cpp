#include "conversion/failure.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "conversion/messages.h"
#include "conversion/paths.h"

namespace sequora {

bool IsOwnFailure(const std::exception& failure) {
  return typeid(failure) == typeid(std::runtime_error);
}

std::string FailureText(const std::exception& failure) {
  if (IsOwnFailure(failure))
    return failure.what();
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
    return std::string(texts::kOutOfMemory);
  // A string or a list longer than the library can hold; in practice as much a lack of memory.
  if (dynamic_cast<const std::length_error*>(&failure) != nullptr)
    return std::string(texts::kTooLarge);
  if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&failure))
    return texts::FileOperationFailed(PathToUtf8(file->path1()), file->code().message());
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure))
    return texts::SystemOperationFailed(system->code().message());
  return std::string(texts::kInternalFailure);
}

}  // namespace sequora
