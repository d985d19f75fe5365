#include "conversion/object_format.h"

#include <stdexcept>

#include "conversion/ascii.h"
#include "conversion/messages.h"

namespace sequora {

std::span<const ObjectFormat* const> ObjectFormats() {
  static const ObjectFormat* const formats[] = {&ExoFormat(), &Aviutl2Format()};
  return formats;
}

const ObjectFormat* FormatNamedBy(std::string_view path) {
  // Windows drops dots and spaces at the end of a file name: "out.object." is stored as
  // "out.object", and must hold what that name says.
  while (!path.empty() && (path.back() == '.' || path.back() == ' '))
    path.remove_suffix(1);
  for (const ObjectFormat* format : ObjectFormats())
    if (EndsWithIgnoringAsciiCase(path, format->extension))
      return format;
  return nullptr;
}

const ObjectFormat& FormatForOutput(std::string_view path) {
  const ObjectFormat* named = FormatNamedBy(path);
  return named != nullptr ? *named : ExoFormat();
}

const ObjectFormat& FormatTakenBy(Editor editor) {
  for (const ObjectFormat* format : ObjectFormats())
    if (format->takenBy == editor)
      return *format;
  return ExoFormat();
}

ObjectTemplate AssembleObject(const ObjectFormat& format, const ObjectShape& shape, bool flip) {
  const ObjectParts& parts = format.parts;
  const MyDict& dict = shape.dict;
  ObjectTemplate object;
  parts.header(object, shape);
  object.SectionHeader(0);
  parts.source(object, shape);
  const bool drawing = dict.IsAddFilterAsMediaObj != "1";
  std::int64_t k = 1;
  if (drawing && parts.drawingAfterSource) {
    object.SectionHeader(k++);
    parts.drawing(object, shape);
  }
  for (const EffectChoice& effect : dict.Effect) {
    object.SectionHeader(k++);
    parts.effect(object, effect);
  }
  if (shape.effectFile != nullptr) {
    k += AppendImportedSections(object, *shape.effectFile, static_cast<std::size_t>(k - 1));
    if (parts.trimImportedEnd && object.literals.back().ends_with('\n'))
      object.literals.back().pop_back();
  }
  if (flip) {
    object.SectionHeader(k++);
    parts.flip(object);
  }
  if (!shape.inputs.ScriptText.empty()) {
    object.SectionHeader(k++);
    parts.script(object, shape.script);
  }
  if (drawing && !parts.drawingAfterSource) {
    object.SectionHeader(k);
    parts.drawing(object, shape);
  }
  return object;
}

ObjectTemplate AssembleTextObject(const ObjectFormat& format, const TextStyle& style) {
  ObjectTemplate object;
  format.textHeader(object);
  AppendTextSections(object, style);
  return object;
}

std::vector<DrawingValue> DrawingValues(const MyDict& dict) {
  std::vector<DrawingValue> values{
      {"X", dict.X}, {"Y", dict.Y}, {"Z", dict.Z}, {"拡大率", dict.Size}, {"透明度", dict.Alpha}};
  if (dict.IsExSet != "1") {
    values.push_back({"回転", dict.Rotation});
    return values;
  }
  values.insert(values.end(), {{"X軸回転", dict.XRotation},
                               {"Y軸回転", dict.YRotation},
                               {"Z軸回転", dict.ZRotation},
                               {"中心X", dict.XCenter},
                               {"中心Y", dict.YCenter},
                               {"中心Z", dict.ZCenter}});
  return values;
}

std::optional<std::string> BrokenValue(const ObjectFormat& format, const MyDict& dict,
                                       const std::vector<EffectChoice>& sections) {
  const auto broken = [](std::string_view value) {
    return value.find_first_of("\r\n") != std::string_view::npos;
  };
  const auto problem = [](std::string_view what) {
    return std::string(what) + std::string(texts::kLineBreakInValue);
  };
  if (dict.IsAddFilterAsMediaObj != "1") {
    if (broken(dict.SrcPath))
      return problem(texts::kSourcePathWhere);
    if (format.positionAsTyped && broken(dict.SrcPosition))
      return problem(texts::kPlaybackPositionWhere);
    for (const DrawingValue& field : DrawingValues(dict))
      if (broken(field.value))
        return problem(texts::DrawingWhere(field.name));
  }
  for (const EffectChoice& section : sections)
    for (const auto& [name, value] : section.pairs)
      if (broken(value))
        return problem(texts::ParamWhere(section.name, name));
  return std::nullopt;
}

void CheckWritable(const ObjectFormat& format, const MyDict& dict) {
  // A line break is named as such, before the format says what it makes of the value.
  if (std::optional<std::string> broken = BrokenValue(format, dict, dict.Effect))
    throw std::runtime_error(*broken);
  if (std::optional<std::string> refusal = format.refusal(dict))
    throw std::runtime_error(*refusal);
}

std::string LeftOutNotice(const ObjectFormat& format, const std::vector<std::string>& leftOut) {
  std::vector<std::string_view> named;
  for (const std::string& item : leftOut) {
    bool seen = false;
    for (std::string_view earlier : named)
      seen = seen || earlier == item;
    if (!seen)
      named.push_back(item);
  }
  if (named.empty())
    return {};
  // One line, so that the headless converter reports it on one line of standard error.
  std::string text(format.leftOutIntro);
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (i > 0)
      text += "、";
    text += named[i];
  }
  return text;
}

}  // namespace sequora
