#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/overview.h"
#include "ui/layout.h"
#include "ui/window_texts.h"

// What the overview area of the window shows, free of any toolkit: its text, and the timeline
// picture as filled rectangles that a renderer paints in order.
namespace sequora {

// What the area speaks of.
enum class OverviewOf {
  Check,    // a project chosen, 確認, このFPSを使う: what 実行 would write
  Written,  // the run just made: what it wrote
};

// The frame rate of the project open in the running editor ("AviUtl2"), which the objects'
// frames must be counted in.
struct EditorRate {
  std::string_view name;
  double fps = 0;
};

// The area's text: the reason the run stops or stopped (failure), the figures of the
// overview, when there is one, with the FPS entry they were made with, and its warnings, one a
// line. skipMuted: whether muted items were left out; editor, when a running editor has a
// project open, warns of an FPS entry other than its rate.
std::string OverviewText(OverviewOf of, const Overview* overview,
                         const std::optional<std::string>& failure, bool skipMuted,
                         std::optional<EditorRate> editor = std::nullopt);

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

// The colours of the picture: what AviUtl will show as it should, and what it will not.
inline constexpr Colour kPictureBackground{255, 255, 255};
inline constexpr Colour kPictureBorder{160, 160, 160};
inline constexpr Colour kObjectBar{60, 110, 200};
inline constexpr Colour kTextBar{40, 160, 90};       // a text object
inline constexpr Colour kShorterBar{230, 120, 0};    // ends before it starts
inline constexpr Colour kPastLimitBar{210, 30, 30};  // on a layer past kTimelineLayers
inline constexpr Colour kLimitLine{210, 30, 30};     // below layer kTimelineLayers

struct PaintRect {
  Rect rect;
  Colour colour;
  bool operator==(const PaintRect&) const = default;
};

// The picture leaves this many pixels free at its left, apart from what stands before it.
inline constexpr int kPictureGap = 6;

// The timeline picture for a control of the given size: beyond kPictureGap a bordered
// background, then every bar of the overview on its layer (layer 1 at the top) over its
// frames, the layers and the span from the first to the last frame scaled to fill the inside;
// a bar is at least a pixel, an object shorter than a frame at least two pixels wide. With
// more layers than AviUtl has, a line marks the last of them. Without an overview, the
// background alone.
std::vector<PaintRect> TimelinePicture(const Overview* overview, Size size);

}  // namespace sequora
