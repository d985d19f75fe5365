/*
 * Builds the text of an .object from pieces: functions given an ObjectTemplate add fixed text and
 * slots to be filled for each object, while those given a string append finished lines. Lines are
 * joined with a bare LF here, and AppendCrLf turns them into CR LF when the format encodes the
 * text. AppendAviutl2Drawing writes its values unchecked and relies on Aviutl2Refusal for that.
 * Effect files come in through ParseAviutl2EffectFile, which rejects wrong ones before their
 * sections are used.
 */
#include "conversion/aviutl2_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "conversion/conversion.h"
#include "conversion/exo_text.h"
#include "conversion/messages.h"
#include "conversion/number.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

using texts::Quoted;

// AviUtl2's labels of the .exo's blend numbers 0 to 7.
constexpr std::array<std::string_view, 8> kBlendLabels{
    "通常", "加算", "減算", "乗算", "スクリーン", "オーバーレイ", "比較(明)", "比較(暗)"};

}  // namespace

void AppendAviutl2Placement(ObjectTemplate& object) {
  object.Text("\n[");
  object.Number(Slot::Index);
  object.Text("]\nlayer=");
  object.Number(Slot::LayerFrom0);
  object.Text("\nframe=");
  object.Number(Slot::StartFrom0);
  object.Text(",");
  object.Number(Slot::EndFrom0);
}

void AppendAviutl2ObjectHeader(ObjectTemplate& object) {
  AppendAviutl2Placement(object);
  object.Text("\ngroup=1");
}

std::string SecondsText(double seconds) {
  // The largest double has 309 digits before the point; with a sign, the point and three decimals
  // that is 314 characters, so to_chars cannot run out of room and its error code is not looked
  // at.
  char digits[400];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 3);
  return std::string(digits, result.ptr);
}

double PlaybackStartSeconds(std::string_view srcPosition, double fps) {
  const std::optional<double> frame = ReadNumber(srcPosition);
  // NaN compares false with 1 and would pass the last test, so isfinite must come before it.
  if (!frame || !std::isfinite(*frame) || *frame < 1) {
    throw std::runtime_error(texts::Aviutl2PositionNotAFrame(srcPosition));
  }
  // Frame 1 lies at 0 seconds: at 30 fps, frame 31 gives 30 / 30 = 1 second.
  return (*frame - 1) / fps;
}

std::string PlaybackRange(double startSeconds, const Placement& placement, double fps,
                          double rate) {
  // In doubles, so that no frame numbers overflow; exact below 2^53 frames.
  const double frames =
      static_cast<double>(placement.end) - static_cast<double>(placement.start) + 1.0;
  // The end frame belongs to the object, hence the + 1 above. Frames 1 to 60 at 30 fps and rate
  // 1.5 play 60 / 30 * 1.5 = 3 seconds, so a start of 1 gives "1.000,4.000,再生範囲,0". A finite start
  // can still give an infinite end, so both are tested.
  const double end = startSeconds + frames / fps * rate;
  if (!std::isfinite(startSeconds) || !std::isfinite(end)) {
    throw std::runtime_error(std::string(texts::kAviutl2PositionTooLarge));
  }
  return SecondsText(startSeconds) + "," + SecondsText(end) + ",再生範囲,0";
}

std::string Aviutl2PlainSpeed(const MyDict& dict) {
  // SrcRate is a percentage: 150 gives "150.00" here, while PlaybackRange takes the same speed as
  // 1.5.
  return std::to_string(dict.SrcRate) + ".00";
}

void AppendAviutl2Video(ObjectTemplate& object, const MyDict& dict, const Following& following) {
  object.Text("\neffect.name=動画ファイル");
  // The range is a slot in either case, because its end depends on the length of each object.
  // following.playback switches speed and loop together and following.files the file alone, so one
  // group can be slots while the other is fixed text.
  object.Line("再生位置", Slot::PlaybackRange);
  if (following.playback)
    object.Line("再生速度", Slot::PlaybackSpeed);
  else
    object.Line("再生速度", Aviutl2PlainSpeed(dict));
  if (following.files)
    object.Line("ファイル", Slot::File);
  else
    object.Line("ファイル", dict.SrcPath);
  if (following.playback)
    object.Line("ループ再生", Slot::Loop);
  else
    object.Line("ループ再生", dict.IsLoop);
  // An .exo's video object plays no sound of its own.
  object.Line("音声付き", "0");
}

void AppendAviutl2Image(ObjectTemplate& object, const MyDict& dict, const Following& following) {
  object.Text("\neffect.name=画像ファイル");
  if (following.files)
    object.Line("ファイル", Slot::File);
  else
    object.Line("ファイル", dict.SrcPath);
}

// A number outside 0 to 7 gives nothing: AppendAviutl2Drawing then writes no 合成モード line, and
// Aviutl2LeftOutSettings reports the blend to the user.
std::optional<std::string_view> BlendLabel(int blend) {
  if (blend < 0 || static_cast<std::size_t>(blend) >= kBlendLabels.size())
    return std::nullopt;
  return kBlendLabels[static_cast<std::size_t>(blend)];
}

// A value added here must also be among DrawingValues, or Aviutl2Refusal will not check it.
void AppendAviutl2Drawing(std::string& text, const MyDict& dict, bool image) {
  text += image ? "\neffect.name=標準描画" : "\neffect.name=映像再生";
  AppendLine(text, "X", dict.X);
  AppendLine(text, "Y", dict.Y);
  AppendLine(text, "Z", dict.Z);
  // Z軸回転 is written once, from ZRotation with the extended items and from Rotation without them.
  if (dict.IsExSet == "1") {
    AppendLine(text, "中心X", dict.XCenter);
    AppendLine(text, "中心Y", dict.YCenter);
    AppendLine(text, "中心Z", dict.ZCenter);
    AppendLine(text, "X軸回転", dict.XRotation);
    AppendLine(text, "Y軸回転", dict.YRotation);
    AppendLine(text, "Z軸回転", dict.ZRotation);
  } else {
    AppendLine(text, "Z軸回転", dict.Rotation);
  }
  AppendLine(text, "拡大率", dict.Size);
  AppendLine(text, "透明度", dict.Alpha);
  if (auto label = BlendLabel(dict.Blend))
    AppendLine(text, "合成モード", *label);
}

void AppendAviutl2Effect(std::string& text, const EffectChoice& section) {
  AppendLine(text, "effect.name", section.name);
  for (const auto& [name, value] : section.pairs)
    AppendLine(text, name, value);
}

void AppendAviutl2Flip(std::string& text) {
  text += "\neffect.name=反転\n上下反転=0\n左右反転=1\n輝度反転=0\n色相反転=0\n透明度反転=0";
}

// Going byte by byte is sound in UTF-8, where no byte of a multibyte character equals a backslash,
// CR or LF. Escape a text only once: a second pass would double the backslashes of the first.
std::string Aviutl2ScriptText(std::string_view script) {
  std::string text;
  text.reserve(script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      // A raw CR would end the line in the file; CR LF is one line break.
      text += "\\n";
      if (i + 1 < script.size() && script[i + 1] == '\n')
        ++i;
    } else {
      text += c;
    }
  }
  return text;
}

void AppendAviutl2Script(std::string& text, std::string_view escaped) {
  text += "\neffect.name=スクリプト制御";
  AppendLine(text, "スクリプト", escaped);
}

bool IsAviutl2Number(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  // Moves i past a run of digits and tells whether there was at least one, so "-", ".5" and "5."
  // fail.
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i;
    return i > from;
  };
  if (!digits())
    return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits())
      return false;
  }
  // Anything left over fails the text, such as the exponent of "1e3" or a trailing space.
  return i == text.size();
}

// Stops at the first bad value, so the message names one even if several are wrong.
std::optional<std::string> Aviutl2Refusal(const MyDict& dict) {
  // A filter object has no drawing.
  if (dict.IsAddFilterAsMediaObj == "1")
    return std::nullopt;
  // The drawing's values as AppendAviutl2Drawing writes them.
  for (const DrawingValue& field : DrawingValues(dict))
    if (!IsAviutl2Number(field.value))
      return texts::NotAnAviutl2Number(texts::DrawingWhere(field.name), field.value);
  return std::nullopt;
}

std::vector<std::string> Aviutl2LeftOutSettings(const MyDict& dict, const WindowInputs& inputs) {
  std::vector<std::string> leftOut;
  if (dict.IsAddFilterAsMediaObj == "1")
    return leftOut;
  if (dict.clipping == "1")
    leftOut.emplace_back(texts::kClippingLeftOut);
  if (!inputs.PlaceAsImage && dict.IsAlpha == "1")
    leftOut.emplace_back(texts::kAlphaLeftOut);
  if (!BlendLabel(dict.Blend))
    leftOut.push_back(texts::BlendLeftOut(dict.Blend));
  return leftOut;
}

EffectFile ParseAviutl2EffectFile(std::string_view bytes, std::string_view label) {
  // The mark is itself valid UTF-8 and would pass the next check, then hide a "_name=" on the
  // first line from the loop below.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.starts_with(kBom))
    bytes.remove_prefix(kBom.size());
  if (!IsValidUtf8(bytes)) {
    throw std::runtime_error(texts::Aviutl2EffectFileNotUtf8(label));
  }
  EffectFile file = ParseEffectFile(bytes);
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    if (file.lines[i].starts_with("_name=")) {
      throw std::runtime_error(texts::Aviutl2EffectFileInExoWords(label, i + 1));
    }
  }
  return file;
}

EffectFile ReadAviutl2EffectFile(const std::string& path) {
  return ParseAviutl2EffectFile(ReadFileBytes(PathFromUtf8(path), texts::kEffectFile), path);
}

// Expects bare LFs: a CR LF in the text would come out as CR CR LF. What follows the last LF is
// appended without a line break.
void AppendCrLf(std::string& out, std::string_view text) {
  for (std::size_t from = 0;;) {
    const std::size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) {
      out.append(text.substr(from));
      return;
    }
    out.append(text.substr(from, lf - from));
    out += "\r\n";
    from = lf + 1;
  }
}

}  // namespace sequora
