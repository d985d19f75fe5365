#pragma once

#include <cstddef>
#include <functional>

#include "conversion/console.h"
#include "conversion/project_reader.h"

namespace sequora {

// Reading a project's items and making their objects each take a processor: read runs on a
// thread of its own and hands its items, through a short queue, to sink on the calling thread.
//
// Everything read says to the console it is given is said through console on the calling
// thread, at the same place among the items as without the thread, so that what the user sees,
// and the thread that shows the window's message boxes, do not change.
//
// read's exception comes out of the call once the items read before it have reached sink. One
// from sink or from console stops the reading; it comes out once the thread has ended.
// Where no thread can be started, read runs on the calling thread.
using ItemReading = std::function<void(const Console& console, const ItemSink& sink)>;
void ReadAhead(const ItemReading& read, const Console& console, const ItemSink& sink);

// How many items, or things said, a piece of the queue holds, and how many pieces it has: the
// reader is at most this far ahead of the objects, and the memory stays flat.
inline constexpr std::size_t kReadAheadPieceItems = 1024;
inline constexpr std::size_t kReadAheadPieces = 4;

}  // namespace sequora
