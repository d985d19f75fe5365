// The text codecs: both decoders always give well-formed UTF-8, the lossy UTF-8 decoder
// leaves valid text alone, and every encodable text survives a trip through the strict
// Shift_JIS encoder and the code page 932 decoder, up to the mappings in which the two
// tables differ. Texts come from the input read both as UTF-8 and as code page 932.
#include <optional>
#include <string>

#include "conversion/text_codec.h"
#include "fuzz_support.h"

namespace {

using sequora::fuzz::CodePoints;
using sequora::fuzz::StrictUtf8;

// What the code page 932 decoder gives back for a character that the encoder wrote by the
// JIS mapping (or, for the yen sign and the overline, as ASCII).
char32_t AsCp932ReadsIt(char32_t cp) {
  switch (cp) {
    case U'\u301C':
      return U'\uFF5E';
    case U'\u2016':
      return U'\u2225';
    case U'\u2212':
      return U'\uFF0D';
    case U'\u00A2':
      return U'\uFFE0';
    case U'\u00A3':
      return U'\uFFE1';
    case U'\u00AC':
      return U'\uFFE2';
    case U'\u00A5':
      return U'\\';
    case U'\u203E':
      return U'~';
    default:
      return cp;
  }
}

bool Encodable(char32_t cp) {
  return cp == U'\n' || sequora::EncodeShiftJisChar(cp).has_value();
}

void CheckRoundTrip(std::string_view utf8) {
  // The whole text: the encoder must stop at exactly the first character it cannot take.
  std::optional<std::size_t> firstBad;
  std::size_t offset = 0;
  std::string encodable;
  std::string expected;
  for (char32_t cp : CodePoints(utf8)) {
    std::string one;
    sequora::AppendUtf8(one, cp);
    if (Encodable(cp)) {
      encodable += one;
      if (cp == U'\n')
        expected += "\r\n";
      else
        sequora::AppendUtf8(expected, AsCp932ReadsIt(cp));
    } else if (!firstBad) {
      firstBad = offset;
    }
    offset += one.size();
  }
  std::string bytes;
  const std::optional<sequora::Unencodable> bad = sequora::AppendShiftJis(bytes, utf8);
  SEQUORA_FUZZ_CHECK(bad.has_value() == firstBad.has_value());
  if (bad) {
    SEQUORA_FUZZ_CHECK(bad->offset == *firstBad);
    std::size_t at = bad->offset;
    SEQUORA_FUZZ_CHECK(sequora::NextCodePoint(utf8, at) == bad->ch);
    SEQUORA_FUZZ_CHECK(StrictUtf8(sequora::DescribeCodePoint(bad->ch)));
  }

  // What can be encoded comes back, character by character as the tables say.
  bytes.clear();
  SEQUORA_FUZZ_CHECK(!sequora::AppendShiftJis(bytes, encodable).has_value());
  SEQUORA_FUZZ_CHECK(sequora::DecodeCp932(bytes) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = sequora::fuzz::AsText(data, size);

  const std::string fromUtf8 = sequora::DecodeUtf8Lossy(bytes);
  SEQUORA_FUZZ_CHECK(StrictUtf8(fromUtf8));
  SEQUORA_FUZZ_CHECK(sequora::IsValidUtf8(bytes) == StrictUtf8(bytes));
  SEQUORA_FUZZ_CHECK(!StrictUtf8(bytes) || fromUtf8 == bytes);
  // Ill-formed bytes each become at least one replacement, never vanish silently.
  SEQUORA_FUZZ_CHECK(StrictUtf8(bytes) || fromUtf8.find("\uFFFD") != std::string::npos);

  const std::string fromCp932 = sequora::DecodeCp932(bytes);
  SEQUORA_FUZZ_CHECK(StrictUtf8(fromCp932));
  // Bytes below 0x40 and 0x7F are never the second byte of a character: whatever stands
  // before them, each comes through as itself (a line end after a bad lead byte survives).
  std::size_t before[128] = {};
  std::size_t after[128] = {};
  for (char c : bytes)
    if (static_cast<unsigned char>(c) < 0x80)
      ++before[static_cast<unsigned char>(c)];
  for (char c : fromCp932)
    if (static_cast<unsigned char>(c) < 0x80)
      ++after[static_cast<unsigned char>(c)];
  for (std::size_t c = 0; c < 128; ++c) {
    if (c < 0x40 || c == 0x7F)
      SEQUORA_FUZZ_CHECK(after[c] == before[c]);
    else
      SEQUORA_FUZZ_CHECK(after[c] <= before[c]);
  }

  // UTF-16 and back is the identity on valid text.
  SEQUORA_FUZZ_CHECK(sequora::Utf16ToUtf8(sequora::Utf8ToUtf16(fromUtf8)) == fromUtf8);

  CheckRoundTrip(fromUtf8);
  CheckRoundTrip(fromCp932);
  return 0;
}
