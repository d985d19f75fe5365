// Whole conversions compared byte for byte with object files checked by hand.
// SEQUORA_REGENERATE_GOLDEN=1 rewrites the expected files after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/job.h"
#include "conversion/paths.h"
#include "support/test_support.h"

namespace sequora {
namespace {

struct GoldenCase {
  std::string name;
  std::string job;  // JSON members besides RPPPath and EXOPath
  std::string project;
  std::string output = "out.exo";  // its name also chooses the format; .object for AviUtl2
};

// A path as the text of a JSON string: Windows paths hold backslashes.
std::string JsonText(const std::filesystem::path& path) {
  std::string text;
  for (char c : PathToUtf8(path)) {
    if (c == '\\' || c == '"')
      text += '\\';
    text += c;
  }
  return text;
}

TEST(Golden, Conversions) {
  const GoldenCase cases[] = {
      {"example", R"("fps": "30", "SrcPath": "C:\\素材\\clip.mp4", "IsFlipHEvenObj": true,
         "Effect": [{"name": "座標", "params": {"X": {"start": "0", "movement": "直線移動",
                     "end": "100"}}}, {"name": "反転", "params": {"上下反転": true}}],
         "Script": "obj.alpha = 0.5")",
       "../../../examples/example.rpp"},
      {"plain-10fps", R"("fps": "10")", "two-tracks.rpp"},
      {"no-gap-alternate-track-2-1",
       R"("fps": "10", "Track": "2,1", "NoGap": true, "AlternateLayers": true,
         "IsExSet": true, "IsLoop": true, "IsAlpha": true, "clipping": true,
         "PlaceAsImage": true, "SrcPosition": "3", "XRotation": "45.5")",
       "two-tracks.rpp"},
      {"filter-only-effect-file",
       R"("fps": "29.97", "IsAddFilterAsMediaObj": true, "IsFlipHEvenObj": true,
         "EffectFile": "EFFECTS", "Script": "a\n🎬",
         "Effect": [{"name": "色ずれ", "params": {"ずれ幅": {"start": "5", "movement": "反復移動",
                     "end": "10", "setting": "2"}}}])",
       "two-tracks.rpp"},
      // AviUtl2: a video at 30 fps whose playback starts one second in, effects static and
      // moving, some left out, flip and script; a name beyond Shift_JIS.
      {"aviutl2-video-30fps",
       R"("fps": "30", "SrcPath": "C:\\素材\\clip 🎬.mp4", "SrcPosition": "31",
         "IsFlipHEvenObj": true, "IsLoop": true, "clipping": true,
         "Effect": [{"name": "座標", "params": {"X": {"start": "0", "movement": "直線移動",
                     "end": "100"}, "Y": {"start": "-50", "movement": "反復移動", "end": "50",
                     "setting": "5"}, "Z": {"start": "1", "movement": "加減速移動",
                     "end": "2"}}},
                    {"name": "反転", "params": {"上下反転": true}},
                    {"name": "色調補正", "params": {"ｺﾝﾄﾗｽﾄ": {"start": "120"}}},
                    {"name": "縁取り", "params": {"color": {"start": "FF8000"}}},
                    {"name": "アニメーション効果"}],
         "Script": "obj.alpha = 0.5\n-- \\ 🎬")",
       "../../../examples/example.rpp", "出力🎬.object"},
      // The seconds at 29.97 fps, objects on alternate layers.
      {"aviutl2-video-29.97fps",
       R"("fps": "29.97", "SrcPosition": "31", "NoGap": true, "AlternateLayers": true,
         "Track": "1")",
       "two-tracks.rpp", "out.object"},
      // An image with the extended drawing and imported AviUtl2 sections.
      {"aviutl2-image-effect-file",
       R"("fps": "10", "PlaceAsImage": true, "IsExSet": true, "XRotation": "45.5",
         "ZCenter": "-3", "Size": "80", "IsFlipHEvenObj": true, "EffectFile": "EFFECTS2",
         "Effect": [{"name": "マスク", "params": {"サイズ": {"start": "50", "movement": "ランダム",
                     "end": "150"}}}])",
       "two-tracks.rpp", "OUT.Object"},
      // Filter objects for AviUtl2: their own section first, then the filters, no drawing.
      {"aviutl2-filter-only-effect-file",
       R"("fps": "29.97", "IsAddFilterAsMediaObj": true, "IsFlipHEvenObj": true,
         "EffectFile": "EFFECTS2", "Script": "a\n🎬", "clipping": true,
         "Effect": [{"name": "座標", "params": {"X": {"start": "5", "movement": "反復移動",
                     "end": "10", "setting": "2"}}}])",
       "two-tracks.rpp", "filters.object"},
      // Each object plays what its item's active take plays: offsets, rates, a later TAKE SEL,
      // sections forwards and backwards, MIDI, stretch markers, and the takes' own pictures
      // found from the project's folder.
      {"takes-30fps",
       R"("fps": "30", "SrcPath": "C:\\素材\\default.mp4", "FollowItems": true,
         "ItemVideoFiles": true)",
       "takes.rpp"},
      {"takes-aviutl2-29.97fps",
       R"("fps": "29.97", "SrcPosition": "31", "SrcPath": "C:\\素材\\default.mp4",
         "FollowItems": true, "ItemVideoFiles": true)",
       "takes.rpp", "out.object"},
      // The words timed in REAPER: regions, an empty item's notes and take names as text
      // objects after the media layers; the empty item with words is no picture.
      {"texts-30fps", R"("fps": "30", "RegionTexts": true, "NoteTexts": true,
         "TakeNameTexts": true)",
       "../texts/lyrics.rpp"},
      {"texts-aviutl2-29.97fps", R"("fps": "29.97", "RegionTexts": true, "NoteTexts": true,
         "TakeNameTexts": true, "Track": "1,2")",
       "../texts/lyrics.rpp", "out.object"},
      // Images take only the takes' image files, and have no time to follow.
      {"takes-images", R"("fps": "10", "PlaceAsImage": true, "FollowItems": true,
         "ItemVideoFiles": true, "SrcPosition": "1.5")",
       "takes.rpp"},
  };
  const bool regenerate = std::getenv("SEQUORA_REGENERATE_GOLDEN") != nullptr;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    test::TempDir dir;
    std::string job = row.job;
    if (auto at = job.find("EFFECTS2"); at != std::string::npos)
      job.replace(at, 8, JsonText(test::DataPath("golden/effects-aviutl2.txt")));
    if (auto at = job.find("EFFECTS"); at != std::string::npos)
      job.replace(at, 7, JsonText(test::DataPath("golden/effects.txt")));
    const std::string project = JsonText(test::DataPath("golden/" + row.project));
    const auto jobPath =
        dir.Write("job.json", "{\"RPPPath\": \"" + project + "\", \"EXOPath\": \"" + row.output +
                                  "\", " + job + "}");
    test::Recorder recorder;
    ASSERT_EQ(RunJobFile(jobPath, recorder.console()), 0)
        << ::testing::PrintToString(recorder.events);
    std::string bytes = test::ReadAll(dir.path / PathFromUtf8(row.output));
    // The takes' own files are found from the project's folder, which is this checkout's:
    // the expected files name it "<project>".
    const std::string folder = PathToUtf8(test::DataPath("golden/" + row.project));
    const std::string prefix = folder.substr(0, folder.find_last_of("/\\") + 1);
    for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at))
      bytes.replace(at, prefix.size(), "<project>\\");
    const bool aviutl2 = row.output.ends_with("bject");
    const auto expectedPath = test::DataPath("golden/" + row.name + (aviutl2 ? ".object" : ".exo"));
    if (regenerate) {
      ReplaceFileAtomically(expectedPath, bytes);
      continue;
    }
    EXPECT_EQ(bytes, test::ReadAll(expectedPath));
  }
}

}  // namespace
}  // namespace sequora
