#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/editor_link.h"
#include "conversion/effect_import.h"
#include "conversion/exo_text.h"
#include "conversion/item_play.h"
#include "conversion/items.h"
#include "conversion/settings.h"
#include "conversion/text_codec.h"
#include "conversion/text_object.h"

namespace sequora {

struct Following;

// What every object of one conversion shares; only the flip differs between even and odd
// objects. dict.Effect holds the effect sections in the format's words.
struct ObjectShape {
  const MyDict& dict;
  const WindowInputs& inputs;
  // What the objects follow of their items: a slot stands where a followed value goes.
  const Following& following;
  const EffectFile* effectFile;  // read by the format's readEffectFile, or null
  std::string_view script;       // in the format's form (scriptText)
  // How text objects look (readTextStyle's), when the conversion makes them; else null.
  const TextStyle* textStyle = nullptr;
  // The one thing that differs between objects' shapes besides the flip: this object shows
  // its take's still picture in a video conversion (an image object). Set by the bytes room
  // from the object's values.
  bool picture = false;
};

// The sections of one object in a format's words. One walk (AssembleObject) puts them in
// order and numbers them, so that both formats lay out an object alike: header, source
// [n.0], the chosen effects, the effect file's sections, the flip of every other object and
// the script control; the drawing, which filter-only mode leaves out, comes last or, where
// the format says so, right after the source.
struct ObjectParts {
  // The object's own lines before its first section header, beginning with a line break.
  void (*header)(ObjectTemplate& object, const ObjectShape& shape);
  // The bodies of the sections, each beginning with a line break.
  void (*source)(ObjectTemplate& object, const ObjectShape& shape);
  void (*effect)(ObjectTemplate& object, const EffectChoice& effect);
  void (*flip)(ObjectTemplate& object);
  void (*script)(ObjectTemplate& object, std::string_view script);
  void (*drawing)(ObjectTemplate& object, const ObjectShape& shape);
  // Whether the line break that ends the effect file's last line is dropped, so that the
  // next section (or object) follows without an empty line.
  bool trimImportedEnd;
  // Whether the drawing is section 1, before the filters, as AviUtl2 saves it; else last.
  bool drawingAfterSource;
};

// Whose words the effect sections are composed in (effects/compose.h): AviUtl's, as the
// window's rows name them, or AviUtl2's own.
enum class EffectWords { Aviutl, Aviutl2 };

// One output format, described whole: the object file's text, and what the conversion must
// check and say for it. The format is chosen once, from the output's name (FormatForOutput),
// and handed to everything that writes; nothing else asks which format it is.
struct ObjectFormat {
  // As sequora-cli --check names it: "exo" or "object".
  std::string_view name;
  // How the overview names the file after its first words; empty for the .exo, which is
  // what users have always had.
  std::string_view shownAs;
  // The file's extension, which chooses the format (in any case); the save dialog's type
  // for it, as the dialog shows it and its pattern.
  std::string_view extension;
  std::string_view fileType;
  std::string_view filePattern;
  // The running editor that takes the file (SendToEditor).
  Editor takenBy;
  // The words the effect sections are composed in.
  EffectWords effectWords;
  ObjectParts parts;
  // Appends UTF-8 text in the file's encoding, every LF as CR LF; then the first character it
  // cannot hold. The only place the encoding is known: UTF-8, or Shift_JIS (code page 932).
  std::optional<Unencodable> (*encode)(std::string& bytes, std::string_view text);
  // The lines before the first object, without a final line break; null for none, and the
  // first object then begins the file without its line break.
  std::string (*header)();
  // Whether the last object's line ends with a line break too.
  bool endsWithLineBreak;
  // Frames and layers are written counted from 0, so a placement at INT64_MIN cannot be.
  bool countsFromZero;
  // 再生位置 is written as typed; otherwise it is made into another form (seconds).
  bool positionAsTyped;
  // The effect file, read and checked for this format. Throws std::runtime_error.
  EffectFile (*readEffectFile)(const std::string& path);
  // The script as the format carries it in its script-control section.
  std::string (*scriptText)(std::string_view script);
  // Why these settings cannot be written in this format at all, or nothing.
  std::optional<std::string> (*refusal)(const MyDict& dict);
  // The settings that this format cannot carry although they would change the result, each
  // described for the user (the format's default is used instead).
  std::vector<std::string> (*leftOut)(const MyDict& dict, const WindowInputs& inputs);
  // The start of the one "注意" text that lists what was left out.
  std::string_view leftOutIntro;
  // Where the source starts playing, in seconds, read once for a conversion at frame rate
  // fps; null for a format whose objects never give a playback range. Throws
  // std::runtime_error.
  double (*playbackStart)(const MyDict& dict, const WindowInputs& inputs, double fps);
  // The text of Slot::PlaybackRange for an object at placement that starts playing at start
  // (playbackStart's), empty for an object without one. It depends on the object's length
  // alone. Throws std::runtime_error.
  std::string (*playbackRange)(const MyDict& dict, const WindowInputs& inputs, double start,
                               double fps, const Placement& placement);
  // A video object that follows its item (FollowItems): the texts of its 再生位置 slot
  // (Slot::PlaybackPosition, or Slot::PlaybackRange where the format has playbackRange) and of
  // Slot::PlaybackSpeed, playing as playback says from the first frame of placement. Throws
  // std::runtime_error.
  void (*followedPlayback)(const Playback& playback, const Placement& placement, double fps,
                           std::string& position, std::string& speed);
  // The 再生速度 of a video object that does not follow its item, as written without following.
  std::string (*plainSpeed)(const MyDict& dict);
  // Whether the format can play a clip backwards.
  bool playsBackwards;
  // Text objects: the object's own lines before its first section header, beginning with a
  // line break, with slots for its index, frames and layer.
  void (*textHeader)(ObjectTemplate& object);
  // How text objects look: the style file at path (文字の見本), or the format's readable
  // default when path is empty. Throws std::runtime_error for a file that cannot be read, holds
  // the other editor's objects or no text object.
  TextStyle (*readTextStyle)(const std::string& path);
  // A text already made safe (CleanText) as the format writes it in Slot::Text.
  std::string (*textValue)(std::string_view clean);
  // The most UTF-16 units a text object holds (a line break counting two); 0 for no limit.
  std::size_t textUnits;
};

// AviUtl's .exo and AviUtl2's .object.
const ObjectFormat& ExoFormat();
const ObjectFormat& Aviutl2Format();

// Every format, the .exo first: the save dialog offers them in this order.
std::span<const ObjectFormat* const> ObjectFormats();

// The format whose extension ends the name, in any case, also when followed by the dots and
// spaces that Windows drops from a file name; nothing for any other name.
const ObjectFormat* FormatNamedBy(std::string_view path);

// The format that the output's name asks for (FormatNamedBy), AviUtl's .exo for any other
// name. The one place where the format is decided.
const ObjectFormat& FormatForOutput(std::string_view path);

// The format the running editor takes.
const ObjectFormat& FormatTakenBy(Editor editor);

// An object of the format as a template: its sections in their order, numbered.
ObjectTemplate AssembleObject(const ObjectFormat& format, const ObjectShape& shape, bool flip);

// A text object of the format as a template: its header, then the style's sections.
ObjectTemplate AssembleTextObject(const ObjectFormat& format, const TextStyle& style);

// A drawing value as both formats write it, named as the window names it.
struct DrawingValue {
  std::string_view name;
  std::string_view value;
};
// The drawing values written: X, Y, Z, 拡大率 and 透明度, then the standard drawing's 回転
// or the extended drawing's axes and centre.
std::vector<DrawingValue> DrawingValues(const MyDict& dict);

// Values are written as typed, and a line break inside one would begin a line of its own in
// the file, read as a key, a section or (in an .exo) a whole object of its own. Names the
// first value that the format writes as typed from dict or sections and that holds CR or LF,
// or nothing. The script is written so that it holds none.
std::optional<std::string> BrokenValue(const ObjectFormat& format, const MyDict& dict,
                                       const std::vector<EffectChoice>& sections);

// Throws std::runtime_error with what keeps the conversion from being written at all, if
// anything: a value broken by a line break (BrokenValue), then the format's refusal.
// dict.Effect holds the sections as written.
void CheckWritable(const ObjectFormat& format, const MyDict& dict);

// The one "注意" text of a conversion that left things out, on one line, each named once in
// the order first met; empty when nothing was left out.
std::string LeftOutNotice(const ObjectFormat& format, const std::vector<std::string>& leftOut);

}  // namespace sequora
