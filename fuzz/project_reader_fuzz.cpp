// The project reader against a line-by-line reference of the item walk: both must agree on
// whether the file stops the conversion, on the items taken and on the "異常:RPPが変" lines.
// The reader also walks the file in small pieces and must then say exactly the same.
// The first byte picks the track filter, the rest is the project file.
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/number.h"
#include "conversion/project_reader.h"
#include "conversion/text_codec.h"
#include "fuzz_support.h"
#include "support/recorder.h"

namespace {

using sequora::MediaItem;
using sequora::TrackFilter;

struct Outcome {
  bool stopped = false;
  std::vector<MediaItem> items;
  std::size_t broken = 0;
};

// Every line with its end as one LF; the last line may have none.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    lines.push_back(line + '\n');
    line.clear();
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

bool Has(const std::string& line, std::string_view marker) {
  return line.find(marker) != std::string::npos;
}

// The piece after the first keyword up to a second one, less its last character.
std::optional<double> Field(const std::string& line, std::string_view keyword) {
  const std::size_t at = line.find(keyword);
  if (at == std::string::npos)
    return std::nullopt;
  std::string piece = line.substr(at + keyword.size());
  piece = piece.substr(0, piece.find(keyword));
  if (!piece.empty()) {
    std::size_t last = piece.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(piece[last]) & 0xC0) == 0x80)
      --last;
    piece.erase(last);
  }
  return sequora::ReadNumber(piece);
}

Outcome Reference(std::string_view text, const TrackFilter& track) {
  Outcome outcome;
  const std::vector<std::string> lines = Lines(text);
  std::uint64_t counter = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Has(lines[i], "<TRACK"))
      ++counter;
    if (track && std::find(track->begin(), track->end(), counter) == track->end())
      continue;
    if (!Has(lines[i], "<ITEM"))
      continue;
    if (i + 1 >= lines.size() || (Has(lines[i + 1], "POSITION") && i + 3 >= lines.size())) {
      outcome.stopped = true;
      return outcome;
    }
    if (!Has(lines[i + 1], "POSITION") || !Has(lines[i + 3], "LENGTH")) {
      ++outcome.broken;
      continue;
    }
    const std::optional<double> position = Field(lines[i + 1], "POSITION ");
    const std::optional<double> length = Field(lines[i + 3], "LENGTH ");
    if (!position || !length) {
      outcome.stopped = true;
      return outcome;
    }
    outcome.items.push_back({*position, *length});
  }
  return outcome;
}

bool Same(double a, double b) {
  return std::isnan(a) ? std::isnan(b) : a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  // Bit 7 set: every track; else the bits 0..6 name the selected tracks 0..6.
  TrackFilter track;
  if ((data[0] & 0x80) == 0) {
    track.emplace();
    for (std::uint64_t t = 0; t < 7; ++t)
      if ((data[0] >> t) & 1)
        track->push_back(t);
  }
  const std::string_view bytes = sequora::fuzz::AsText(data + 1, size - 1);

  sequora::test::Recorder transcript;
  Outcome got;
  std::string failure;
  try {
    got.items = sequora::ReadMediaItemsFromBytes(bytes, track, transcript.console(), "fuzz.rpp");
  } catch (const std::runtime_error& e) {
    got.stopped = true;
    failure = e.what();
    SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(e.what()));
  }

  // The file is read in pieces, which may cut a line, a marker or a field anywhere: pieces of
  // a few bytes must give the same items, lines and failure as one piece.
  const std::size_t pieceSize = 1 + (bytes.size() * 7 + data[0]) % 13;
  sequora::test::Recorder piecewise;
  std::vector<MediaItem> pieceItems;
  std::string pieceFailure;
  try {
    pieceItems =
        sequora::ReadMediaItemsFromBytes(bytes, track, piecewise.console(), "fuzz.rpp", pieceSize);
  } catch (const std::runtime_error& e) {
    pieceFailure = e.what();
  }
  SEQUORA_FUZZ_CHECK(pieceFailure == failure);
  SEQUORA_FUZZ_CHECK(piecewise.events == transcript.events);
  SEQUORA_FUZZ_CHECK(pieceItems.size() == got.items.size());
  for (std::size_t i = 0; i < pieceItems.size(); ++i) {
    SEQUORA_FUZZ_CHECK(Same(pieceItems[i].position, got.items[i].position));
    SEQUORA_FUZZ_CHECK(Same(pieceItems[i].length, got.items[i].length));
  }
  // Read for the project's facts as well, and for the items' takes, in one piece and in the
  // same small pieces: the same items, lines and failure as without, the same flags and facts
  // either way, and the same takes whatever the pieces.
  std::vector<MediaItem> factItems[4];
  sequora::ProjectFacts facts[4];
  for (std::size_t variant = 0; variant < 4; ++variant) {
    const bool pieces = (variant & 1) != 0;
    facts[variant].takes = (variant & 2) != 0;
    sequora::test::Recorder factTranscript;
    std::string factFailure;
    try {
      factItems[variant] = sequora::ReadMediaItemsFromBytes(
          bytes, track, factTranscript.console(), "fuzz.rpp",
          pieces ? pieceSize : std::size_t{256} << 10, &facts[variant]);
    } catch (const std::runtime_error& e) {
      factFailure = e.what();
    }
    SEQUORA_FUZZ_CHECK(factFailure == failure);
    SEQUORA_FUZZ_CHECK(factTranscript.events == transcript.events);
    SEQUORA_FUZZ_CHECK(factItems[variant].size() == got.items.size());
    for (std::size_t i = 0; i < got.items.size(); ++i) {
      SEQUORA_FUZZ_CHECK(Same(factItems[variant][i].position, got.items[i].position));
      SEQUORA_FUZZ_CHECK(Same(factItems[variant][i].length, got.items[i].length));
      SEQUORA_FUZZ_CHECK(factItems[variant][i].muted == factItems[0][i].muted);
      SEQUORA_FUZZ_CHECK(factItems[variant][i].play == factItems[variant & 2][i].play);
      SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(factItems[variant][i].play.file));
    }
  }
  if (failure.empty()) {
    for (std::size_t variant = 1; variant < 4; ++variant) {
      SEQUORA_FUZZ_CHECK(facts[variant].tracks == facts[0].tracks);
      SEQUORA_FUZZ_CHECK(facts[variant].fps == facts[0].fps);
    }
  }

  for (const std::string& event : transcript.events) {
    SEQUORA_FUZZ_CHECK(event == "out:異常:RPPが変");
    ++got.broken;
  }

  const Outcome want = Reference(sequora::DecodeCp932(bytes), track);
  SEQUORA_FUZZ_CHECK(got.stopped == want.stopped);
  // Lines printed before a stop stay on the console, so they are compared in both cases.
  SEQUORA_FUZZ_CHECK(got.broken == want.broken);
  if (!got.stopped) {
    SEQUORA_FUZZ_CHECK(got.items.size() == want.items.size());
    for (std::size_t i = 0; i < got.items.size(); ++i) {
      SEQUORA_FUZZ_CHECK(Same(got.items[i].position, want.items[i].position));
      SEQUORA_FUZZ_CHECK(Same(got.items[i].length, want.items[i].length));
    }
  }
  return 0;
}
