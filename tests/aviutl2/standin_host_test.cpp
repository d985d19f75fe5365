// A stand-in AviUtl2 for Sequora.aux2: it loads the built plug-in with LoadLibrary, calls its
// exports in the host's order, hands it tables built from the host's own headers whose members
// record every call, keeps a timeline of layers, BPM grid and marks, and scripts the File menu
// and a drop as AviUtl2 calls them, inside one edit section each. The plug-in's dialogs answer
// through its test seam (SEQUORA_AVIUTL2_TEST_DIR: answers.txt in, boxes.txt out), while the
// options dialog is still made, filled and closed by its own button.
//
// What the stand-in cannot show is left to a real AviUtl2: see docs/aviutl2.md.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

// The host's headers, as the plug-in compiles against them.
#include "logger2.h"
#include "plugin2.h"

namespace sequora {
namespace {

namespace fs = std::filesystem;

std::string Narrow(std::wstring_view text) {
  if (text.empty())
    return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring Widen(std::string_view text) {
  if (text.empty())
    return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// What the stand-in's project holds.
struct Placed {
  int layer;
  int start;
  int end;
  std::string alias;
  bool operator==(const Placed&) const = default;
};
struct Grid {
  float tempo;
  int beat;
  double start;
  float offset;
  bool operator==(const Grid&) const = default;
};
struct Timeline {
  std::vector<Placed> objects;
  std::vector<Grid> grid;
  std::map<int, std::string> marks;
  bool operator==(const Timeline&) const = default;
};

// The one host of the process: the plug-in's callbacks are plain functions.
struct Host {
  Timeline timeline;
  std::vector<std::string> calls;
  EDIT_INFO info{};
  bool mouseOnTimeline = false;
  int mouseLayer = 0;
  int mouseFrame = 0;
  bool inSection = false;
  int sections = 0;
  HWND window = nullptr;
  std::wstring menuName;
  void (*menu)(EDIT_SECTION*) = nullptr;
  std::wstring dropName;
  std::wstring dropFilter;
  void (*drop)(EDIT_SECTION*, LPCWSTR) = nullptr;
  std::vector<std::string> logs;
};
Host* g_host = nullptr;

void Record(std::string call) {
  g_host->calls.push_back(std::move(call));
}

// EDIT_SECTION, as far as the plug-in may use it. Members left null are not expected.
OBJECT_HANDLE CreateFromAlias(LPCSTR alias, int layer, int frame, int length) {
  Record("create_object_from_alias " + std::to_string(layer) + " " + std::to_string(frame) + " " +
         std::to_string(length));
  EXPECT_TRUE(g_host->inSection) << "created outside an edit section";
  const int end = frame + length - 1;
  if (layer < 0 || frame < 0 || length <= 0)
    return nullptr;
  for (const Placed& o : g_host->timeline.objects)
    if (o.layer == layer && o.start <= end && frame <= o.end)
      return nullptr;  // AviUtl2 refuses an object over another
  g_host->timeline.objects.push_back({layer, frame, end, alias});
  return reinterpret_cast<OBJECT_HANDLE>(g_host->timeline.objects.size());
}
// The first object of the layer that is at the frame or after it.
OBJECT_HANDLE FindObject(int layer, int frame) {
  Record("find_object " + std::to_string(layer) + " " + std::to_string(frame));
  const Placed* best = nullptr;
  std::size_t index = 0;
  for (std::size_t i = 0; i < g_host->timeline.objects.size(); ++i) {
    const Placed& o = g_host->timeline.objects[i];
    if (o.layer == layer && o.end >= frame && (best == nullptr || o.start < best->start)) {
      best = &o;
      index = i;
    }
  }
  return best ? reinterpret_cast<OBJECT_HANDLE>(index + 1) : nullptr;
}
OBJECT_LAYER_FRAME LayerFrame(OBJECT_HANDLE object) {
  const Placed& o = g_host->timeline.objects.at(reinterpret_cast<std::size_t>(object) - 1);
  return {o.layer, o.start, o.end};
}
bool MouseLayerFrame(int* layer, int* frame) {
  Record("get_mouse_layer_frame");
  *layer = g_host->mouseLayer;
  *frame = g_host->mouseFrame;
  return g_host->mouseOnTimeline;
}
int GetGrid(BPM_INFO* list, int num, int size) {
  EXPECT_EQ(size, static_cast<int>(sizeof(BPM_INFO)));
  const auto& grid = g_host->timeline.grid;
  if (list == nullptr)
    return static_cast<int>(grid.size());
  const int n = std::min(num, static_cast<int>(grid.size()));
  for (int i = 0; i < n; ++i) {
    const Grid& g = grid[static_cast<std::size_t>(i)];
    list[i] = {g.tempo, g.beat, g.start, g.offset};
  }
  return n;
}
void SetGrid(BPM_INFO* list, int num, int size) {
  Record("set_grid_bpm_list " + std::to_string(num));
  EXPECT_TRUE(g_host->inSection);
  EXPECT_EQ(size, static_cast<int>(sizeof(BPM_INFO)));
  g_host->timeline.grid.clear();
  for (int i = 0; i < num; ++i)
    g_host->timeline.grid.push_back({list[i].tempo, list[i].beat, list[i].start, list[i].offset});
}
int MarkList(int* frames, int num) {
  const auto& marks = g_host->timeline.marks;
  if (frames == nullptr)
    return static_cast<int>(marks.size());
  int n = 0;
  for (auto it = marks.begin(); it != marks.end() && n < num; ++it)
    frames[n++] = it->first;
  return n;
}
void SetMark(int frame, LPCWSTR memo) {
  Record("set_mark_frame " + std::to_string(frame));
  EXPECT_TRUE(g_host->inSection);
  g_host->timeline.marks[frame] = memo ? Narrow(memo) : "";
}

EDIT_SECTION Section() {
  EDIT_SECTION section{};
  section.info = &g_host->info;
  section.create_object_from_alias = CreateFromAlias;
  section.find_object = FindObject;
  section.get_object_layer_frame = LayerFrame;
  section.get_mouse_layer_frame = MouseLayerFrame;
  section.get_grid_bpm_list = GetGrid;
  section.set_grid_bpm_list = SetGrid;
  section.get_mark_frame_list = MarkList;
  section.set_mark_frame = SetMark;
  return section;
}

// EDIT_HANDLE and HOST_APP_TABLE.
HWND HostWindow() {
  return g_host->window;
}
void EditInfo(EDIT_INFO* info, int size) {
  std::memcpy(info, &g_host->info,
              static_cast<std::size_t>(std::min<int>(size, sizeof(EDIT_INFO))));
}
bool CallEditSection(void (*proc)(EDIT_SECTION*)) {
  Record("call_edit_section");
  EDIT_SECTION section = Section();
  g_host->inSection = true;
  ++g_host->sections;
  proc(&section);
  g_host->inSection = false;
  return true;
}
EDIT_HANDLE g_edit{};
EDIT_HANDLE* CreateEditHandle() {
  Record("create_edit_handle");
  g_edit.call_edit_section = CallEditSection;
  g_edit.get_edit_info = EditInfo;
  g_edit.get_host_app_window = HostWindow;
  return &g_edit;
}
void RegisterImportMenu(LPCWSTR name, void (*proc)(EDIT_SECTION*)) {
  Record("register_import_menu " + Narrow(name));
  g_host->menuName = name;
  g_host->menu = proc;
}
void RegisterDrop(LPCWSTR name, LPCWSTR filter, void (*proc)(EDIT_SECTION*, LPCWSTR)) {
  Record("register_file_drop_handler " + Narrow(name));
  g_host->dropName = name;
  std::wstring both;
  for (const wchar_t* p = filter; *p != L'\0'; p += std::wcslen(p) + 1)
    both += std::wstring(p) + L"|";
  g_host->dropFilter = both;
  g_host->drop = proc;
}

void LogLine(LOG_HANDLE*, LPCWSTR message) {
  g_host->logs.push_back(Narrow(message));
}

constexpr DWORD kCurrentHost = 2010400;

fs::path Plugin() {
  return fs::path(Widen(SEQUORA_AVIUTL2_PLUGIN));
}

// One AviUtl2 with the plug-in loaded, its edit cursor at layer 2, frame 100, 30 fps.
struct StandIn {
  Host host;
  test::TempDir seam;
  HMODULE module = nullptr;
  HOST_APP_TABLE table{};
  LOG_HANDLE logger{};
  bool initialized = false;

  StandIn() {
    g_host = &host;
    host.info.width = 1920;
    host.info.height = 1080;
    host.info.rate = 30;
    host.info.scale = 1;
    host.info.sample_rate = 48000;
    host.info.frame = 100;
    host.info.layer = 2;
    host.window = CreateWindowExW(0, L"STATIC", L"AviUtl2 (stand-in)", WS_OVERLAPPEDWINDOW, 0, 0,
                                  1280, 800, nullptr, nullptr, nullptr, nullptr);
    SetEnvironmentVariableW(L"SEQUORA_AVIUTL2_TEST_DIR", seam.path.wstring().c_str());
    table.register_import_menu = RegisterImportMenu;
    table.register_file_drop_handler = RegisterDrop;
    table.create_edit_handle = CreateEditHandle;
    logger.log = logger.info = logger.warn = logger.error = logger.verbose = LogLine;
  }
  ~StandIn() {
    if (module != nullptr) {
      if (auto uninitialize = Export<void (*)()>("UninitializePlugin"))
        uninitialize();
      FreeLibrary(module);
    }
    SetEnvironmentVariableW(L"SEQUORA_AVIUTL2_TEST_DIR", nullptr);
    DestroyWindow(host.window);
    g_host = nullptr;
  }

  template <typename F>
  F Export(const char* name) {
    // Through the one function type that any function pointer converts to and from.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }

  // As AviUtl2 loads a general plug-in: the logger first, then the version it asks for (a host
  // that honours it loads no plug-in that needs a newer one), the initialisation with the host's
  // version and the registration. An older host skips what it does not know.
  bool Load(DWORD version = kCurrentHost, bool knowsRequiredVersion = true,
            bool knowsInitialize = true) {
    module = LoadLibraryW(Plugin().wstring().c_str());
    EXPECT_NE(module, nullptr) << "cannot load " << Plugin().string();
    if (module == nullptr)
      return false;
    if (auto initializeLogger = Export<void (*)(LOG_HANDLE*)>("InitializeLogger"))
      initializeLogger(&logger);
    if (knowsRequiredVersion) {
      auto required = Export<DWORD (*)()>("RequiredVersion");
      EXPECT_NE(required, nullptr);
      if (required != nullptr && required() > version)
        return false;
    }
    if (knowsInitialize) {
      auto initialize = Export<bool (*)(DWORD)>("InitializePlugin");
      EXPECT_NE(initialize, nullptr);
      initialized = initialize(version);
    }
    auto registerPlugin = Export<void (*)(HOST_APP_TABLE*)>("RegisterPlugin");
    EXPECT_NE(registerPlugin, nullptr);
    if (registerPlugin != nullptr)
      registerPlugin(&table);
    return true;
  }

  void Answer(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
      text += line + "\n";
    seam.Write("answers.txt", text);
    std::error_code ec;
    fs::remove(seam.path / "boxes.txt", ec);
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    std::ifstream file(seam.path / "boxes.txt", std::ios::binary);
    for (std::string line; std::getline(file, line);)
      boxes.push_back(line);
    return boxes;
  }

  // The File menu's item chosen, as AviUtl2 calls it: inside an edit section.
  void ChooseMenu() {
    ASSERT_NE(host.menu, nullptr);
    EDIT_SECTION section = Section();
    host.inSection = true;
    ++host.sections;
    host.menu(&section);
    host.inSection = false;
  }
  void Drop(const std::string& file, int layer, int frame) {
    ASSERT_NE(host.drop, nullptr);
    host.mouseOnTimeline = true;
    host.mouseLayer = layer;
    host.mouseFrame = frame;
    EDIT_SECTION section = Section();
    host.inSection = true;
    ++host.sections;
    const std::wstring wide = Widen(file);
    host.drop(&section, wide.c_str());
    host.inSection = false;
  }
};

std::string Project() {
  return test::DataPath("aviutl2/song.rpp").string();
}

// A path as a JSON string, quotes included.
std::string JsonPath(const std::string& path) {
  std::string escaped;
  for (char c : path)
    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "\"" + escaped + "\"";
}

// What sequora-cli writes into an .object for the same settings, each object numbered as the only
// one and moved by layers and frames: the alias the plug-in must hand AviUtl2.
std::vector<std::string> CliAliases(const std::string& jobSettings, int layers, int frames,
                                    const std::string& project = Project()) {
  test::TempDir dir;
  const fs::path out = dir.path / "out.object";
  const fs::path job =
      dir.Write("job.json", "{\"RPPPath\": " + JsonPath(project) + ", \"EXOPath\": \"out.object\"" +
                                (jobSettings.empty() ? "" : ", " + jobSettings) + "}");
  const test::Outcome run =
      test::RunCommand(test::ShellQuote(SEQUORA_CLI_EXE) + " " + test::ShellQuote(job.string()));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string file = test::ReadAll(out);
  std::vector<std::string> aliases;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = file.find("\r\n", pos);
    end = end == std::string::npos ? file.size() : end + 2;
    std::string line = file.substr(pos, end - pos);
    pos = end;
    if (line.starts_with("[") && line.find('.') == std::string::npos) {
      aliases.push_back("[0]\r\n");
      continue;
    }
    if (line.starts_with("[")) {
      aliases.back() += "[0" + line.substr(line.find('.'));
      continue;
    }
    if (line.starts_with("layer=")) {
      line = "layer=" + std::to_string(std::stoi(line.substr(6)) + layers) + "\r\n";
    } else if (line.starts_with("frame=")) {
      const std::size_t comma = line.find(',');
      line = "frame=" + std::to_string(std::stoi(line.substr(6, comma - 6)) + frames) + "," +
             std::to_string(std::stoi(line.substr(comma + 1)) + frames) + "\r\n";
    }
    aliases.back() += line;
  }
  return aliases;
}

std::vector<std::string> Aliases(const Timeline& timeline) {
  std::vector<std::string> aliases;
  for (const Placed& o : timeline.objects)
    aliases.push_back(o.alias);
  return aliases;
}

TEST(StandInHost, RegistersTheMenuAndTheDrop) {
  StandIn s;
  ASSERT_TRUE(s.Load());
  EXPECT_TRUE(s.initialized);
  EXPECT_EQ(s.host.menuName, L"REAPERプロジェクトを読み込む…");
  EXPECT_EQ(s.host.dropFilter, L"*.rpp|*.rpp|");
  EXPECT_NE(s.host.drop, nullptr);
  auto table = s.Export<COMMON_PLUGIN_TABLE* (*)()>("GetCommonPluginTable");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::wstring(table()->name), L"Sequora");
  EXPECT_EQ(s.Export<DWORD (*)()>("RequiredVersion")(), kCurrentHost);
  EXPECT_EQ(s.host.calls,
            (std::vector<std::string>{"create_edit_handle",
                                      "register_import_menu REAPERプロジェクトを読み込む…",
                                      "register_file_drop_handler REAPERプロジェクト (Sequora)"}));
  EXPECT_TRUE(s.Boxes().empty());
}

// A host older than the members the plug-in calls: one box, nothing registered, no crash, whether
// or not the host knew the version check.
TEST(StandInHost, OlderHostsAreRefusedWithOneBox) {
  const struct {
    std::string name;
    bool knowsInitialize;
  } cases[] = {{"says its version", true}, {"predates the version check", false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    StandIn s;
    s.Answer({});
    ASSERT_TRUE(s.Load(2010300, false, row.knowsInitialize));
    EXPECT_FALSE(s.initialized);
    EXPECT_EQ(s.host.menu, nullptr);
    EXPECT_EQ(s.host.drop, nullptr);
    EXPECT_TRUE(s.host.calls.empty());
    const std::vector<std::string> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("2.1.4 (2010400)"), std::string::npos) << boxes[0];
  }
  // A host that honours the version check does not load it at all.
  StandIn s;
  EXPECT_FALSE(s.Load(2010300));
  EXPECT_TRUE(s.host.calls.empty());
}

// The menu: the objects sequora-cli writes for the same settings, each moved to the edit cursor,
// created in one edit section; the song's tempo and markers as grid and marks.
TEST(StandInHost, MenuImportsAtTheEditCursor) {
  StandIn s;
  ASSERT_TRUE(s.Load());
  s.Answer({"open=" + Project(), "dialog=ok", "SrcPath=C:\\素材\\clip.mp4", "IsFlipHEvenObj=1",
            "X=12.5", "Track=", "NoGap=1"});
  s.ChooseMenu();
  EXPECT_EQ(s.host.sections, 1);
  // The room is looked at before anything is made.
  const auto firstCreate = std::find_if(s.host.calls.begin(), s.host.calls.end(),
                                        [](auto& c) { return c.starts_with("create_object"); });
  EXPECT_EQ(std::find_if(firstCreate, s.host.calls.end(),
                         [](auto& c) { return c.starts_with("find_object"); }),
            s.host.calls.end());
  EXPECT_NE(std::find_if(s.host.calls.begin(), firstCreate,
                         [](auto& c) { return c.starts_with("find_object"); }),
            firstCreate);
  EXPECT_EQ(Aliases(s.host.timeline),
            CliAliases("\"fps\": \"30\", \"SrcPath\": \"C:\\\\素材\\\\clip.mp4\", "
                       "\"IsFlipHEvenObj\": true, \"X\": \"12.5\", \"NoGap\": true",
                       2, 100));
  EXPECT_EQ(s.host.timeline.objects.size(), 3u);
  EXPECT_EQ(s.host.timeline.objects[0].layer, 2);
  EXPECT_EQ(s.host.timeline.objects[0].start, 100);
  // 120 bpm in 4/4 from the cursor (100 frames = 3.333 s), then 90 bpm in 3/4 two seconds on.
  ASSERT_EQ(s.host.timeline.grid.size(), 2u);
  EXPECT_EQ(s.host.timeline.grid[0], (Grid{120.0f, 4, 100.0 / 30, 0.0f}));
  EXPECT_EQ(s.host.timeline.grid[1], (Grid{90.0f, 3, 100.0 / 30 + 2, 0.0f}));
  EXPECT_EQ(s.host.timeline.marks, (std::map<int, std::string>{{115, "Intro"}, {145, "サビ 1"}}));
  const std::vector<std::string> boxes = s.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("注意: ")) << boxes[0];
  EXPECT_NE(boxes[0].find("リージョン 1 個"), std::string::npos) << boxes[0];
}

// A drop: the same, at the drop point, with the scene's frame rate; tempo and markers left out
// when the dialog says so.
TEST(StandInHost, DropImportsAtTheDropPoint) {
  StandIn s;
  s.host.info.rate = 30000;
  s.host.info.scale = 1001;
  ASSERT_TRUE(s.Load());
  s.Answer({"dialog=ok", "tempo=0", "markers=0"});
  s.Drop(Project(), 5, 250);
  EXPECT_EQ(s.host.sections, 1);
  EXPECT_EQ(Aliases(s.host.timeline), CliAliases("\"fps\": \"29.97002997002997\"", 5, 250));
  EXPECT_TRUE(s.host.timeline.grid.empty());
  EXPECT_TRUE(s.host.timeline.marks.empty());
  EXPECT_TRUE(s.Boxes().empty());
}

// A text object as AviUtl2 copies one (文字の見本): what the texts made in its style keep.
constexpr std::string_view kStyleObject =
    "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=テキスト\r\nサイズ=72.00\r\n"
    "テキスト=見本\r\n[0.1]\r\neffect.name=標準描画\r\nY=300.00\r\n";

// With リージョン名を文字に the song's region comes as a text object, an alias as the media
// objects are, on a layer of its own after theirs; the markers stay marks. 文字の見本 given
// relative is taken from the project's folder.
TEST(StandInHost, RegionsBecomeTextObjectsAfterTheMediaLayers) {
  test::TempDir dir;
  const fs::path project = dir.Write("曲 & 'A' 🎬.rpp", test::ReadAll(Project()));
  const fs::path style = dir.Write("見本 🎬.object", std::string(kStyleObject));
  const struct {
    std::string name;
    std::vector<std::string> answers;
    std::string job;
  } cases[] = {
      {"the default look", {"RegionTexts=1"}, "\"RegionTexts\": true"},
      {"in the style of 文字の見本",
       {"RegionTexts=1", "TextStyleFile=見本 🎬.object"},
       "\"RegionTexts\": true, \"TextStyleFile\": " + JsonPath(style.string())},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    StandIn s;
    ASSERT_TRUE(s.Load());
    std::vector<std::string> answers{"open=" + project.string(), "dialog=ok", "X=12.5"};
    answers.insert(answers.end(), row.answers.begin(), row.answers.end());
    s.Answer(answers);
    s.ChooseMenu();
    EXPECT_EQ(Aliases(s.host.timeline),
              CliAliases("\"fps\": \"30\", \"X\": \"12.5\", " + row.job, 2, 100, project.string()));
    // Three media objects on layers 2 and 3, then the region "Verse" (1 s to 2 s) on layer 4.
    ASSERT_EQ(s.host.timeline.objects.size(), 4u);
    const Placed& text = s.host.timeline.objects.back();
    EXPECT_EQ((std::vector<int>{text.layer, text.start, text.end}),
              (std::vector<int>{4, 130, 159}));
    EXPECT_NE(text.alias.find("\r\neffect.name=テキスト\r\n"), std::string::npos) << text.alias;
    EXPECT_NE(text.alias.find("テキスト=Verse\r\n"), std::string::npos) << text.alias;
    EXPECT_EQ(text.alias.find("サイズ=72.00") != std::string::npos,
              row.name == "in the style of 文字の見本");
    for (std::size_t i = 0; i + 1 < s.host.timeline.objects.size(); ++i)
      EXPECT_LT(s.host.timeline.objects[i].layer, text.layer);
    EXPECT_EQ(s.host.timeline.marks, (std::map<int, std::string>{{115, "Intro"}, {145, "サビ 1"}}));
    // Nothing to say: the region is no longer left out.
    EXPECT_TRUE(s.Boxes().empty()) << testing::PrintToString(s.Boxes());
  }
  // Every source at once, at a drop: the take names of the three items join the region.
  StandIn s;
  ASSERT_TRUE(s.Load());
  s.Answer({"dialog=ok", "RegionTexts=1", "NoteTexts=1", "TakeNameTexts=1"});
  s.Drop(project.string(), 0, 0);
  EXPECT_EQ(Aliases(s.host.timeline),
            CliAliases("\"fps\": \"30\", \"RegionTexts\": true, \"NoteTexts\": true, "
                       "\"TakeNameTexts\": true",
                       0, 0, project.string()));
  EXPECT_EQ(s.host.timeline.objects.size(), 7u);
}

// Every refusal leaves the stand-in's timeline as it was: an object where the import would go,
// a project that cannot be read, a cancelled file dialog or options dialog.
TEST(StandInHost, RefusalsLeaveTheTimelineAsItWas) {
  // A style file of the other editor's kind.
  test::TempDir dir;
  const fs::path exoStyle =
      dir.Write("見本.exo", "[exedit]\r\n[0]\r\nstart=1\r\nend=9\r\n[0.0]\r\n_name=text\r\n");
  const struct {
    std::string name;
    std::vector<std::string> answers;
    std::optional<Placed> blocker;
    std::string box;
    int cursor = 100;
    int layer = 2;
  } cases[] = {
      {"an object in the way",
       {"open=" + Project(), "dialog=ok"},
       Placed{2, 40, 130, "[Object]\r\n"},
       "エラー: オブジェクト 1 の場所（レイヤー 3、フレーム 100）には既にオブジェクトがあります。"
       "何も挿入していません。"},
      {"an object where the region's text would go",
       {"open=" + Project(), "dialog=ok", "RegionTexts=1"},
       Placed{4, 150, 200, "[Object]\r\n"},
       "エラー: オブジェクト 4 の場所（レイヤー 5、フレーム 150）には既にオブジェクトがあります。"
       "何も挿入していません。"},
      {"a style file of AviUtl's kind",
       {"open=" + Project(), "dialog=ok", "RegionTexts=1", "TextStyleFile=" + exoStyle.string()},
       std::nullopt,
       "エラー: REAPERプロジェクトを読み込めませんでした。\\n文字の見本「" + exoStyle.string() +
           "」は AviUtl の .exo/.exa です。"},
      {"an unreadable project",
       {"open=" + Project() + ".missing", "dialog=ok"},
       std::nullopt,
       "エラー: REAPERプロジェクトを読み込めませんでした。\\nプロジェクトファイル「"},
      {"objects past the timeline's last frame",
       {"open=" + Project(), "dialog=ok"},
       std::nullopt,
       "エラー: REAPERプロジェクトを読み込めませんでした。\\nオブジェクト 1 が AviUtl2 "
       "のタイムライン"
       "の範囲を外れます。何も挿入していません。",
       INT_MAX - 10},
      {"a text past the timeline's last layer",
       {"open=" + Project(), "dialog=ok", "RegionTexts=1"},
       std::nullopt,
       "エラー: REAPERプロジェクトを読み込めませんでした。\\nオブジェクト 4 が AviUtl2 "
       "のタイムラインの範囲を外れます。何も挿入していません。",
       100,
       INT_MAX - 1},
      {"the file dialog cancelled", {"open=", "dialog=ok"}, std::nullopt, ""},
      {"the options dialog cancelled",
       {"open=" + Project(), "dialog=cancel", "RegionTexts=1"},
       std::nullopt,
       ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    StandIn s;
    s.host.info.frame = row.cursor;
    s.host.info.layer = row.layer;
    ASSERT_TRUE(s.Load());
    // What the user had: an object that begins before the cursor and reaches into the first
    // object's frames when asked, a grid and a mark.
    s.host.timeline.objects.push_back({4, 0, 5, "[Object]\r\n"});
    if (row.blocker)
      s.host.timeline.objects.push_back(*row.blocker);
    s.host.timeline.grid.push_back({100.0f, 4, 0.0, 0.0f});
    s.host.timeline.marks[7] = "mine";
    const Timeline before = s.host.timeline;
    s.Answer(row.answers);
    s.ChooseMenu();
    EXPECT_EQ(s.host.timeline, before);
    const std::vector<std::string> boxes = s.Boxes();
    if (row.box.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
      EXPECT_TRUE(boxes[0].starts_with(row.box)) << boxes[0];
    }
    for (const std::string& call : s.host.calls)
      EXPECT_FALSE(call.starts_with("create_object") || call.starts_with("set_")) << call;
  }
}

// A fault inside the plug-in (here its test seam given an answer it cannot read) ends the
// callback there: nothing escapes into the host, which goes on, its timeline as it was.
TEST(StandInHost, NothingThrowsAcrossTheBoundary) {
  StandIn s;
  ASSERT_TRUE(s.Load());
  const Timeline before = s.host.timeline;
  s.Answer({"open=" + Project(), "hold=not a number"});
  s.ChooseMenu();
  s.Drop(Project(), 0, 0);
  EXPECT_EQ(s.host.timeline, before);
  EXPECT_EQ(s.host.sections, 2);
}

// The user's own grid before the cursor and marks stay; the song's follow.
TEST(StandInHost, TheUsersGridAndMarksStay) {
  StandIn s;
  ASSERT_TRUE(s.Load());
  s.host.timeline.grid = {{100.0f, 4, 0.0, 0.0f}, {140.0f, 4, 10.0, 0.0f}};
  s.host.timeline.marks[115] = "mine";
  s.Answer({"open=" + Project(), "dialog=ok"});
  s.ChooseMenu();
  ASSERT_EQ(s.host.timeline.grid.size(), 3u);
  EXPECT_EQ(s.host.timeline.grid[0], (Grid{100.0f, 4, 0.0, 0.0f}));
  EXPECT_EQ(s.host.timeline.grid[1].start, 100.0 / 30);
  EXPECT_EQ(s.host.timeline.marks, (std::map<int, std::string>{{115, "mine"}, {145, "サビ 1"}}));
  const std::vector<std::string> boxes = s.Boxes();
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_EQ(
      boxes[0],
      "注意: リージョン 1 個は読み込んでいません（「リージョン名を文字に」で文字にできます）。\\n"
      "既にマークのあるフレーム 1 か所は元のマークのままです");
}

}  // namespace
}  // namespace sequora

namespace sequora {
namespace {

// For the documentation's picture (scripts/screenshot): the stand-in's window shown, and the
// File menu's item chosen with the options dialog held on screen for a while, then cancelled.
// Prints the stand-in window's place once it is shown.
int ShowThePicture() {
  StandIn s;
  SetWindowPos(s.host.window, nullptr, 40, 30, 1200, 700, SWP_NOZORDER);
  ShowWindow(s.host.window, SW_SHOW);
  UpdateWindow(s.host.window);
  if (!s.Load())
    return 1;
  s.Answer({"open=" + Project(), "hold=9000", "dialog=cancel", "SrcPath=C:\\動画\\ライブ.mp4",
            "NoGap=1", "RegionTexts=1"});
  RECT r{};
  GetWindowRect(s.host.window, &r);
  std::printf("geometry %ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  std::fflush(stdout);
  s.ChooseMenu();
  return 0;
}

}  // namespace
}  // namespace sequora

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--picture")
    return sequora::ShowThePicture();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
