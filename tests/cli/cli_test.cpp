// Runs the built headless converter as a user would, through the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/test_support.h"

namespace sequora {
namespace {

test::Outcome RunCli(const std::vector<std::string>& args) {
  std::string command = test::ShellQuote(SEQUORA_CLI_EXE);
  for (const std::string& arg : args)
    command += " " + test::ShellQuote(arg);
  return test::RunCommand(command);
}

const std::string kUsage = "使い方: sequora-cli ジョブ.json [ジョブ.json ...]\n";

TEST(SequoraCli, CommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"no job", {}, 2, kUsage},
      {"unknown option", {"-x"}, 2, "知らないオプションです: -x\n" + kUsage},
      // Options are checked before any job runs: the missing job says nothing.
      {"unknown option after a job",
       {"無い.json", "--verbose"},
       2,
       "知らないオプションです: --verbose\n" + kUsage},
      {"help", {"--help"}, 0, ""},
      {"short help", {"-h"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Outcome outcome = RunCli(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    if (c.status == 0) {
      EXPECT_TRUE(outcome.out.starts_with(kUsage)) << outcome.out;
      for (const char* key : {"\"RPPPath\"", "\"Effect\"", "\"NoGap\"", "終了ステータス"})
        EXPECT_NE(outcome.out.find(key), std::string::npos) << key;
    } else {
      EXPECT_EQ(outcome.out, "");
    }
  }
}

TEST(SequoraCli, EveryJobIsAttemptedAndTheWorstStatusWins) {
  test::TempDir dir;
  const std::string bad = PathToUtf8(dir.Write("重複.json", R"({"fps": "30", "fps": "60"})"));
  const std::string missing = PathToUtf8(dir.path / "無い.json");
  const test::Outcome outcome = RunCli({bad, missing});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ジョブファイル「" + bad +
                             "」のキー「fps」: 同じキーが二度書かれています\n" +
                             "ジョブファイル「" + missing + "」が見つかりません\n");
  EXPECT_EQ(outcome.out, "");
}

// The following go through the conversion itself.

TEST(SequoraCli, MissingProjectPathIsReportedLikeTheWindowsBox) {
  test::TempDir dir;
  const std::string job = PathToUtf8(dir.Write("job.json", R"({"EXOPath": "out.exo"})"));
  const test::Outcome outcome = RunCli({job});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            std::string(texts::kErrorTitle) + ": " + std::string(texts::kFillIn) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "out.exo"));
}

TEST(SequoraCli, ConvertsAJobNextToItsProject) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path / PathFromUtf8("案件"));
  dir.Write("案件/曲.rpp",
            "<REAPER_PROJECT 0.1 \"6.0\"\n"
            "  <TRACK\n"
            "    <ITEM\n"
            "      POSITION 1.5\n"
            "      SNAPOFFS 0\n"
            "      LENGTH 0.5\n"
            "    >\n"
            "  >\n"
            ">\n");
  // Relative paths are found from the job's folder, not from where the converter starts.
  const std::string good = PathToUtf8(dir.Write("案件/job.json", R"({
      "RPPPath": "曲.rpp", "EXOPath": "出力.exo", "SrcPath": "clip.mp4",
      "Effect": [{"name": "座標", "params": {"X": {"start": "0", "movement": "直線移動",
                                                   "end": "100"}}}]})"));
  const std::string bad = PathToUtf8(dir.Write("bad.json", "[]"));
  const test::Outcome outcome = RunCli({good, bad});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, std::string(texts::kNoticeTitle) + ": " +
                             std::string(texts::kSettingNotice) + "\n" +
                             std::string(texts::kDoneTitle) + ": " + std::string(texts::kDone) +
                             "\n" + "ジョブファイル「" + bad +
                             "」の中身は JSON のオブジェクト {...} でなければなりません\n");
  const std::string exo = test::ReadAll(dir.path / PathFromUtf8("案件/出力.exo"));
  EXPECT_TRUE(exo.starts_with("[exedit]\r\n")) << exo;
  EXPECT_NE(exo.find("[0]\r\nstart=91\r\nend=120\r\nlayer=1\r\n"), std::string::npos) << exo;
  EXPECT_NE(exo.find("\r\nX=0,100,1\r\n"), std::string::npos) << exo;
}

}  // namespace
}  // namespace sequora
