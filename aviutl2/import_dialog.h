#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "aviutl2/import_plan.h"

// Sequora's options as a dialog over AviUtl2: the settings fields of the window (service/fields.h)
// less the project and object-file entries, with the frame rate shown from AviUtl2's scene and not
// editable, the insertion point in place of the output, and the song's tempo and markers.
namespace sequora::aviutl2 {

// What the dialog shows but does not ask.
struct DialogFacts {
  std::string project;  // UTF-8
  std::string fps;      // the scene's rate as the FPS entry would hold it
  int layer = 0;
  int frame = 0;
};

// Answers typed in and a button pressed without a user, for the stand-in host's tests: each
// value by job key ("tempo" and "markers" for the two choices; check boxes "1" or "0"), then 挿入
// (ok) or キャンセル, after holdMilliseconds.
struct DialogScript {
  std::vector<std::pair<std::string, std::string>> values;
  bool ok = true;
  unsigned holdMilliseconds = 0;
};

// Shows the dialog modal to owner (which it disables meanwhile) with the values of settings;
// true, with settings holding what the user left, when 挿入 was pressed; false for キャンセル or
// the window closed. Throws std::runtime_error when the dialog cannot be made.
bool AskImportSettings(HWND owner, const DialogFacts& facts, ImportSettings& settings,
                       const DialogScript* script);

}  // namespace sequora::aviutl2
