#include "ui/run.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "conversion/exo_writer.h"
#include "conversion/messages.h"
#include "conversion/text_codec.h"
#include "conversion/unicode.h"

namespace sequora {

namespace {

// The value of a piece made only of decimal digits; nothing for any other piece. A piece
// too long for 64 bits is valid but can never match a track, so it is left out as well.
std::optional<std::uint64_t> TrackNumber(std::string_view piece) {
  if (piece.empty())
    return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (std::size_t pos = 0; pos < piece.size();) {
    const int digit = DecimalDigitValue(NextCodePoint(piece, pos));
    if (digit < 0)
      return std::nullopt;
    const auto d = static_cast<std::uint64_t>(digit);
    if (value > (kMax - d) / 10)
      return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace

TrackFilter ParseTrackList(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::vector<std::uint64_t> tracks;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    if (auto number = TrackNumber(text.substr(from, comma - from))) {
      tracks.push_back(*number);
    }
    if (comma == std::string_view::npos)
      break;
    from = comma + 1;
  }
  return tracks;
}

Overview CheckConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                         const WindowInputs& inputs, std::span<const KeptFile> alsoKept) {
  dict.Track = ParseTrackList(trackText);
  if (dict.RPPPath.empty() || dict.EXOPath.empty() || dict.fps.empty())
    throw std::runtime_error(std::string(texts::kFillIn));
  // Boxes become the failure's message; everything else the conversion would print is
  // dropped, as a check shows only its overview.
  std::optional<std::string> failure;
  const Console quiet{[&](const std::string& title, const std::string& text) {
                        if (title == texts::kErrorTitle && !failure)
                          failure = text;
                      },
                      [](const std::string&) {}, [](const std::string&) {}};
  if (!ComposeEffects(dict, rows, quiet))
    throw std::runtime_error(failure.value_or(std::string(texts::kUnknownFailure)));
  // The conversion refuses a clashing output before it reads anything, so the check does too.
  if (std::optional<std::string> clash = OutputClash(dict, inputs, alsoKept))
    throw std::runtime_error(*clash);
  Overview overview = MakeOverview(dict, inputs, quiet);
  CheckOutputTarget(dict, inputs, alsoKept);
  return overview;
}

bool RunConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                   const WindowInputs& inputs, const Console& console,
                   std::span<const KeptFile> alsoKept) {
  dict.Track = ParseTrackList(trackText);
  if (dict.RPPPath.empty() || dict.EXOPath.empty() || dict.fps.empty()) {
    console.showInfo(std::string(texts::kErrorTitle), std::string(texts::kFillIn));
    return false;
  }
  if (!ComposeEffects(dict, rows, console))
    return false;
  return main(dict, inputs, console, alsoKept);
}

}  // namespace sequora
