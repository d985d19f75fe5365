#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/exo_text.h"
#include "conversion/items.h"

namespace sequora {

// How a text object looks: the sections of one text object copied from the editor (a style
// file, 文字の見本) or the format's readable default, in the format's words. Only the text and
// the frames change from object to object; size, font, colour, alignment, effects and drawing
// are kept as the file has them.
struct TextStyle {
  // Each section's lines without its header, each line beginning with a line break.
  std::vector<std::string> sections;
  // The text's section and where in it the text's value goes (after "text=" or "テキスト=").
  std::size_t textSection = 0;
  std::size_t textAt = 0;
};

// What tells one editor's object files from the other's.
struct StyleWords {
  std::string_view nameKey;  // "_name" or "effect.name"
  std::string_view textKey;  // the text section's key of the text: "text" or "テキスト"
  bool shiftJis;             // AviUtl writes Shift_JIS, AviUtl2 UTF-8
};
inline constexpr StyleWords kAviutlWords{"_name", "text", true};
inline constexpr StyleWords kAviutl2Words{"effect.name", "テキスト", false};

// The first text object of a file's bytes (.exo, .exa or .object) in words: the object whose
// section 0 is テキスト, with all its sections in order. Throws std::runtime_error naming label
// for a file of the other editor's words, or one without a text object.
TextStyle ParseTextStyle(std::string_view bytes, const StyleWords& words, std::string_view label);
// The same for text already decoded into UTF-8.
TextStyle ParseDecodedTextStyle(std::string_view text, const StyleWords& words,
                                std::string_view label);
// The same for the file at path; throws too when it cannot be read.
TextStyle ReadTextStyle(const std::string& path, const StyleWords& words);

// A text object's sections from a template of a style: each section's header [n.k] and its
// lines, Slot::Text where the text goes.
void AppendTextSections(ObjectTemplate& object, const TextStyle& style);

// The text as an .exo carries it: UTF-16LE in lower-case hex, each line break as CR LF,
// padded with "0" to 4096 digits (AviUtl's buffer of 1024 units, the last its ending zero).
std::string ExoTextHex(std::string_view clean);
// AviUtl's text holds this many UTF-16 units at most.
inline constexpr std::size_t kExoTextUnits = 1023;

// text cut to at most units UTF-16 units (a line break counting as CR LF, two), never inside
// a character; whether anything was cut.
bool CutToUnits(std::string& text, std::size_t units);

// Where text objects land, given their start and end seconds in time order: on the frames the
// media objects' rule gives (from the frame after the start's to the end's; a text shorter
// than a frame keeps its first frame), on firstLayer or the next layer free at those frames,
// so that no two share a frame on a layer. Throws std::runtime_error for times beyond frames.
struct TextTime {
  double start;
  double end;
};
std::vector<Placement> PlaceTexts(const std::vector<TextTime>& times, double fps,
                                  std::int64_t firstLayer);

}  // namespace sequora
