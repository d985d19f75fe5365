#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "conversion/console.h"
#include "conversion/paths.h"
#include "support/test_support.h"

namespace sequora {
namespace {

// A redirected stream gets the UTF-8 bytes and bare LF line ends on every system, even when
// it was opened in text mode, so logs of the same run compare equal across systems.
TEST(ConsoleLines, RedirectedStreamsGetUtf8Bytes) {
  test::TempDir dir;
  const std::filesystem::path log = dir.path / PathFromUtf8("記録🎬.txt");
#ifdef _WIN32
  std::FILE* stream = _wfopen(log.c_str(), L"w");
#else
  std::FILE* stream = std::fopen(log.c_str(), "w");
#endif
  ASSERT_NE(stream, nullptr);
  WriteConsoleLine(stream, "異常:RPPが変 🎬한");
  WriteConsoleLine(stream, "");
  WriteConsoleLine(stream, "二行\n目");
  std::fclose(stream);
  EXPECT_EQ(test::ReadAll(log), "異常:RPPが変 🎬한\n\n二行\n目\n");
}

}  // namespace
}  // namespace sequora
