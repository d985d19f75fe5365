#include "conversion/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/messages.h"

namespace sequora {
namespace {

// Throws and catches, so that the text is taken from what a handler would catch.
std::string TextOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const std::exception& e) {
    return FailureText(e);
  }
  return "nothing thrown";
}

TEST(FailureText, TellsWhatHappenedInJapaneseAndNoCppNames) {
  const struct {
    std::string name;
    std::function<void()> raise;
    std::string expected;
  } cases[] = {
      {"the program's own message",
       [] { throw std::runtime_error("プロジェクトファイル「a.rpp」が見つかりません"); },
       "プロジェクトファイル「a.rpp」が見つかりません"},
      {"memory ran out", [] { throw std::bad_alloc(); }, std::string(texts::kOutOfMemory)},
      {"an array size past what can be allocated", [] { throw std::bad_array_new_length(); },
       std::string(texts::kOutOfMemory)},
      {"a text too long",
       [] {
         std::string s;
         s.reserve(s.max_size() + 1);
       },
       std::string(texts::kTooLarge)},
      {"a file system failure",
       [] {
         throw std::filesystem::filesystem_error(
             "file_size", std::filesystem::path("nowhere/all.rpp"),
             std::make_error_code(std::errc::no_such_file_or_directory));
       },
       texts::FileOperationFailed(
           "nowhere/all.rpp",
           std::make_error_code(std::errc::no_such_file_or_directory).message())},
      {"a system failure",
       [] { throw std::system_error(std::make_error_code(std::errc::permission_denied), "open"); },
       texts::SystemOperationFailed(std::make_error_code(std::errc::permission_denied).message())},
      {"a slip inside the program", [] { std::vector<int>().at(3); },
       std::string(texts::kInternalFailure)},
      {"a runtime error of the library's own kind",
       [] { throw std::range_error("std::range_error: out of range"); },
       std::string(texts::kInternalFailure)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = TextOf(c.raise);
    EXPECT_EQ(text, c.expected);
    for (const char* cpp : {"std::", "bad_alloc", "basic_string", "vector", "filesystem error"})
      EXPECT_EQ(text.find(cpp), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace sequora
