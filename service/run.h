#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/conversion.h"
#include "conversion/object_format.h"
#include "conversion/object_sink.h"
#include "conversion/overview.h"
#include "conversion/pipeline.h"
#include "conversion/project_reader.h"
#include "conversion/settings.h"
#include "effects/compose.h"

namespace sequora {

// The track entry: pieces between "," that are one or more decimal digits (any Unicode Nd)
// give track numbers; other pieces are dropped. Absent for an empty entry.
TrackFilter ParseTrackList(std::string_view text);

// The one step before every conversion, check and overview (the run button, 確認, the
// overview and sequora-cli alike): the track entry is read, the required entries asked for
// (the object file's only when outputRequired), the format chosen once from the output's
// name (FormatForOutput), the effect rows composed in its words, and the rest decided once
// (MakeConversion): the frame rate read, what follows the items, the files kept (the project,
// the effect file and alsoKept), what is left out. Nothing, after the console's "エラー" box,
// when an entry is missing or the rows cannot be composed. The .exo's effects are composed
// into dict itself, as the window keeps them.
std::optional<Conversion> PrepareConversion(MyDict& dict, std::string_view trackText,
                                            const EffectRows& rows, const WindowInputs& inputs,
                                            const Console& console,
                                            std::span<const KeptFile> alsoKept = {},
                                            bool outputRequired = true);

// The same with the format given, whatever the output's name says.
std::optional<Conversion> PrepareConversionFor(const ObjectFormat& format, MyDict& dict,
                                               std::string_view trackText, const EffectRows& rows,
                                               const WindowInputs& inputs, const Console& console,
                                               std::span<const KeptFile> alsoKept = {},
                                               bool outputRequired = true);

// The AviUtl2 objects made in memory, one by one: each object that RunConversion would write
// into an .object for these settings is handed to sink as it is made (dict.EXOPath is neither
// needed nor looked at), so that a host that places objects one by one takes them without a
// file (ObjectTextSink). Returns the one "注意" text it would show (ConversionNotice; empty when
// there is nothing to say) and what reading the project told. Nothing, after the console's
// "エラー" box, when an entry is missing or the rows cannot be composed. Throws
// std::runtime_error as the conversion does; sink may then have been handed objects.
struct Aviutl2ObjectsMade {
  std::string notice;
  ProjectRead project;
};
std::optional<Aviutl2ObjectsMade> MakeAviutl2Objects(MyDict& dict, std::string_view trackText,
                                                     const EffectRows& rows,
                                                     const WindowInputs& inputs,
                                                     const Console& console, ObjectSink sink);

// The run button's work once the window (or a job file) has been copied into dict: the track
// list, the check of the required fields, the composition of the effect rows (in AviUtl2's
// words when EXOPath names an .object) and the conversion. The window's Run handler and the
// headless converter both end here.
// Returns true when the object file was written; false when a check stopped the run after
// telling the user. Throws std::runtime_error when the conversion fails. alsoKept: files
// besides the project and the effect file that the output must not replace. written, when
// given, receives the overview of what was written.
bool RunConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                   const WindowInputs& inputs, const Console& console,
                   std::span<const KeptFile> alsoKept = {}, Overview* written = nullptr);

// RunConversion short of writing (and silent): the same checks, the overview of what it would
// write, and the output file's target as far as it can be judged without writing (alsoKept as
// for RunConversion). Throws std::runtime_error with the message of the first failure, a
// box's text included. listing: the overview lists what the first objects, up to this many,
// play.
Overview CheckConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                         const WindowInputs& inputs, std::span<const KeptFile> alsoKept = {},
                         std::size_t listing = 0);

// How many objects the window's overview lists, when objects follow their items.
inline constexpr std::size_t kWindowListed = 500;

// What the window's overview shows of a run that is not made.
struct CheckOutcome {
  std::optional<Overview> overview;
  // Why the run would stop, in its own words; nothing when it would write.
  std::optional<std::string> failure;
};

// CheckConversion for the window, which shows the overview wherever it can be made: an
// empty object-file entry stops the run (texts::kFillIn) but not the overview, since a project
// is often chosen first, and an object file that could not be written leaves the overview
// beside the reason. Without the project or the frame rate, or with effect rows that cannot be
// composed, there is only the failure. Never throws for a failure of the conversion's own.
CheckOutcome CheckForWindow(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                            const WindowInputs& inputs);

}  // namespace sequora
