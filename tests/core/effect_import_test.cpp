#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/effect_import.h"
#include "support/test_support.h"

namespace sequora {
namespace {

constexpr std::string_view kWarning = "エラー:効果を記入したファイルに問題あり。取説参照";

struct ImportCase {
  std::string name;
  std::string bytes;
  std::int64_t n;
  std::size_t effects;
  std::string text;
  std::int64_t count;
  std::vector<std::string> warnedLines;
};

TEST(EffectImport, RenumbersHeadersAndWarns) {
  // Each row: the file and where it goes on its first line, what it becomes on the second.
  // clang-format off
  const ImportCase cases[] = {
      {"five lines for object 3 after two effects",
       "[0.1]\n_name=ぼかし\n範囲=5\n[0.2]\n_name=縁取り", 3, 2,
       "\n[3.3]\n_name=ぼかし\n範囲=5\n[3.4]\n_name=縁取り", 2, {}},
      {"first header is not [0.1]", "[0.2]\n_name=a\n", 0, 0, "\n[0.1]\n_name=a\n", 1,
       {"[0.2]"}},
      {"two comment lines first", "; one\n; two\n[0.1]\nx=1\n", 5, 1,
       "\n; one\n; two\n[5.2]\nx=1\n", 1, {"; one", "; two"}},
      {"byte-order mark", "\xEF\xBB\xBF[0.1]\n_name=ぼかし\n範囲=5\n[0.2]\n_name=縁取り", 0, 0,
       "\n\xEF\xBB\xBF[0.1]\n_name=ぼかし\n範囲=5\n[0.1]\n_name=縁取り", 1,
       {"\xEF\xBB\xBF[0.1]", "_name=ぼかし", "範囲=5", "[0.2]"}},
      {"no header at all", "a\nb", 0, 0, "\na\nb", 0, {"a", "b"}},
      {"one header without a line end", "[0.1]", 7, 0, "\n[7.1]\n", 1, {"[0.1]"}},
      {"empty file", "", 0, 0, "\n", 0, {}},
      {"whatever follows the header is dropped", "[0.1] tail\r\n[exedit]\r[0]", 1, 0,
       "\n[1.1]\n[1.2]\n[1.3]\n", 3, {"[0.1] tail"}},
      {"CR LF and lone CR become LF", "[0.1]\r\na=1\rb=2\r\n", 0, 0, "\n[0.1]\na=1\nb=2\n", 1, {}},
      {"invalid UTF-8 becomes U+FFFD", "[0.1]\n\x83\x41\n", 0, 0, "\n[0.1]\n\xEF\xBF\xBD" "A\n",
       1, {}},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    test::Recorder recorder;
    const EffectFile file = ParseEffectFile(row.bytes);
    const ImportedSections imported =
        LoadEffectFromFile(file, row.n, row.effects, recorder.console());
    EXPECT_EQ(imported.text, row.text);
    EXPECT_EQ(imported.count, row.count);
    EXPECT_EQ(recorder.OutLines(), row.warnedLines);
    EXPECT_EQ(recorder.Boxes(),
              std::vector<std::string>(row.warnedLines.size(), std::string(kWarning)));
  }
}

TEST(EffectImport, WarningsComeBackForEveryObject) {
  test::Recorder recorder;
  const EffectFile file = ParseEffectFile("[0.2]\n");
  for (std::int64_t n = 0; n < 3; ++n)
    LoadEffectFromFile(file, n, 0, recorder.console());
  EXPECT_EQ(recorder.Boxes().size(), 3u);
}

TEST(EffectImport, UnreadableFileStops) {
  test::TempDir dir;
  EXPECT_THROW(ReadEffectFile((dir.path / "missing.txt").string()), std::runtime_error);
  EXPECT_THROW(ReadEffectFile(dir.path.string()), std::runtime_error);
}

TEST(ScriptControl, HexOfUtf16) {
  const struct {
    std::string name;
    std::string script;
    std::string prefix;
    std::size_t size;
  } cases[] = {
      {"two letters", "ab", "61006200", 4096},
      {"line break is LF only", "a\nb", "61000a006200", 4096},
      {"a lone line break is not empty", "\n", "0a00", 4096},
      {"Japanese", "あ", "4230", 4096},
      {"beyond U+FFFF as a surrogate pair", "🎬", "3cd8acdf", 4096},
      {"exactly 1024 code units", std::string(1024, 'x'), "7800", 4096},
      {"longer text is kept whole", std::string(1025, 'x'), "7800", 4100},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string hex = ScriptHex(row.script);
    EXPECT_EQ(hex.substr(0, row.prefix.size()), row.prefix);
    EXPECT_EQ(hex.size(), row.size);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  EXPECT_EQ(ScriptHex("ab"), "61006200" + std::string(4088, '0'));
}

TEST(ScriptControl, SectionPrintsTheScript) {
  test::Recorder recorder;
  EXPECT_EQ(AddScriptControl("ab", 2, 4, recorder.console()),
            "\n[2.4]\n_name=スクリプト制御\ntext=61006200" + std::string(4088, '0'));
  EXPECT_EQ(recorder.OutLines(), std::vector<std::string>{"ab"});
}

}  // namespace
}  // namespace sequora
