// Sequora.aux2: AviUtl2's general plug-in. It adds 「REAPERプロジェクトを読み込む…」 to the File
// menu and takes a .rpp dropped on the timeline; either way Sequora's options are asked in a dialog
// over AviUtl2 and the objects that sequora-cli would write into an .object are created at the
// edit cursor (or the drop point) inside the one edit section of the callback, the project's
// words as text objects when asked, with the song's tempo as the BPM grid and its markers as
// marks.
//
// Everything the host calls is a C function that lets nothing escape: each catches every
// exception, and no memory allocated here is handed to the host or freed by it.
#include <windows.h>
//
#include <objbase.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "aviutl2/import_dialog.h"
#include "aviutl2/import_plan.h"
#include "conversion/failure.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "ui/overview_view.h"
#include "ui/win32/native_dialogs.h"
#include "ui/win32/text.h"

// The host's own headers, unchanged (thirdparty/aviutl2-sdk): its tables are its binary interface.
#include "logger2.h"
#include "plugin2.h"

namespace sequora::aviutl2 {
namespace {

using win32::Narrow;
using win32::Widen;

// The host version that has every member called here: EDIT_SECTION's marks and the fix of
// create_object_from_alias for one-frame objects came with the SDK of 2026/8/8, host 2.1.4. The
// SDK does not define the number's form; 2.1.4 is read as major·1000000 + minor·10000 +
// patch·100, as the version numbers plug-ins return take it.
constexpr DWORD kRequiredVersion = 2010400;

// The test seam of the stand-in host (tests/aviutl2/): when this variable names a folder, the
// dialogs take their answers from its answers.txt instead of a user, the boxes are appended to
// its boxes.txt instead of shown (one line each, "TITLE: TEXT", a line break as "\\n"), and the
// options dialog is still made and filled, then closed by its own button. Lines of answers.txt:
// "open=PATH" (the file dialog's answer; empty: cancelled), "dialog=ok" or "dialog=cancel",
// "hold=MILLISECONDS" (how long the dialog stays up), and "KEY=VALUE" for the dialog's fields by
// job key ("tempo", "markers" for the song's choices).
constexpr wchar_t kTestSeam[] = L"SEQUORA_AVIUTL2_TEST_DIR";

struct Seam {
  std::filesystem::path folder;
  std::optional<std::string> open;
  DialogScript dialog;
};

std::optional<Seam> ReadSeam() {
  wchar_t buffer[2048];
  const DWORD length = GetEnvironmentVariableW(kTestSeam, buffer, 2048);
  if (length == 0 || length >= 2048)
    return std::nullopt;
  Seam seam;
  seam.folder = std::filesystem::path(std::wstring(buffer, length));
  std::ifstream answers(seam.folder / "answers.txt", std::ios::binary);
  std::string line;
  while (std::getline(answers, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "open")
      seam.open = value;
    else if (key == "dialog")
      seam.dialog.ok = value == "ok";
    else if (key == "hold")
      seam.dialog.holdMilliseconds = static_cast<unsigned>(std::stoul(value));
    else
      seam.dialog.values.emplace_back(key, value);
  }
  return seam;
}

struct Plugin {
  bool initialized = false;
  bool hostUsable = false;
  DWORD hostVersion = 0;
  bool toldTooOld = false;
  EDIT_HANDLE* edit = nullptr;
  LOG_HANDLE* logger = nullptr;
  // The dialog's values of the last import, offered again.
  ImportSettings last;
  std::string lastFolder;
};
Plugin& State() {
  static Plugin plugin;
  return plugin;
}

HWND HostWindow() {
  Plugin& plugin = State();
  return plugin.edit != nullptr && plugin.edit->get_host_app_window != nullptr
             ? plugin.edit->get_host_app_window()
             : nullptr;
}

void Log(const std::string& text) {
  Plugin& plugin = State();
  if (plugin.logger != nullptr && plugin.logger->log != nullptr)
    plugin.logger->log(plugin.logger, Widen(text).c_str());
}

void ShowBox(const std::string& title, const std::string& text) {
  Log(title + ": " + text);
  if (const std::optional<Seam> seam = ReadSeam()) {
    std::ofstream boxes(seam->folder / "boxes.txt", std::ios::binary | std::ios::app);
    std::string line = title + ": ";
    for (const char c : text)
      line += c == '\n' ? std::string("\\n") : std::string(1, c);
    boxes << line << "\n";
    return;
  }
  const bool error = title == texts::kErrorTitle;
  MessageBoxW(HostWindow(), Widen(text).c_str(), Widen(title).c_str(),
              static_cast<UINT>(MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION)));
}

void TellTooOld() {
  Plugin& plugin = State();
  if (plugin.toldTooOld)
    return;
  plugin.toldTooOld = true;
  ShowBox(std::string(texts::kErrorTitle), texts::HostTooOld(plugin.hostVersion, kRequiredVersion));
}

// The boxes a conversion shows, each once, shown when it is over: no box may stop the host's
// edit section halfway.
struct Boxes {
  std::vector<std::pair<std::string, std::string>> shown;
  Console console{
      [this](const std::string& title, const std::string& text) {
        if (std::find(shown.begin(), shown.end(), std::pair(title, text)) == shown.end())
          shown.emplace_back(title, text);
      },
      [](const std::string& text) { Log(text); }, [](const std::string& text) { Log(text); }};
  Boxes() = default;
  Boxes(const Boxes&) = delete;
  Boxes& operator=(const Boxes&) = delete;
  void Show() const {
    for (const auto& [title, text] : shown)
      ShowBox(title, text);
  }
};

// The first object whose frames meet an object already on the timeline, with where. The host
// finds the objects of a layer from a frame on; each layer is walked once from its start, so
// that an object that begins before the insertion point and reaches into it counts too.
struct Clash {
  std::size_t object;
  int layer;
  int frame;
};
std::optional<Clash> FindClash(EDIT_SECTION* edit, const std::vector<ObjectAlias>& objects) {
  std::map<int, std::vector<OBJECT_LAYER_FRAME>> taken;
  for (const ObjectAlias& object : objects) {
    const int layer = static_cast<int>(object.layer);
    if (taken.contains(layer))
      continue;
    std::vector<OBJECT_LAYER_FRAME>& spans = taken[layer];
    for (int frame = 0;;) {
      OBJECT_HANDLE found = edit->find_object(layer, frame);
      if (found == nullptr)
        break;
      const OBJECT_LAYER_FRAME span = edit->get_object_layer_frame(found);
      spans.push_back(span);
      if (span.end < frame || span.end == INT_MAX)
        break;
      frame = span.end + 1;
    }
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectAlias& object = objects[i];
    for (const OBJECT_LAYER_FRAME& span : taken[static_cast<int>(object.layer)])
      if (span.start <= object.end && object.start <= span.end)
        return Clash{i, static_cast<int>(object.layer),
                     static_cast<int>(std::max<std::int64_t>(object.start, span.start))};
  }
  return std::nullopt;
}

// The song's tempo from the insertion point on; the grid before it stays as it was.
void SetGrid(EDIT_SECTION* edit, const std::vector<GridStep>& grid) {
  if (grid.empty())
    return;
  const double from = grid.front().seconds;
  std::vector<BPM_INFO> list;
  const int count = edit->get_grid_bpm_list(nullptr, 0, sizeof(BPM_INFO));
  if (count > 0) {
    std::vector<BPM_INFO> existing(static_cast<std::size_t>(count));
    const int got = edit->get_grid_bpm_list(existing.data(), count, sizeof(BPM_INFO));
    for (int i = 0; i < got && i < count; ++i)
      if (existing[static_cast<std::size_t>(i)].start < from)
        list.push_back(existing[static_cast<std::size_t>(i)]);
  }
  for (const GridStep& step : grid)
    list.push_back({static_cast<float>(step.bpm), step.beats, step.seconds, 0.0f});
  edit->set_grid_bpm_list(list.data(), static_cast<int>(list.size()), sizeof(BPM_INFO));
}

// The markers as marks; a frame marked already keeps its mark and memo. Returns how many kept.
std::size_t SetMarks(EDIT_SECTION* edit, const std::vector<Mark>& marks) {
  std::set<int> marked;
  const int count = edit->get_mark_frame_list(nullptr, 0);
  if (count > 0) {
    std::vector<int> frames(static_cast<std::size_t>(count));
    const int got = edit->get_mark_frame_list(frames.data(), count);
    marked.insert(frames.begin(), frames.begin() + std::clamp(got, 0, count));
  }
  std::size_t kept = 0;
  for (const Mark& mark : marks) {
    if (!marked.insert(mark.frame).second) {
      ++kept;
      continue;
    }
    edit->set_mark_frame(mark.frame, Widen(mark.memo).c_str());
  }
  return kept;
}

// One import inside the host's edit section: the dialog, the plan, the free-room check, then
// the objects, the grid and the marks. Any refusal comes before the first change.
void Import(EDIT_SECTION* edit, const std::string& project, int layer, int frame) {
  Plugin& plugin = State();
  const EDIT_INFO& info = *edit->info;
  if (info.rate <= 0 || info.scale <= 0)
    throw std::runtime_error(std::string(texts::kEditRefused));
  const double fps = static_cast<double>(info.rate) / info.scale;
  ImportSettings settings = plugin.last;
  settings.dict.RPPPath = project;
  settings.dict.fps = FrameRateText(fps);
  const DialogFacts facts{project, settings.dict.fps, layer, frame};
  const std::optional<Seam> seam = ReadSeam();
  if (!AskImportSettings(HostWindow(), facts, settings, seam ? &seam->dialog : nullptr))
    return;
  plugin.last = settings;
  Boxes boxes;
  std::optional<ImportPlan> plan;
  try {
    plan = PlanImport(settings, layer, frame, fps, boxes.console);
  } catch (const std::exception& e) {
    boxes.console.showInfo(std::string(texts::kErrorTitle),
                           std::string(texts::kCannotImport) + "。\n" + FailureText(e));
  }
  if (!plan) {
    boxes.Show();
    return;
  }
  if (plan->objects.empty() && plan->grid.empty() && plan->marks.empty()) {
    boxes.console.showInfo(std::string(texts::kErrorTitle), std::string(texts::kNothingToInsert));
    boxes.Show();
    return;
  }
  if (const std::optional<Clash> clash = FindClash(edit, plan->objects)) {
    boxes.console.showInfo(std::string(texts::kErrorTitle),
                           texts::Occupied(clash->object, clash->layer, clash->frame));
    boxes.Show();
    return;
  }
  for (std::size_t i = 0; i < plan->objects.size(); ++i) {
    const ObjectAlias& object = plan->objects[i];
    const int start = static_cast<int>(object.start);
    const int length = static_cast<int>(object.end - object.start + 1);
    if (edit->create_object_from_alias(object.text.c_str(), static_cast<int>(object.layer), start,
                                       length) == nullptr) {
      boxes.console.showInfo(
          std::string(texts::kErrorTitle),
          texts::NotCreated(i, plan->objects.size(), static_cast<int>(object.layer), start));
      boxes.Show();
      return;
    }
  }
  SetGrid(edit, plan->grid);
  if (const std::size_t kept = SetMarks(edit, plan->marks); kept > 0)
    plan->notices.push_back(texts::MarksKept(kept));
  std::string notice;
  for (const std::string& text : plan->notices)
    notice += (notice.empty() ? "" : "。\n") + text;
  if (!notice.empty())
    boxes.console.showInfo(std::string(texts::kNoticeTitle), notice);
  boxes.Show();
}

// The host's callbacks: nothing may leave them.
template <typename Work>
void AtTheBoundary(Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    try {
      ShowBox(std::string(texts::kErrorTitle),
              std::string(texts::kCannotImport) + "。\n" + FailureText(e));
    } catch (...) {
    }
  } catch (...) {
    try {
      ShowBox(std::string(texts::kErrorTitle),
              std::string(texts::kCannotImport) + "。\n" + std::string(texts::kUnknownFailure));
    } catch (...) {
    }
  }
}

// COM for the file dialog, on the host's thread for the length of a call.
struct ComScope {
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~ComScope() {
    if (SUCCEEDED(result))
      CoUninitialize();
  }
  ComScope() = default;
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
};

void OnImportMenu(EDIT_SECTION* edit) {
  AtTheBoundary([&] {
    if (edit == nullptr || edit->info == nullptr)
      return;
    Plugin& plugin = State();
    const int layer = edit->info->layer;
    const int frame = edit->info->frame;
    std::string project;
    if (const std::optional<Seam> seam = ReadSeam()) {
      project = seam->open.value_or("");
    } else {
      const ComScope com;
      project = win32::OpenFileDialog(HostWindow(), "", "REAPERプロジェクトファイル", "*.rpp",
                                      plugin.lastFolder);
    }
    if (project.empty())
      return;
    plugin.lastFolder = PathToUtf8(PathFromUtf8(project).parent_path());
    Import(edit, project, layer, frame);
  });
}

void OnFileDrop(EDIT_SECTION* edit, LPCWSTR file) {
  AtTheBoundary([&] {
    if (edit == nullptr || edit->info == nullptr || file == nullptr)
      return;
    int layer = edit->info->layer;
    int frame = edit->info->frame;
    int dropLayer = 0;
    int dropFrame = 0;
    if (edit->get_mouse_layer_frame(&dropLayer, &dropFrame)) {
      layer = dropLayer;
      frame = dropFrame;
    }
    Import(edit, Narrow(file), layer, frame);
  });
}

COMMON_PLUGIN_TABLE kTable{L"Sequora", L"Sequora: REAPERプロジェクトを読み込む (experimental)"};

}  // namespace
}  // namespace sequora::aviutl2

using namespace sequora::aviutl2;

EXTERN_C __declspec(dllexport) COMMON_PLUGIN_TABLE* GetCommonPluginTable() {
  return &kTable;
}

EXTERN_C __declspec(dllexport) DWORD RequiredVersion() {
  return kRequiredVersion;
}

EXTERN_C __declspec(dllexport) void InitializeLogger(LOG_HANDLE* logger) {
  State().logger = logger;
}

EXTERN_C __declspec(dllexport) bool InitializePlugin(DWORD version) {
  bool usable = false;
  AtTheBoundary([&] {
    Plugin& plugin = State();
    plugin.initialized = true;
    plugin.hostVersion = version;
    plugin.hostUsable = version >= kRequiredVersion;
    if (!plugin.hostUsable)
      TellTooOld();
    usable = plugin.hostUsable;
  });
  return usable;
}

EXTERN_C __declspec(dllexport) void UninitializePlugin() {}

EXTERN_C __declspec(dllexport) void RegisterPlugin(HOST_APP_TABLE* host) {
  AtTheBoundary([&] {
    Plugin& plugin = State();
    // A host that never said its version predates the version check, and its table may lack
    // the members called here: nothing of it is touched.
    if (!plugin.initialized || !plugin.hostUsable || host == nullptr) {
      TellTooOld();
      return;
    }
    plugin.edit = host->create_edit_handle();
    // The host may keep the names it is given: they live as long as the plug-in.
    static const std::wstring kMenu = Widen(sequora::texts::kImportMenu);
    static const std::wstring kDrop = Widen(sequora::texts::kDropName);
    host->register_import_menu(kMenu.c_str(), OnImportMenu);
    // The filter in both forms a host may read: the pattern alone, or a name and its pattern.
    static const wchar_t kFilter[] = L"*.rpp\0*.rpp\0";
    host->register_file_drop_handler(kDrop.c_str(), kFilter, OnFileDrop);
  });
}
