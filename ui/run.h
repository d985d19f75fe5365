#pragma once

#include <span>
#include <string_view>

#include "conversion/console.h"
#include "conversion/exo_writer.h"
#include "conversion/project_reader.h"
#include "conversion/settings.h"
#include "effects/compose.h"

namespace sequora {

// The track entry: pieces between "," that are one or more decimal digits (any Unicode Nd)
// give track numbers; other pieces are dropped. Absent for an empty entry.
TrackFilter ParseTrackList(std::string_view text);

// The run button's work once the window (or a job file) has been copied into dict: the track
// list, the check of the required fields, the composition of the effect rows (in AviUtl2's
// words when EXOPath names an .object) and the conversion. The window's Run handler and the
// headless converter both end here.
// Returns true when the object file was written; false when a check stopped the run after
// telling the user. Throws std::runtime_error when the conversion fails. alsoKept: files
// besides the project and the effect file that the output must not replace.
bool RunConversion(MyDict& dict, std::string_view trackText, const EffectRows& rows,
                   const WindowInputs& inputs, const Console& console,
                   std::span<const KeptFile> alsoKept = {});

}  // namespace sequora
