#include "ui/window.h"

#include <array>
#include <exception>
#include <utility>

#include "conversion/aviutl2_text.h"
#include "conversion/failure.h"
#include "conversion/messages.h"
#include "ui/config_ini.h"
#include "ui/run.h"

namespace sequora {

namespace {

// clang-format off
constexpr FileFilter kProjectTypes[] = {{"REAPERプロジェクトファイル", "*.rpp"}};
// The format follows the name: AviUtl takes an .exo, AviUtl2 an .object.
constexpr FileFilter kObjectTypes[] = {{"AviUtl オブジェクト", "*.exo"},
                                       {"AviUtl2 オブジェクト", "*.object"}};
constexpr std::string_view kObjectSuffixes[] = {".exo", ".object"};
constexpr FileFilter kSourceTypes[] = {{"動画ファイル", "*"}};
constexpr FileFilter kAnyTypes[] = {{"ファイル", "*"}};

constexpr std::array<BrowseSpec, 4> kBrowseButtons{{
    {Handler::RPPSelelctBtn, false, "", kProjectTypes, &MyDict::RPPLastDir, Field::RPPPath,
     "RPPDir", {}},
    {Handler::EXOSaveBtn, true, "EXOファイル保存場所の選択", kObjectTypes, &MyDict::EXOLastDir,
     Field::EXOPath, "EXODir", kObjectSuffixes},
    {Handler::SelectSrc, false, "", kSourceTypes, &MyDict::SrcLastDir, Field::SrcPath, "SrcDir",
     {}},
    // The effect file is looked for next to the object files.
    {Handler::SelectEffConf, false, "", kAnyTypes, &MyDict::EXOLastDir, Field::EffectFile, "",
     {}},
}};
// clang-format on

std::string_view HandlerName(Handler handler) {
  switch (handler) {
    case Handler::None:
      return "";
    case Handler::RPPSelelctBtn:
      return "RPPSelelctBtn";
    case Handler::EXOSaveBtn:
      return "EXOSaveBtn";
    case Handler::SelectSrc:
      return "SelectSrc";
    case Handler::SelectEffConf:
      return "SelectEffConf";
    case Handler::AddEffect:
      return "AddEffect";
    case Handler::DelEffect:
      return "DelEffect";
    case Handler::Run:
      return "Run";
  }
  return "";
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

// Puts a browsed path into its entry, then remembers its directory. A cancelled dialog
// leaves both alone; a failure to store is reported and the entry keeps the path.
void Browse(Handler handler, WindowState& state, const Dialogs& dialogs) {
  const BrowseSpec& spec = BrowseOf(handler);
  const std::string title(spec.title);
  const std::string& dir = state.dict.*spec.startDir;
  std::string path;
  if (spec.save) {
    SaveChoice choice = dialogs.saveFile(title, spec.types, dir);
    path = std::move(choice.path);
    if (path.empty())
      return;
    const std::string_view suffix =
        choice.type < spec.suffixes.size() ? spec.suffixes[choice.type] : spec.suffixes.front();
    if (!path.ends_with(suffix) && !IsAviutl2ObjectPath(path))
      path += suffix;
  } else {
    path = dialogs.openFile(title, spec.types.front(), dir);
    if (path.empty())
      return;
  }
  ValueOf(state, spec.entry).text = path;
  if (spec.configKey.empty())
    return;
  Guarded(dialogs, {handler, texts::kCannotRemember, false},
          [&] { WriteConf(state.configFile, spec.configKey, path); });
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size())
    return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i])
      return false;
  }
  return true;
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

WindowState::WindowState(MyDict& settings) : dict(settings) {
  for (const SettingField& field : SettingFields())
    values[static_cast<std::size_t>(field.field)] = InitialValue(field.field);
  if (const ControlSpec* chooser = FindControl("effectChooser"))
    effectChoice = chooser->text;
}

FieldValue& ValueOf(WindowState& state, Field field) {
  return state.values[static_cast<std::size_t>(field)];
}

const FieldValue& ValueOf(const WindowState& state, Field field) {
  return state.values[static_cast<std::size_t>(field)];
}

std::string* BoundText(WindowState& state, const ControlSpec& control) {
  if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::Label ||
      control.kind == ControlKind::Button)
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

std::span<const BrowseSpec> BrowseButtons() {
  return kBrowseButtons;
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

void Run(WindowState& state, const Dialogs& dialogs) {
  Guarded(dialogs, {Handler::Run, texts::kCannotConvert, true}, [&] {
    std::string trackText;
    WindowInputs inputs;
    for (const SettingField& field : SettingFields())
      StoreField(field, ValueOf(state, field.field), state.dict, trackText, inputs);
    RunConversion(state.dict, trackText, state.rows, inputs, DialogsConsole(dialogs));
  });
}

void Press(Handler handler, WindowState& state, const Dialogs& dialogs) {
  switch (handler) {
    case Handler::None:
      break;
    case Handler::RPPSelelctBtn:
      RPPSelelctBtn(state, dialogs);
      break;
    case Handler::EXOSaveBtn:
      EXOSaveBtn(state, dialogs);
      break;
    case Handler::SelectSrc:
      SelectSrc(state, dialogs);
      break;
    case Handler::SelectEffConf:
      SelectEffConf(state, dialogs);
      break;
    case Handler::AddEffect:
      AddEffect(state, dialogs);
      break;
    case Handler::DelEffect:
      DelEffect(state, dialogs);
      break;
    case Handler::Run:
      Run(state, dialogs);
      break;
  }
}

std::optional<std::string> DroppedProjectFile(std::span<const std::string> paths) {
  for (const std::string& path : paths)
    if (EndsWithIgnoringAsciiCase(path, ".rpp"))
      return path;
  return std::nullopt;
}

bool DropFiles(WindowState& state, std::span<const std::string> paths) {
  std::optional<std::string> project = DroppedProjectFile(paths);
  if (!project)
    return false;
  ValueOf(state, Field::RPPPath).text = std::move(*project);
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
