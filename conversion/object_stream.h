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
#include "conversion/item_play.h"
#include "conversion/items.h"
#include "conversion/object_format.h"
#include "conversion/settings.h"

namespace sequora {

// The object file's bytes for these items in format, whose words dict.Effect holds the effect
// sections in (for an .object, ComposeAviutl2Effects). Handed to write in pieces of 256 KiB as
// they are made. Runs placement, the effect file import and the script control
// per object with their console output and boxes. Throws std::runtime_error on any failure,
// after the whole loop when a character cannot be encoded; the pieces handed on before are
// then to be thrown away. When write returns false it is handed nothing more, while the
// objects are still run through for their console output, boxes and failures.
// placed, when given, sees every object's item and placement as it is made.
void WriteObjectFile(const ObjectFormat& format, const MyDict& dict, const WindowInputs& inputs,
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
// are made. Making the stream throws what CheckWritable throws, before any byte is handed on:
// the one place where what cannot be written at all is refused. format, dict and inputs must
// outlive the stream. The stream knows no format: it
// asks the record for everything that differs.
struct ObjectStream {
  ObjectStream(const ObjectFormat& format, const MyDict& dict, const WindowInputs& inputs,
               const Console& console, std::function<bool(std::string_view)> write,
               std::function<void(const MediaItem&, const Placement&)> placed = {},
               bool deferred = false);
  ~ObjectStream();
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  void Add(const MediaItem& item);
  void Finish();
  // What the objects made so far followed of their items (FollowItems, ItemVideoFiles).
  const FollowCounts& Followed() const;

  struct State;
  std::unique_ptr<State> state;
};

// The same bytes as one string.
std::string BuildObjectFile(const ObjectFormat& format, const MyDict& dict,
                            const WindowInputs& inputs, const std::vector<MediaItem>& items,
                            const Console& console);

}  // namespace sequora
