#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/console.h"
#include "conversion/settings.h"

namespace sequora {

// The texts of one value row of the effect editor.
struct ValueRow {
  std::string start;
  std::string movement = "移動なし";
  std::string end;
  std::string setting;
};

// Every row of the effect editor, in creation order: value rows and check rows are
// numbered separately across all effects.
struct EffectRows {
  std::vector<ValueRow> values;
  std::vector<bool> checks;
};

// Rows as "+" creates them for an effect of the catalogue: defaults, "移動なし", unticked.
void AppendDefaultRows(EffectRows& rows, std::string_view effectName);

// The one bookkeeping of "+", shared by the window and the job reader: appends the effect to
// dict.Effect without pairs, its rows at their defaults, and counts them in EffCount,
// EffCount2 (3 captions), EffNum and EffCbNum. Returns false, changing nothing, for a name
// outside the catalogue.
bool AppendEffect(MyDict& dict, EffectRows& rows, std::string_view effectName);

// What "効果のクリア" does to the same records: no effect, no row, every counter 0.
void ClearEffects(MyDict& dict, EffectRows& rows);

// Takes one effect out of the same records: its entry in dict.Effect, its value and check rows
// (the rows after them move up and take their numbers) and its share of the counters. Returns
// false, changing nothing, for an index past the list.
bool EraseEffect(MyDict& dict, EffectRows& rows, std::size_t index);

// Replaces the pairs of every chosen effect in dict.Effect with values composed from the
// rows. Shows "注意" for every moving parameter whose movement has a code. Returns false
// after an "エラー" box when a moving parameter has no end text or a movement name is not
// in the table; the effects composed before it keep their new pairs.
bool ComposeEffects(MyDict& dict, const EffectRows& rows, const Console& console);

}  // namespace sequora
