#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "conversion/settings.h"
#include "ui/driver.h"
#include "ui/layout.h"
#include "ui/window.h"

class QFrame;
class QGridLayout;
class QMimeData;
class QScrollArea;
class QWidget;

namespace sequora {

// Modal QMessageBox and QFileDialog (native ones where the platform has them); console lines
// on the process's standard streams.
Dialogs NativeDialogs(QWidget* parent);

// The Qt window: the controls of ui/layout.h on Qt layouts, showing a WindowState. It holds
// no rules of its own: a button copies the controls into the state, runs its handler and
// shows the state again.
struct MainWindow {
  explicit MainWindow(MyDict& settings) : state(settings) {}

  WindowState state;
  Dialogs dialogs;

  std::unique_ptr<QWidget> window;
  // One widget per control, the effect rows' included.
  ShownControls<QWidget*> shown;
  Renderer<QWidget*> renderer;

  // The right column: the effect rows live on rowsGrid, scrolled when taller than the screen.
  QScrollArea* rowsScroll = nullptr;
  QFrame* rowsFrame = nullptr;
  QGridLayout* rowsGrid = nullptr;
};

// Builds the window with its start texts and wires its buttons to the handlers. Dialogs are
// native and console lines go to the standard streams until replaced.
std::unique_ptr<MainWindow> CreateMainWindow(MyDict& dict);

// Shows the state in the controls (only where it differs, so a cursor stays put), brings the
// effect rows up to date (the window then takes the size they need) and moves the focus where
// the state says.
void ShowState(MainWindow& w);

// What a button press does: the controls into the state, the handler, ShowState.
void Press(MainWindow& w, Handler handler);
// The same for a button of the effect rows (or any control of Controls()).
void Press(MainWindow& w, const ControlSpec& button);

// The local files among dropped data, as UTF-8 paths.
std::vector<std::string> DroppedLocalFiles(const QMimeData* data);

}  // namespace sequora
