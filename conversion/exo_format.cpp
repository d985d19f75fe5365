// AviUtl's .exo: Shift_JIS, CR LF, an [exedit] header, objects [n] counted from 0 with
// frames and layers from 1, sections [n.k] that begin with "_name=".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "conversion/conversion.h"
#include "conversion/exo_format.h"
#include "conversion/messages.h"
#include "conversion/object_format.h"

namespace sequora {

namespace {

bool FilterOnly(const MyDict& dict) {
  return dict.IsAddFilterAsMediaObj == "1";
}

// "\n[n]\nstart=\nend=\nlayer=", the lines every object of the file begins with.
void AppendPlacement(ObjectTemplate& object) {
  object.Text("\n[");
  object.Number(Slot::Index);
  object.Text("]\nstart=");
  object.Number(Slot::Start);
  object.Text("\nend=");
  object.Number(Slot::End);
  object.Text("\nlayer=");
  object.Number(Slot::Layer);
}

void AppendHeader(ObjectTemplate& object, const ObjectShape& shape) {
  AppendPlacement(object);
  object.Text("\ngroup=1\noverlay=1");
  if (!FilterOnly(shape.dict)) {
    object.Text("\nclipping=");
    object.Text(shape.dict.clipping);
    object.Text("\ncamera=0");
  }
}

// The 再生速度 written when objects do not follow their items.
std::string PlainSpeed(const MyDict& dict) {
  return std::to_string(dict.SrcRate);
}

// Filter-only mode puts the effects on a filter object, whose first section is 座標.
void AppendSource(ObjectTemplate& object, const ObjectShape& shape) {
  const MyDict& dict = shape.dict;
  if (FilterOnly(dict)) {
    object.Text("\n_name=座標\nX=0.0\nY=0.0\nZ=0.0");
    return;
  }
  const WindowInputs& inputs = shape.inputs;
  if (shape.picture) {
    // A take's still picture: AviUtl's own image object, which has no time to follow.
    object.Text("\n_name=画像ファイル");
    object.Line("file", Slot::File);
    return;
  }
  object.Text(inputs.PlaceAsImage ? "\n_name=画像ファイル" : "\n_name=動画ファイル");
  if (shape.following.playback) {
    object.Line("再生位置", Slot::PlaybackPosition);
    object.Line("再生速度", Slot::PlaybackSpeed);
    object.Line("ループ再生", Slot::Loop);
  } else {
    object.Line("再生位置", dict.SrcPosition);
    object.Line("再生速度", PlainSpeed(dict));
    object.Line("ループ再生", dict.IsLoop);
  }
  object.Line("アルファチャンネルを読み込む", dict.IsAlpha);
  if (shape.following.files)
    object.Line("file", Slot::File);
  else
    object.Line("file", dict.SrcPath);
}

// AviUtl counts the clip's frames from 1: the frame that shows at a moment, or before it when
// playing backwards; a moment before the clip's start shows its first frame.
void FollowedPlayback(const Playback& playback, const Placement&, double fps, std::string& position,
                      std::string& speed) {
  const double frames = playback.seconds * fps;
  if (!(std::fabs(frames) < 9e18))
    throw std::runtime_error(std::string(texts::kPositionTooLarge));
  // Halves to the even neighbour, as placement rounds.
  const auto moment = static_cast<std::int64_t>(std::nearbyint(frames));
  position = std::to_string(std::max<std::int64_t>(playback.rate < 0 ? moment : moment + 1, 1));
  speed = SpeedText(playback.rate, 1);
}

void AppendEffect(ObjectTemplate& object, const EffectChoice& effect) {
  object.Text("\n_name=");
  object.Text(effect.name);
  for (const auto& [name, value] : effect.pairs) {
    object.Text("\n");
    object.Text(name);
    object.Text("=");
    object.Text(value);
  }
}

void AppendFlip(ObjectTemplate& object) {
  object.Text("\n_name=反転\n上下反転=0\n左右反転=1\n輝度反転=0\n色相反転=0\n透明度反転=0");
}

void AppendDrawing(ObjectTemplate& object, const ObjectShape& shape) {
  const MyDict& dict = shape.dict;
  const bool extended = dict.IsExSet == "1";
  std::string text = extended ? "\n_name=拡張描画" : "\n_name=標準描画";
  AppendLine(text, "X", dict.X);
  AppendLine(text, "Y", dict.Y);
  AppendLine(text, "Z", dict.Z);
  AppendLine(text, "拡大率", dict.Size);
  AppendLine(text, "透明度", dict.Alpha);
  if (extended) {
    text += "\n縦横比=0.0";
    AppendLine(text, "X軸回転", dict.XRotation);
    AppendLine(text, "Y軸回転", dict.YRotation);
    AppendLine(text, "Z軸回転", dict.ZRotation);
    AppendLine(text, "中心X", dict.XCenter);
    AppendLine(text, "中心Y", dict.YCenter);
    AppendLine(text, "中心Z", dict.ZCenter);
    text += "\n裏面を表示しない=0";
  } else {
    AppendLine(text, "回転", dict.Rotation);
  }
  AppendLine(text, "blend", std::to_string(dict.Blend));
  object.Text(text);
}

// AviUtl takes every setting of the window: nothing is refused or left out.
std::optional<std::string> NoRefusal(const MyDict&) {
  return std::nullopt;
}
std::vector<std::string> NothingLeftOut(const MyDict&, const WindowInputs&) {
  return {};
}

// A text object's own lines, as AviUtl writes them for one (no group: words belong to no
// clip).
void AppendTextHeader(ObjectTemplate& object) {
  AppendPlacement(object);
  object.Text("\noverlay=1\ncamera=0");
}

// Without a style file: AviUtl's fresh text object (the corpus's, item for item) made
// readable over a picture: size 48, white, 縁取り文字 (type 3) with a black edge, 中央揃え[下]
// (align 7), its foot 60 pixels above the bottom of the 1280 by 720 frame the header names.
constexpr std::string_view kDefaultStyle =
    "[0]\n[0.0]\n_name=テキスト\nサイズ=48\n表示速度=0.0\n文字毎に個別オブジェクト=0\n"
    "移動座標上に表示する=0\n自動スクロール=0\nB=0\nI=0\ntype=3\nautoadjust=0\nsoft=1\n"
    "monospace=0\nalign=7\nspacing_x=0\nspacing_y=0\nprecision=1\ncolor=ffffff\n"
    "color2=000000\nfont=MS UI Gothic\ntext=\n[0.1]\n_name=標準描画\nX=0.0\nY=300.0\nZ=0.0\n"
    "拡大率=100.00\n透明度=0.0\n回転=0.00\nblend=0\n";

TextStyle ReadExoTextStyle(const std::string& path) {
  if (path.empty())
    return ParseDecodedTextStyle(kDefaultStyle, kAviutlWords, "");
  return ReadTextStyle(path, kAviutlWords);
}

}  // namespace

std::string ExoHeader() {
  return "[exedit]\nwidth=1280\nheight=720\nrate=60\nscale=1\nlength=10914\naudio_rate=44100\n"
         "audio_ch=2";
}

std::string EXOAddEff(const MyDict& dict, std::int64_t n) {
  ObjectTemplate object;
  std::int64_t k = 1;
  for (const EffectChoice& effect : dict.Effect) {
    object.SectionHeader(k++);
    AppendEffect(object, effect);
  }
  return Filled(object, {n});
}

const ObjectFormat& ExoFormat() {
  static const ObjectFormat format{
      .name = "exo",
      .shownAs = "",
      .extension = ".exo",
      .fileType = "AviUtl オブジェクト",
      .filePattern = "*.exo",
      .takenBy = Editor::AviUtl,
      .effectWords = EffectWords::Aviutl,
      .parts = {.header = AppendHeader,
                .source = AppendSource,
                .effect = AppendEffect,
                .flip = AppendFlip,
                .script = AppendScriptControlBody,
                .drawing = AppendDrawing,
                .trimImportedEnd = false,
                .drawingAfterSource = false},
      .encode = AppendShiftJis,
      .header = ExoHeader,
      .endsWithLineBreak = false,
      .countsFromZero = false,
      .positionAsTyped = true,
      .readEffectFile = ReadEffectFile,
      .scriptText = ScriptHex,
      .refusal = NoRefusal,
      .leftOut = NothingLeftOut,
      .leftOutIntro = "",
      .playbackStart = nullptr,
      .playbackRange = nullptr,
      .followedPlayback = FollowedPlayback,
      .plainSpeed = PlainSpeed,
      .playsBackwards = true,
      .textHeader = AppendTextHeader,
      .readTextStyle = ReadExoTextStyle,
      .textValue = ExoTextHex,
      .textUnits = kExoTextUnits,
  };
  return format;
}

}  // namespace sequora
