#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/read_ahead.h"

namespace sequora {
namespace {

// What reached the calling thread, in order: "item N" or "out/err/info: text".
struct Heard {
  std::vector<std::string> lines;

  Console MakeConsole() {
    return {[this](const std::string& title, const std::string& text) {
              lines.push_back("info: " + title + " / " + text);
            },
            [this](const std::string& text) { lines.push_back("out: " + text); },
            [this](const std::string& text) { lines.push_back("err: " + text); }};
  }
  ItemSink MakeSink() {
    return [this](const MediaItem& item) {
      lines.push_back("item " + std::to_string(static_cast<long long>(item.position)) + " " +
                      item.play.file);
    };
  }
};

MediaItem Numbered(std::size_t n) {
  MediaItem item{static_cast<double>(n), 1.0};
  // Long enough to live outside the string itself, and different each time, so that a slot
  // reused from an earlier piece shows if it kept its old name.
  item.play.file = std::string(n % 3 == 0 ? 40 : 5, 'x') + std::to_string(n);
  return item;
}

// A reading that says something now and then among many items, with runs of things said and
// no item, some longer than a piece: everything reaches the calling thread in the same order
// as when the reading runs there, across many pieces.
TEST(ReadAhead, HandsOnItemsAndWhatWasSaidInTheirOrder) {
  const ItemReading read = [](const Console& console, const ItemSink& sink) {
    console.out("before any item");
    const std::size_t items = kReadAheadPieceItems * kReadAheadPieces * 3 + 7;
    for (std::size_t n = 0; n < items; ++n) {
      if (n % 97 == 0)
        console.err("at " + std::to_string(n));
      if (n == kReadAheadPieceItems - 1)
        console.showInfo("題", "箱 " + std::to_string(n));
      if (n == 500)
        for (std::size_t said = 0; said < kReadAheadPieceItems + 3; ++said)
          console.out("run " + std::to_string(said));
      sink(Numbered(n));
    }
    console.out("after the last item");
  };
  Heard direct;
  read(direct.MakeConsole(), direct.MakeSink());
  Heard ahead;
  ReadAhead(read, ahead.MakeConsole(), ahead.MakeSink());
  EXPECT_EQ(ahead.lines, direct.lines);
  ASSERT_GT(ahead.lines.size(), kReadAheadPieceItems * kReadAheadPieces * 3);
  EXPECT_EQ(ahead.lines.front(), "out: before any item");
  EXPECT_EQ(ahead.lines.back(), "out: after the last item");
}

TEST(ReadAhead, AReadingOfNothing) {
  Heard heard;
  ReadAhead([](const Console&, const ItemSink&) {}, heard.MakeConsole(), heard.MakeSink());
  EXPECT_TRUE(heard.lines.empty());
}

// The reader's failure comes out of the call, after every item read before it and what was
// said before it, whether it falls on a piece's edge or inside a piece.
TEST(ReadAhead, TheReadersFailureComesAfterWhatWasReadBeforeIt) {
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{1}, kReadAheadPieceItems,
                                   kReadAheadPieceItems * kReadAheadPieces * 2 + 5}) {
    SCOPED_TRACE(failAt);
    Heard heard;
    const ItemReading read = [failAt](const Console& console, const ItemSink& sink) {
      for (std::size_t n = 0; n < failAt; ++n)
        sink(Numbered(n));
      console.err("last words");
      throw std::runtime_error("読めない項目");
    };
    try {
      ReadAhead(read, heard.MakeConsole(), heard.MakeSink());
      FAIL() << "no failure came out";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "読めない項目");
    }
    ASSERT_EQ(heard.lines.size(), failAt + 1);
    if (failAt > 0) {
      EXPECT_EQ(heard.lines[failAt - 1],
                "item " + std::to_string(failAt - 1) + " " + Numbered(failAt - 1).play.file);
    }
    EXPECT_EQ(heard.lines.back(), "err: last words");
  }
}

// A failure of the calling thread's side, in the sink or in the console, comes out of the call
// and stops the reading: a reader that would go on for ever is not waited for.
TEST(ReadAhead, AFailureOfTheItemsSinkOrConsoleStopsTheReader) {
  for (const bool inConsole : {false, true}) {
    SCOPED_TRACE(inConsole ? "console" : "sink");
    std::atomic<std::size_t> read{0};
    const ItemReading endless = [&read](const Console& console, const ItemSink& sink) {
      for (std::size_t n = 0;; ++n) {
        if (n % 10 == 0)
          console.out("line");
        sink(Numbered(n));
        ++read;
      }
    };
    std::size_t taken = 0;
    const ItemSink sink = [&taken, inConsole](const MediaItem&) {
      if (!inConsole && taken == 3000)
        throw std::logic_error("full");
      ++taken;
    };
    std::size_t said = 0;
    const Console console{{},
                          [&said, inConsole](const std::string&) {
                            if (inConsole && said == 200)
                              throw std::logic_error("full");
                            ++said;
                          },
                          {}};
    EXPECT_THROW(ReadAhead(endless, console, sink), std::logic_error);
    // Never more than the queue ahead of what was taken when the failure came.
    EXPECT_LE(read.load(), taken + kReadAheadPieceItems * (kReadAheadPieces + 1));
  }
}

}  // namespace
}  // namespace sequora
