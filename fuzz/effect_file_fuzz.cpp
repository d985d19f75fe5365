// The effect file import against a reference that follows the import line by line for one
// object: the same text, the same number of headers and the same warnings in the same order.
// The first byte picks the object index, the second the number of effects before it.
#include <string>
#include <vector>

#include "conversion/effect_import.h"
#include "conversion/text_codec.h"
#include "fuzz_support.h"
#include "support/recorder.h"

namespace {

struct Imported {
  std::string text;
  std::int64_t count = 0;
  std::vector<std::string> events;
};

Imported Reference(std::string_view bytes, std::int64_t n, std::int64_t effects) {
  Imported result{"\n", 0, {}};
  const std::string text = sequora::DecodeUtf8Lossy(bytes);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
      ++end;
    std::string line = text.substr(pos, end - pos);
    const bool hasEnd = end < text.size();
    pos = end;
    if (hasEnd) {
      pos += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
      line += '\n';
    }
    if (result.count == 0 && line != "[0.1]\n") {
      // The console line carries the text without its line end.
      result.events.push_back("out:" + (hasEnd ? line.substr(0, line.size() - 1) : line));
      result.events.push_back("box:エラー:効果を記入したファイルに問題あり。取説参照");
    }
    if (line[0] == '[') {
      line = "[" + std::to_string(n) + "." + std::to_string(effects + 1 + result.count) + "]\n";
      ++result.count;
    }
    result.text += line;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  const std::int64_t n = data[0];
  const std::size_t effects = data[1] % 16;
  const std::string_view bytes = sequora::fuzz::AsText(data + 2, size - 2);

  const sequora::EffectFile file = sequora::ParseEffectFile(bytes);
  // Imported twice, as for two objects: the parsed file must not be used up by the first.
  for (std::int64_t object : {n, n + 1}) {
    sequora::test::Recorder transcript;
    const sequora::ImportedSections got =
        sequora::LoadEffectFromFile(file, object, effects, transcript.console());
    const Imported want = Reference(bytes, object, static_cast<std::int64_t>(effects));
    SEQUORA_FUZZ_CHECK(got.text == want.text);
    SEQUORA_FUZZ_CHECK(got.count == want.count);
    SEQUORA_FUZZ_CHECK(transcript.events == want.events);
    SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(got.text));
  }
  return 0;
}
