#include "conversion/item_play.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "conversion/ascii.h"
#include "conversion/messages.h"
#include "conversion/number.h"

namespace sequora {

std::int64_t EntryFrame(std::string_view srcPosition) {
  const std::optional<double> frame = ReadNumber(srcPosition);
  // Whole and well inside 64 bits, so that an offset in frames can be added.
  if (!frame || !std::isfinite(*frame) || *frame != std::floor(*frame) || std::fabs(*frame) > 1e15)
    throw std::runtime_error(texts::PositionNotWhole(srcPosition));
  return static_cast<std::int64_t>(*frame);
}

Playback TakePlayback(const TakePlay& play, std::int64_t entryFrame, double fps, bool backwards,
                      double seconds) {
  const double clipStart = static_cast<double>(entryFrame - 1) / fps;
  if (play.reversed) {
    // Backwards through the section: SOFFS counts from its end.
    const double from = clipStart + play.sectionStart + play.sectionLength - play.offset;
    if (backwards)
      return {from, -play.rate};
    return {from - seconds * play.rate, play.rate};
  }
  return {clipStart + play.sectionStart + play.offset, play.rate};
}

namespace {

// A stretch of the item, from and to seconds into it, playing the take's source from source
// seconds (as SOFFS counts them) at rate.
struct Stretch {
  double from;
  double to;
  double source;
  double rate;
};

// The item's stretches before its source is looked at: one at the take's rate, or one per
// stretch segment.
void Stretches(const MediaItem& item, std::vector<Stretch>& out) {
  const TakePlay& play = item.play;
  const double rate = play.rate;
  out.clear();
  if (play.markers.empty()) {
    out.push_back({0, item.length, play.offset, rate});
    return;
  }
  // A stretch that plays source seconds at its start, at, and atRate after it, within the
  // item.
  const auto add = [&](double from, double to, double at, double source, double atRate) {
    const double a = std::max(from, 0.0);
    const double b = std::min(to, item.length);
    if (b > a)
      out.push_back({a, b, source + (a - at) * atRate, atRate});
  };
  const std::vector<StretchMarker>& m = play.markers;
  // Before the first marker and after the last, the take's own rate.
  const double first = m.front().pos / rate;
  add(0, first, first, m.front().source, rate);
  for (std::size_t i = 0; i + 1 < m.size(); ++i) {
    const double span = m[i + 1].pos - m[i].pos;
    if (!(span > 0))
      continue;
    double k = (m[i + 1].source - m[i].source) / span * rate;
    // A pair that goes backwards in the source is no stretch REAPER makes.
    if (!(k > 0) || !std::isfinite(k))
      k = rate;
    const double from = m[i].pos / rate;
    add(from, m[i + 1].pos / rate, from, m[i].source, k);
  }
  const double last = m.back().pos / rate;
  add(last, item.length, last, m.back().source, rate);
}

}  // namespace

bool PlaysWhole(const MediaItem& item) {
  const TakePlay& play = item.play;
  return (play.markers.empty() && !play.loops && play.offset >= 0) ||
         play.kind != SourceKind::Media || !(item.length > 0) || IsImageFile(play.file);
}

void CutItem(const MediaItem& item, ItemParts& out) {
  out.parts.clear();
  out.repeats = 0;
  out.segments = 0;
  out.startsLater = false;
  out.beforeSource = false;
  const TakePlay& play = item.play;
  if (PlaysWhole(item)) {
    out.parts.push_back(item);
    return;
  }
  thread_local std::vector<Stretch> stretches;
  Stretches(item, stretches);
  if (stretches.empty()) {
    out.parts.push_back(item);
    return;
  }
  const double length = play.sectionLength;
  const bool loopsSection = play.loops && length > 0;
  const auto part = [&](double from, double to, double source, double rate) {
    if (out.parts.size() >= kMaxParts)
      throw std::runtime_error(texts::TooManyParts(item.position, kMaxParts));
    MediaItem piece{item.position + from, to - from, item.muted, play};
    piece.play.offset = source;
    piece.play.rate = rate;
    piece.play.markers.clear();
    piece.play.loops = play.loops && !loopsSection;
    out.parts.push_back(std::move(piece));
  };
  for (const Stretch& s : stretches) {
    const double end = s.source + (s.to - s.from) * s.rate;
    if (loopsSection) {
      // Wrapped at the section's length: each repeat from the section's start.
      const double firstRepeat = std::floor(s.source / length);
      const double lastRepeat = std::ceil(end / length) - 1;
      if (!(lastRepeat - firstRepeat < static_cast<double>(kMaxParts)))
        throw std::runtime_error(texts::TooManyParts(item.position, kMaxParts));
      for (double n = firstRepeat; n <= lastRepeat; ++n) {
        const double a = std::max(s.source, n * length);
        const double b = std::min(end, (n + 1) * length);
        if (!(b > a))
          continue;
        const double from = a == s.source ? s.from : s.from + (a - s.source) / s.rate;
        const double to = b == end ? s.to : s.from + (b - s.source) / s.rate;
        if (!(to > from))
          continue;
        part(from, to, a - n * length, s.rate);
        if (a != s.source)
          ++out.repeats;
      }
      continue;
    }
    if (s.source >= 0) {
      part(s.from, s.to, s.source, s.rate);
    } else if (end > 0) {
      // Before the source starts nothing plays.
      part(s.from - s.source / s.rate, s.to, 0, s.rate);
      if (out.parts.size() == 1)
        out.startsLater = true;
    }
  }
  if (!play.markers.empty())
    out.segments = out.parts.size();
  out.beforeSource = out.parts.empty();
}

namespace {

// 100 × rate with decimals places as std::to_chars writes it in fixed notation, worked out
// in integers: the double is m × 2^-shift with m below 2^53, so m × 10^decimals fits in 64
// bits and its quotient by 2^shift, rounded half to even as to_chars rounds the exact value,
// gives every digit. False for what this does not cover (zero, a magnitude of 10^15 or more,
// one below 2^-11, more than three places), which to_chars writes itself.
bool ExactFixed(double value, int decimals, std::string& text) {
  if (!(value != 0) || !(std::fabs(value) < 1e15) || decimals < 0 || decimals > 3)
    return false;
  // |value| = m × 2^-shift, m with its leading one of a normal double.
  const auto bits = std::bit_cast<std::uint64_t>(std::fabs(value));
  const int shift = 1075 - static_cast<int>(bits >> 52);
  if (shift <= 0 || shift >= 64)
    return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  std::uint64_t scaled = m;
  for (int i = 0; i < decimals; ++i)
    scaled *= 10;
  std::uint64_t q = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (q & 1) != 0))
    ++q;
  // The digits with zeros before them, so that at least one stands before the point.
  std::array<char, 32> digits{};
  digits.fill('0');
  char* const first = digits.data() + decimals + 1;
  char* const last = std::to_chars(first, digits.data() + digits.size(), q).ptr;
  const auto count = static_cast<std::size_t>(last - first);
  const auto places = static_cast<std::size_t>(decimals);
  const std::size_t whole = std::max(count, places + 1);
  const std::string_view all(last - whole, whole);
  text.clear();
  if (value < 0)
    text += '-';
  text.append(all.substr(0, whole - places));
  if (places > 0) {
    text += '.';
    text.append(all.substr(whole - places));
  }
  return true;
}

}  // namespace

std::string SpeedText(double rate, int decimals) {
  std::string text;
  if (ExactFixed(100.0 * rate, decimals, text))
    return text;
  std::array<char, 64> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), 100.0 * rate,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc())
    throw std::runtime_error(texts::SpeedTooLarge(rate));
  return std::string(digits.data(), result.ptr);
}

bool IsImageFile(std::string_view path) {
  return IsPictureFile(path, true);
}

bool IsPictureFile(std::string_view path, bool imagesOnly) {
  constexpr std::string_view kImages[] = {".png", ".jpg", ".jpeg", ".bmp", ".gif"};
  constexpr std::string_view kVideos[] = {".mp4", ".mov", ".avi",  ".mkv", ".webm", ".wmv", ".flv",
                                          ".m4v", ".mpg", ".mpeg", ".ts",  ".m2ts", ".mts"};
  // No extension holds a second point: a name ends with one exactly when its part from its
  // last point is that extension. Asked for every object, so the part is lowered once.
  constexpr std::size_t kLongest = 5;
  const std::size_t point = path.rfind('.');
  if (point == std::string_view::npos || path.size() - point > kLongest)
    return false;
  std::array<char, kLongest> lowered{};
  const std::string_view extension = path.substr(point);
  for (std::size_t i = 0; i < extension.size(); ++i)
    lowered[i] = AsciiLower(extension[i]);
  const std::string_view own(lowered.data(), extension.size());
  for (std::string_view known : kImages)
    if (own == known)
      return true;
  if (imagesOnly)
    return false;
  for (std::string_view known : kVideos)
    if (own == known)
      return true;
  return false;
}

std::string ResolveTakeFile(std::string_view projectPath, std::string_view file) {
  const bool absolute =
      file.starts_with('/') || file.starts_with('\\') || (file.size() >= 2 && file[1] == ':');
  if (absolute)
    return std::string(file);
  const std::size_t cut = projectPath.find_last_of("/\\");
  if (cut == std::string_view::npos)
    return std::string(file);
  return std::string(projectPath.substr(0, cut + 1)) + std::string(file);
}

}  // namespace sequora
