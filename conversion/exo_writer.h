#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/placement.h"
#include "conversion/project_reader.h"
#include "conversion/settings.h"

namespace sequora {

struct Overview;

// The eight header lines, without a final line break.
std::string ExoHeader();

// The effect-list sections of object n, each beginning with a line break.
std::string EXOAddEff(const MyDict& dict, std::int64_t n);

// The object file's bytes for these items: an .exo (Shift_JIS, CR LF), or an AviUtl2 .object
// (UTF-8, CR LF) when EXOPath says so, whose dict.Effect then holds the effect sections in
// AviUtl2's words (ComposeAviutl2Effects). Handed to write in pieces of
// 256 KiB as they are made. Runs placement, the effect file import and the script control
// per object with their console output and boxes. Throws std::runtime_error on any failure,
// after the whole loop when a character cannot be encoded; the pieces handed on before are
// then to be thrown away. When write returns false it is handed nothing more, while the
// objects are still run through for their console output, boxes and failures.
// placed, when given, sees every object's item and placement as it is made.
void WriteObjectFile(const MyDict& dict, const WindowInputs& inputs,
                     const std::vector<MediaItem>& items, const Console& console,
                     const std::function<bool(std::string_view)>& write,
                     const std::function<void(const MediaItem&, const Placement&)>& placed = {});

// The same, fed the items one at a time as they are read, so that they need not be kept: Add
// each item in order, then Finish, which throws as WriteObjectFile does. An object is made
// once the item after it has come, as its placement may look ahead.
// deferred: the objects' console lines, boxes and failures are held back until Finish, which
// then gives them as WriteObjectFile would have given them for the whole list. Items may come
// after an object has failed, and are passed over; the reading that hands them on can so
// finish, and its own failure, thrown first, wins. Only the bytes are handed to write as they
// are made. dict and inputs must outlive the stream.
struct ObjectStream {
  ObjectStream(const MyDict& dict, const WindowInputs& inputs, const Console& console,
               std::function<bool(std::string_view)> write,
               std::function<void(const MediaItem&, const Placement&)> placed = {},
               bool deferred = false);
  ~ObjectStream();
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  void Add(const MediaItem& item);
  void Finish();

  struct State;
  std::unique_ptr<State> state;
};

// The same bytes as one string.
std::string BuildObjectFile(const MyDict& dict, const WindowInputs& inputs,
                            const std::vector<MediaItem>& items, const Console& console);

// A file that the object file must never replace, and what the user calls it.
struct KeptFile {
  std::string path;  // UTF-8
  std::string what;  // e.g. texts::kJobFile
};

// Writing over the project or the effect file would lose the user's own file: the message
// that refuses an output that is one of them, or one of alsoKept, by identity (a link, another
// spelling); nothing when the output is none of them.
std::optional<std::string> OutputClash(const MyDict& dict, const WindowInputs& inputs,
                                       std::span<const KeptFile> alsoKept = {});

// The conversion: reads the project, writes the object file into a temporary file beside
// EXOPath, which then replaces it, and shows the completion message. Returns true then. For an
// .object it first names, in one "注意" box, what could not be written: the settings without an
// AviUtl2 form and leftOut, what the composition of the effects left out. Returns false after
// an "エラー" box, with nothing read or written, when OutputClash finds a clash. Throws
// std::runtime_error with a message in Japanese that names what failed; then EXOPath is as it
// was and no temporary file is left. written, when given, receives the overview of what was
// written.
bool main(const MyDict& dict, const WindowInputs& inputs, const Console& console,
          std::span<const KeptFile> alsoKept = {}, const std::vector<std::string>& leftOut = {},
          Overview* written = nullptr);

}  // namespace sequora
