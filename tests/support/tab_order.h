#pragma once

#include <string>
#include <vector>

#include "conversion/settings.h"
#include "ui/layout.h"

namespace sequora::test {

// The Tab order that the layout describes, by object name, for a window whose effects are
// dict.Effect: the controls that take the focus in creation order, then those of the effect
// rows. このFPSを使う takes it only while it can be used (projectFps: a project with a rate),
// and so does AviUtlのFPSを使う (editorFps: an editor with a project open).
// Both renderers' suites hold their real order against this, not against a copied list.
inline std::vector<std::string> LayoutTabOrder(const MyDict& dict, bool projectFps,
                                               bool editorFps = false) {
  std::vector<std::string> order;
  for (const ControlSpec& control : Controls())
    if (control.tabStop && (projectFps || control.handler != Handler::UseProjectFps) &&
        (editorFps || control.handler != Handler::UseEditorFps))
      order.push_back(control.objectName);
  for (const EffectGroupLayout& group : LayOutEffectRows(dict))
    for (const ControlSpec& control : group.controls)
      if (control.tabStop)
        order.push_back(control.objectName);
  return order;
}

}  // namespace sequora::test
