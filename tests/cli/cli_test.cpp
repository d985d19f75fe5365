// Runs the built headless converter as a user would, through the shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/help.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/test_support.h"

#include <nlohmann/json.hpp>

namespace sequora {
namespace {

test::Outcome RunCli(const std::vector<std::string>& args) {
  std::string command = test::ShellQuote(SEQUORA_CLI_EXE);
  for (const std::string& arg : args)
    command += " " + test::ShellQuote(arg);
  return test::RunCommand(command);
}

const std::string kUsage = std::string(UsageText()) + "\n";

TEST(SequoraCli, CommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"no job", {}, 2, kUsage},
      {"unknown option", {"-x"}, 2, texts::UnknownOption("-x") + "\n" + kUsage},
      // Options are checked before any job runs: the missing job says nothing.
      {"unknown option after a job",
       {"無い.json", "--verbose"},
       2,
       texts::UnknownOption("--verbose") + "\n" + kUsage},
      {"help", {"--help"}, 0, ""},
      {"short help", {"-h"}, 0, ""},
      {"check without a job", {"--check"}, 2, kUsage},
#ifndef _WIN32
      // Only the Windows programs can reach a running editor.
      {"send elsewhere",
       {"--send", "job.json"},
       2,
       "--send は Windows 版の sequora-cli だけで使えます\n" + kUsage},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Outcome outcome = RunCli(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    if (c.status == 0) {
      EXPECT_TRUE(outcome.out.starts_with(kUsage)) << outcome.out;
      for (const char* key : {"\"RPPPath\"", "\"Effect\"", "\"NoGap\"", "\"SkipMuted\"", "--check",
                              "\"shorter_than_a_frame\"", "終了ステータス", "--send"})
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
                             "」のキー「fps」: " + std::string(texts::kJobKeyTwice) + "\n" +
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

// An output named .object is AviUtl2's: UTF-8, so a name beyond Shift_JIS is fine, and what
// cannot be written is named on one line of standard error.
TEST(SequoraCli, ObjectOutputForAviutl2) {
  test::TempDir dir;
  dir.Write(
      "曲.rpp",
      "<REAPER_PROJECT\n  <TRACK\n    <ITEM\n      POSITION 1\n      SNAPOFFS 0\n      LENGTH 2\n"
      "    >\n  >\n>\n");
  const std::string job = PathToUtf8(
      dir.Write("job.json", R"({"RPPPath": "曲.rpp", "EXOPath": "出力🎬.object", "fps": "30",
                      "SrcPath": "素材🎬.mp4", "IsAlpha": true,
                      "Effect": [{"name": "アニメーション効果"}]})"));
  const test::Outcome outcome = RunCli({job});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err,
            std::string(texts::kNoticeTitle) + ": " + std::string(texts::kAviutl2LeftOut) +
                "「アルファチャンネルを読み込む」、効果「アニメーション効果」\n" +
                std::string(texts::kDoneTitle) + ": " + std::string(texts::kDone) + "\n");
  const std::string bytes = test::ReadAll(dir.path / PathFromUtf8("出力🎬.object"));
  EXPECT_TRUE(bytes.starts_with("[0]\r\nlayer=0\r\nframe=30,89\r\ngroup=1\r\n")) << bytes;
  EXPECT_NE(bytes.find("\r\nファイル=素材🎬.mp4\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n再生位置=0.000,2.000,再生範囲,0\r\n"), std::string::npos);

  // --check names the format, and takes filter objects for AviUtl2 as converting does.
  const test::Outcome check = RunCli({"--check", job});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.out.find("\"ok\":true,"), std::string::npos) << check.out;
  EXPECT_TRUE(check.out.ends_with(",\"format\":\"object\"}\n")) << check.out;
  const std::string filters = PathToUtf8(dir.Write(
      "filters.json",
      R"({"RPPPath": "曲.rpp", "EXOPath": "f.object", "fps": "30", "IsAddFilterAsMediaObj": true})"));
  const test::Outcome filterCheck = RunCli({"--check", filters});
  EXPECT_EQ(filterCheck.status, 0);
  EXPECT_NE(filterCheck.out.find("\"ok\":true,"), std::string::npos) << filterCheck.out;
  EXPECT_EQ(RunCli({filters}).status, 0);
}

// Files of a folder and their bytes, but for the converter's captured output.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = PathToUtf8(entry.path().lexically_relative(folder));
    if (name == "stdout.txt" || name == "stderr.txt")
      continue;
    files[name] = entry.is_regular_file() ? test::ReadAll(entry.path()) : "(folder)";
  }
  return files;
}

// A text as it stands inside a JSON string: a Windows path's separators are escaped.
std::string InJson(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '"')
      escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// --list prints one line per object of every real project, as many as --check counts, the
// objects that follow their items as many as it says followed; it writes nothing.
TEST(SequoraCli, ListShowsEveryObject) {
  const std::filesystem::path corpus = test::CorpusPath("rpp");
  if (corpus.empty() || !std::filesystem::exists(corpus))
    GTEST_SKIP() << "no corpus";
  test::TempDir dir;
  std::size_t projects = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string project = PathToUtf8(entry.path());
    SCOPED_TRACE(project);
    for (const char* output : {"out.exo", "out.object"}) {
      const std::string job =
          PathToUtf8(dir.Write("job.json", nlohmann::json{{"RPPPath", project},
                                                          {"EXOPath", output},
                                                          {"fps", "30"},
                                                          {"FollowItems", true},
                                                          {"ItemVideoFiles", true}}
                                               .dump()));
      const test::Outcome check = RunCli({"--check", job});
      const nlohmann::json overview = nlohmann::json::parse(check.out);
      const test::Outcome list = RunCli({"--list", job});
      EXPECT_EQ(list.status, check.status);
      if (check.status != 0)
        continue;
      ++projects;
      std::istringstream lines(list.out);
      std::size_t objects = 0;
      std::size_t follows = 0;
      for (std::string line; std::getline(lines, line);) {
        const nlohmann::json object = nlohmann::json::parse(line);
        EXPECT_EQ(object["object"], objects);
        if (object["follows"].get<bool>())
          ++follows;
        ++objects;
      }
      EXPECT_EQ(objects, overview["objects"].get<std::size_t>());
      EXPECT_EQ(follows, overview["follow"]["followed"].get<std::size_t>());
      EXPECT_FALSE(std::filesystem::exists(dir.path / output));
    }
  }
  EXPECT_GT(projects, 10u);
  // One object's line whole.
  dir.Write("one.rpp",
            "<REAPER_PROJECT 0.1\n  <TRACK\n    <ITEM\n      POSITION 1\n      SNAPOFFS 0\n"
            "      LENGTH 1\n      SOFFS 10\n      <SOURCE VIDEO\n        FILE \"C:\\v.mp4\"\n"
            "      >\n    >\n  >\n>\n");
  const std::string one = PathToUtf8(dir.Write(
      "one.json", R"({"RPPPath": "one.rpp", "EXOPath": "one.exo", "fps": "30", "SrcPath": "s.mp4",
                      "FollowItems": true})"));
  const test::Outcome listed = RunCli({"--list", one});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out,
            "{\"object\":0,\"layer\":1,\"start\":31,\"end\":60,\"kind\":\"video\","
            "\"file\":\"s.mp4\",\"position\":\"301\",\"speed\":\"100.0\",\"loop\":false,"
            "\"follows\":true,\"why_not\":null,\"text\":null}\n");
  EXPECT_EQ(RunCli({"--list", "--check", one}).status, 2);
  // A region's words, after the media object on a layer of their own.
  dir.Write(
      "words.rpp",
      "<REAPER_PROJECT 0.1\n  MARKER 1 1 'サビ \"1\"' 1\n  MARKER 1 2 \"\" 1\n"
      "  <TRACK\n    <ITEM\n      POSITION 1\n      SNAPOFFS 0\n      LENGTH 1\n    >\n  >\n>\n");
  const std::string words = PathToUtf8(
      dir.Write("words.json", R"({"RPPPath": "words.rpp", "EXOPath": "words.exo", "fps": "30",
                        "SrcPath": "s.mp4", "RegionTexts": true})"));
  const test::Outcome wordsListed = RunCli({"--list", words});
  EXPECT_EQ(wordsListed.status, 0);
  EXPECT_TRUE(wordsListed.out.ends_with(
      "{\"object\":1,\"layer\":2,\"start\":31,\"end\":60,\"kind\":\"text\",\"file\":null,"
      "\"position\":null,\"speed\":null,\"loop\":false,\"follows\":false,\"why_not\":"
      "\"text\",\"text\":\"サビ \\\"1\\\"\"}\n"))
      << wordsListed.out;
}

TEST(SequoraCli, CheckPrintsOneLinePerJobAndWritesNothing) {
  test::TempDir dir;
  dir.Write("p.rpp",
            "<REAPER_PROJECT 0.1 \"6.0\"\n  TIMEMODE 1 5 -1 30 0 0 -1\n  <TRACK\n"
            "    <ITEM\n      POSITION 1.5\n      SNAPOFFS 0\n      LENGTH 0.5\n"
            "      MUTE 1 0\n    >\n"
            "    <ITEM\n      POSITION 3\n      SNAPOFFS 0\n      LENGTH 0.001\n    >\n  >\n>\n");
  const std::string good =
      PathToUtf8(dir.Write("good.json", R"({"RPPPath": "p.rpp", "EXOPath": "out.exo",
                                             "Track": "1,4"})"));
  const std::string skip = PathToUtf8(
      dir.Write("skip.json", R"({"RPPPath": "p.rpp", "EXOPath": "out.exo", "SkipMuted": true})"));
  const std::string noFolder =
      PathToUtf8(dir.Write("nofolder.json", R"({"RPPPath": "p.rpp", "EXOPath": "no/out.exo"})"));
  const std::string clash =
      PathToUtf8(dir.Write("clash.json", R"({"RPPPath": "p.rpp", "EXOPath": "p.rpp"})"));
  const std::string itself =
      PathToUtf8(dir.Write("self.json", R"({"RPPPath": "p.rpp", "EXOPath": "self.json"})"));
  const std::string missing = PathToUtf8(dir.path / "無い.json");
  const auto before = Snapshot(dir.path);

  const test::Outcome ok = RunCli({"--check", good, skip});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ok.out,
            "{\"job\":\"" + InJson(good) +
                "\",\"ok\":true,\"error\":null,\"objects\":2,\"layers\":1,\"first_frame\":91,"
                "\"last_frame\":180,\"shorter_than_a_frame\":1,\"muted\":1,\"project_fps\":30.0,"
                "\"missing_tracks\":[4],\"warnings\":[\"" +
                texts::ShorterThanAFrame(1, 3) + "\",\"" + texts::MissingTracks({4}) +
                "\"],\"format\":\"exo\"}\n"
                "{\"job\":\"" +
                InJson(skip) +
                "\",\"ok\":true,\"error\":null,\"objects\":1,\"layers\":1,\"first_frame\":181,"
                "\"last_frame\":180,\"shorter_than_a_frame\":1,\"muted\":1,\"project_fps\":30.0,"
                "\"missing_tracks\":[],\"warnings\":[\"" +
                texts::ShorterThanAFrame(1, 3) + "\"],\"format\":\"exo\"}\n");

  const test::Outcome failing = RunCli({"--check", noFolder, clash, missing, good});
  EXPECT_EQ(failing.status, 1);
  EXPECT_EQ(failing.err, "");
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < failing.out.size();) {
    const std::size_t end = failing.out.find('\n', from);
    lines.push_back(failing.out.substr(from, end - from));
    from = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << failing.out;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_NE(lines[i].find("\"ok\":false,\"error\":\""), std::string::npos);
    EXPECT_NE(lines[i].find("\"objects\":null"), std::string::npos);
  }
  EXPECT_NE(lines[0].find("がありません"), std::string::npos);
  // The same refusal, in the same words, as converting gives.
  const std::string project = PathToUtf8(dir.path / "p.rpp");
  EXPECT_NE(lines[1].find("\"error\":\"" +
                          InJson(texts::OutputClash(project, texts::kProjectFile, project)) + "\""),
            std::string::npos);
  EXPECT_NE(lines[3].find("\"ok\":true"), std::string::npos);
  // A job whose output is its own file is refused as converting refuses it.
  const test::Outcome self = RunCli({"--check", itself});
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.out.find("\"ok\":false,\"error\":\"" +
                          InJson(texts::OutputClash(itself, texts::kJobFile, itself)) + "\""),
            std::string::npos)
      << self.out;
  EXPECT_EQ(Snapshot(dir.path), before);

  // And converting agrees: the folder is missing, the project is kept.
  EXPECT_EQ(RunCli({noFolder}).status, 1);
  EXPECT_EQ(RunCli({clash}).status, 1);
  EXPECT_EQ(RunCli({itself}).status, 1);
  EXPECT_EQ(Snapshot(dir.path), before);

  // A frame rate that counts no frames, and a value that would break the file into lines of
  // its own, are refused by the check in the words of the conversion.
  const std::string zeroFps =
      PathToUtf8(dir.Write("zero.json", R"({"RPPPath": "p.rpp", "EXOPath": "z.exo", "fps": "0"})"));
  const std::string broken = PathToUtf8(
      dir.Write("broken.json", R"({"RPPPath": "p.rpp", "EXOPath": "b.exo", "Y": "1\n[9]"})"));
  const auto afterJobs = Snapshot(dir.path);
  const test::Outcome refused = RunCli({"--check", zeroFps, broken});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("\"error\":\"" + InJson(texts::FpsNotPositive("0")) + "\""),
            std::string::npos)
      << refused.out;
  EXPECT_NE(refused.out.find("\"error\":\"描画の「Y」に改行が入っています。"), std::string::npos)
      << refused.out;
  EXPECT_EQ(RunCli({zeroFps}).status, 1);
  EXPECT_EQ(RunCli({broken}).status, 1);
  EXPECT_EQ(Snapshot(dir.path), afterJobs);

  // A value AviUtl2 would not read fails the .object in the same words, where .exo writes it.
  const std::string unreadable = PathToUtf8(
      dir.Write("unreadable.json",
                R"({"RPPPath": "p.rpp", "EXOPath": "u.object", "Effect": [{"name": "座標",
          "params": {"Y": {"start": "1,5"}}}]})"));
  const auto beforeObject = Snapshot(dir.path);
  const test::Outcome unread = RunCli({"--check", unreadable});
  EXPECT_EQ(unread.status, 1);
  const std::string message = texts::NotAnAviutl2Number("効果「座標」の「Y」", "1,5");
  EXPECT_NE(unread.out.find("\"error\":\"" + InJson(message) + "\""), std::string::npos)
      << unread.out;
  const test::Outcome converted = RunCli({unreadable});
  EXPECT_EQ(converted.status, 1);
  EXPECT_NE(converted.err.find(message), std::string::npos) << converted.err;
  EXPECT_EQ(Snapshot(dir.path), beforeObject);
}

}  // namespace
}  // namespace sequora
