// The window's behaviours that are the same whichever toolkit draws it, run by the Qt suite
// and the Windows suite through their WindowDriver.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/window_driver.h"

namespace sequora::test {
namespace {

void Expect(const Fail& fail, bool holds, const std::string& what) {
  if (!holds)
    fail(what);
}

template <typename T>
void ExpectEq(const Fail& fail, const T& got, const T& wanted, const std::string& what) {
  if (!(got == wanted))
    fail(what + ": got \"" + got + "\", wanted \"" + wanted + "\"");
}

std::string Here(std::string_view name) {
  return PathToUtf8(std::filesystem::current_path() / PathFromUtf8(name));
}

void WriteHere(std::string_view name, std::string_view bytes) {
  std::ofstream(std::filesystem::current_path() / PathFromUtf8(name), std::ios::binary) << bytes;
}

std::string ReadHere(std::string_view name) {
  std::ifstream in(std::filesystem::current_path() / PathFromUtf8(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Choosing an output file that exists asks about the file that will be written (the name
// completed by the type), and "no" opens the dialog again on it; nothing is written before
// 実行 either way.
void ReplacingAFileIsAsked(WindowDriver& window, const Fail& fail) {
  WriteHere("taken.object", "old");
  const std::string asked =
      "ask|EXOファイル保存場所の選択|" +
      texts::ReplaceExisting(PathToUtf8(PathFromUtf8(Here("taken.object")).make_preferred()));

  window.dialogs.answers = {Here("taken") + "\t1", "no", ""};
  window.click("EXOSaveBtn");
  const std::vector<std::string>& calls = window.dialogs.calls;
  if (calls.size() != 3) {
    fail("a save dialog, the question and the dialog again: " + std::to_string(calls.size()) +
         " calls");
    return;
  }
  Expect(fail, calls[0].starts_with("save|"), "first the dialog: " + calls[0]);
  ExpectEq(fail, calls[1], asked, "then the question");
  Expect(fail, calls[2].ends_with("|taken.object|1"),
         "then the dialog on the same name and type: " + calls[2]);
  ExpectEq(fail, window.text("EXOPath"), std::string(), "a cancelled choice fills nothing");

  window.dialogs.calls.clear();
  window.dialogs.answers = {Here("taken") + "\t1", "yes"};
  window.click("EXOSaveBtn");
  ExpectEq(fail, window.text("EXOPath"), Here("taken.object"), "the file that will be written");
  ExpectEq(fail, window.dialogs.calls.size() == 2 ? window.dialogs.calls[1] : std::string(), asked,
           "asked once");
  ExpectEq(fail, ReadHere("taken.object"), std::string("old"), "nothing written yet");
  Expect(fail, window.dialogs.answers.empty(), "every answer used");
}

// What the user types, ticks and chooses is what 確認 looks at, and showing its outcome
// leaves every control as the user left it.
void TheControlsReachTheCheck(WindowDriver& window, const Fail& fail) {
  WriteHere("song.rpp",
            "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n"
            "  <TRACK {A}\n"
            "    <ITEM\n      POSITION 1\n      SNAPOFFS 0\n      LENGTH 1\n"
            "      MUTE 1 0\n    >\n"
            "    <ITEM\n      POSITION 3\n      SNAPOFFS 0\n      LENGTH 0.5\n    >\n"
            "  >\n>\n");
  window.set("RPPPath", Here("song.rpp"));
  window.set("EXOPath", Here("out.exo"));
  window.set("fps", "30");
  window.tick("SkipMuted", true);
  window.Add("座標");
  window.choose("value0Movement", "直線移動");
  window.set("value0End", "100");
  window.click("Check");
  ExpectEq(fail, window.text("overviewText"),
           std::string("実行すると: オブジェクト 1個、レイヤ 1まで、フレーム 91〜105 (0.500秒)\n"
                       "ミュートしたアイテム 1個 (除きます)、プロジェクトのFPS 不明"),
           "the overview of the muted item left out at 30 fps");
  ExpectEq(fail, window.text("fps"), std::string("30"), "the typed frame rate stays");
  Expect(fail, window.ticked("SkipMuted"), "the tick stays");
  ExpectEq(fail, window.text("value0Movement"), std::string("直線移動"), "the movement stays");
  ExpectEq(fail, window.text("value0End"), std::string("100"), "the end value stays");
  Expect(fail, !std::filesystem::exists(Here("out.exo")), "確認 writes nothing");
  Expect(
      fail, window.dialogs.calls.empty(),
      "no box: " + (window.dialogs.calls.empty() ? std::string() : window.dialogs.calls.front()));
}

// The options of following the items reach the check, which says what the objects follow.
void FollowingTheItemsIsChecked(WindowDriver& window, const Fail& fail) {
  WriteHere("takes.rpp",
            "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n  <TRACK\n"
            "    <ITEM\n      POSITION 0\n      SNAPOFFS 0\n      LENGTH 1\n"
            "      SOFFS 2\n      PLAYRATE 2 1 0 -1 0 0.0025\n"
            "      <SOURCE VIDEO\n        FILE \"clip.mp4\"\n      >\n    >\n"
            "    <ITEM\n      POSITION 1\n      SNAPOFFS 0\n      LENGTH 1\n"
            "      <SOURCE MIDI\n        E 0 90 3c 60\n      >\n    >\n  >\n>\n");
  WriteHere("clip.mp4", "");
  window.set("RPPPath", Here("takes.rpp"));
  window.set("EXOPath", Here("out.exo"));
  window.tick("FollowItems", true);
  window.tick("ItemVideoFiles", true);
  window.click("Check");
  const std::string overview = window.text("overviewText");
  const std::string line =
      "アイテムに合わせる: 再生位置と速度 1個、動画ファイル 1個。アイテムに合わせられなかったもの: "
      "素材ファイルのないテイク（再生位置と速度はそのまま） 1個";
  Expect(fail, overview.find("\n" + line) != std::string::npos, "the follow line in: " + overview);
  Expect(fail, overview.find("見つかりません") == std::string::npos,
         "the file is there: " + overview);
  // Then what each object plays, the MIDI take's object named as not following.
  Expect(fail, overview.find("\nオブジェクトごと") != std::string::npos,
         "the list in: " + overview);
  Expect(fail, overview.find("(合わせない: midi)") != std::string::npos, "midi in: " + overview);
  Expect(fail, window.ticked("FollowItems") && window.ticked("ItemVideoFiles"), "the ticks stay");

  // Following needs the 再生位置 entry as a whole frame: 確認 says why it cannot run.
  window.set("SrcPosition", "1.5");
  window.click("Check");
  Expect(fail, window.text("overviewText").starts_with("実行できません: 再生位置「1.5」"),
         "the entry named: " + window.text("overviewText"));
}

constexpr SharedBehaviour kBehaviours[] = {
    {"ReplacingAFileIsAsked", ReplacingAFileIsAsked},
    {"TheControlsReachTheCheck", TheControlsReachTheCheck},
    {"FollowingTheItemsIsChecked", FollowingTheItemsIsChecked},
};

}  // namespace

std::span<const SharedBehaviour> SharedBehaviours() {
  return kBehaviours;
}

}  // namespace sequora::test
