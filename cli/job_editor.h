#pragma once

#include <optional>

#include "conversion/settings.h"
#include "service/editor.h"

// The running editor as one job sees it: looked at once, and its rate taken for "fps": "editor".
namespace sequora {

// The running editor, looked at once per job and only when the job needs it.
struct EditorSeenOnce {
  const EditorLink& link;
  std::optional<EditorLook> seen;
  const EditorLook& Look();
};

// "fps": "editor" becomes the exact rate of the running editor's project, written so that it
// reads back as the same number. Throws std::runtime_error saying why there is none.
void TakeEditorFps(MyDict& dict, EditorSeenOnce& editor);

}  // namespace sequora
