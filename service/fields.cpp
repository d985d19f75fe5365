/*
 * Keeps one compile-time table that ties each setting to its job key, label, help text and the
 * member that stores it. Lookup, initial values, storing and the help listing all read this table,
 * so a new setting needs a Field value and a row at the same position. A row's kind decides which
 * of its member pointers is set, and StoreField relies on that. The table is constant, so
 * references and pointers into it stay valid while the program runs.
 */
#include "service/fields.h"

#include <algorithm>
#include <array>

namespace sequora {

namespace {

using K = FieldKind;
using F = Field;

// FieldHelp merges neighbouring rows whose help is equal, so the six flags and the three options
// after them that use this text become one entry.
constexpr std::string_view kCheckHelp = "true/false  ウィンドウのチェックボックス (既定 false)";
constexpr std::string_view kDrawingHelp = "文字列  描画の値 (既定はウィンドウの初期値)";

// Fills the MyDict pointer and leaves the two WindowInputs pointers null, as the Text kind
// requires. The key serves as the object name too; rows where the two differ are written out in
// full.
constexpr SettingField Text(F field, std::string_view key, std::string_view caption,
                            std::string MyDict::*setting, std::string_view help,
                            bool jobPath = false) {
  return {field, key, key, caption, K::Text, setting, nullptr, nullptr, jobPath, help, true};
}
constexpr SettingField Flag(F field, std::string_view key, std::string_view caption,
                            std::string MyDict::*setting) {
  return {field, key, key, caption, K::Flag, setting, nullptr, nullptr, false, kCheckHelp, true};
}
// The one helper that sets a WindowInputs bool. Options that pass their own help text get a
// separate entry in the help listing.
constexpr SettingField Option(F field, std::string_view key, std::string_view caption,
                              bool WindowInputs::*option, bool inWindow = true,
                              std::string_view help = kCheckHelp) {
  return {field, key, key, caption, K::Option, nullptr, option, nullptr, false, help, inWindow};
}
constexpr SettingField Drawing(F field, std::string_view key, std::string_view caption,
                               std::string MyDict::*setting) {
  return Text(field, key, caption, setting, kDrawingHelp);
}

// clang-format off
constexpr std::array<SettingField, kFieldCount> kFields{{
    Text(F::RPPPath, "RPPPath", ".RPP : ", &MyDict::RPPPath,
         "文字列  REAPER プロジェクトファイル (必須)", true),
    Text(F::EXOPath, "EXOPath", ".EXO : ", &MyDict::EXOPath,
         "文字列  書き出すオブジェクトファイル (必須)。.object で終われば AviUtl2 用", true),
    Text(F::fps, "fps", "FPS : ", &MyDict::fps,
         "文字列  AviUtl プロジェクトのFPS (既定 \"60\", 必須。\"editor\": 起動中の AviUtl のFPS)"),
    // The source is written into the object file as typed, for AviUtl to find.
    Text(F::SrcPath, "SrcPath", "素材 : ", &MyDict::SrcPath,
         "文字列  素材のパス (そのまま書き込みます)"),
    Text(F::SrcPosition, "SrcPosition", "再生位置 : ", &MyDict::SrcPosition,
         "文字列  再生位置 (既定 \"1\")"),
    {F::Track, "Track", "Track", "トラック : ", K::Track, nullptr, nullptr, nullptr, false,
     "文字列  トラック番号を \",\" で区切ったもの (\"\" ならすべてのトラック)", true},
    Flag(F::IsAddFilterAsMediaObj, "IsAddFilterAsMediaObj", "フィルタのみを追加する",
         &MyDict::IsAddFilterAsMediaObj),
    Flag(F::IsAlpha, "IsAlpha", "アルファチャンネルを読み込む", &MyDict::IsAlpha),
    Flag(F::IsLoop, "IsLoop", "ループ再生", &MyDict::IsLoop),
    Flag(F::clipping, "clipping", "上のオブジェクトでクリッピング", &MyDict::clipping),
    Flag(F::IsFlipHEvenObj, "IsFlipHEvenObj", "左右反転", &MyDict::IsFlipHEvenObj),
    Flag(F::IsExSet, "IsExSet", "拡張描画", &MyDict::IsExSet),
    Option(F::PlaceAsImage, "PlaceAsImage", "画像として配置(β)", &WindowInputs::PlaceAsImage),
    Option(F::AlternateLayers, "AlternateLayers", "偶数番目Objを別レイヤ配置",
           &WindowInputs::AlternateLayers),
    Option(F::NoGap, "NoGap", "隙間なく配置", &WindowInputs::NoGap),
    Option(F::SkipMuted, "SkipMuted", "ミュートしたアイテムを除く", &WindowInputs::SkipMuted,
           true, "true/false  ミュートしたアイテムを除いて配置する (既定 false)"),
    Option(F::FollowItems, "FollowItems", "アイテムの再生位置と速度に合わせる",
           &WindowInputs::FollowItems, true,
           "true/false  テイクの再生位置・速度・逆再生に合わせる (既定 false。再生位置は整数)"),
    Option(F::ItemVideoFiles, "ItemVideoFiles", "アイテムの動画ファイルを使う",
           &WindowInputs::ItemVideoFiles, true,
           "true/false  テイクの動画・画像ファイルを素材にする (既定 false)"),
    Option(F::RegionTexts, "RegionTexts", "リージョン名を文字に", &WindowInputs::RegionTexts,
           true, "true/false  リージョンの名前をテキストオブジェクトにする (既定 false)"),
    Option(F::NoteTexts, "NoteTexts", "ノートを文字に", &WindowInputs::NoteTexts, true,
           "true/false  空アイテムのノートをテキストオブジェクトにする (既定 false)"),
    Option(F::TakeNameTexts, "TakeNameTexts", "テイク名を文字に", &WindowInputs::TakeNameTexts,
           true, "true/false  アクティブなテイクの名前をテキストオブジェクトにする (既定 false)"),
    {F::TextStyleFile, "TextStyleFile", "TextStyleFile", "文字の見本 ", K::InputText, nullptr,
     nullptr, &WindowInputs::TextStyleFile, true,
     "文字列  テキストオブジェクトの見本 (.exo/.exa/.object。既定は白い縁取り文字)", true},
    Drawing(F::X, "X", "X : ", &MyDict::X),
    Drawing(F::Y, "Y", "Y : ", &MyDict::Y),
    Drawing(F::Z, "Z", "Z : ", &MyDict::Z),
    Drawing(F::Size, "Size", "拡大率 : ", &MyDict::Size),
    Drawing(F::Alpha, "Alpha", "透明度 : ", &MyDict::Alpha),
    Drawing(F::Rotation, "Rotation", "回転 : ", &MyDict::Rotation),
    Drawing(F::XRotation, "XRotation", "X軸回転 : ", &MyDict::XRotation),
    Drawing(F::YRotation, "YRotation", "Y軸回転 : ", &MyDict::YRotation),
    Drawing(F::ZRotation, "ZRotation", "Z軸回転 : ", &MyDict::ZRotation),
    Drawing(F::XCenter, "XCenter", "X中心 : ", &MyDict::XCenter),
    Drawing(F::YCenter, "YCenter", "Y中心 : ", &MyDict::YCenter),
    Drawing(F::ZCenter, "ZCenter", "Z中心 : ", &MyDict::ZCenter),
    // The two whose job keys predate the object names.
    {F::EffectFile, "EffectFile", "EffectFilePath", "効果をファイルから読み込む ", K::InputText,
     nullptr, nullptr, &WindowInputs::EffectFilePath, true, "文字列  効果をファイルから読み込む",
     true},
    {F::Script, "Script", "ScriptText", "スクリプト制御 ", K::InputText, nullptr, nullptr,
     &WindowInputs::ScriptText, false, "文字列  スクリプト制御", true},
}};
// clang-format on

constexpr bool InFieldOrder() {
  // Also catches a forgotten row: the array has kFieldCount elements, so a missing row leaves a
  // zeroed one at the end, whose field is 0 and does not match its index.
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (static_cast<std::size_t>(kFields[i].field) != i)
      return false;
  return true;
}
static_assert(InFieldOrder(), "kFields is indexed by Field");

// Keys of a shared help line are wrapped before this column.
constexpr std::size_t kHelpWidth = 90;
// Column where the help text starts, both after a single key and on the line below a group of
// keys.
constexpr std::size_t kHelpKeyColumn = 17;

}  // namespace

std::span<const SettingField> SettingFields() {
  return kFields;
}

// Plain indexing without a range check; the static_assert above guarantees that the row found
// belongs to the field.
const SettingField& FieldInfo(Field field) {
  return kFields[static_cast<std::size_t>(field)];
}

// The match is exact, including case, and looks at job keys, not object names: "ScriptText" is
// found, "Script" is not.
const SettingField* FindFieldByKey(std::string_view key) {
  for (const SettingField& field : kFields)
    if (field.key == key)
      return &field;
  return nullptr;
}

// Tells which member of FieldValue counts: checked for these two kinds, text for the others.
bool IsCheck(const SettingField& field) {
  return field.kind == FieldKind::Flag || field.kind == FieldKind::Option;
}

FieldValue InitialValue(Field field) {
  const SettingField& info = FieldInfo(field);
  FieldValue value;
  // Flags also live in MyDict, but their stored text is not consulted: a box starts unticked.
  // Track and InputText fields start empty.
  if (info.kind == FieldKind::Text) {
    // Built on the first call and reused, since the defaults do not change.
    static const MyDict initial;
    value.text = initial.*info.setting;
  }
  return value;
}

void StoreField(const SettingField& field, const FieldValue& value, MyDict& dict,
                std::string& trackText, WindowInputs& inputs) {
  // The kind must agree with the pointer set in the row, because the other pointers are null and
  // must not be followed.
  switch (field.kind) {
    case FieldKind::Text:
      dict.*field.setting = value.text;
      break;
    case FieldKind::Flag:
      dict.*field.setting = FlagText(value.checked);
      break;
    case FieldKind::Option:
      inputs.*field.option = value.checked;
      break;
    case FieldKind::InputText:
      inputs.*field.input = value.text;
      break;
    case FieldKind::Track:
      // Copied unparsed; this is why the Track row has no member pointer at all.
      trackText = value.text;
      break;
  }
}

std::string FieldHelp() {
  std::string help;
  for (std::size_t i = 0; i < kFields.size();) {
    // Finds the end of the run of rows sharing one help text. Equal texts that are not neighbours
    // stay separate entries.
    std::size_t end = i + 1;
    while (end < kFields.size() && kFields[end].help == kFields[i].help)
      ++end;
    const auto quoted = [](const SettingField& f) { return "\"" + std::string(f.key) + "\""; };
    if (end == i + 1) {
      std::string line = "  " + quoted(kFields[i]);
      // Pads to the help column but keeps at least one space after a long key: "TextStyleFile"
      // with quotes and indent takes 17 characters, so its help starts after 18.
      line.resize(std::max(line.size() + 1, kHelpKeyColumn), ' ');
      help += line + std::string(kFields[i].help) + "\n";
    } else {
      std::string line = " ";
      for (std::size_t k = i; k < end; ++k) {
        // The comma is part of the piece, so a wrapped line ends with it and the width test counts
        // it.
        const std::string key = " " + quoted(kFields[k]) + (k + 1 < end ? "," : "");
        // Tested before appending, so a line may fill all 90 characters. In the check box group
        // the keys up to "IsExSet" take 88; "PlaceAsImage" would need 16 more and opens the next
        // line.
        if (line.size() + key.size() > kHelpWidth) {
          help += line + "\n";
          line = " ";
        }
        line += key;
      }
      help += line + "\n" + std::string(kHelpKeyColumn, ' ') + std::string(kFields[i].help) + "\n";
    }
    // Continues after the whole run; end is at least i + 1, so the loop moves forward even for a
    // single row.
    i = end;
  }
  return help;
}

}  // namespace sequora
