#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/conversion.h"
#include "conversion/item_play.h"
#include "conversion/items.h"
#include "conversion/object_bytes.h"
#include "conversion/object_format.h"
#include "conversion/object_sink.h"
#include "conversion/object_values.h"
#include "conversion/text_reader.h"

namespace sequora {

// The objects of a conversion, fed the items one at a time as they are read, so that they
// need not be kept: Add each item in order, then Finish. An object is made once the item
// after it has come, as its placement may look ahead. Each object's values come from the
// values room (ObjectValueMaker) and go to every sink in turn; the stream itself keeps the
// order, the effect file and the script that every object shares, the console lines and boxes
// of each object (the effect file's warnings, the script), and the failures.
// deferred: the objects' console lines, boxes and failures are held back until Finish, which
// then gives them as they would have come for the whole list. Items may come after an object
// has failed, and are passed over; the reading that hands them on can so finish, and its own
// failure, thrown first, wins. Only the sinks see the objects as they are made.
// Making the stream throws what CheckWritable throws, then what reading the text objects'
// style file throws when the conversion makes text objects, before any sink sees anything: the
// one place where what cannot be written at all is refused. conversion must outlive the stream.
// Finish throws the first failure of an object, then what a sink's finish throws.
struct ObjectStream {
  ObjectStream(const Conversion& conversion, const Console& console, std::vector<ObjectSink> sinks,
               bool deferred = false, TakeFileLookUp takeFiles = {});
  ~ObjectStream();
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  void Add(const MediaItem& item);
  // The text objects' words, made into objects by Finish after every media object, on layers
  // of their own below the media's, in time order (PlaceTexts).
  void AddTexts(std::vector<TextItem> texts);
  void Finish();
  // Text objects whose text was cut to the format's limit.
  std::size_t TextsCut() const;
  // What the objects made so far followed of their items (FollowItems, ItemVideoFiles).
  const FollowCounts& Followed() const;

  struct State;
  std::unique_ptr<State> state;
};

// The object file's bytes for these items, handed to write in pieces of 256 KiB as they are
// made, with each object's console output and boxes as it is made. Throws std::runtime_error
// on any failure, after the whole loop when a character cannot be encoded; the pieces handed
// on before are then to be thrown away. When write returns false it is handed nothing more,
// while the objects are still run through for their console output, boxes and failures.
void WriteObjectFile(const Conversion& conversion, const std::vector<MediaItem>& items,
                     const Console& console, const std::function<bool(std::string_view)>& write);

// The same bytes as one string.
std::string BuildObjectFile(const Conversion& conversion, const std::vector<MediaItem>& items,
                            const Console& console);

}  // namespace sequora
