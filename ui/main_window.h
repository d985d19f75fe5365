#pragma once

#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "effects/compose.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace sequora {

// Message boxes and file dialogs of the window. The program binds them to QMessageBox and
// QFileDialog; tests answer them from a queue and record them.
struct Dialogs {
  std::function<void(const QString& title, const QString& text)> showInfo;
  // Each returns the chosen path, or an empty text when the user cancelled. An empty title
  // leaves the platform's own.
  std::function<QString(const QString& title, const QString& filter, const QString& dir)> openFile;
  std::function<QString(const QString& title, const QString& filter, const QString& dir)> saveFile;
};

// Modal QMessageBox and QFileDialog (native ones where the platform has them).
Dialogs NativeDialogs(QWidget* parent);

// The one window and everything its handlers touch. Widgets are owned by window; every widget
// has an objectName: the MyDict field it feeds, the window input it gives, or the handler its
// button runs.
struct MainWindow {
  explicit MainWindow(MyDict& settings) : dict(settings) {}

  MyDict& dict;
  Dialogs dialogs;
  // Console lines; the program binds them to the process's standard streams.
  std::function<void(const std::string&)> out;
  std::function<void(const std::string&)> err;
  // Looked up relative to the working directory, as every start of the program does.
  std::filesystem::path configFile{"config.ini"};

  std::unique_ptr<QWidget> window;

  QLineEdit* rppPath = nullptr;
  QLineEdit* exoPath = nullptr;
  QCheckBox* filterOnly = nullptr;
  QCheckBox* flipEven = nullptr;
  QCheckBox* alpha = nullptr;
  QCheckBox* loop = nullptr;
  QCheckBox* clipping = nullptr;
  QCheckBox* alternateLayers = nullptr;
  QCheckBox* extendedDrawing = nullptr;
  QCheckBox* noGap = nullptr;
  QCheckBox* placeAsImage = nullptr;
  QLineEdit* fps = nullptr;
  QLineEdit* srcPosition = nullptr;
  QLineEdit* track = nullptr;
  QLineEdit* srcPath = nullptr;
  QComboBox* effectChooser = nullptr;
  QLineEdit* effectFilePath = nullptr;
  QPlainTextEdit* scriptText = nullptr;
  // X, Y, Z, Size, Alpha, Rotation, XRotation ... ZCenter, in the order of the centre column.
  std::array<QLineEdit*, 12> drawing{};

  // The right column: the effect rows live on rowsGrid, scrolled when taller than the screen.
  QScrollArea* rowsScroll = nullptr;
  QFrame* rowsFrame = nullptr;
  QGridLayout* rowsGrid = nullptr;

  // Row widgets in creation order, one list per kind. Value rows index the entry and chooser
  // lists, check rows the check button list.
  std::vector<QLabel*> effectLabels;  // effect names and value parameter names
  std::vector<QLabel*> captions;
  std::vector<QLineEdit*> startEntries;
  std::vector<QComboBox*> movementChoosers;
  std::vector<QLineEdit*> endEntries;
  std::vector<QLineEdit*> settingEntries;
  std::vector<QCheckBox*> checkButtons;
};

// Builds the window with its start texts and wires its buttons to the handlers below.
// Dialogs are native and console lines go to the standard streams until replaced.
std::unique_ptr<MainWindow> CreateMainWindow(MyDict& dict);

// Button handlers.
void RPPSelelctBtn(MainWindow& w);
void EXOSaveBtn(MainWindow& w);
void SelectSrc(MainWindow& w);
void SelectEffConf(MainWindow& w);
void AddEffect(MainWindow& w);
void DelEffect(MainWindow& w);
void Run(MainWindow& w);

// The texts of the effect rows as the composition reads them.
EffectRows ReadEffectRows(const MainWindow& w);

// The project file among dropped data: the first local file whose name ends in ".rpp" in
// any case.
std::optional<QString> DroppedProjectFile(const QMimeData* data);

}  // namespace sequora
