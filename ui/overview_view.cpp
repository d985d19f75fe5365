#include "ui/overview_view.h"

#include "conversion/object_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "conversion/messages.h"

namespace sequora {

namespace {

std::string FiguresLine(OverviewOf of, const Overview& o) {
  std::string line = of == OverviewOf::Written ? "書き出しました" : "実行すると";
  if (o.format != nullptr && !o.format->shownAs.empty())
    line += " (" + std::string(o.format->shownAs) + ")";
  line += ": ";
  line += "オブジェクト " + std::to_string(o.objects) + "個";
  if (o.objects == 0 || !o.firstFrame || !o.lastFrame)
    return line;
  line += "、レイヤ " + std::to_string(o.layers) + "まで、フレーム " +
          std::to_string(*o.firstFrame) + "〜" + std::to_string(*o.lastFrame);
  if (o.spanSeconds)
    line += " (" + texts::Seconds(*o.spanSeconds) + ")";
  if (o.texts > 0)
    line += "、うち" + texts::TextObjectsFigure(o.texts, o.textLayers);
  return line;
}

std::string ProjectLine(OverviewOf of, const Overview& o, bool skipMuted) {
  std::string line = "ミュートしたアイテム " + std::to_string(o.muted) + "個";
  if (skipMuted && o.muted > 0)
    line += of == OverviewOf::Written ? " (除きました)" : " (除きます)";
  line += "、プロジェクトのFPS ";
  if (!o.projectFps)
    return line + "不明";
  line += FrameRateText(*o.projectFps);
  // REAPER's rate is often the video's, and the FPS entry must be the AviUtl project's: a
  // difference is worth a look, not a warning.
  if (o.frameRate.number != o.projectFps)
    line += " (FPS欄と違います)";
  return line;
}

// What the objects follow of their items, and what of it could not be followed.
std::string FollowLine(const FollowCounts& f) {
  std::string line = "アイテムに合わせる: 再生位置と速度 " + std::to_string(f.followed) + "個";
  if (f.reversed > 0)
    line += " (逆再生 " + std::to_string(f.reversed) + "個)";
  if (f.repeats + f.stretchMarkers + f.loopsWhole + f.startLater + f.pictures > 0) {
    line += " (ループの繰り返し " + std::to_string(f.repeats) + "個、ストレッチマーカーの区間 " +
            std::to_string(f.stretchMarkers) + "個、ループ再生 " + std::to_string(f.loopsWhole) +
            "個、素材の始まりから " + std::to_string(f.startLater) + "個、静止画 " +
            std::to_string(f.pictures) + "個)";
  }
  line += "、動画ファイル " + std::to_string(f.ownFiles) + "個";
  const std::string notFollowed = texts::NotFollowed(
      f.reversedForwards, f.withoutFile, f.beforeSource, f.unwritableFiles, f.firstUnwritable);
  if (!notFollowed.empty())
    line += "。" + notFollowed;
  return line;
}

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

// What each listed object plays, one a line, as sequora-cli --list gives it whole.
void AppendListed(std::vector<std::string>& lines, const Overview& o) {
  if (o.listed.empty())
    return;
  lines.push_back("オブジェクトごと (番号 レイヤ フレーム 種類 再生位置 再生速度 ファイル):");
  for (const ListedObject& l : o.listed) {
    std::string line = "  " + std::to_string(l.index) + "  L" + std::to_string(l.placement.layer) +
                       "  " + std::to_string(l.placement.start) + "-" +
                       std::to_string(l.placement.end) + "  ";
    line += l.kind == "video"   ? "動画"
            : l.kind == "image" ? "画像"
            : l.kind == "text"  ? "文字"
                                : "フィルタ";
    if (l.kind == "video")
      line += "  " + l.position + "  " + l.speed + (l.loop ? "  ループ" : "");
    if (!l.file.empty())
      line += "  " + l.file;
    if (l.kind == "text")
      line += "  「" + OneLine(l.text) + "」";
    if (!l.follows)
      line += "  (合わせない: " + std::string(l.whyNot) + ")";
    lines.push_back(std::move(line));
  }
  if (o.objects > o.listed.size())
    lines.push_back("  ほか " + std::to_string(o.objects - o.listed.size()) +
                    "個 (全部は sequora-cli --list で)");
}

// Where a frame lands across the inside of the picture, in long double: two 64-bit frames
// may lie further apart than 64 bits hold.
struct Scale {
  long double first;
  long double span;
  int left;
  int width;

  int X(long double frame) const {
    const long double x = std::floor((frame - first) / span * width);
    return left + static_cast<int>(std::clamp<long double>(x, 0, width));
  }
};

}  // namespace

std::string OverviewText(OverviewOf of, const Overview* overview,
                         const std::optional<std::string>& failure, bool skipMuted,
                         std::optional<EditorRate> editor) {
  std::vector<std::string> lines;
  if (failure)
    lines.push_back((of == OverviewOf::Written ? "書き出せませんでした: " : "実行できません: ") +
                    *failure);
  if (overview) {
    lines.push_back(FiguresLine(of, *overview));
    // The editor's project is where the objects go: a rate other than its own shifts every one.
    const FrameRate& entry = overview->frameRate;
    if (editor && entry.number != editor->fps)
      lines.push_back("注意: " + texts::FpsDiffersFromEditor(entry.text, editor->name,
                                                             FrameRateText(editor->fps)));
    lines.push_back(ProjectLine(of, *overview, skipMuted));
    if (overview->follow)
      lines.push_back(FollowLine(*overview->follow));
    for (const std::string& warning : overview->warnings)
      lines.push_back("注意: " + warning);
    AppendListed(lines, *overview);
  }
  if (lines.empty())
    return std::string(kOverviewHint);
  std::string text;
  for (const std::string& line : lines)
    text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::vector<PaintRect> TimelinePicture(const Overview* overview, Size size) {
  std::vector<PaintRect> rects;
  if (size.width <= 0 || size.height <= 0)
    return rects;
  const int left = std::min(kPictureGap, size.width);
  rects.push_back({{left, 0, size.width - left, size.height}, kPictureBorder});
  rects.push_back({{left + 1, 1, size.width - left - 2, size.height - 2}, kPictureBackground});
  const Rect inside{left + 2, 2, size.width - left - 4, size.height - 4};
  if (!overview || overview->bars.empty() || inside.width <= 0 || inside.height <= 0)
    return rects;

  std::int64_t first = overview->bars.front().start;
  std::int64_t last = first;
  std::int64_t layers = 1;
  for (const TimelineBar& bar : overview->bars) {
    first = std::min({first, bar.start, bar.end});
    last = std::max({last, bar.start, bar.end});
    layers = std::max(layers, bar.layer);
  }
  const Scale across{static_cast<long double>(first),
                     static_cast<long double>(last) - static_cast<long double>(first) + 1, inside.x,
                     inside.width};
  const int right = inside.x + inside.width;
  const int bottom = inside.y + inside.height;
  // The edge below the first `above` layers.
  const auto edge = [&](std::int64_t above) {
    const long double y =
        std::floor(static_cast<long double>(std::clamp<std::int64_t>(above, 0, layers)) *
                   inside.height / static_cast<long double>(layers));
    return inside.y + static_cast<int>(y);
  };
  // A pixel between neighbouring layers where each has room for it.
  const int gap = layers <= inside.height / 4 ? 1 : 0;
  const auto barRect = [&](const TimelineBar& bar) {
    const bool shorter = bar.end < bar.start;
    const int from = across.X(static_cast<long double>(std::min(bar.start, bar.end)));
    const int to = across.X(static_cast<long double>(std::max(bar.start, bar.end)) + 1);
    const int width = std::min(std::max(to - from, shorter ? 2 : 1), inside.width);
    const std::int64_t layer = std::max<std::int64_t>(bar.layer, 1);
    const int top = std::min(edge(layer - 1), bottom - 1);
    const int height = std::clamp(edge(layer) - top - gap, 1, bottom - top);
    return Rect{std::clamp(from, inside.x, right - width), top, width, height};
  };
  const auto colourOf = [](const TimelineBar& bar) {
    if (bar.layer > kTimelineLayers)
      return kPastLimitBar;
    if (bar.end < bar.start)
      return kShorterBar;
    return bar.text ? kTextBar : kObjectBar;
  };
  // The marked bars last, so that no ordinary bar hides them.
  for (const bool marked : {false, true}) {
    for (const TimelineBar& bar : overview->bars) {
      const Colour colour = colourOf(bar);
      if ((colour != kObjectBar && colour != kTextBar) == marked)
        rects.push_back({barRect(bar), colour});
    }
  }
  if (layers > kTimelineLayers)
    rects.push_back({{inside.x, edge(kTimelineLayers), inside.width, 1}, kLimitLine});
  return rects;
}

}  // namespace sequora
