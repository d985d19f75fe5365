#include "ui/window.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/ascii.h"
#include "conversion/failure.h"
#include "conversion/messages.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "effects/catalogue.h"
#include "service/config_ini.h"
#include "service/run.h"
#include "ui/overview_view.h"
#include "ui/window_texts.h"

namespace sequora {

namespace {

// clang-format off
constexpr FileFilter kProjectTypes[] = {{texts::kProjectFileType, "*.rpp"}};
// The format follows the name: each format's record names its file type, the .exo's first.
const std::vector<FileFilter> kObjectTypes = [] {
  std::vector<FileFilter> types;
  for (const ObjectFormat* format : ObjectFormats())
    types.push_back({format->fileType, format->filePattern});
  return types;
}();
constexpr FileFilter kSourceTypes[] = {{texts::kVideoFileType, "*"}};
constexpr FileFilter kAnyTypes[] = {{texts::kAnyFileType, "*"}};

const std::array<BrowseSpec, 5> kBrowseButtons{{
    {Handler::RPPSelelctBtn, false, "", kProjectTypes, &MyDict::RPPLastDir, Field::RPPPath,
     "RPPDir"},
    {Handler::EXOSaveBtn, true, texts::kSaveObjectsCaption, kObjectTypes, &MyDict::EXOLastDir,
     Field::EXOPath, "EXODir"},
    {Handler::SelectSrc, false, "", kSourceTypes, &MyDict::SrcLastDir, Field::SrcPath, "SrcDir"},
    // The effect file is looked for next to the object files.
    {Handler::SelectEffConf, false, "", kAnyTypes, &MyDict::EXOLastDir, Field::EffectFile, ""},
    // The style is an object file (.exo, .exa, .object), looked for next to the others.
    {Handler::SelectTextStyle, false, "", kAnyTypes, &MyDict::EXOLastDir, Field::TextStyleFile,
     ""},
}};
// clang-format on

// Every handler of a button, once: its enumerator, the name the console reports it by, and
// its work. The remove button of an effect row is the row's to run (Press(button, ...)).
struct HandlerEntry {
  Handler handler;
  std::string_view name;
  void (*run)(WindowState&, const Dialogs&);
};
// Defined below, where the handlers are.
extern const HandlerEntry kHandlers[];
extern const std::size_t kHandlerCount;

const HandlerEntry* HandlerOf(Handler handler) {
  for (std::size_t i = 0; i < kHandlerCount; ++i)
    if (kHandlers[i].handler == handler)
      return &kHandlers[i];
  return nullptr;
}

std::string_view HandlerName(Handler handler) {
  const HandlerEntry* entry = HandlerOf(handler);
  return entry != nullptr ? entry->name : std::string_view();
}

// A failure outside the user's reach ends a handler: the console gets the report and the user
// a box, so that pressing a button never seems to do nothing. failure says in Japanese what
// could not be done; showBox is off where the console report is all the user expects.
struct Failure {
  Handler handler;
  std::string_view failure;
  bool showBox;
};

void ReportFailure(const Dialogs& dialogs, const Failure& f, const std::string& what) {
  dialogs.err(std::string(HandlerName(f.handler)) + ": " + std::string(f.failure) + ": " + what);
  if (f.showBox)
    dialogs.showInfo(std::string(texts::kErrorTitle), texts::HandlerFailure(f.failure, what));
}

template <typename Work>
void Guarded(const Dialogs& dialogs, const Failure& f, Work&& work) {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception& e) {
    ReportFailure(dialogs, f, FailureText(e));
  } catch (...) {
    ReportFailure(dialogs, f, std::string(texts::kUnknownFailure));
  }
}

const BrowseSpec& BrowseOf(Handler handler) {
  for (const BrowseSpec& spec : kBrowseButtons)
    if (spec.handler == handler)
      return spec;
  return kBrowseButtons.front();
}

// Whether a file type of a dialog admits the path: "*" every path, "*.ext" a name ending so in
// any letter case.
bool Admits(const FileFilter& type, std::string_view path) {
  const std::string_view extension = ExtensionOf(type);
  return type.pattern == "*" || (!extension.empty() && EndsWithIgnoringAsciiCase(path, extension));
}

bool AdmitsAny(std::span<const FileFilter> types, std::string_view path) {
  return std::ranges::any_of(types, [path](const FileFilter& type) { return Admits(type, path); });
}

// The fields copied where 実行 puts them: into dict, the track entry's text and the inputs.
void CopyFields(WindowState& state, std::string& trackText, WindowInputs& inputs) {
  for (const SettingField& field : SettingFields())
    StoreField(field, ValueOf(state, field.field), state.dict, trackText, inputs);
}

// The control a user must fill before the run can start, in the order the run checks: the
// project, the object file and the frame rate, then the end of the first moving parameter
// without one. Empty when every one is filled.
std::string FirstEmptyRequired(const WindowState& state) {
  for (const Field field : {Field::RPPPath, Field::EXOPath, Field::fps})
    if (ValueOf(state, field).text.empty())
      return std::string(FieldInfo(field).objectName);
  const std::string_view still = XDict().front().name;
  for (const EffectGroupLayout& group : LayOutEffectRows(state.dict)) {
    for (const ControlSpec& control : group.controls) {
      if (control.part != RowPart::End || control.rowIndex >= state.rows.values.size())
        continue;
      const ValueRow& row = state.rows.values[control.rowIndex];
      if (row.movement != still && row.end.empty())
        return control.objectName;
    }
  }
  return {};
}

// The overview text from what it is made of: the overview, the FPS entry it was made with, and
// the running editor's frame rate.
void RemakeOverviewText(WindowState& state) {
  if (!state.overviewMade)
    return;
  const WindowState::OverviewMade& made = *state.overviewMade;
  std::optional<EditorRate> editor;
  if (const std::optional<double> fps = EditorProjectFps(state.editorSeen))
    editor = EditorRate{EditorName(EditorOf(state.editorSeen.block)), *fps};
  state.overviewText = OverviewText(made.of, state.overview ? &*state.overview : nullptr,
                                    made.failure, made.skipMuted, editor);
}

void MakeOverviewText(WindowState& state, OverviewOf of, std::optional<std::string> failure,
                      bool skipMuted) {
  state.overviewMade = WindowState::OverviewMade{of, std::move(failure), skipMuted};
  RemakeOverviewText(state);
}

// What the overview area shows of a check: asked for by 確認, the reason a run would stop and
// the focus on what is missing; else (a project just chosen, a frame rate taken) the overview,
// with a missing entry named only when there is no overview to show.
void ShowCheck(WindowState& state, bool asked) {
  std::string trackText;
  WindowInputs inputs;
  CopyFields(state, trackText, inputs);
  CheckOutcome outcome = CheckForWindow(state.dict, trackText, state.rows, inputs);
  const bool missing = outcome.failure == texts::kFillIn;
  if (!asked && missing && outcome.overview)
    outcome.failure.reset();
  state.overview = std::move(outcome.overview);
  MakeOverviewText(state, OverviewOf::Check, std::move(outcome.failure), inputs.SkipMuted);
  if (asked && missing)
    state.focus = FirstEmptyRequired(state);
}

// What the editor showed when looked at: its line; its project's rate in FPS while FPS follows
// it, checked again as AviUtlのFPSを使う does; else the overview's warning when its rate changed.
void SeeEditor(WindowState& state, EditorLook look) {
  const std::optional<double> before = EditorProjectFps(state.editorSeen);
  state.editorSeen = std::move(look);
  state.editorStatus = EditorStatusOf(state.editorSeen);
  const std::optional<double> now = EditorProjectFps(state.editorSeen);
  std::string& fps = ValueOf(state, Field::fps).text;
  if (now && fps == state.fpsFromEditor && fps != FrameRateText(*now)) {
    fps = state.fpsFromEditor = FrameRateText(*now);
    if (state.overviewMade)
      ShowCheck(state, false);
    else
      RemakeOverviewText(state);
    return;
  }
  if (now != before)
    RemakeOverviewText(state);
}

// A path as chosen in the dialog of spec: it fills the entry, and where the folder is
// remembered, the dialog opens there from now on and config.ini keeps it. A failure to
// store is reported and changes nothing else. A project is checked at once.
void Choose(const BrowseSpec& spec, std::string path, WindowState& state, const Dialogs& dialogs) {
  ValueOf(state, spec.entry).text = path;
  if (!spec.configKey.empty()) {
    state.dict.*spec.startDir = DirectoryPart(path);
    Guarded(dialogs, {spec.handler, texts::kCannotRemember, false},
            [&] { WriteConf(state.configFile, spec.configKey, path); });
  }
  if (spec.entry == Field::RPPPath)
    Guarded(dialogs, {spec.handler, texts::kCannotCheck, true}, [&] { ShowCheck(state, false); });
}

// A cancelled dialog leaves the entry and the folder alone.
void Browse(Handler handler, WindowState& state, const Dialogs& dialogs) {
  const BrowseSpec& spec = BrowseOf(handler);
  const std::string title(spec.title);
  const std::string& dir = state.dict.*spec.startDir;
  std::string path;
  if (spec.save) {
    path = ChooseFileToWrite(dialogs, title, spec.types, dir).path;
  } else {
    path = dialogs.openFile(title, spec.types.front(), dir);
  }
  if (!path.empty())
    Choose(spec, std::move(path), state, dialogs);
}

// The boxes of one run, each title and text once, in the order they first came.
struct Box {
  std::string title;
  std::string text;
  std::size_t times = 1;
};

void Collect(std::vector<Box>& boxes, const std::string& title, const std::string& text) {
  for (Box& box : boxes) {
    if (box.title == title && box.text == text) {
      ++box.times;
      return;
    }
  }
  boxes.push_back({title, text});
}

void ShowBoxes(const Dialogs& dialogs, std::vector<Box>& boxes) {
  std::vector<Box> shown;
  shown.swap(boxes);
  for (const Box& box : shown)
    dialogs.showInfo(box.title, box.times > 1 ? texts::Repeated(box.text, box.times) : box.text);
}

// The button that removes effect k, by object name.
std::string RemoveButtonOf(const MyDict& dict, std::size_t k) {
  const std::vector<EffectGroupLayout> groups = LayOutEffectRows(dict);
  if (k < groups.size())
    for (const ControlSpec& control : groups[k].controls)
      if (control.handler == Handler::RemoveEffect)
        return control.objectName;
  return {};
}

}  // namespace

std::string FilterText(const FileFilter& filter) {
  return std::string(filter.name) + " (" + std::string(filter.pattern) + ")";
}

Console DialogsConsole(const Dialogs& dialogs) {
  Console console;
  console.showInfo = dialogs.showInfo;
  console.out = dialogs.out;
  console.err = dialogs.err;
  return console;
}

WindowState::WindowState(MyDict& settings) : dict(settings), overviewText(texts::kOverviewHint) {
  for (const SettingField& field : SettingFields())
    values[static_cast<std::size_t>(field.field)] = InitialValue(field.field);
  if (const ControlSpec* chooser = FindControl("effectChooser"))
    effectChoice = chooser->text;
  fpsFromEditor = ValueOf(*this, Field::fps).text;
}

FieldValue& ValueOf(WindowState& state, Field field) {
  return state.values[static_cast<std::size_t>(field)];
}

const FieldValue& ValueOf(const WindowState& state, Field field) {
  return state.values[static_cast<std::size_t>(field)];
}

std::string* BoundText(WindowState& state, const ControlSpec& control) {
  if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::Label ||
      control.kind == ControlKind::Button || control.kind == ControlKind::Report ||
      control.kind == ControlKind::Picture)
    return nullptr;
  if (control.field)
    return &ValueOf(state, *control.field).text;
  if (control.choices == Choices::Effects)
    return &state.effectChoice;
  auto& values = state.rows.values;
  if (control.rowIndex >= values.size())
    return nullptr;
  ValueRow& row = values[control.rowIndex];
  switch (control.part) {
    case RowPart::Start:
      return &row.start;
    case RowPart::Movement:
      return &row.movement;
    case RowPart::End:
      return &row.end;
    case RowPart::Setting:
      return &row.setting;
    case RowPart::None:
    case RowPart::Check:
      break;
  }
  return nullptr;
}

std::optional<bool> BoundCheck(const WindowState& state, const ControlSpec& control) {
  if (control.kind != ControlKind::CheckBox)
    return std::nullopt;
  if (control.field)
    return ValueOf(state, *control.field).checked;
  if (control.part == RowPart::Check && control.rowIndex < state.rows.checks.size())
    return state.rows.checks[control.rowIndex];
  return std::nullopt;
}

void SetBoundCheck(WindowState& state, const ControlSpec& control, bool ticked) {
  if (control.kind != ControlKind::CheckBox)
    return;
  if (control.field)
    ValueOf(state, *control.field).checked = ticked;
  else if (control.part == RowPart::Check && control.rowIndex < state.rows.checks.size())
    state.rows.checks[control.rowIndex] = ticked;
}

const std::string* ShownText(const WindowState& state, const ControlSpec& control) {
  if (control.kind == ControlKind::Report)
    return &state.overviewText;
  if (control.kind == ControlKind::Label && control.objectName == kEditorStatusName)
    return &state.editorStatus.editor;
  if (control.kind == ControlKind::Label && control.objectName == kEditorProjectName)
    return &state.editorStatus.project;
  return nullptr;
}

bool IsEnabled(const WindowState& state, const ControlSpec& control) {
  if (control.handler == Handler::UseProjectFps)
    return state.overview && state.overview->projectFps;
  if (control.handler == Handler::UseEditorFps)
    return EditorProjectFps(state.editorSeen).has_value();
  return true;
}

std::span<const BrowseSpec> BrowseButtons() {
  return kBrowseButtons;
}

std::string_view ExtensionOf(const FileFilter& type) {
  return type.pattern.starts_with("*.") ? type.pattern.substr(1) : std::string_view{};
}

std::string SavedPath(std::string path, std::span<const FileFilter> types, std::size_t type) {
  if (types.empty() || AdmitsAny(types, path) || FormatNamedBy(path) != nullptr)
    return path;
  path += ExtensionOf(types[type < types.size() ? type : 0]);
  return path;
}

SaveChoice ChooseFileToWrite(const Dialogs& dialogs, const std::string& title,
                             std::span<const FileFilter> types, const std::string& dir) {
  std::string folder = dir;
  std::string name;
  std::size_t type = 0;
  for (;;) {
    SaveChoice choice = dialogs.saveFile(title, types, folder, name, type);
    if (choice.path.empty())
      return {};
    choice.path = SavedPath(std::move(choice.path), types, choice.type);
    const std::filesystem::path chosen = PathFromUtf8(choice.path);
    std::error_code ec;
    if (!std::filesystem::exists(chosen, ec))
      return choice;
    // Named as the platform writes paths, as its own dialogs would.
    if (dialogs.ask(title, texts::ReplaceExisting(
                               PathToUtf8(std::filesystem::path(chosen).make_preferred()))))
      return choice;
    folder = PathToUtf8(chosen.parent_path());
    name = PathToUtf8(chosen.filename());
    type = choice.type;
  }
}

void RPPSelelctBtn(WindowState& state, const Dialogs& dialogs) {
  Browse(Handler::RPPSelelctBtn, state, dialogs);
}

void EXOSaveBtn(WindowState& state, const Dialogs& dialogs) {
  Browse(Handler::EXOSaveBtn, state, dialogs);
}

void SelectSrc(WindowState& state, const Dialogs& dialogs) {
  Browse(Handler::SelectSrc, state, dialogs);
}

void SelectEffConf(WindowState& state, const Dialogs& dialogs) {
  Browse(Handler::SelectEffConf, state, dialogs);
}

void SelectTextStyle(WindowState& state, const Dialogs& dialogs) {
  Browse(Handler::SelectTextStyle, state, dialogs);
}

void AddEffect(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::AddEffect, texts::kCannotAddEffect, true}, [&] {
    if (!AppendEffect(state.dict, state.rows, state.effectChoice))
      dialogs.showInfo(std::string(texts::kErrorTitle), texts::NotAddable(state.effectChoice));
  });
}

void DelEffect(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::DelEffect, texts::kCannotClearEffects, true}, [&] {
    ClearEffects(state.dict, state.rows);
    ++state.rowClears;
  });
}

void RemoveEffect(WindowState& state, const Dialogs& dialogs, std::size_t effect) {
  Guarded(dialogs, {Handler::RemoveEffect, texts::kCannotRemoveEffect, true}, [&] {
    if (!EraseEffect(state.dict, state.rows, effect))
      return;
    ++state.rowClears;
    const std::size_t left = state.dict.Effect.size();
    state.focus = left == 0 ? std::string("effectChooser")
                            : RemoveButtonOf(state.dict, std::min(effect, left - 1));
  });
}

namespace {

// 実行's work, for 実行 and AviUtlに送る: true when the object file was written. sending
// leaves out the completion box, whose place the sending's own box takes.
bool Convert(WindowState& state, const Dialogs& dialogs, bool sending) {
  std::string trackText;
  WindowInputs inputs;
  CopyFields(state, trackText, inputs);
  // A box per bad line of the effect file and per object, or per moving parameter, would
  // keep the user clicking: the run's boxes wait for its end and come once each.
  std::vector<Box> boxes;
  Console console = DialogsConsole(dialogs);
  console.showInfo = [&boxes](const std::string& title, const std::string& text) {
    Collect(boxes, title, text);
  };
  const auto showWritten = [&](const Overview* written, std::optional<std::string> failure) {
    state.overview.reset();
    if (written)
      state.overview = *written;
    MakeOverviewText(state, OverviewOf::Written, std::move(failure), inputs.SkipMuted);
  };
  Overview written;
  bool wrote = false;
  try {
    wrote = RunConversion(state.dict, trackText, state.rows, inputs, console, {}, &written);
  } catch (const std::exception& e) {
    showWritten(nullptr, FailureText(e));
    ShowBoxes(dialogs, boxes);
    throw;
  } catch (...) {
    showWritten(nullptr, std::string(texts::kUnknownFailure));
    ShowBoxes(dialogs, boxes);
    throw;
  }
  if (wrote) {
    showWritten(&written, std::nullopt);
  } else {
    // A check stopped the run: its error box says why.
    const auto stop = std::ranges::find(boxes, texts::kErrorTitle, &Box::title);
    showWritten(nullptr, stop != boxes.end() ? stop->text : std::string(texts::kUnknownFailure));
  }
  const bool missing = std::ranges::any_of(boxes, [](const Box& box) {
    return box.title == texts::kErrorTitle && box.text == texts::kFillIn;
  });
  if (sending)
    std::erase_if(boxes, [](const Box& box) {
      return box.title == texts::kDoneTitle && box.text == texts::kDone;
    });
  ShowBoxes(dialogs, boxes);
  if (missing)
    state.focus = FirstEmptyRequired(state);
  return wrote;
}

}  // namespace

void Run(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::Run, texts::kCannotConvert, true},
          [&] { Convert(state, dialogs, false); });
}

void Check(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::Check, texts::kCannotCheck, true}, [&] { ShowCheck(state, true); });
}

void UseProjectFps(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::UseProjectFps, texts::kCannotCheck, true}, [&] {
    if (!state.overview || !state.overview->projectFps)
      return;
    ValueOf(state, Field::fps).text = FrameRateText(*state.overview->projectFps);
    ShowCheck(state, false);
  });
}

void UseEditorFps(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::UseEditorFps, texts::kCannotCheck, true}, [&] {
    if (CanReachEditor(state.editor))
      SeeEditor(state, state.editor.look());
    const std::optional<double> fps = EditorProjectFps(state.editorSeen);
    if (!fps)
      return;
    ValueOf(state, Field::fps).text = state.fpsFromEditor = FrameRateText(*fps);
    ShowCheck(state, false);
  });
}

void SendToEditor(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::SendToEditor, texts::kCannotSend, true}, [&] {
    // A send that would be refused is refused before anything is written, and before any box
    // of the conversion's own.
    SeeEditor(state, CanReachEditor(state.editor) ? state.editor.look() : EditorLook{});
    if (const std::optional<SendReport> refusal =
            SendRefusal(state.editorSeen, ValueOf(state, Field::EXOPath).text)) {
      dialogs.showInfo(std::string(texts::kErrorTitle), refusal->text);
      return;
    }
    std::string& fps = ValueOf(state, Field::fps).text;
    if (const std::optional<double> editorFps =
            FpsDiffersFromEditor(state.editorSeen, ReadFrameRate(fps))) {
      const std::string rate = FrameRateText(*editorFps);
      const std::string_view editor = EditorName(EditorOf(state.editorSeen.block));
      switch (dialogs.askOrCancel(std::string(texts::kSentTitle),
                                  texts::SendAtWhichFps(fps, editor, rate))) {
        case Answer::Yes:
          fps = state.fpsFromEditor = rate;
          break;
        case Answer::No:
          break;
        case Answer::Cancel:
          return;
      }
    }
    if (!Convert(state, dialogs, true))
      return;
    const SendReport report = sequora::SendToEditor(state.editor, state.dict.EXOPath);
    SeeEditor(state, report.seen);
    dialogs.showInfo(
        std::string(report.outcome == SendOutcome::Sent ? texts::kSentTitle : texts::kErrorTitle),
        report.text);
  });
}

void LookAtEditor(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::LookAtEditor, texts::kCannotLookAtEditor, false}, [&] {
    if (CanReachEditor(state.editor))
      SeeEditor(state, state.editor.look());
  });
}

void Press(const ControlSpec& button, WindowState& state, const Dialogs& dialogs) {
  if (button.handler == Handler::RemoveEffect)
    RemoveEffect(state, dialogs, button.rowIndex);
  else
    Press(button.handler, state, dialogs);
}

void Press(Handler handler, WindowState& state, const Dialogs& dialogs) {
  if (const HandlerEntry* entry = HandlerOf(handler); entry != nullptr && entry->run != nullptr)
    entry->run(state, dialogs);
}

namespace {

// clang-format off
const HandlerEntry kHandlers[] = {
    {Handler::RPPSelelctBtn, "RPPSelelctBtn", RPPSelelctBtn},
    {Handler::EXOSaveBtn,    "EXOSaveBtn",    EXOSaveBtn},
    {Handler::SelectSrc,     "SelectSrc",     SelectSrc},
    {Handler::SelectEffConf, "SelectEffConf", SelectEffConf},
    {Handler::SelectTextStyle, "SelectTextStyle", SelectTextStyle},
    {Handler::AddEffect,     "AddEffect",     AddEffect},
    {Handler::DelEffect,     "DelEffect",     DelEffect},
    {Handler::Run,           "Run",           Run},
    {Handler::Check,         "Check",         Check},
    {Handler::UseProjectFps, "UseProjectFps", UseProjectFps},
    {Handler::RemoveEffect,  "RemoveEffect",  nullptr},
    {Handler::UseEditorFps,  "UseEditorFps",  UseEditorFps},
    {Handler::SendToEditor,  "SendToEditor",  SendToEditor},
    {Handler::LookAtEditor,  "LookAtEditor",  LookAtEditor},
};
// clang-format on
const std::size_t kHandlerCount = std::size(kHandlers);

}  // namespace

std::optional<DropTarget> DropTargetOf(std::span<const std::string> paths,
                                       std::optional<Field> over) {
  const FileFilter& project = BrowseOf(Handler::RPPSelelctBtn).types.front();
  for (const BrowseSpec& spec : kBrowseButtons)
    if (over == spec.entry)
      for (const std::string& path : paths)
        if (!Admits(project, path) && AdmitsAny(spec.types, path))
          return DropTarget{spec.entry, path};
  for (const std::string& path : paths)
    if (Admits(project, path))
      return DropTarget{Field::RPPPath, path};
  return std::nullopt;
}

bool DropFiles(WindowState& state, const Dialogs& dialogs, std::span<const std::string> paths,
               std::optional<Field> over) {
  std::optional<DropTarget> target = DropTargetOf(paths, over);
  if (!target)
    return false;
  for (const BrowseSpec& spec : kBrowseButtons) {
    if (spec.entry == target->entry) {
      Choose(spec, std::move(target->path), state, dialogs);
      break;
    }
  }
  return true;
}

RowsUpdate UpdateShownRows(const WindowState& state, ShownRows& shown) {
  RowsUpdate update;
  const std::size_t groups = state.dict.Effect.size();
  if (shown.clears != state.rowClears || groups < shown.groups) {
    update.removeAll = true;
    shown.groups = 0;
  }
  update.firstNew = shown.groups;
  update.end = groups;
  shown.groups = groups;
  shown.clears = state.rowClears;
  return update;
}

}  // namespace sequora
