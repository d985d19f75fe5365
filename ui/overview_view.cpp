#include "ui/overview_view.h"

#include "conversion/object_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "conversion/messages.h"

namespace sequora {

namespace {

// What each listed object plays, one a line, as sequora-cli --list gives it whole.
void AppendListed(std::vector<std::string>& lines, const Overview& o) {
  if (o.listed.empty())
    return;
  lines.emplace_back(texts::kListHeading);
  for (const ListedObject& l : o.listed)
    lines.push_back(texts::ListedLine(l));
  if (o.objects > o.listed.size())
    lines.push_back(texts::ListedRest(o.objects - o.listed.size()));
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
  const bool written = of == OverviewOf::Written;
  if (failure)
    lines.push_back(texts::OverviewStops(written, *failure));
  if (overview) {
    lines.push_back(texts::OverviewFigures(written, *overview));
    // The editor's project is where the objects go: a rate other than its own shifts every one.
    const FrameRate& entry = overview->frameRate;
    if (editor && entry.number != editor->fps)
      lines.push_back(texts::OverviewNotice(
          texts::FpsDiffersFromEditor(entry.text, editor->name, FrameRateText(editor->fps))));
    lines.push_back(texts::OverviewProject(written, *overview, skipMuted));
    if (overview->follow)
      lines.push_back(texts::OverviewFollow(*overview->follow));
    for (const std::string& warning : overview->warnings)
      lines.push_back(texts::OverviewNotice(warning));
    AppendListed(lines, *overview);
  }
  if (lines.empty())
    return std::string(texts::kOverviewHint);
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
