#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "effects/compose.h"
#include "ui/fields.h"
#include "ui/layout.h"

// The window's state and its handlers, free of any toolkit. A renderer:
//   1. creates the controls of Controls() and shows the values of a fresh WindowState;
//   2. on a button press copies every control's value into the state (BoundText,
//      SetBoundCheck), runs Press(handler, state, dialogs), brings its effect-row controls up
//      to date with UpdateShownRows and LayOutEffectRows, and shows the values again
//      (BoundText, BoundCheck) where they differ from what a control shows;
//   3. on a drop of files asks DroppedProjectFile whether to accept, and on the drop itself
//      copies the values in, calls DropFiles and shows them again, as for a button.
// A control's index in Controls() identifies it; the effect-row controls are identified by
// their group and their index in EffectGroupLayout::controls.
// The handlers talk to the user only through Dialogs, so tests run them without a display.
namespace sequora {

// A file type of a file dialog: "REAPERプロジェクトファイル" for "*.rpp".
struct FileFilter {
  std::string_view name;
  std::string_view pattern;
};

// The filter as one text, "name (pattern)", the form Qt's dialogs take.
std::string FilterText(const FileFilter& filter);

// What a save dialog answers: the chosen path (empty when the user cancelled) and which of
// the offered file types was selected when they confirmed it, counted from 0.
struct SaveChoice {
  std::string path;
  std::size_t type = 0;
};

// How the handlers reach the user. Every text is UTF-8. The program binds the boxes and
// dialogs to the platform's modal ones and the lines to the console; tests answer dialogs
// from a queue and record everything.
struct Dialogs {
  std::function<void(const std::string& title, const std::string& text)> showInfo;
  // Each returns the chosen path, or an empty text when the user cancelled. An empty title
  // leaves the platform's own.
  std::function<std::string(const std::string& title, const FileFilter& filter,
                            const std::string& dir)>
      openFile;
  std::function<SaveChoice(const std::string& title, std::span<const FileFilter> types,
                           const std::string& dir)>
      saveFile;
  // Console lines (diagnostics, and the reports of failed handlers).
  std::function<void(const std::string& text)> out;
  std::function<void(const std::string& text)> err;
};

// The boxes and lines of dialogs as the Console the conversion speaks to.
Console DialogsConsole(const Dialogs& dialogs);

// Everything the window shows, plus the program-wide settings its handlers write.
struct WindowState {
  explicit WindowState(MyDict& settings);

  // Program-wide: the dialogs' start folders, the effect list and its row counters, and the
  // settings that Run copies the window into.
  MyDict& dict;
  // The value of each field's control, indexed by Field.
  std::array<FieldValue, kFieldCount> values;
  // The effect chooser's text, at start the one of its control.
  std::string effectChoice;
  // The texts and ticks of the effect rows, in their numbering order. Their controls are
  // described by LayOutEffectRows(dict).
  EffectRows rows;
  // Counts the clearings of the effect rows, so that a renderer sees a clear followed by new
  // rows even when the number of effects came out the same.
  std::uint64_t rowClears = 0;
  // Looked up relative to the working directory, as every start of the program does.
  std::filesystem::path configFile{"config.ini"};
};

FieldValue& ValueOf(WindowState& state, Field field);
const FieldValue& ValueOf(const WindowState& state, Field field);

// The text a control shows and edits: its field's text, the effect chooser's text, or its
// part of an effect row. nullptr for labels, buttons and check boxes.
std::string* BoundText(WindowState& state, const ControlSpec& control);
// The tick of a check box: its field's or its check row's. Nothing for other controls.
std::optional<bool> BoundCheck(const WindowState& state, const ControlSpec& control);
// Sets it; does nothing for other controls.
void SetBoundCheck(WindowState& state, const ControlSpec& control, bool ticked);

// The browse buttons' rules: dialog, title, file types, start folder, the entry filled, the
// key under which config.ini remembers the folder, and the suffixes a saved path must end with.
struct BrowseSpec {
  Handler handler;
  bool save;               // a save dialog, else an open dialog
  std::string_view title;  // empty: the platform's own
  // The file types offered; an open dialog offers the first. A save dialog's chosen path gets
  // the suffix of the type selected when it does not end with it (case counts), unless it
  // names an AviUtl2 .object, whose name alone says what it holds.
  std::span<const FileFilter> types;
  std::string MyDict::*startDir;
  Field entry;
  std::string_view configKey;                  // empty: nothing remembered
  std::span<const std::string_view> suffixes;  // one per type; none for an open dialog
};
std::span<const BrowseSpec> BrowseButtons();

// The handlers. A failure outside the user's reach ends one with the report on err and, for
// the last three, an error box (texts::HandlerFailure).
void RPPSelelctBtn(WindowState& state, const Dialogs& dialogs);
void EXOSaveBtn(WindowState& state, const Dialogs& dialogs);
void SelectSrc(WindowState& state, const Dialogs& dialogs);
void SelectEffConf(WindowState& state, const Dialogs& dialogs);
// "+": the effect named by effectChoice gets its rows (an "エラー" box for a name outside
// the catalogue).
void AddEffect(WindowState& state, const Dialogs& dialogs);
// "効果のクリア": no effect, no row.
void DelEffect(WindowState& state, const Dialogs& dialogs);
// "実行": copies the fields into dict, then RunConversion.
void Run(WindowState& state, const Dialogs& dialogs);

// Runs the handler of a button; Handler::None does nothing.
void Press(Handler handler, WindowState& state, const Dialogs& dialogs);

// The project file among dropped local files: the first whose name ends in ".rpp" in any
// case. A renderer accepts the drag only when there is one.
std::optional<std::string> DroppedProjectFile(std::span<const std::string> paths);
// A drop anywhere on the window: the project file, if any, fills the project entry.
// Returns whether there was one.
bool DropFiles(WindowState& state, std::span<const std::string> paths);

// What a renderer has built of the effect rows; it keeps one and passes it to
// UpdateShownRows after every handler.
struct ShownRows {
  std::size_t groups = 0;
  std::uint64_t clears = 0;
};
// What to do to match the state: when removeAll, remove every row control first; then
// create the groups [firstNew, end) of LayOutEffectRows(state.dict). Updates shown.
struct RowsUpdate {
  bool removeAll = false;
  std::size_t firstNew = 0;
  std::size_t end = 0;
};
RowsUpdate UpdateShownRows(const WindowState& state, ShownRows& shown);

}  // namespace sequora
