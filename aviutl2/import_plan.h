#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion/console.h"
#include "conversion/settings.h"

// What the plug-in puts into AviUtl2 for one REAPER project, worked out before AviUtl2 is touched:
// the objects of the conversion (its text objects too) as aliases moved to the insertion point,
// the song's tempo as BPM grid steps and its markers as marks. No call of the host here, so that
// every refusal is known before the first change.
namespace sequora::aviutl2 {

// The dialog's answer: the conversion's settings (dict.fps is AviUtl2's scene rate, dict.EXOPath
// unused) and the two choices of the song's own time line.
struct ImportSettings {
  MyDict dict;
  std::string trackText;
  WindowInputs inputs;
  bool tempo = true;
  bool markers = true;
};

// A step of AviUtl2's BPM grid: from seconds (of the scene) on.
struct GridStep {
  double seconds = 0;
  double bpm = 0;
  int beats = 4;
};

struct Mark {
  int frame = 0;
  std::string memo;  // UTF-8
};

// One object as AviUtl2 creates it from an alias: the object's own text as the .object would
// hold it, numbered as the only object ("[0]", "[0.k]") with its layer= and frame= already
// where it goes, and that place again (layer and frames from 0, the end inclusive).
struct ObjectAlias {
  std::int64_t layer = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string text;
};

struct ImportPlan {
  // Each within AviUtl2's timeline: layers and frames from 0 up to INT_MAX, at least a frame long.
  std::vector<ObjectAlias> objects;
  std::vector<GridStep> grid;
  std::vector<Mark> marks;
  // What the "注意" box says afterwards, each once.
  std::vector<std::string> notices;
};

// The objects of the conversion of settings, taken one by one as they are made (each the text
// sequora-cli writes into an .object for the same settings, moved to layer and frame), the
// text objects of the words asked for on layers of their own after the media's, and, as asked,
// the song's tempo map and markers placed from frame on at fps frames a second. Nothing, after
// the console's "エラー" box, when the settings cannot be converted (an entry missing). Throws
// std::runtime_error with the user's message when the project cannot be read or converted, or
// an object would leave the timeline. A relative effect or style file is taken from the
// project's folder, as AviUtl2's own working folder means nothing to the user.
std::optional<ImportPlan> PlanImport(ImportSettings& settings, int layer, int frame, double fps,
                                     const Console& console);

}  // namespace sequora::aviutl2
