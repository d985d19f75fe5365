#include "service/config_ini.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/test_support.h"

namespace sequora {
namespace {

TEST(ConfigIni, DirectoryPartFollowsWindowsRules) {
  struct Row {
    const char* name;
    const char* path;
    const char* expected;
  };
  const Row rows[] = {
      {"root keeps its separator", "C:/song.rpp", "C:/"},
      {"doubled separators dropped", "C:/music//song.rpp", "C:/music"},
      {"drive without separator", "C:song.rpp", "C:"},
      {"bare name", "song.rpp", ""},
      {"empty path", "", ""},
      {"backslashes", "C:\\music\\song.rpp", "C:\\music"},
      {"mixed separators", "C:\\music/live\\song.rpp", "C:\\music/live"},
      {"trailing separator", "C:/music/", "C:/music"},
      {"Japanese names", "C:/音楽/曲.rpp", "C:/音楽"},
      {"percent stays", "C:/100%/%(x)s.rpp", "C:/100%"},
      {"POSIX path", "/home/user/song.rpp", "/home/user"},
      {"POSIX root", "/song.rpp", "/"},
      {"UNC share root", "//server/share/song.rpp", "//server/share/"},
      {"UNC folder", "\\\\server\\share\\dir\\song.rpp", "\\\\server\\share\\dir"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DirectoryPart(row.path), row.expected);
  }
}

// Storing one directory into a file rewrites the whole file in the written form.
TEST(ConfigIni, StoringRewritesTheFile) {
  struct Row {
    const char* name;
    const char* before;
    const char* key;
    const char* chosen;
    const char* after;
  };
  const Row rows[] = {
      {"three keys, stored one replaced in place",
       "[Directory]\r\nRPPDir = C:/old\r\nEXODir = D:/exo\r\nSrcDir = E:/src\r\n", "RPPDir",
       "C:/music/song.rpp",
       "[Directory]\r\nrppdir = C:/music\r\nexodir = D:/exo\r\nsrcdir = E:/src\r\n\r\n"},
      {"comments go, other sections stay with lower-case keys",
       "# remembered folders\n[Window]\nWidth=640\n; old\n[Directory]\nrppdir=C:/a\n", "RPPDir",
       "C:/song.rpp", "[Window]\r\nwidth = 640\r\n\r\n[Directory]\r\nrppdir = C:/\r\n\r\n"},
      {"key found in any case, colon and blanks", "[Directory]\n  RPPDIR :  C:/old  \n", "RPPDir",
       "C:song.rpp", "[Directory]\r\nrppdir = C:\r\n\r\n"},
      {"new key goes last", "[Directory]\nsrcdir = E:/src\n", "EXODir", "D:/out/x.exo",
       "[Directory]\r\nsrcdir = E:/src\r\nexodir = D:/out\r\n\r\n"},
      {"missing section is added", "[Other]\nkey = value\n", "SrcDir", "E:/clips/a.mp4",
       "[Other]\r\nkey = value\r\n\r\n[Directory]\r\nsrcdir = E:/clips\r\n\r\n"},
      {"empty file gets the section", "", "SrcDir", "a.mp4", "[Directory]\r\nsrcdir = \r\n\r\n"},
      {"section names keep their case", "[directory]\nrppdir = x\n", "RPPDir", "C:/m/s.rpp",
       "[directory]\r\nrppdir = x\r\n\r\n[Directory]\r\nrppdir = C:/m\r\n\r\n"},
      {"percent signs are plain text", "[DEFAULT]\nbase = %(home)s\n[Directory]\nexodir = 50%\n",
       "RPPDir", "C:/100%/s.rpp",
       "[DEFAULT]\r\nbase = %(home)s\r\n\r\n[Directory]\r\nexodir = 50%\r\nrppdir = "
       "C:/100%\r\n\r\n"},
      {"lone CR ends a line", "[Directory]\rexodir = D:/e\r", "RPPDir", "C:/m/s.rpp",
       "[Directory]\r\nexodir = D:/e\r\nrppdir = C:/m\r\n\r\n"},
      {"the first separator wins", "[Directory]\nsrcdir = C:/v\n[x]\na:b=c\n", "RPPDir",
       "C:/r/s.rpp", "[Directory]\r\nsrcdir = C:/v\r\nrppdir = C:/r\r\n\r\n[x]\r\na = b=c\r\n\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir dir;
    const auto file = dir.Write("config.ini", row.before);
    WriteConf(file, row.key, row.chosen);
    EXPECT_EQ(test::ReadAll(file), row.after);
  }
}

TEST(ConfigIni, ParseRejectsWhatBreaksTheDialect) {
  struct Row {
    const char* name;
    std::string text;
    std::string message;
  };
  using texts::IniLine;
  const Row rows[] = {
      {"byte-order mark", "\xEF\xBB\xBF[Directory]\n", std::string(texts::kIniHasBom)},
      {"not UTF-8", "[Directory]\nrppdir = C:/\x89\xB9\n", IniLine(2, texts::kIniNotUtf8)},
      {"key before any section", "rppdir = C:/\n[Directory]\n",
       IniLine(1, texts::kIniKeyBeforeSection)},
      {"neither section nor key", "[Directory]\n\n/music\n", IniLine(3, texts::kIniNotALine)},
      {"empty key", "[Directory]\n = C:/\n", IniLine(2, texts::kIniNoKeyName)},
      {"empty section name", "[]\n", IniLine(1, texts::kIniNotALine)},
      {"section twice", "[Directory]\n[Directory]\n",
       IniLine(2, texts::IniSectionTwice("Directory"))},
      {"key twice in any case", "[Directory]\nRPPDir = a\nrppdir = b\n",
       IniLine(3, texts::IniKeyTwice("rppdir"))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      ParseIni(row.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), row.message);
    }
  }
}

TEST(ConfigIni, ReadConfFallsBackToStartValues) {
  struct Row {
    const char* name;
    std::optional<std::string> file;  // nothing: no config.ini
    std::vector<std::string> dirs;    // RPPLastDir, EXOLastDir, SrcLastDir afterwards
    std::vector<std::string> errors;
  };
  const std::string start = "/opt/sequora";
  const Row rows[] = {
      {"no file", std::nullopt, {start, start, start}, {}},
      {"all three keys in any case",
       "[Directory]\nRPPDir = C:/r\nexodir = D:/%e\nSRCDIR : E:/s\n",
       {"C:/r", "D:/%e", "E:/s"},
       {}},
      // A key is stored when its dialog is first used.
      {"keys missing", "[Directory]\nrppdir = C:/r\n", {"C:/r", start, start}, {}},
      {"no section",
       "[Other]\nrppdir = C:/r\n",
       {start, start, start},
       {texts::IniNotUsed("config.ini", texts::IniSectionMissing("Directory"))}},
      {"byte-order mark",
       "\xEF\xBB\xBF[Directory]\nrppdir = C:/r\n",
       {start, start, start},
       {texts::IniNotUsed("config.ini", texts::kIniHasBom)}},
      {"broken line",
       "[Directory]\nrppdir /r\n",
       {start, start, start},
       {texts::IniNotUsed("config.ini", texts::IniLine(2, texts::kIniNotALine))}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    if (row.file)
      dir.Write("config.ini", *row.file);
    // As the window programs start: the dialogs in the program's folder (start) unless
    // config.ini in the working directory says otherwise.
    std::vector<std::string> errors;
    const MyDict dict =
        StartingSettings(start, [&](const std::string& line) { errors.push_back(line); });
    std::filesystem::current_path(previous);
    EXPECT_EQ((std::vector<std::string>{dict.RPPLastDir, dict.EXOLastDir, dict.SrcLastDir}),
              row.dirs);
    EXPECT_EQ(errors, row.errors);
  }
}

TEST(ConfigIni, ReadConfReportsAnUnreadableFileOnce) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path / "config.ini");
  MyDict dict;
  dict.RPPLastDir = "start";
  std::vector<std::string> errors;
  ReadConf(dict, dir.path / "config.ini", [&](const std::string& line) { errors.push_back(line); });
  EXPECT_EQ(dict.RPPLastDir, "start");
  EXPECT_EQ(errors.size(), 1u);
}

TEST(ConfigIni, WriteConfCreatesTheFileAndKeepsOneItCannotRead) {
  test::TempDir dir;
  const auto file = dir.path / "config.ini";

  WriteConf(file, "RPPDir", "C:/music/song.rpp");
  EXPECT_EQ(test::ReadAll(file), "[Directory]\r\nrppdir = C:/music\r\n\r\n");

  const std::string broken = "[Directory]\nrppdir /old\n# keep me\n";
  dir.Write("config.ini", broken);
  EXPECT_THROW(WriteConf(file, "RPPDir", "C:/music/song.rpp"), std::runtime_error);
  EXPECT_EQ(test::ReadAll(file), broken);

  const std::string good = "[Directory]\nrppdir = C:/old\n";
  dir.Write("config.ini", good);
  EXPECT_THROW(WriteConf(file, "RPPDir", "C:/line\nbreak/song.rpp"), std::runtime_error);
  EXPECT_EQ(test::ReadAll(file), good);

  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_THROW(WriteConf(file, "RPPDir", "C:/music/song.rpp"), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

// A read-only config.ini is the user's to keep: the rename of a new file over it would
// replace it all the same, so it is not attempted. The message names the settings file.
TEST(ConfigIni, WriteConfLeavesAReadOnlyFileAlone) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string old = "[Directory]\nrppdir = C:/old\n";
  const auto file = dir.Write("config.ini", old);
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  try {
    WriteConf(file, "RPPDir", "C:/music/song.rpp");
    ADD_FAILURE() << "stored";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "設定ファイル「" + PathToUtf8(file) + "」は読み取り専用のため変更していません");
  }
  EXPECT_EQ(test::ReadAll(file), old);
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// A config.ini the user may write, in a folder where no file can be made (a program folder),
// is rewritten in place. Root may make files anywhere: the store runs as "nobody" then.
TEST(ConfigIni, WriteConfRewritesInPlaceWhereNoFileCanBeMade) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path folder = dir.path / "program";
  fs::create_directory(folder);
  const auto file = folder / "config.ini";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[Directory]\nrppdir = C:/a/much/longer/folder/than/the/new/one\nexodir = D:/exo\n";
  }
  fs::permissions(file, fs::perms::all);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  fs::permissions(dir.path, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  const auto store = [&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      std::_Exit(2);
    std::ofstream probe(folder / "probe");
    if (probe)
      std::_Exit(3);  // the folder takes new files after all: nothing to test
    try {
      WriteConf(file, "RPPDir", "C:/music/song.rpp");
    } catch (const std::exception&) {
      std::_Exit(4);
    }
    std::_Exit(0);
  };
  EXPECT_EXIT(store(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(test::ReadAll(file), "[Directory]\r\nrppdir = C:/music\r\nexodir = D:/exo\r\n\r\n");
  fs::permissions(folder, fs::perms::owner_all);
}
#endif

}  // namespace
}  // namespace sequora
