// AviUtl2's .object: UTF-8, CR LF, no header, objects [n] with frames and layers from 0,
// sections [n.k] that begin with "effect.name=". docs/aviutl2.md gives the evidence.
#include <algorithm>
#include <string>

#include "conversion/aviutl2_text.h"
#include "conversion/messages.h"
#include "conversion/object_format.h"

namespace sequora {

namespace {

bool Image(const ObjectShape& shape) {
  return shape.inputs.PlaceAsImage || shape.picture;
}

bool FilterOnly(const MyDict& dict) {
  return dict.IsAddFilterAsMediaObj == "1";
}

void AppendHeader(ObjectTemplate& object, const ObjectShape&) {
  AppendAviutl2ObjectHeader(object);
}

// A filter object (フィルタのみを追加する) begins with its own section and carries the filters
// after it, without a drawing: the form of an AviUtl2 plug-in that makes filter objects from
// the alias of a fresh one (docs/aviutl2.md). Its items are left to AviUtl2's defaults.
void AppendSource(ObjectTemplate& object, const ObjectShape& shape) {
  if (FilterOnly(shape.dict)) {
    object.Text("\neffect.name=フィルタオブジェクト");
    return;
  }
  if (!Image(shape)) {
    AppendAviutl2Video(object, shape.dict, shape.following);
    return;
  }
  AppendAviutl2Image(object, shape.dict, shape.following);
}

void AppendEffect(ObjectTemplate& object, const EffectChoice& effect) {
  std::string text;
  AppendAviutl2Effect(text, effect);
  object.Text(text);
}

void AppendFlip(ObjectTemplate& object) {
  std::string text;
  AppendAviutl2Flip(text);
  object.Text(text);
}

void AppendScript(ObjectTemplate& object, std::string_view script) {
  std::string text;
  AppendAviutl2Script(text, script);
  object.Text(text);
}

void AppendDrawing(ObjectTemplate& object, const ObjectShape& shape) {
  std::string text;
  AppendAviutl2Drawing(text, shape.dict, Image(shape));
  object.Text(text);
}

// A video plays a range given in seconds; an image and a filter object have none.
bool PlaysRange(const MyDict& dict, const WindowInputs& inputs) {
  return !inputs.PlaceAsImage && !FilterOnly(dict);
}

double Start(const MyDict& dict, const WindowInputs& inputs, double fps) {
  return PlaysRange(dict, inputs) ? PlaybackStartSeconds(dict.SrcPosition, fps) : 0.0;
}

std::string Range(const MyDict& dict, const WindowInputs& inputs, double start, double fps,
                  const Placement& placement) {
  if (!PlaysRange(dict, inputs))
    return {};
  return PlaybackRange(start, placement, fps, dict.SrcRate / 100.0);
}

void FollowedPlayback(const Playback& playback, const Placement& placement, double fps,
                      std::string& position, std::string& speed) {
  // A moment before the clip's start plays it from its start.
  position = PlaybackRange(std::max(playback.seconds, 0.0), placement, fps, playback.rate);
  speed = SpeedText(playback.rate, 2);
}

// UTF-8 holds every character.
std::optional<Unencodable> EncodeUtf8(std::string& bytes, std::string_view text) {
  AppendCrLf(bytes, text);
  return std::nullopt;
}

// A text object's own lines: layer and frames counted from 0, no group (gcmz-1-dest.object's
// text object has none).
void AppendTextHeader(ObjectTemplate& object) {
  AppendAviutl2Placement(object);
}

// Without a style file: AviUtl2's fresh text object item for item (ShapeMotionTestProject.aup2,
// gcmz-1-dest.object) made readable over a picture: size 48, white, outlined in black, centred,
// its foot 140 pixels above the bottom of a 1920 by 1080 frame. 縁取り文字 and 中央揃え[下] are
// AviUtl's labels for type 3 and align 7, which AviUtl2 keeps (its fresh 標準文字 and 左寄せ[上]
// are AviUtl's labels for 0 and 0); no file of the corpus shows these two.
constexpr std::string_view kDefaultStyle =
    "[Object]\n[Object.0]\neffect.name=テキスト\nサイズ=48.00\n字間=0.00\n行間=0.00\n"
    "表示速度=0.00\nフォント=Yu Gothic UI\n文字色=ffffff\n影・縁色=000000\n文字装飾=縁取り文字\n"
    "文字揃え=中央揃え[下]\nB=0\nI=0\nテキスト=\n文字毎に個別オブジェクト=0\n自動スクロール=0\n"
    "移動座標上に表示=0\nオブジェクトの長さを自動調節=0\n[Object.1]\neffect.name=標準描画\n"
    "X=0.00\nY=400.00\nZ=0.00\nGroup=1\n中心X=0.00\n中心Y=0.00\n中心Z=0.00\nX軸回転=0.00\n"
    "Y軸回転=0.00\nZ軸回転=0.00\n拡大率=100.000\n縦横比=0.000\n透明度=0.00\n合成モード=通常\n";

TextStyle ReadAviutl2TextStyle(const std::string& path) {
  if (path.empty())
    return ParseDecodedTextStyle(kDefaultStyle, kAviutl2Words, "");
  return ReadTextStyle(path, kAviutl2Words);
}

}  // namespace

const ObjectFormat& Aviutl2Format() {
  static const ObjectFormat format{
      .name = "object",
      .shownAs = "AviUtl2 の .object",
      .extension = ".object",
      .fileType = "AviUtl2 オブジェクト",
      .filePattern = "*.object",
      .takenBy = Editor::AviUtl2,
      .effectWords = EffectWords::Aviutl2,
      .parts = {.header = AppendHeader,
                .source = AppendSource,
                .effect = AppendEffect,
                .flip = AppendFlip,
                .script = AppendScript,
                .drawing = AppendDrawing,
                .trimImportedEnd = true,
                .drawingAfterSource = true},
      .encode = EncodeUtf8,
      .header = nullptr,
      .endsWithLineBreak = true,
      .countsFromZero = true,
      .positionAsTyped = false,
      .readEffectFile = ReadAviutl2EffectFile,
      .scriptText = Aviutl2ScriptText,
      .refusal = Aviutl2Refusal,
      .leftOut = Aviutl2LeftOutSettings,
      .leftOutIntro = texts::kAviutl2LeftOut,
      .playbackStart = Start,
      .playbackRange = Range,
      .followedPlayback = FollowedPlayback,
      .plainSpeed = Aviutl2PlainSpeed,
      // No file of AviUtl2's shows how it plays backwards.
      .playsBackwards = false,
      .textHeader = AppendTextHeader,
      .readTextStyle = ReadAviutl2TextStyle,
      // Text is one line, as a script is: a backslash as \\, a line break as \n, nothing else
      // escaped (AviUtl2 refuses an object with any other backslash sequence).
      .textValue = Aviutl2ScriptText,
      .textUnits = 0,
  };
  return format;
}

}  // namespace sequora
