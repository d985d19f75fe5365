#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/messages.h"
#include "ui/layout.h"
#include "ui/window.h"

// The loop every window runs around a handler, written once for every toolkit: copy the
// controls into the state, let the handler work, bring the effect rows up to date, show the
// state again and move the focus. A renderer gives the few things only its toolkit can do
// (Renderer) and keeps its controls in a ShownControls; Control is its handle of one control.
namespace sequora {

template <typename Control>
struct RowGroup {
  std::vector<ControlSpec> specs;
  std::vector<Control> controls;  // one per spec
};

// The controls a window shows: one per Controls() entry, in its order, then the effect rows
// of LayOutEffectRows, group by group.
template <typename Control>
struct ShownControls {
  std::vector<Control> controls;
  std::vector<RowGroup<Control>> rowGroups;
  ShownRows rows;
};

// What only the toolkit can do. Each is called only for controls whose kind it fits.
template <typename Control>
struct Renderer {
  // The text of an entry, a chooser or the script box (line breaks as LF).
  std::function<std::string(Control)> text;
  std::function<bool(Control)> ticked;
  // Puts a text in and shows its start: a text set by the window, unlike a typed one, is read
  // from its beginning.
  std::function<void(Control, const ControlSpec&, const std::string&)> setText;
  std::function<void(Control, bool)> setTicked;
  std::function<void(Control, bool)> enable;
  std::function<void(Control)> repaint;
  // A control of the effect rows, wired to Press when it is a button.
  std::function<Control(const ControlSpec&)> createRowControl;
  // A row control goes; it may be the button whose click is running.
  std::function<void(Control)> destroyRowControl;
  // The rows changed: the window lays them out and takes the size its contents need (unless
  // maximised), smaller as well as larger.
  std::function<void()> rowsChanged;
  // inRows: the control is one of the effect rows, which the column scrolls into view.
  std::function<void(Control, bool inRows)> focus;
};

// Calls visit(spec, control, inRows) for every control of shown, a ShownControls.
template <typename Shown, typename Visit>
void ForEachControl(Shown& shown, Visit&& visit) {
  const std::vector<ControlSpec>& specs = Controls();
  for (std::size_t i = 0; i < shown.controls.size() && i < specs.size(); ++i)
    visit(specs[i], shown.controls[i], false);
  for (auto& group : shown.rowGroups)
    for (std::size_t i = 0; i < group.controls.size(); ++i)
      visit(group.specs[i], group.controls[i], true);
}

// Every control's value into the state.
template <typename Control>
void ReadControls(const Renderer<Control>& r, ShownControls<Control>& shown, WindowState& state) {
  ForEachControl(shown, [&](const ControlSpec& spec, Control control, bool) {
    if (spec.kind == ControlKind::CheckBox)
      SetBoundCheck(state, spec, r.ticked(control));
    else if (std::string* text = BoundText(state, spec))
      *text = r.text(control);
  });
}

// Removes and creates row controls until they match the state; true when any changed.
template <typename Control>
bool UpdateRowControls(const Renderer<Control>& r, ShownControls<Control>& shown,
                       const WindowState& state) {
  const RowsUpdate update = UpdateShownRows(state, shown.rows);
  if (update.removeAll) {
    for (RowGroup<Control>& group : shown.rowGroups)
      for (Control control : group.controls)
        r.destroyRowControl(control);
    shown.rowGroups.clear();
  }
  if (update.firstNew < update.end) {
    std::vector<EffectGroupLayout> layout = LayOutEffectRows(state.dict);
    for (std::size_t g = update.firstNew; g < update.end && g < layout.size(); ++g) {
      RowGroup<Control>& group = shown.rowGroups.emplace_back();
      group.specs = std::move(layout[g].controls);
      for (const ControlSpec& spec : group.specs)
        group.controls.push_back(r.createRowControl(spec));
    }
  }
  return update.removeAll || update.firstNew < update.end;
}

// The state into the controls, only where a control shows something else, so that a cursor
// stays put; then the focus where the state names it.
template <typename Control>
void ShowState(const Renderer<Control>& r, ShownControls<Control>& shown, WindowState& state) {
  const bool rowsChanged = UpdateRowControls(r, shown, state);
  ForEachControl(shown, [&](const ControlSpec& spec, Control control, bool) {
    r.enable(control, IsEnabled(state, spec));
    if (spec.kind == ControlKind::Picture) {
      r.repaint(control);
    } else if (const std::string* text = ShownText(state, spec)) {
      if (r.text(control) != *text)
        r.setText(control, spec, *text);
    } else if (const std::optional<bool> ticked = BoundCheck(state, spec)) {
      if (r.ticked(control) != *ticked)
        r.setTicked(control, *ticked);
    } else if (const std::string* bound = BoundText(state, spec)) {
      if (r.text(control) != *bound)
        r.setText(control, spec, *bound);
    }
  });
  if (rowsChanged)
    r.rowsChanged();
  if (state.focus.empty())
    return;
  const std::string name = std::exchange(state.focus, {});
  ForEachControl(shown, [&](const ControlSpec& spec, Control control, bool inRows) {
    if (spec.objectName == name)
      r.focus(control, inRows);
  });
}

// Runs a step of the window; a failure is reported as a failed handler's, so that the window
// never seems to do nothing and no exception reaches the toolkit's event loop.
template <typename Work>
void WindowStep(const Dialogs& dialogs, Work&& work) {
  std::string reason;
  try {
    std::forward<Work>(work)();
    return;
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = std::string(texts::kUnknownFailure);
  }
  try {
    dialogs.err(std::string(texts::kCannotUpdateWindow) + ": " + reason);
    dialogs.showInfo(std::string(texts::kErrorTitle),
                     texts::HandlerFailure(texts::kCannotUpdateWindow, reason));
  } catch (...) {
  }
}

// One event of the window, as a step: the controls into the state, work, the state into the
// controls.
template <typename Control, typename Work>
void Handle(const Renderer<Control>& r, ShownControls<Control>& shown, WindowState& state,
            const Dialogs& dialogs, Work&& work) {
  WindowStep(dialogs, [&] {
    ReadControls(r, shown, state);
    work();
    ShowState(r, shown, state);
  });
}

}  // namespace sequora
