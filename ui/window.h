#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "conversion/console.h"
#include "conversion/overview.h"
#include "conversion/settings.h"
#include "effects/compose.h"
#include "service/editor.h"
#include "service/fields.h"
#include "ui/layout.h"
#include "ui/overview_view.h"

// The window's state and its handlers, free of any toolkit. A renderer creates the controls of
// Controls() and hands every event to the loop of ui/driver.h, which copies the controls into
// the state (BoundText, SetBoundCheck), runs the handler (Press, DropFiles), brings the effect
// rows up to date (UpdateShownRows, LayOutEffectRows), shows the state again (BoundText,
// BoundCheck, ShownText, IsEnabled) and moves the focus to state.focus. The renderer also
// repaints the picture from TimelinePicture of state.overview (ui/overview_view.h) and, on a
// drag of files, asks DropTargetOf, with the entry under the pointer, whether to accept.
// Dropped files never reach a control as text.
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
// The extension of a file type's files: ".exo" for "*.exo"; none for "*".
std::string_view ExtensionOf(const FileFilter& type);

// What a save dialog answers: the chosen path (empty when the user cancelled) and which of
// the offered file types was selected when they confirmed it, counted from 0.
struct SaveChoice {
  std::string path;
  std::size_t type = 0;
};

// The answer to a question that can also be cancelled.
enum class Answer { Yes, No, Cancel };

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
  // The save dialog offers types, the one numbered type (from 0) selected at the start, and
  // opens in dir with name typed (empty: none). It answers with the path as the user left it
  // and the type selected then; it neither completes the name nor asks before replacing a file:
  // ChooseFileToWrite does both, so that the question is about the file that will be written.
  std::function<SaveChoice(const std::string& title, std::span<const FileFilter> types,
                           const std::string& dir, const std::string& name, std::size_t type)>
      saveFile;
  // A question answered yes or no, "no" the default; true for yes.
  std::function<bool(const std::string& title, const std::string& text)> ask;
  // A question answered yes, no or cancel, "yes" the default.
  std::function<Answer(const std::string& title, const std::string& text)> askOrCancel;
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
  // rows even when the number of effects came out the same. Removing one effect counts too:
  // the rows after it take new numbers and are made anew.
  std::uint64_t rowClears = 0;
  // The object name of the control that should have the keyboard focus once a handler has
  // run (the first empty field a run needs, the next button after a removed effect); the
  // renderer moves the focus there and empties it.
  std::string focus;
  // Looked up relative to the working directory, as every start of the program does.
  std::filesystem::path configFile{"config.ini"};
  // The overview area: its text (texts::kOverviewHint at start), and the overview its picture
  // draws and whose frame rate このFPSを使う copies, which is nothing before a project was
  // looked at and when it could not be.
  std::string overviewText;
  std::optional<Overview> overview;
  // What overviewText was made of, so that it is made again when the running editor's frame
  // rate changes: nothing while it is the hint.
  struct OverviewMade {
    OverviewOf of = OverviewOf::Check;
    std::optional<std::string> failure;
    bool skipMuted = false;
  };
  std::optional<OverviewMade> overviewMade;
  // The running editor: how the program reaches it (empty where it cannot, and then nothing
  // of it is shown), what it showed when last looked at, and the line that says so.
  EditorLink editor;
  EditorLook editorSeen;
  EditorStatus editorStatus;
  // The FPS entry follows the rate of the editor's open project while it shows what the window
  // itself put there (at start the entry's first text, then the editor's rate); a rate typed by
  // hand, or REAPER's taken with このFPSを使う, stays until AviUtlのFPSを使う.
  std::string fpsFromEditor;
};

FieldValue& ValueOf(WindowState& state, Field field);
const FieldValue& ValueOf(const WindowState& state, Field field);

// The text a control shows and edits: its field's text, the effect chooser's text, or its
// part of an effect row. nullptr for labels, buttons, check boxes, the report and the picture.
std::string* BoundText(WindowState& state, const ControlSpec& control);
// The tick of a check box: its field's or its check row's. Nothing for other controls.
std::optional<bool> BoundCheck(const WindowState& state, const ControlSpec& control);
// Sets it; does nothing for other controls.
void SetBoundCheck(WindowState& state, const ControlSpec& control, bool ticked);
// The text a read-only control shows: the overview's, and the editor's line
// (kEditorStatusName, kEditorProjectName). nullptr for every other control.
const std::string* ShownText(const WindowState& state, const ControlSpec& control);
// Whether a control can be used now: このFPSを使う only while the overview knows the project's
// frame rate, AviUtlのFPSを使う while the running editor has a project open; every other
// control always.
bool IsEnabled(const WindowState& state, const ControlSpec& control);

// The browse buttons' rules: dialog, title, file types, start folder, the entry filled, and
// the key under which config.ini remembers the folder.
struct BrowseSpec {
  Handler handler;
  bool save;               // a save dialog, whose path SavedPath completes; else an open dialog
  std::string_view title;  // empty: the platform's own
  std::span<const FileFilter> types;  // an open dialog offers the first
  std::string MyDict::*startDir;
  Field entry;
  std::string_view configKey;  // empty: nothing remembered
};
std::span<const BrowseSpec> BrowseButtons();

// The path a save dialog's answer stands for, type being the one selected (from 0) among the
// types offered. A name that ends with the extension of one of them in any letter case, or
// that names an object file's format (FormatNamedBy), is kept whatever the type: out.EXO
// stays out.EXO. Any other name gets the extension of the type selected: movie becomes
// movie.object when the second of "*.exo" and "*.object" was selected, my.take my.take.exo
// when the first was.
std::string SavedPath(std::string path, std::span<const FileFilter> types, std::size_t type);

// A file to write, chosen in the save dialog: the name is completed (SavedPath) and, when that
// file exists, the user is asked whether to replace it; "no" opens the dialog again on the
// same folder, name and type. Empty when the user cancelled.
SaveChoice ChooseFileToWrite(const Dialogs& dialogs, const std::string& title,
                             std::span<const FileFilter> types, const std::string& dir);

// The handlers. A failure outside the user's reach ends one with the report on err and, but
// for a failed store in config.ini, an error box (texts::HandlerFailure). A browse handler
// puts the chosen path into its entry and, where it has a config key, uses the file's folder
// for its dialog from now on and stores it in config.ini; a chosen project is checked at once
// (as by Check, without moving the focus).
void RPPSelelctBtn(WindowState& state, const Dialogs& dialogs);
void EXOSaveBtn(WindowState& state, const Dialogs& dialogs);
void SelectSrc(WindowState& state, const Dialogs& dialogs);
void SelectEffConf(WindowState& state, const Dialogs& dialogs);
void SelectTextStyle(WindowState& state, const Dialogs& dialogs);
// "+": the effect named by effectChoice gets its rows (an "エラー" box for a name outside
// the catalogue).
void AddEffect(WindowState& state, const Dialogs& dialogs);
// "効果のクリア": no effect, no row.
void DelEffect(WindowState& state, const Dialogs& dialogs);
// The small button of an effect's caption row: that effect's rows go, the rows after it move
// up and take their numbers; the focus goes to the next such button (or the one before, or
// the effect chooser).
void RemoveEffect(WindowState& state, const Dialogs& dialogs, std::size_t effect);
// "実行": copies the fields into dict, then RunConversion. The boxes of the run are shown
// when it ends, each title and text once, with how many times it applied
// (texts::Repeated). When a field the run needs is empty, the focus goes to the first. The
// overview area then shows what was written, or why nothing was.
void Run(WindowState& state, const Dialogs& dialogs);
// "確認": copies the fields into dict as 実行 does and shows in the overview area what 実行
// would write, or why it would stop (CheckForWindow); nothing is written and no box shown.
// When a field the run needs is empty, the focus goes to the first.
void Check(WindowState& state, const Dialogs& dialogs);
// "このFPSを使う": the project's frame rate into the FPS entry (FrameRateText), then a check
// with it; nothing when the overview knows no rate.
void UseProjectFps(WindowState& state, const Dialogs& dialogs);

// "AviUtlのFPSを使う": looks at the running editor again and puts the frame rate of its open
// project into the FPS entry (FrameRateText), then checks with it as このFPSを使う does.
void UseEditorFps(WindowState& state, const Dialogs& dialogs);
// "AviUtlに送る": what would refuse the file (SendRefusal) is said first, with nothing
// written; an FPS entry that differs from the editor's rate is asked about (yes, the default:
// convert at the editor's rate; no: as typed; cancel: nothing). Then 実行, and the file written
// handed to the running editor at its edit cursor (SendToEditor). Instead of 実行's completion
// box, one box says how the sending went.
void SendToEditor(WindowState& state, const Dialogs& dialogs);
// What the window does when it starts and whenever it is activated: looks at the running
// editor, shows what it has open, puts its project's rate into FPS while FPS follows it
// (fpsFromEditor; the overview is checked again then) and, when its frame rate changed, makes
// the overview text again. Never a box: a failure goes to the console only.
void LookAtEditor(WindowState& state, const Dialogs& dialogs);

// Runs the handler of a button: a control of Controls() or of the effect rows.
// Handler::None does nothing.
void Press(const ControlSpec& button, WindowState& state, const Dialogs& dialogs);
// The same for the buttons of Controls(), by handler.
void Press(Handler handler, WindowState& state, const Dialogs& dialogs);

// Where dropped local files go. The entry under the pointer (over: its field), when it takes
// paths, gets the first file other than a project that one of its dialog's file types admits
// (the output entry an .exo or an .object); otherwise the project entry gets the first project
// (".rpp" in any letter case), wherever it was dropped. Nothing: the drop is refused.
struct DropTarget {
  Field entry;
  std::string path;
};
std::optional<DropTarget> DropTargetOf(std::span<const std::string> paths,
                                       std::optional<Field> over);
// A drop: the file counts as chosen in the entry's dialog (its folder is remembered, a project
// is checked). Returns whether it was taken.
bool DropFiles(WindowState& state, const Dialogs& dialogs, std::span<const std::string> paths,
               std::optional<Field> over);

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
