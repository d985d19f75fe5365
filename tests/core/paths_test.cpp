#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "conversion/paths.h"
#include "support/test_support.h"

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

// A replacement written piece by piece replaces the target only at Commit; abandoned, or
// failed at any point, it leaves the old file and nothing beside it. A failure is kept until
// Commit, which throws it.
TEST(Paths, ReplacementInPiecesIsWholeOrNothing) {
  test::TempDir dir;
  const fs::path target = dir.Write("out.exo", "old");
  {
    FileReplacement replacement(target);
    EXPECT_TRUE(replacement.Write("new "));
    EXPECT_TRUE(replacement.Write("text"));
    EXPECT_EQ(test::ReadAll(target), "old");
  }
  EXPECT_EQ(test::ReadAll(target), "old");
  EXPECT_EQ(EntriesIn(dir.path), 1u);
  {
    FileReplacement replacement(target);
    replacement.Write("new ");
    replacement.Write("text");
    replacement.Commit();
  }
  EXPECT_EQ(test::ReadAll(target), "new text");
  EXPECT_EQ(EntriesIn(dir.path), 1u);

  FileReplacement missing(dir.path / "missing" / "out.exo");
  EXPECT_FALSE(missing.Write("x"));
  try {
    missing.Commit();
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("がありません"), std::string::npos) << e.what();
  }
  EXPECT_EQ(EntriesIn(dir.path), 1u);
}

#ifndef _WIN32
// A write that fails after earlier pieces went through, as on a disk that fills up: the
// partial temporary file goes at once, and Commit reports the system's reason.
TEST(Paths, ReplacementThatFailsInTheMiddleLeavesNoTrace) {
  test::TempDir dir;
  const fs::path target = dir.Write("out.exo", "old");
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 1 << 20;
  setrlimit(RLIMIT_FSIZE, &limited);
  FileReplacement replacement(target);
  const bool first = replacement.Write(std::string(1 << 20, 'a'));
  const bool second = replacement.Write("more");
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(EntriesIn(dir.path), 1u);
  try {
    replacement.Commit();
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("File too large"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadAll(target), "old");
}
#endif

TEST(Paths, ReadReportsMissingFilesAndFolders) {
  test::TempDir dir;
  const fs::path file = dir.Write("日本語.rpp", std::string("a\0b", 3));
  EXPECT_EQ(ReadFileBytes(file, "プロジェクトファイル"), std::string("a\0b", 3));
  for (const fs::path& bad : {dir.path / "none.rpp", dir.path}) {
    try {
      ReadFileBytes(bad, "プロジェクトファイル");
      ADD_FAILURE() << "no failure for " << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(PathToUtf8(bad)), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace sequora
