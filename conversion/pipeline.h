#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/conversion.h"
#include "conversion/object_format.h"
#include "conversion/object_sink.h"
#include "conversion/overview.h"

namespace sequora {

// The conversion from end to end, above the reader, the placement and the writers: the
// project is read and its objects are made as the items come, in the format chosen once for
// the output.

// Writing over the project or the effect file would lose the user's own file: the message
// that refuses an output that is one of conversion.kept, by identity (a link, another
// spelling); nothing when the output is none of them.
std::optional<std::string> OutputClash(const Conversion& conversion);

// Reads the project as the conversion does and makes the objects of the items that it places
// (those of the selected tracks, less the muted ones when the settings leave them out) as they
// come, handing their bytes to write. tally, when given, gets every object's placement; the
// muted flags, the track count and the project's frame rate are then read too, as they are
// whenever muted items are left out. What the objects say, and their failures, wait until the
// project has been read, so that a fault of the project is told first. followed, when given,
// gets what the objects followed of their items (and so does tally, when they were to follow
// them). With text objects asked for, the words are read after the items (ReadTextItems) and
// become objects after theirs; textsCut, when given, gets how many texts were cut to the
// format's limit. Throws as ReadMediaItems does, then as the object stream does.
ProjectRead StreamObjects(const Conversion& conversion, const Console& console,
                          const std::function<bool(std::string_view)>& write, OverviewTally* tally,
                          FollowCounts* followed = nullptr, std::size_t* textsCut = nullptr);

// The same with the objects handed to sinks instead of written: a host that places objects
// one by one takes each object's own text (ObjectTextSink).
ProjectRead StreamObjectsTo(const Conversion& conversion, const Console& console,
                            std::vector<ObjectSink> sinks, OverviewTally* tally,
                            FollowCounts* followed = nullptr, std::size_t* textsCut = nullptr);

// The overview of converting, without writing anything: the project is read and every object
// placed and made ready as the conversion does, so that it fails where the conversion would
// (what cannot be written at all before the project is read), with the same
// std::runtime_error. What only writing can tell (the output file) is not looked at; see
// CheckOutputTarget.
// listing: the overview lists the first objects, up to this many, too (Overview::listed).
Overview MakeOverview(const Conversion& conversion, const Console& console,
                      std::size_t listing = 0);

// Throws std::runtime_error when the object file could not be put where dict.EXOPath says,
// as far as can be known without writing: first an output that OutputClash refuses, with its
// message, then a missing folder or a target that is no regular file.
void CheckOutputTarget(const Conversion& conversion);

// The one "注意" text of a conversion: what the format could not carry (conversion.leftOut:
// the settings it has no form for, what the composition of the effects left out), then what
// the objects could not follow of their items, and the text objects cut to the format's limit;
// empty when there is nothing to say.
std::string ConversionNotice(const Conversion& conversion, const FollowCounts& followed,
                             std::size_t textsCut = 0);

// The conversion: reads the project, writes the object file into a temporary file beside
// EXOPath, which then replaces it, and shows the completion message. Returns true then. It
// first names, in one "注意" box, what the format could not carry (conversion.leftOut).
// Returns false after an "エラー" box, with nothing read or written, when OutputClash finds a
// clash. Throws std::runtime_error with a message in Japanese that names what failed; then
// EXOPath is as it was and no temporary file is left. written, when given, receives the
// overview of what was written.
bool main(const Conversion& conversion, const Console& console, Overview* written = nullptr);

}  // namespace sequora
