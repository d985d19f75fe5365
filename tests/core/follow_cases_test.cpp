#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "conversion/pipeline.h"
#include "conversion/text_codec.h"
#include "support/test_support.h"

// What REAPER plays, case by case: a small project of one item each, converted with both
// following options into both formats, and the lines of each object that say what it plays.
namespace sequora {
namespace {

struct Case {
  const char* name;
  // The item's lines after POSITION 0, SNAPOFFS 0 and LENGTH.
  const char* length;
  const char* take;
  // Each object's lines (header and source) in each format, one string per object; a
  // failure's message instead, when the conversion stops.
  std::vector<std::string> exo;
  std::vector<std::string> object;
  // The 注意 of what could not be followed, in each format.
  std::string exoNotice = "";
  std::string objectNotice = "";
};

// The lines of the objects that say where they land and what they play, joined by spaces,
// one string per object; the file as UTF-8 with LF.
std::vector<std::string> Played(std::string text) {
  std::vector<std::string> objects;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.starts_with("[") && line.find('.') == std::string::npos && line != "[exedit]") {
      objects.emplace_back();
      continue;
    }
    if (objects.empty())
      continue;
    for (const char* key :
         {"start=", "end=", "frame=", "_name=動画", "_name=画像", "effect.name=動画",
          "effect.name=画像", "再生位置=", "再生速度=", "ループ再生=", "file=", "ファイル="}) {
      if (line.starts_with(key)) {
        objects.back() += (objects.back().empty() ? "" : " ") + line;
        break;
      }
    }
  }
  return objects;
}

TEST(FollowCases, WhatReaperPlays) {
  const std::vector<Case> cases = {
      // A loop over a section shorter than the item: one object per repeat, each from the
      // section's start, the last cut at the item's end.
      {"loop over a section",
       "2.5",
       R"(LOOP 1
      <SOURCE SECTION
        LENGTH 1
        STARTPOS 10
        <SOURCE VIDEO
          FILE "clip.mp4"
        >
      >)",
       {"start=1 end=30 _name=動画ファイル 再生位置=301 再生速度=100.0 ループ再生=0 "
        "file=<project>clip.mp4",
        "start=31 end=60 _name=動画ファイル 再生位置=301 再生速度=100.0 ループ再生=0 "
        "file=<project>clip.mp4",
        "start=61 end=75 _name=動画ファイル 再生位置=301 再生速度=100.0 ループ再生=0 "
        "file=<project>clip.mp4"},
       {"frame=0,29 effect.name=動画ファイル 再生位置=10.000,11.000,再生範囲,0 再生速度=100.00 "
        "ファイル=<project>clip.mp4 ループ再生=0",
        "frame=30,59 effect.name=動画ファイル 再生位置=10.000,11.000,再生範囲,0 再生速度=100.00 "
        "ファイル=<project>clip.mp4 ループ再生=0",
        "frame=60,74 effect.name=動画ファイル 再生位置=10.000,10.500,再生範囲,0 再生速度=100.00 "
        "ファイル=<project>clip.mp4 ループ再生=0"}},
      // A loop over a whole file, whose length is not known: ループ再生.
      {"loop over a file",
       "2",
       R"(LOOP 1
      SOFFS 0.5
      <SOURCE VIDEO
        FILE "clip.mp4"
      >)",
       {"start=1 end=60 _name=動画ファイル 再生位置=16 再生速度=100.0 ループ再生=1 "
        "file=<project>clip.mp4"},
       {"frame=0,59 effect.name=動画ファイル 再生位置=0.500,2.500,再生範囲,0 再生速度=100.00 "
        "ファイル=<project>clip.mp4 ループ再生=1"}},
      // Stretch markers at twice the rate: 0–0.5 s plays the source's 0–1.5 s, then the
      // take's own rate from 1.5 s.
      {"stretch markers",
       "1.5",
       R"(PLAYRATE 2 1 0 -1 0 0.0025
      SM 0 0 + 1 1.5
      <SOURCE VIDEO
        FILE "clip.mp4"
      >)",
       {"start=1 end=15 _name=動画ファイル 再生位置=1 再生速度=300.0 ループ再生=0 "
        "file=<project>clip.mp4",
        "start=16 end=45 _name=動画ファイル 再生位置=46 再生速度=200.0 ループ再生=0 "
        "file=<project>clip.mp4"},
       {"frame=0,14 effect.name=動画ファイル 再生位置=0.000,1.500,再生範囲,0 再生速度=300.00 "
        "ファイル=<project>clip.mp4 ループ再生=0",
        "frame=15,44 effect.name=動画ファイル 再生位置=1.500,3.500,再生範囲,0 再生速度=200.00 "
        "ファイル=<project>clip.mp4 ループ再生=0"}},
      // Before the source starts nothing plays: the object starts 1.5 s later.
      {"negative offset",
       "2",
       R"(SOFFS -1.5
      <SOURCE VIDEO
        FILE "clip.mp4"
      >)",
       {"start=46 end=60 _name=動画ファイル 再生位置=1 再生速度=100.0 ループ再生=0 "
        "file=<project>clip.mp4"},
       {"frame=45,59 effect.name=動画ファイル 再生位置=0.000,0.500,再生範囲,0 再生速度=100.00 "
        "ファイル=<project>clip.mp4 ループ再生=0"}},
      // An item that ends before its source starts gives no object.
      {"before the source",
       "1",
       R"(SOFFS -3
      <SOURCE VIDEO
        FILE "clip.mp4"
      >)",
       {},
       {},
       "アイテムに合わせられなかったもの: "
       "素材が始まる前に終わるアイテム（オブジェクトにしていません） "
       "1個",
       "アイテムに合わせられなかったもの: "
       "素材が始まる前に終わるアイテム（オブジェクトにしていません） "
       "1個"},
      // A reversed section: backwards in an .exo, the same footage forwards in an .object.
      {"reversed section",
       "1",
       R"(<SOURCE SECTION
        LENGTH 3
        MODE 2
        STARTPOS 2
        <SOURCE VIDEO
          FILE "clip.mp4"
        >
      >)",
       {"start=1 end=30 _name=動画ファイル 再生位置=150 再生速度=-100.0 ループ再生=0 "
        "file=<project>clip.mp4"},
       {"frame=0,29 effect.name=動画ファイル 再生位置=4.000,5.000,再生範囲,0 再生速度=100.00 "
        "ファイル=<project>clip.mp4 ループ再生=0"},
       "",
       "アイテムに合わせられなかったもの: "
       "逆再生のセクション（AviUtl2 では同じ範囲を順方向に書きました） 1個"},
      // A still picture shows for the whole item, as a picture object.
      {"picture",
       "2",
       R"(SOFFS 3
      PLAYRATE 1.5 1 0 -1 0 0.0025
      <SOURCE VIDEO
        FILE "pic.png"
      >)",
       {"start=1 end=60 _name=画像ファイル file=<project>pic.png"},
       {"frame=0,59 effect.name=画像ファイル ファイル=<project>pic.png"}},
      // A video processor plays no file: the 素材 entry from its own 再生位置.
      {"video processor",
       "2",
       R"(SOFFS 0.7
      <SOURCE VIDEOEFFECT
        <CODE
        >
      >)",
       {"start=1 end=60 _name=動画ファイル 再生位置=1 再生速度=100 ループ再生=0 "
        "file=C:\\素材\\clip.mp4"},
       {"frame=0,59 effect.name=動画ファイル 再生位置=0.000,2.000,再生範囲,0 再生速度=100.00 "
        "ファイル=C:\\素材\\clip.mp4 ループ再生=0"},
       "アイテムに合わせられなかったもの: 素材ファイルのないテイク（再生位置と速度はそのまま） 1個",
       "アイテムに合わせられなかったもの: 素材ファイルのないテイク（再生位置と速度はそのまま） "
       "1個"},
      // A file name that Shift_JIS cannot hold: that object shows the 素材 entry in an .exo.
      {"file name Shift_JIS cannot hold",
       "1",
       R"(<SOURCE VIDEO
        FILE "🎬.mp4"
      >)",
       {"start=1 end=30 _name=動画ファイル 再生位置=1 再生速度=100.0 ループ再生=0 "
        "file=C:\\素材\\clip.mp4"},
       {"frame=0,29 effect.name=動画ファイル 再生位置=0.000,1.000,再生範囲,0 再生速度=100.00 "
        "ファイル=<project>🎬.mp4 ループ再生=0"},
       "アイテムに合わせられなかったもの: "
       "書けない文字を含むテイクのファイル（素材のファイルにしました。"
       "最初は「<project>🎬.mp4」） 1個"},
      // Values too large stop both formats alike.
      {"too large",
       "1",
       R"(SOFFS 1e300
      <SOURCE VIDEO
        FILE "clip.mp4"
      >)",
       {std::string(texts::kPositionTooLarge)},
       {std::string(texts::kPositionTooLarge)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string project = std::string(R"(<REAPER_PROJECT 0.1
  <TRACK
    <ITEM
      POSITION 0
      SNAPOFFS 0
      LENGTH )") + c.length + "\n      " +
                                c.take + "\n    >\n  >\n>\n";
    const auto rpp = dir.Write("p.rpp", project);
    for (const bool aviutl2 : {false, true}) {
      SCOPED_TRACE(aviutl2 ? ".object" : ".exo");
      MyDict dict;
      dict.RPPPath = PathToUtf8(rpp);
      dict.EXOPath = PathToUtf8(dir.path / (aviutl2 ? "out.object" : "out.exo"));
      dict.fps = "30";
      dict.SrcPath = "C:\\素材\\clip.mp4";
      WindowInputs inputs;
      inputs.FollowItems = true;
      inputs.ItemVideoFiles = true;
      const Conversion conversion = MakeConversion(FormatForOutput(dict.EXOPath), dict, inputs);
      test::Recorder recorder;
      std::string bytes;
      FollowCounts followed;
      std::vector<std::string> got;
      try {
        StreamObjects(
            conversion, recorder.console(),
            [&](std::string_view piece) {
              bytes += piece;
              return true;
            },
            nullptr, &followed);
        // The project's folder stands before the take's own file: "<project>" here.
        const std::string rppText = PathToUtf8(rpp);
        const std::string folder = rppText.substr(0, rppText.find_last_of("/\\") + 1);
        const auto shortened = [&folder](std::string text) {
          for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder))
            text.replace(at, folder.size(), "<project>");
          return text;
        };
        got = Played(shortened(aviutl2 ? bytes : DecodeCp932(bytes)));
        EXPECT_EQ(shortened(texts::NotFollowed(followed.reversedForwards, followed.withoutFile,
                                               followed.beforeSource, followed.unwritableFiles,
                                               followed.firstUnwritable)),
                  aviutl2 ? c.objectNotice : c.exoNotice);
      } catch (const std::runtime_error& e) {
        got = {e.what()};
      }
      EXPECT_EQ(got, aviutl2 ? c.object : c.exo);
    }
  }
}

}  // namespace
}  // namespace sequora
