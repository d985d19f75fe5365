/*
 * Turns figures that were already counted into the Japanese lines of the overview area and the
 * per-object list. Each function builds and returns its own string and keeps no state, so the
 * lines can be made in any order. The written flag changes only the wording, between a finished
 * run and one still to come, and not the figures. Optional parts are appended only when there is
 * something to tell.
 */
#include "ui/window_texts.h"

#include "conversion/messages.h"
#include "conversion/object_format.h"

namespace sequora::texts {

namespace {

// A text object's words on one line of the list: its line breaks shown as " / ".
std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    if (c == '\n')
      line += " / ";
    else
      line += c;
  }
  return line;
}

// Any kind other than the three named, an empty one included, falls through to the filter word, so
// a new kind needs its own case here.
std::string_view KindWord(std::string_view kind) {
  return kind == "video" ? "動画" : kind == "image" ? "画像" : kind == "text" ? "文字" : "フィルタ";
}

}  // namespace

std::string OverviewStops(bool written, std::string_view failure) {
  return (written ? "書き出せませんでした: " : "実行できません: ") + std::string(failure);
}

std::string OverviewFigures(bool written, const Overview& o) {
  std::string line = written ? "書き出しました" : "実行すると";
  if (o.format != nullptr && !o.format->shownAs.empty())
    line += " (" + std::string(o.format->shownAs) + ")";
  line += ": ";
  line += "オブジェクト " + std::to_string(o.objects) + "個";
  // Without objects or a known frame range the line ends after the count. This check also guards
  // the dereferences of both frames below.
  if (o.objects == 0 || !o.firstFrame || !o.lastFrame)
    return line;
  line += "、レイヤ " + std::to_string(o.layers) + "まで、フレーム " +
          std::to_string(*o.firstFrame) + "〜" + std::to_string(*o.lastFrame);
  if (o.spanSeconds)
    line += " (" + Seconds(*o.spanSeconds) + ")";
  if (o.texts > 0)
    line += "、うち" + TextObjectsFigure(o.texts, o.textLayers);
  return line;
}

std::string OverviewProject(bool written, const Overview& o, bool skipMuted) {
  std::string line = "ミュートしたアイテム " + std::to_string(o.muted) + "個";
  if (skipMuted && o.muted > 0)
    line += written ? " (除きました)" : " (除きます)";
  line += "、プロジェクトのFPS ";
  // An unknown rate returns here, so it is never compared with the FPS entry or marked as
  // different.
  if (!o.projectFps)
    return line + "不明";
  line += FrameRateText(*o.projectFps);
  // REAPER's rate is often the video's, and the FPS entry must be the AviUtl project's: a
  // difference is worth a look, not a warning.
  if (o.frameRate.number != o.projectFps)
    line += " (FPS欄と違います)";
  return line;
}

std::string OverviewFollow(const FollowCounts& f) {
  std::string line = "アイテムに合わせる: 再生位置と速度 " + std::to_string(f.followed) + "個";
  if (f.reversed > 0)
    line += " (逆再生 " + std::to_string(f.reversed) + "個)";
  // One nonzero count brings out the whole bracket, zeros included: with only pictures at 2, the
  // other four show as 0個.
  if (f.repeats + f.stretchMarkers + f.loopsWhole + f.startLater + f.pictures > 0) {
    line += " (ループの繰り返し " + std::to_string(f.repeats) + "個、ストレッチマーカーの区間 " +
            std::to_string(f.stretchMarkers) + "個、ループ再生 " + std::to_string(f.loopsWhole) +
            "個、素材の始まりから " + std::to_string(f.startLater) + "個、静止画 " +
            std::to_string(f.pictures) + "個)";
  }
  line += "、動画ファイル " + std::to_string(f.ownFiles) + "個";
  const std::string notFollowed = NotFollowed(f.reversedForwards, f.withoutFile, f.beforeSource,
                                              f.unwritableFiles, f.firstUnwritable);
  if (!notFollowed.empty())
    line += "。" + notFollowed;
  return line;
}

std::string OverviewNotice(std::string_view warning) {
  return std::string(kNoticeTitle) + ": " + std::string(warning);
}

// An image with index 3 on layer 2, frames 10 to 40, that follows and has no file gives "  3  L2
// 10-40  画像".
std::string ListedLine(const ListedObject& l) {
  std::string line = "  " + std::to_string(l.index) + "  L" + std::to_string(l.placement.layer) +
                     "  " + std::to_string(l.placement.start) + "-" +
                     std::to_string(l.placement.end) + "  " + std::string(KindWord(l.kind));
  // Position, speed and the loop mark are shown for videos only.
  if (l.kind == "video")
    line += "  " + l.position + "  " + l.speed + (l.loop ? "  ループ" : "");
  if (!l.file.empty())
    line += "  " + l.file;
  if (l.kind == "text")
    line += "  「" + OneLine(l.text) + "」";
  if (!l.follows)
    line += "  (合わせない: " + std::string(l.whyNot) + ")";
  return line;
}

std::string ListedRest(std::size_t more) {
  return "  ほか " + std::to_string(more) + "個 (全部は sequora-cli --list で)";
}

}  // namespace sequora::texts
