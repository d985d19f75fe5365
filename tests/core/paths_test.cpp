#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace sequora {
namespace {

namespace fs = std::filesystem;

std::size_t EntriesIn(const fs::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
    ++count;
  return count;
}

TEST(Paths, Utf8RoundTrip) {
  for (std::string name : {"song.rpp", "曲/プロジェクト.rpp", "🎬한.exo"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PathToUtf8(PathFromUtf8(name)), name);
  }
}

TEST(Paths, ReplaceCreatesAndReplacesWholeFiles) {
  test::TempDir dir;
  const fs::path target = dir.path / PathFromUtf8("出力🎬.exo");
  ReplaceFileAtomically(target, "first");
  EXPECT_EQ(test::ReadAll(target), "first");
  ReplaceFileAtomically(target, "second, longer");
  EXPECT_EQ(test::ReadAll(target), "second, longer");
  ReplaceFileAtomically(target, "");
  EXPECT_EQ(test::ReadAll(target), "");
  EXPECT_EQ(EntriesIn(dir.path), 1u);
}

TEST(Paths, ReplaceRefusesWhatIsNotAFileAndLeavesNoTrace) {
  test::TempDir dir;
  const fs::path folder = dir.path / "folder.exo";
  fs::create_directory(folder);
  EXPECT_THROW(ReplaceFileAtomically(folder, "x"), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_THROW(ReplaceFileAtomically(dir.path / "missing" / "out.exo", "x"), std::runtime_error);
  EXPECT_EQ(EntriesIn(dir.path), 1u);
}

#ifndef _WIN32
TEST(Paths, ReplaceFollowsSymbolicLinks) {
  test::TempDir dir;
  const fs::path real = dir.Write("real.exo", "old");
  const fs::path link = dir.path / "link.exo";
  fs::create_symlink("real.exo", link);
  ReplaceFileAtomically(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::ReadAll(real), "new");
}

TEST(Paths, ReplaceKeepsThePermissionsOfTheOldFile) {
  test::TempDir dir;
  const fs::path target = dir.Write("out.exo", "old");
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(target, mode);
  ReplaceFileAtomically(target, "new");
  EXPECT_EQ(fs::status(target).permissions(), mode);
}
#endif

TEST(Paths, ReadReportsWhatIsNotARegularFile) {
  test::TempDir dir;
  const fs::path file = dir.Write("日本語.rpp", std::string("a\0b", 3));
  EXPECT_EQ(ReadFileBytes(file, texts::kProjectFile), std::string("a\0b", 3));
  struct Case {
    std::string name;
    fs::path path;
    std::string problem;
  };
  std::vector<Case> cases = {
      {"missing", dir.path / "none.rpp", "が見つかりません"},
      {"folder", dir.path, std::string(texts::kIsFolder)},
  };
#ifdef _WIN32
  // Whether the library sees a device or no file behind these names, neither is read: the
  // console would wait for typing.
  cases.push_back({"NUL", "NUL", ""});
  cases.push_back({"CON", "CON", ""});
#else
  // Read, /dev/zero would fill the memory; a FIFO without a writer would wait for ever.
  cases.push_back({"device", "/dev/zero", std::string(texts::kIsDevice)});
  const fs::path fifo = dir.path / "fifo.rpp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({"FIFO", fifo, std::string(texts::kIsFifo)});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadFileBytes(c.path, texts::kProjectFile);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      const std::string named =
          std::string(texts::kProjectFile) + texts::Quoted(PathToUtf8(c.path));
      if (c.problem.empty()) {
        EXPECT_TRUE(e.what() == named + "が見つかりません" ||
                    e.what() == named + std::string(texts::kIsDevice))
            << e.what();
      } else {
        EXPECT_EQ(e.what(), named + c.problem);
      }
    }
  }
}

}  // namespace
}  // namespace sequora
