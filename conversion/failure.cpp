#include "conversion/failure.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "conversion/paths.h"

namespace sequora {

bool IsOwnFailure(const std::exception& failure) {
  return typeid(failure) == typeid(std::runtime_error);
}

std::string FailureText(const std::exception& failure) {
  if (IsOwnFailure(failure))
    return failure.what();
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
    return "メモリが足りなくなりました";
  // A string or a list longer than the library can hold; in practice as much a lack of memory.
  if (dynamic_cast<const std::length_error*>(&failure) != nullptr)
    return "扱える大きさを超えるデータがありました";
  if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) {
    std::string text = "ファイルの操作に失敗しました";
    if (!file->path1().empty())
      text += "「" + PathToUtf8(file->path1()) + "」";
    return text + ": " + file->code().message();
  }
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure))
    return "システムの操作に失敗しました: " + system->code().message();
  return "プログラム内部の予期しない失敗です";
}

}  // namespace sequora
