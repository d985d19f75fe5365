#include "effects/compose.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "conversion/messages.h"
#include "effects/catalogue.h"

namespace sequora {

namespace {

constexpr const char* kNoMovement = "移動なし";
void ShowError(const Console& console, const std::string& text) {
  console.showInfo(std::string(texts::kErrorTitle), text);
}

using texts::Quoted;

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

bool AppendEffect(MyDict& dict, EffectRows& rows, std::string_view effectName) {
  const EffectEntry* effect = FindEffect(effectName);
  if (effect == nullptr)
    return false;
  const std::size_t values = rows.values.size();
  const std::size_t checks = rows.checks.size();
  AppendDefaultRows(rows, effectName);
  dict.Effect.push_back(EffectChoice{std::string(effectName), {}});
  dict.EffCount += 1;
  dict.EffCount2 += 3;
  dict.EffNum += static_cast<int>(rows.values.size() - values);
  dict.EffCbNum += static_cast<int>(rows.checks.size() - checks);
  return true;
}

void ClearEffects(MyDict& dict, EffectRows& rows) {
  rows.values.clear();
  rows.checks.clear();
  dict.Effect.clear();
  dict.EffCount = 0;
  dict.EffCount2 = 0;
  dict.EffNum = 0;
  dict.EffCbNum = 0;
}

bool EraseEffect(MyDict& dict, EffectRows& rows, std::size_t index) {
  if (index >= dict.Effect.size())
    return false;
  // The rows of the effects before it: they are numbered in the order of the list.
  std::size_t firstValue = 0;
  std::size_t firstCheck = 0;
  const auto countRows = [](std::string_view name, std::size_t& values, std::size_t& checks) {
    if (const EffectEntry* effect = FindEffect(name))
      for (const EffectParam& param : effect->params)
        ++(param.isCheck ? checks : values);
  };
  for (std::size_t i = 0; i < index; ++i)
    countRows(dict.Effect[i].name, firstValue, firstCheck);
  std::size_t values = 0;
  std::size_t checks = 0;
  countRows(dict.Effect[index].name, values, checks);
  // Rows filled by other means may be fewer than the catalogue says.
  const auto erase = [](auto& list, std::size_t first, std::size_t count) {
    first = std::min(first, list.size());
    count = std::min(count, list.size() - first);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(first),
               list.begin() + static_cast<std::ptrdiff_t>(first + count));
    return count;
  };
  values = erase(rows.values, firstValue, values);
  checks = erase(rows.checks, firstCheck, checks);
  dict.Effect.erase(dict.Effect.begin() + static_cast<std::ptrdiff_t>(index));
  dict.EffCount = std::max(dict.EffCount - 1, 0);
  dict.EffCount2 = std::max(dict.EffCount2 - 3, 0);
  dict.EffNum = std::max(dict.EffNum - static_cast<int>(values), 0);
  dict.EffCbNum = std::max(dict.EffCbNum - static_cast<int>(checks), 0);
  return true;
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
      ShowError(console, "効果" + Quoted(choice.name) + "は一覧にありません");
      return false;
    }
    for (const EffectParam& param : effect->params) {
      const std::string name(param.name);
      if (param.isCheck) {
        if (checkRow >= rows.checks.size()) {
          ShowError(console, "効果" + Quoted(choice.name) + "の" + Quoted(name) +
                                 "にあたるチェックボックスがありません");
          return false;
        }
        choice.pairs.emplace_back(name, FlagText(rows.checks[checkRow]));
        ++checkRow;
        continue;
      }
      if (valueRow >= rows.values.size()) {
        ShowError(console, "効果" + Quoted(choice.name) + "の" + Quoted(name) +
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
        ShowError(console, std::string(texts::kFillIn));
        return false;
      }
      const Movement* movement = FindMovement(row.movement);
      if (movement == nullptr) {
        ShowError(console, "移動方法" + Quoted(row.movement) + "は一覧にありません");
        return false;
      }
      std::string value = row.start + "," + row.end + "," + std::string(movement->code);
      // Without a code (the script movement) the value ends after the end text's comma.
      if (!movement->code.empty()) {
        console.showInfo(std::string(texts::kNoticeTitle), std::string(texts::kSettingNotice));
        if (!row.setting.empty())
          value += "," + row.setting;
      }
      choice.pairs.emplace_back(name, std::move(value));
    }
  }
  return true;
}

}  // namespace sequora
