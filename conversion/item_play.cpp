#include "conversion/item_play.h"

#include <array>
#include <charconv>
#include <cmath>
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

Playback TakePlayback(const TakePlay& play, std::int64_t entryFrame, double fps, bool backwards) {
  const double clipStart = static_cast<double>(entryFrame - 1) / fps;
  if (play.reversed && backwards) {
    // Backwards through the section: SOFFS counts from its end.
    return {clipStart + play.sectionStart + play.sectionLength - play.offset, -play.rate};
  }
  return {clipStart + play.sectionStart + play.offset, play.rate};
}

std::string SpeedText(double rate, int decimals) {
  std::array<char, 64> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), 100.0 * rate,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc())
    throw std::runtime_error(texts::SpeedTooLarge(rate));
  return std::string(digits.data(), result.ptr);
}

bool IsPictureFile(std::string_view path, bool imagesOnly) {
  constexpr std::string_view kImages[] = {".png", ".jpg", ".jpeg", ".bmp", ".gif"};
  constexpr std::string_view kVideos[] = {".mp4", ".mov", ".avi",  ".mkv", ".webm", ".wmv", ".flv",
                                          ".m4v", ".mpg", ".mpeg", ".ts",  ".m2ts", ".mts"};
  for (std::string_view extension : kImages)
    if (EndsWithIgnoringAsciiCase(path, extension))
      return true;
  if (imagesOnly)
    return false;
  for (std::string_view extension : kVideos)
    if (EndsWithIgnoringAsciiCase(path, extension))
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
