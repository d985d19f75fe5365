#include "effects/compose.h"

#include <cstddef>
#include <string>

#include "effects/catalogue.h"

namespace sequora {

namespace {

constexpr const char* kNoMovement = "移動なし";
constexpr const char* kErrorTitle = "エラー";

// Shown for every moving parameter whose movement has a code: AviUtl drops the setting of an
// imported movement, so the user has to set it again after importing.
constexpr const char* kSettingNoticeTitle = "注意";
constexpr const char* kSettingNotice =
    "Aviutlの仕様（バグ）で設定の値は反映されません。インポート後設定してください\n"
    "v1.10 0.93rc除く";

std::string Quoted(std::string_view text) {
  return "「" + std::string(text) + "」";
}

}  // namespace

void AppendDefaultRows(EffectRows& rows, std::string_view effectName) {
  const EffectEntry* effect = FindEffect(effectName);
  // A name outside the catalogue gets no rows; composition stops at it with a message.
  if (effect == nullptr)
    return;
  for (const EffectParam& param : effect->params) {
    if (param.isCheck)
      rows.checks.push_back(false);
    else
      rows.values.push_back(ValueRow{std::string(param.defaultText), kNoMovement, "", ""});
  }
}

bool ComposeEffects(MyDict& dict, const EffectRows& rows, const Console& console) {
  // The window keeps EffCount equal to the length of the list; a record filled by other
  // means may leave it at 0 or overshoot, and then the list itself is the measure.
  std::size_t count = dict.Effect.size();
  if (dict.EffCount > 0 && static_cast<std::size_t>(dict.EffCount) < count)
    count = static_cast<std::size_t>(dict.EffCount);

  std::size_t valueRow = 0;
  std::size_t checkRow = 0;
  for (std::size_t i = 0; i < count; ++i) {
    EffectChoice& choice = dict.Effect[i];
    choice.pairs.clear();
    const EffectEntry* effect = FindEffect(choice.name);
    if (effect == nullptr) {
      console.showInfo(kErrorTitle, "効果" + Quoted(choice.name) + "は一覧にありません");
      return false;
    }
    for (const EffectParam& param : effect->params) {
      const std::string name(param.name);
      if (param.isCheck) {
        if (checkRow >= rows.checks.size()) {
          console.showInfo(kErrorTitle, "効果" + Quoted(choice.name) + "の" + Quoted(name) +
                                            "にあたるチェックボックスがありません");
          return false;
        }
        choice.pairs.emplace_back(name, FlagText(rows.checks[checkRow]));
        ++checkRow;
        continue;
      }
      if (valueRow >= rows.values.size()) {
        console.showInfo(kErrorTitle, "効果" + Quoted(choice.name) + "の" + Quoted(name) +
                                          "にあたる入力欄がありません");
        return false;
      }
      const ValueRow& row = rows.values[valueRow];
      ++valueRow;
      if (row.movement == kNoMovement) {
        choice.pairs.emplace_back(name, row.start);
        continue;
      }
      if (row.end.empty()) {
        console.showInfo(kErrorTitle, "値を入力して実行");
        return false;
      }
      const Movement* movement = FindMovement(row.movement);
      if (movement == nullptr) {
        console.showInfo(kErrorTitle, "移動方法" + Quoted(row.movement) + "は一覧にありません");
        return false;
      }
      std::string value = row.start + "," + row.end + "," + std::string(movement->code);
      // Without a code (the script movement) the value ends after the end text's comma.
      if (!movement->code.empty()) {
        console.showInfo(kSettingNoticeTitle, kSettingNotice);
        if (!row.setting.empty())
          value += "," + row.setting;
      }
      choice.pairs.emplace_back(name, std::move(value));
    }
  }
  return true;
}

}  // namespace sequora
