/*
 * Turns the settings in dict, the track entry and the effect rows into one Conversion, then writes
 * it, checks it or streams its objects to a sink. PrepareConversionFor is the shared gate;
 * PrepareConversion only picks the format from the output's name before calling it. No Conversion
 * means the reason has gone to the console: a real run then just returns, while the two checks
 * pass a QuietConsole and turn the captured box into an exception or a CheckOutcome. The caller's
 * dict is not read-only here, since its Track is replaced even when the preparation is refused.
 */
#include "service/run.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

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
  // The header has no step because NextCodePoint moves pos past the character it reads, which may
  // be several bytes long.
  for (std::size_t pos = 0; pos < piece.size();) {
    const int digit = DecimalDigitValue(NextCodePoint(piece, pos));
    if (digit < 0)
      return std::nullopt;
    const auto d = static_cast<std::uint64_t>(digit);
    // Tested before multiplying, since unsigned arithmetic would wrap silently to a wrong track.
    // With value 1844674407370955161, a next digit 5 gives exactly kMax and passes; for 6 the
    // limit drops to 1844674407370955160 and the piece is refused.
    if (value > (kMax - d) / 10)
      return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace

// Keeps order and duplicates: "3,,x,12" gives {3, 12}. A space is no digit, so "1, 2" gives only
// {1}. An entry with no usable piece, such as "x", gives a present but empty list, which is not
// the same as the absent one for an empty entry.
TrackFilter ParseTrackList(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::vector<std::uint64_t> tracks;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    // Without a further comma the count is npos - from, which substr cuts to the end of the text.
    // After a trailing comma from equals the size, which substr still allows, and the empty piece
    // is dropped.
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
  // The console's first callback holds this, so a copy would write into the original's failure.
  // Deleting the copies also keeps the type from being moved.
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

  // The fallback covers a stop for which no box with the error title was shown.
  std::string Failure() const { return failure.value_or(std::string(texts::kUnknownFailure)); }
};

}  // namespace

std::optional<Conversion> PrepareConversion(MyDict& dict, std::string_view trackText,
                                            const EffectRows& rows, const WindowInputs& inputs,
                                            const Console& console,
                                            std::span<const KeptFile> alsoKept,
                                            bool outputRequired) {
  return PrepareConversionFor(FormatForOutput(dict.EXOPath), dict, trackText, rows, inputs, console,
                              alsoKept, outputRequired);
}

std::optional<Conversion> PrepareConversionFor(const ObjectFormat& format, MyDict& dict,
                                               std::string_view trackText, const EffectRows& rows,
                                               const WindowInputs& inputs, const Console& console,
                                               std::span<const KeptFile> alsoKept,
                                               bool outputRequired) {
  dict.Track = ParseTrackList(trackText);
  if (dict.RPPPath.empty() || (outputRequired && dict.EXOPath.empty()) || dict.fps.empty()) {
    console.showInfo(std::string(texts::kErrorTitle), std::string(texts::kFillIn));
    return std::nullopt;
  }
  // Runs on the caller's dict and before the copy below, so what composing stores in dict reaches
  // the written settings too.
  std::optional<ComposedEffects> composed = ComposeEffectsFor(format, dict, rows, console);
  if (!composed)
    return std::nullopt;
  // The writer takes the effects as they are written; the window's own list stays.
  MyDict written = dict;
  written.Effect = std::move(composed->sections);
  return MakeConversion(format, std::move(written), inputs, alsoKept, composed->leftOut);
}

Overview CheckConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                         const WindowInputs& inputs, std::span<const KeptFile> alsoKept,
                         std::size_t listing) {
  QuietConsole quiet;
  const std::optional<Conversion> conversion =
      PrepareConversion(dict, trackText, rows, inputs, quiet.console, alsoKept);
  if (!conversion)
    throw std::runtime_error(quiet.Failure());
  // The conversion refuses a clashing output before it reads anything, so the check does too.
  if (std::optional<std::string> clash = OutputClash(*conversion))
    throw std::runtime_error(*clash);
  // Made before the target is judged, so a failure while making the overview is the one reported
  // when both would fail.
  Overview overview = MakeOverview(*conversion, quiet.console, listing);
  CheckOutputTarget(*conversion);
  return overview;
}

CheckOutcome CheckForWindow(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                            const WindowInputs& inputs) {
  CheckOutcome outcome;
  // Moves the captured outcome away, along with an overview already stored in it, so each call
  // must be returned at once.
  const auto fail = [&](std::string reason) {
    outcome.failure = std::move(reason);
    return std::move(outcome);
  };
  // The overview is shown before the object file is chosen: a project is often chosen first.
  QuietConsole quiet;
  const std::optional<Conversion> conversion =
      PrepareConversion(dict, trackText, rows, inputs, quiet.console, {}, false);
  if (!conversion)
    return fail(quiet.Failure());
  const bool output = !dict.EXOPath.empty();
  // A clash ends the check before the overview is made, so the window then gets only the reason.
  if (output)
    if (std::optional<std::string> clash = OutputClash(*conversion))
      return fail(*clash);
  // The overview is stored before the target is checked: if CheckOutputTarget throws, the outcome
  // carries both overview and reason; if MakeOverview throws, only the reason.
  try {
    // What each object plays is listed where objects follow their items.
    outcome.overview =
        MakeOverview(*conversion, quiet.console, conversion->following.asked ? kWindowListed : 0);
    if (!output)
      return fail(std::string(texts::kFillIn));
    CheckOutputTarget(*conversion);
  } catch (const std::exception& e) {
    outcome.failure = FailureText(e);
  }
  return outcome;
}

bool RunConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                   const WindowInputs& inputs, const Console& console,
                   std::span<const KeptFile> alsoKept, Overview* written) {
  const std::optional<Conversion> conversion =
      PrepareConversion(dict, trackText, rows, inputs, console, alsoKept);
  if (!conversion)
    return false;
  // This main takes a Conversion and is not the program's entry point; its result becomes the
  // run's.
  return main(*conversion, console, written);
}

std::optional<Aviutl2ObjectsMade> MakeAviutl2Objects(MyDict& dict, std::string_view trackText,
                                                     const EffectRows& rows,
                                                     const WindowInputs& inputs,
                                                     const Console& console, ObjectSink sink) {
  const std::optional<Conversion> conversion =
      PrepareConversionFor(Aviutl2Format(), dict, trackText, rows, inputs, console, {}, false);
  if (!conversion)
    return std::nullopt;
  Aviutl2ObjectsMade made;
  FollowCounts followed;
  std::size_t textsCut = 0;
  std::vector<ObjectSink> sinks;
  // Pushed rather than given in a braced list, whose elements are const and would be copied
  // instead of moved.
  sinks.push_back(std::move(sink));
  made.project =
      StreamObjectsTo(*conversion, console, std::move(sinks), nullptr, &followed, &textsCut);
  // Must follow the streaming, which fills followed and textsCut; built earlier, the notice would
  // see only their initial values.
  made.notice = ConversionNotice(*conversion, followed, textsCut);
  return made;
}

}  // namespace sequora
