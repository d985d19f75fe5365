#include "conversion/read_ahead.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sequora {

namespace {

// One thing the reader said: to which of the console's streams, and after how many of its
// piece's items.
struct Said {
  enum class To { Info, Out, Err } to;
  std::string title;
  std::string text;
  std::size_t afterItems;
};

// A piece of the queue. Its item slots are kept from one use to the next, so that copying an
// item into one reuses the memory of the file name that the slot held before. Pieces lie on
// cache lines of their own: the reader writes one's count for every item while the calling
// thread reads its neighbour's.
struct alignas(64) Piece {
  std::vector<MediaItem> items;
  std::size_t count = 0;
  std::vector<Said> said;

  bool Full() const { return count == kReadAheadPieceItems || said.size() == kReadAheadPieceItems; }
};

// Thrown inside the reader when the calling thread has stopped taking items.
struct Stopped {};

// The pieces as a ring: the reader fills the one after the last it handed over while fewer
// than all are waiting; the calling thread empties the oldest. Only the counters and the flags
// are shared under the lock; a piece belongs to one side at a time.
struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::array<Piece, kReadAheadPieces> pieces;
  std::size_t handed = 0;  // pieces the reader has handed over
  std::size_t taken = 0;   // pieces the calling thread has emptied
  bool readerDone = false;
  bool stopped = false;  // the calling thread takes no more
  std::exception_ptr readerFailure;

  // The reader's side, away from what the calling thread reads.
  alignas(64) Piece* filling = nullptr;

  Piece& Filling() {
    if (filling == nullptr) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return stopped || handed - taken < pieces.size(); });
      if (stopped)
        throw Stopped{};
      filling = &pieces[handed % pieces.size()];
      filling->count = 0;
      filling->said.clear();
    }
    return *filling;
  }

  void HandOver() {
    if (filling == nullptr)
      return;
    filling = nullptr;
    {
      const std::lock_guard lock(mutex);
      ++handed;
    }
    changed.notify_all();
  }

  void Take(const MediaItem& item) {
    Piece& piece = Filling();
    if (piece.count == piece.items.size())
      piece.items.push_back(item);
    else
      piece.items[piece.count] = item;
    ++piece.count;
    if (piece.Full())
      HandOver();
  }

  void Say(Said::To to, const std::string& title, const std::string& text) {
    Piece& piece = Filling();
    piece.said.push_back({to, title, text, piece.count});
    if (piece.Full())
      HandOver();
  }

  void Read(const ItemReading& read) {
    const Console console{[this](const std::string& title, const std::string& text) {
                            Say(Said::To::Info, title, text);
                          },
                          [this](const std::string& text) { Say(Said::To::Out, {}, text); },
                          [this](const std::string& text) { Say(Said::To::Err, {}, text); }};
    std::exception_ptr failure;
    try {
      read(console, [this](const MediaItem& item) { Take(item); });
    } catch (const Stopped&) {
      // Nobody waits for the rest.
    } catch (...) {
      failure = std::current_exception();
    }
    // What was read before the end or the failure still reaches the items' sink.
    HandOver();
    {
      const std::lock_guard lock(mutex);
      readerDone = true;
      readerFailure = failure;
    }
    changed.notify_all();
  }

  // The calling thread's side: the next piece, or nullptr when the reader is done and every
  // piece has been taken.
  Piece* Next() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return taken < handed || readerDone; });
    return taken < handed ? &pieces[taken % pieces.size()] : nullptr;
  }

  void Emptied() {
    {
      const std::lock_guard lock(mutex);
      ++taken;
    }
    changed.notify_all();
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex);
      stopped = true;
    }
    changed.notify_all();
  }
};

void Replay(const Said& said, const Console& console) {
  switch (said.to) {
    case Said::To::Info:
      console.showInfo(said.title, said.text);
      break;
    case Said::To::Out:
      console.out(said.text);
      break;
    case Said::To::Err:
      console.err(said.text);
      break;
  }
}

void Empty(const Piece& piece, const Console& console, const ItemSink& sink) {
  const std::size_t count = piece.count;
  const MediaItem* const items = piece.items.data();
  std::size_t said = 0;
  for (std::size_t i = 0; i <= count; ++i) {
    for (; said < piece.said.size() && piece.said[said].afterItems == i; ++said)
      Replay(piece.said[said], console);
    if (i < count)
      sink(items[i]);
  }
}

// The reader's thread, stopped and joined however the calling thread leaves.
struct ReaderThread {
  Queue& queue;
  std::thread thread;
  ~ReaderThread() {
    if (thread.joinable()) {
      queue.Stop();
      thread.join();
    }
  }
};

}  // namespace

void ReadAhead(const ItemReading& read, const Console& console, const ItemSink& sink) {
  Queue queue;
  ReaderThread reader{queue, {}};
  try {
    reader.thread = std::thread([&] { queue.Read(read); });
  } catch (const std::system_error&) {
    read(console, sink);
    return;
  }
  while (const Piece* piece = queue.Next()) {
    Empty(*piece, console, sink);
    queue.Emptied();
  }
  reader.thread.join();
  if (queue.readerFailure)
    std::rethrow_exception(queue.readerFailure);
}

}  // namespace sequora
