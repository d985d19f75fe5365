#include "ui/run.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "conversion/aviutl2_text.h"
#include "conversion/exo_writer.h"
#include "conversion/failure.h"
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

namespace {

// A check shows only its overview: the boxes of the conversion become the failure's message
// (the first error box), everything else it would print is dropped.
struct QuietConsole {
  std::optional<std::string> failure;
  Console console{[this](const std::string& title, const std::string& text) {
                    if (title == texts::kErrorTitle && !failure)
                      failure = text;
                  },
                  [](const std::string&) {}, [](const std::string&) {}};
  QuietConsole() = default;
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;
};

// The settings the writer gets, with the effect rows composed as the run composes them for the
// output's format: an .exo's into dict itself, an .object's into the copy alone, as the window
// keeps its own list of effects. The failure's message when they cannot be composed.
std::optional<std::string> ComposeQuietly(MyDict& dict, const EffectRows& rows, MyDict& forWriter) {
  QuietConsole quiet;
  if (IsAviutl2ObjectPath(dict.EXOPath)) {
    if (std::optional<Aviutl2Effects> composed = ComposeAviutl2Effects(dict, rows, quiet.console)) {
      forWriter = dict;
      forWriter.Effect = std::move(composed->sections);
      return std::nullopt;
    }
  } else if (ComposeEffects(dict, rows, quiet.console)) {
    forWriter = dict;
    return std::nullopt;
  }
  return quiet.failure.value_or(std::string(texts::kUnknownFailure));
}

}  // namespace

Overview CheckConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                         const WindowInputs& inputs, std::span<const KeptFile> alsoKept) {
  dict.Track = ParseTrackList(trackText);
  if (dict.RPPPath.empty() || dict.EXOPath.empty() || dict.fps.empty())
    throw std::runtime_error(std::string(texts::kFillIn));
  MyDict forWriter;
  if (std::optional<std::string> failure = ComposeQuietly(dict, rows, forWriter))
    throw std::runtime_error(*failure);
  // The conversion refuses a clashing output before it reads anything, so the check does too.
  if (std::optional<std::string> clash = OutputClash(forWriter, inputs, alsoKept))
    throw std::runtime_error(*clash);
  QuietConsole quiet;
  Overview overview = MakeOverview(forWriter, inputs, quiet.console);
  CheckOutputTarget(forWriter, inputs, alsoKept);
  return overview;
}

CheckOutcome CheckForWindow(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                            const WindowInputs& inputs) {
  CheckOutcome outcome;
  const auto fail = [&](std::string reason) {
    outcome.failure = std::move(reason);
    return std::move(outcome);
  };
  dict.Track = ParseTrackList(trackText);
  if (dict.RPPPath.empty() || dict.fps.empty())
    return fail(std::string(texts::kFillIn));
  MyDict forWriter;
  if (std::optional<std::string> failure = ComposeQuietly(dict, rows, forWriter))
    return fail(*failure);
  const bool output = !dict.EXOPath.empty();
  if (output)
    if (std::optional<std::string> clash = OutputClash(forWriter, inputs))
      return fail(*clash);
  try {
    QuietConsole quiet;
    outcome.overview = MakeOverview(forWriter, inputs, quiet.console);
    if (!output)
      return fail(std::string(texts::kFillIn));
    CheckOutputTarget(forWriter, inputs);
  } catch (const std::exception& e) {
    outcome.failure = FailureText(e);
  }
  return outcome;
}

bool RunConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                   const WindowInputs& inputs, const Console& console,
                   std::span<const KeptFile> alsoKept, Overview* written) {
  dict.Track = ParseTrackList(trackText);
  if (dict.RPPPath.empty() || dict.EXOPath.empty() || dict.fps.empty()) {
    console.showInfo(std::string(texts::kErrorTitle), std::string(texts::kFillIn));
    return false;
  }
  if (IsAviutl2ObjectPath(dict.EXOPath)) {
    std::optional<Aviutl2Effects> composed = ComposeAviutl2Effects(dict, rows, console);
    if (!composed)
      return false;
    // The writer takes the effects as they are written; the window's own list stays.
    MyDict forAviutl2 = dict;
    forAviutl2.Effect = std::move(composed->sections);
    return main(forAviutl2, inputs, console, alsoKept, composed->leftOut, written);
  }
  if (!ComposeEffects(dict, rows, console))
    return false;
  return main(dict, inputs, console, alsoKept, {}, written);
}

}  // namespace sequora
