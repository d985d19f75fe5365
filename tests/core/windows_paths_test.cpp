// What Windows makes hard: names outside the ANSI code page, renaming over a file, files held
// open by other programs. The tests run everywhere; on Windows (and under Wine) they are the
// proof that the narrow-string traps are avoided.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "conversion/exo_writer.h"
#include "conversion/paths.h"
#include "support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sequora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProject =
    "<REAPER_PROJECT\n  <TRACK\n    <ITEM\n      POSITION 1.5\n      SNAPOFFS 0\n"
    "      LENGTH 0.5\n    >\n  >\n>\n";
constexpr std::string_view kEffectFile = "[0.1]\n_name=ぼかし\n範囲=5\n";

// 🎬 and 한 are outside code page 932; a name that passed through it would come back with "?".
constexpr std::string_view kFolder = "素材🎬한";
constexpr std::string_view kProjectName = "曲🎬한.rpp";
constexpr std::string_view kEffectName = "効果🎬한.txt";
constexpr std::string_view kObjectName = "出力🎬한.exo";

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(PathToUtf8(entry.path().filename()));
  return names;
}

struct Conversion {
  MyDict dict;
  WindowInputs inputs;
  test::Recorder recorder;

  Conversion(const fs::path& project, const fs::path& effects, const fs::path& object) {
    dict.RPPPath = PathToUtf8(project);
    dict.EXOPath = PathToUtf8(object);
    dict.fps = "30";
    inputs.EffectFilePath = PathToUtf8(effects);
  }
  bool Run() {
    main(dict, inputs, recorder.console());
    return true;
  }
};

// The same conversion with plain names, to compare bytes against.
std::string PlainNameOutput() {
  test::TempDir dir;
  Conversion plain(dir.Write("song.rpp", kProject), dir.Write("effects.txt", kEffectFile),
                   dir.path / "out.exo");
  EXPECT_TRUE(plain.Run());
  return test::ReadAll(dir.path / "out.exo");
}

TEST(WindowsPaths, NamesOutsideCodePage932AreReadAndWritten) {
  test::TempDir dir;
  const fs::path folder = dir.path / PathFromUtf8(kFolder);
  fs::create_directory(folder);
  const fs::path object = folder / PathFromUtf8(kObjectName);
  Conversion conversion(
      dir.Write(std::string(kFolder) + "/" + std::string(kProjectName), kProject),
      dir.Write(std::string(kFolder) + "/" + std::string(kEffectName), kEffectFile), object);
  ASSERT_TRUE(conversion.Run());

  EXPECT_EQ(Names(dir.path), std::set<std::string>{std::string(kFolder)});
  EXPECT_EQ(Names(folder),
            (std::set<std::string>{std::string(kProjectName), std::string(kEffectName),
                                   std::string(kObjectName)}));
  const std::string bytes = test::ReadAll(object);
  EXPECT_NE(bytes.find("start=46\r\nend=60\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes, PlainNameOutput());
#ifdef _WIN32
  // Asked through the wide API directly, so that no C++ library conversion is trusted.
  EXPECT_NE(GetFileAttributesW(
                (dir.path.wstring() + L"\\素材\U0001F3AC한\\出力\U0001F3AC한.exo").c_str()),
            INVALID_FILE_ATTRIBUTES);
#endif
}

TEST(WindowsPaths, AnExistingObjectFileIsReplacedWhole) {
  test::TempDir dir;
  const fs::path object = dir.Write(kObjectName, std::string(5000, 'x'));
  Conversion conversion(dir.Write(kProjectName, kProject), dir.Write(kEffectName, kEffectFile),
                        object);
  ASSERT_TRUE(conversion.Run());
  EXPECT_EQ(test::ReadAll(object), PlainNameOutput());
  ASSERT_TRUE(conversion.Run());
  EXPECT_EQ(test::ReadAll(object), PlainNameOutput());
  EXPECT_EQ(Names(dir.path).size(), 3u);  // no temporary file beside it
}

TEST(WindowsPaths, AFailedConversionLeavesTheOldFileAndNoTemporaryFile) {
  const struct {
    std::string name;
    void (*spoil)(Conversion&, const fs::path& dir);
  } cases[] = {
      {"unencodable source name", [](Conversion& c, const fs::path&) { c.dict.SrcPath = "🎬.mp4"; }},
      {"missing project",
       [](Conversion& c, const fs::path& dir) {
         c.dict.RPPPath = PathToUtf8(dir / PathFromUtf8("無い🎬.rpp"));
       }},
      {"missing effect file",
       [](Conversion& c, const fs::path& dir) {
         c.inputs.EffectFilePath = PathToUtf8(dir / PathFromUtf8("無い한.txt"));
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    test::TempDir dir;
    const std::string old = "old object file\r\n";
    const fs::path object = dir.Write(kObjectName, old);
    Conversion conversion(dir.Write(kProjectName, kProject), dir.Write(kEffectName, kEffectFile),
                          object);
    row.spoil(conversion, dir.path);
    const std::set<std::string> before = Names(dir.path);
    EXPECT_THROW(conversion.Run(), std::runtime_error);
    EXPECT_EQ(test::ReadAll(object), old);
    EXPECT_EQ(Names(dir.path), before);
  }
}

#ifdef _WIN32
// Windows refuses to rename over a file that another program holds open without sharing
// deletion (a player, a virus scanner): the run fails, and nothing else changes.
TEST(WindowsPaths, ATargetHeldOpenElsewhereIsLeftAsItWas) {
  test::TempDir dir;
  const fs::path object = dir.Write(kObjectName, "old");
  HANDLE held = CreateFileW(object.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    ReplaceFileAtomically(object, "new");
    ADD_FAILURE() << "replaced";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(std::string(kObjectName)), std::string::npos) << e.what();
  }
  CloseHandle(held);
  EXPECT_EQ(test::ReadAll(object), "old");
  EXPECT_EQ(Names(dir.path), std::set<std::string>{std::string(kObjectName)});
}
#endif

}  // namespace
}  // namespace sequora
