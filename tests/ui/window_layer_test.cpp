// The window's handlers over its state, with dialogs answered from a queue: no toolkit and no
// display, so the same tests run on Linux and, cross-built, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"
#include "support/test_support.h"
#include "ui/window.h"

namespace sequora {
namespace {

namespace fs = std::filesystem;

// Answers the dialogs from a queue and records every box and dialog in order, as
// "box|title|text", "open|title|filter|dir" and "save|title|filter;;filter|dir".
struct FakeDialogs {
  std::deque<std::string> answers;
  std::vector<std::string> calls;
  std::vector<std::string> out;
  std::vector<std::string> err;

  Dialogs Bind() {
    Dialogs d;
    d.showInfo = [this](const std::string& title, const std::string& text) {
      calls.push_back("box|" + title + "|" + text);
    };
    d.openFile = [this](const std::string& title, const FileFilter& filter,
                        const std::string& dir) {
      calls.push_back("open|" + title + "|" + FilterText(filter) + "|" + dir);
      return Next();
    };
    d.saveFile = [this](const std::string& title, std::span<const FileFilter> types,
                        const std::string& dir) {
      std::string offered;
      for (const FileFilter& type : types)
        offered += (offered.empty() ? "" : ";;") + FilterText(type);
      calls.push_back("save|" + title + "|" + offered + "|" + dir);
      // "path" chooses the first file type, "path\tN" the Nth from 0.
      const std::string answer = Next();
      const std::size_t tab = answer.find('\t');
      SaveChoice choice{answer.substr(0, tab), 0};
      if (tab != std::string::npos)
        choice.type = std::stoul(answer.substr(tab + 1));
      return choice;
    };
    d.out = [this](const std::string& line) { out.push_back(line); };
    d.err = [this](const std::string& line) { err.push_back(line); };
    return d;
  }
  std::string Next() {
    if (answers.empty()) {
      calls.push_back("unexpected dialog");
      return {};
    }
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // "title|text" of every box.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const std::string& call : calls)
      if (call.starts_with("box|"))
        boxes.push_back(call.substr(4));
    return boxes;
  }
};

// A window state in its own folder, where config.ini and the files of a run live.
struct Harness {
  test::TempDir dir;
  MyDict dict;
  WindowState state{dict};
  FakeDialogs fake;
  Dialogs dialogs = fake.Bind();

  Harness() {
    dict.RPPLastDir = "C:/start/rpp";
    dict.EXOLastDir = "C:/start/exo";
    dict.SrcLastDir = "C:/start/src";
    state.configFile = dir.path / "config.ini";
  }

  std::string PathOf(std::string_view name) const {
    return PathToUtf8(dir.path / PathFromUtf8(name));
  }
  void Press(Handler handler) { sequora::Press(handler, state, dialogs); }
  void Set(Field field, std::string text) { ValueOf(state, field).text = std::move(text); }
  const std::string& Text(Field field) { return ValueOf(state, field).text; }
  void Tick(Field field) { ValueOf(state, field).checked = true; }
  void Add(std::string name) {
    state.effectChoice = std::move(name);
    Press(Handler::AddEffect);
  }
  // Paths to a project and an object file in the folder, ready to run.
  void Ready(std::string_view project = kProject) {
    Set(Field::RPPPath, PathToUtf8(dir.Write("song.rpp", project)));
    Set(Field::EXOPath, PathOf("out.exo"));
  }
  std::string Config() const { return test::ReadAll(state.configFile); }
  bool OutputExists() const { return fs::exists(dir.path / "out.exo"); }
  std::string Output() const { return test::ReadAll(dir.path / "out.exo"); }

  // Two tracks; the first holds items at 1.5 s (0.5 s long) and 3 s (1 s long).
  static constexpr std::string_view kProject =
      "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n"
      "  <TRACK {A}\n    NAME \"video\"\n"
      "    <ITEM\n      POSITION 1.5\n      SNAPOFFS 0\n      LENGTH 0.5\n    >\n"
      "    <ITEM\n      POSITION 3\n      SNAPOFFS 0\n      LENGTH 1\n    >\n"
      "  >\n"
      "  <TRACK {B}\n    <ITEM\n      POSITION 0\n      SNAPOFFS 0\n      LENGTH 2\n    >\n  >\n"
      ">\n";
};

const std::string kError(texts::kErrorTitle);
const std::string kNotice =
    std::string(texts::kNoticeTitle) + "|" + std::string(texts::kSettingNotice);
const std::string kDone = std::string(texts::kDoneTitle) + "|" + std::string(texts::kDone);
const std::string kMissingInput = kError + "|" + std::string(texts::kFillIn);

const char* const kHeader =
    "[exedit]\nwidth=1280\nheight=720\nrate=60\nscale=1\nlength=10914\naudio_rate=44100\n"
    "audio_ch=2";

std::string ShiftJis(const std::string& utf8) {
  std::string bytes;
  if (AppendShiftJis(bytes, utf8))
    return "<not encodable>";
  return bytes;
}

TEST(WindowState, StartsAsTheWindowOpens) {
  MyDict dict;
  const WindowState state(dict);
  const MyDict fresh;
  for (const SettingField& field : SettingFields()) {
    SCOPED_TRACE(std::string(field.key));
    const FieldValue& value = ValueOf(state, field.field);
    EXPECT_FALSE(value.checked);
    if (field.kind == FieldKind::Text)
      EXPECT_EQ(value.text, fresh.*field.setting);
    else
      EXPECT_EQ(value.text, "");
  }
  EXPECT_EQ(ValueOf(state, Field::fps).text, "60");
  EXPECT_EQ(ValueOf(state, Field::SrcPosition).text, "1");
  EXPECT_EQ(ValueOf(state, Field::Size).text, "100.0");
  EXPECT_EQ(state.effectChoice, "座標");
  EXPECT_TRUE(state.rows.values.empty());
  EXPECT_EQ(state.configFile, fs::path("config.ini"));
}

TEST(BrowseButtons, FillTheirEntryAndRememberTheFolder) {
  Harness h;
  std::string rppDir = "C:/old/rpp", exoDir = "C:/old/exo", srcDir = "C:/old/src";
  const auto config = [&] {
    return "[Directory]\r\nrppdir = " + rppDir + "\r\nexodir = " + exoDir +
           "\r\nsrcdir = " + srcDir + "\r\n\r\n";
  };
  const std::string original =
      "[Directory]\nRPPDir = C:/old/rpp\nEXODir: C:/old/exo\nSrcDir=C:/old/src\n";
  h.dir.Write("config.ini", original);

  const std::string openRpp = "open||REAPERプロジェクトファイル (*.rpp)|C:/start/rpp";
  const std::string saveExo =
      "save|EXOファイル保存場所の選択|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト "
      "(*.object)|C:/start/exo";
  const std::string openSrc = "open||動画ファイル (*)|C:/start/src";
  const std::string openEff = "open||ファイル (*)|C:/start/exo";
  struct Row {
    const char* name;
    Handler button;
    std::string answer;
    std::string dialog;
    Field entry;
    std::string entryText;
    std::string* stored;  // the remembered directory that changes, if any
    std::string storedText;
  };
  const Row rows[] = {
      {"project", Handler::RPPSelelctBtn, "C:/music/song.rpp", openRpp, Field::RPPPath,
       "C:/music/song.rpp", &rppDir, "C:/music"},
      {"project at a root", Handler::RPPSelelctBtn, "D:/song.rpp", openRpp, Field::RPPPath,
       "D:/song.rpp", &rppDir, "D:/"},
      {"output gets .exo", Handler::EXOSaveBtn, "E:/out/movie.EXO", saveExo, Field::EXOPath,
       "E:/out/movie.EXO.exo", &exoDir, "E:/out"},
      {"output for AviUtl2 gets .object", Handler::EXOSaveBtn, "E:/o/movie\t1", saveExo,
       Field::EXOPath, "E:/o/movie.object", &exoDir, "E:/o"},
      {"an .object in any case is kept", Handler::EXOSaveBtn, "E:/o/movie.OBJECT\t1", saveExo,
       Field::EXOPath, "E:/o/movie.OBJECT", &exoDir, "E:/o"},
      {"the name decides over the type", Handler::EXOSaveBtn, "E:/o/movie.Object", saveExo,
       Field::EXOPath, "E:/o/movie.Object", &exoDir, "E:/o"},
      {"an .exo chosen as AviUtl2's", Handler::EXOSaveBtn, "E:/o/movie.exo\t1", saveExo,
       Field::EXOPath, "E:/o/movie.exo.object", &exoDir, "E:/o"},
      {"output keeps .exo", Handler::EXOSaveBtn, "E:/out2/movie.exo", saveExo, Field::EXOPath,
       "E:/out2/movie.exo", &exoDir, "E:/out2"},
      {"source", Handler::SelectSrc, "F:/素材/clip.mp4", openSrc, Field::SrcPath,
       "F:/素材/clip.mp4", &srcDir, "F:/素材"},
      {"effect file stores nothing",
       Handler::SelectEffConf,
       "G:/fx/effects.txt",
       openEff,
       Field::EffectFile,
       "G:/fx/effects.txt",
       nullptr,
       {}},
      {"cancelled project",
       Handler::RPPSelelctBtn,
       "",
       openRpp,
       Field::RPPPath,
       "D:/song.rpp",
       nullptr,
       {}},
      {"cancelled output",
       Handler::EXOSaveBtn,
       "",
       saveExo,
       Field::EXOPath,
       "E:/out2/movie.exo",
       nullptr,
       {}},
      {"cancelled source",
       Handler::SelectSrc,
       "",
       openSrc,
       Field::SrcPath,
       "F:/素材/clip.mp4",
       nullptr,
       {}},
      {"cancelled effect file",
       Handler::SelectEffConf,
       "",
       openEff,
       Field::EffectFile,
       "G:/fx/effects.txt",
       nullptr,
       {}},
  };
  bool first = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    h.fake.calls.clear();
    h.fake.answers = {row.answer};
    h.Press(row.button);
    EXPECT_EQ(h.fake.calls, std::vector<std::string>{row.dialog});
    EXPECT_EQ(h.Text(row.entry), row.entryText);
    if (row.stored)
      *row.stored = row.storedText;
    // The file keeps its own form until the first store rewrites it.
    if (!first || row.stored)
      EXPECT_EQ(h.Config(), config());
    else
      EXPECT_EQ(h.Config(), original);
    first = first && !row.stored;
  }
  // The folders are read at start only: the dialogs still open where the program started.
  EXPECT_EQ(h.dict.RPPLastDir, "C:/start/rpp");
  EXPECT_TRUE(h.fake.err.empty());
  // Browsing changes only the entry it fills.
  EXPECT_EQ(h.Text(Field::fps), "60");
  EXPECT_TRUE(h.dict.RPPPath.empty());
}

TEST(BrowseButtons, WithoutOrWithABrokenConfigFile) {
  Harness h;
  h.fake.answers = {"C:/music/song.rpp"};
  h.Press(Handler::RPPSelelctBtn);
  EXPECT_EQ(h.Text(Field::RPPPath), "C:/music/song.rpp");
  EXPECT_FALSE(fs::exists(h.state.configFile));

  const std::string broken = "[Directory]\nrppdir /old\n";
  h.dir.Write("config.ini", broken);
  h.fake.answers = {"D:/other/take.rpp"};
  h.Press(Handler::RPPSelelctBtn);
  EXPECT_EQ(h.Text(Field::RPPPath), "D:/other/take.rpp");
  EXPECT_EQ(h.Config(), broken);
  ASSERT_EQ(h.fake.err.size(), 1u);
  EXPECT_TRUE(h.fake.err[0].starts_with("RPPSelelctBtn: フォルダを記憶できませんでした: "))
      << h.fake.err[0];
  EXPECT_NE(h.fake.err[0].find("2行目: セクションの見出しでもキーの行でもありません"),
            std::string::npos)
      << h.fake.err[0];
  EXPECT_NE(h.fake.err[0].find("(ファイルは変更していません)"), std::string::npos);
  EXPECT_TRUE(h.fake.Boxes().empty());
}

TEST(Drop, TheFirstProjectFileFillsTheProjectEntry) {
  using Paths = std::vector<std::string>;
  const struct {
    const char* name;
    Paths files;
    std::optional<std::string> project;
  } rows[] = {
      {"a project", {"/music/Song.rpp"}, "/music/Song.rpp"},
      {"any case", {"/music/Song.RPP"}, "/music/Song.RPP"},
      {"mixed case", {"C:\\曲\\take.RpP"}, "C:\\曲\\take.RpP"},
      {"the first of several", {"/a/clip.mp4", "/a/one.rpp", "/a/two.rpp"}, "/a/one.rpp"},
      {"not a project", {"/music/clip.mp4"}, std::nullopt},
      {"rpp inside the name only", {"/music/song.rpp.bak", "/music/rpp"}, std::nullopt},
      {"a bare suffix counts", {".rpp"}, ".rpp"},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DroppedProjectFile(row.files), row.project);
    Harness h;
    h.Set(Field::RPPPath, "typed.rpp");
    EXPECT_EQ(DropFiles(h.state, row.files), row.project.has_value());
    EXPECT_EQ(h.Text(Field::RPPPath), row.project.value_or("typed.rpp"));
    EXPECT_EQ(h.Text(Field::SrcPath), "");
    EXPECT_TRUE(h.fake.calls.empty());
  }
}

TEST(EffectRows, PlusAddsRowsAndClearRemovesThem) {
  Harness h;
  h.Add("座標");
  h.Add("反転");
  h.Add("透明度");
  EXPECT_TRUE(h.fake.calls.empty());
  EXPECT_EQ((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
            (std::vector<int>{3, 4, 5, 9}));
  ASSERT_EQ(h.dict.Effect.size(), 3u);
  EXPECT_EQ(h.dict.Effect[1].name, "反転");
  EXPECT_TRUE(h.dict.Effect[1].pairs.empty());
  ASSERT_EQ(h.state.rows.values.size(), 4u);
  EXPECT_EQ(h.state.rows.values[3].start, "0.0");
  EXPECT_EQ(h.state.rows.values[3].movement, "移動なし");
  EXPECT_EQ(h.state.rows.checks, std::vector<bool>(5, false));

  // A typed name outside the catalogue adds nothing.
  h.Add("ぼかし");
  EXPECT_EQ(h.fake.Boxes(),
            std::vector<std::string>{kError + "|「ぼかし」は追加できる効果の一覧にありません"});
  EXPECT_EQ(h.dict.Effect.size(), 3u);
  EXPECT_EQ(h.state.rows.values.size(), 4u);
  EXPECT_EQ(h.dict.EffCount, 3);

  const std::uint64_t clears = h.state.rowClears;
  h.Press(Handler::DelEffect);
  EXPECT_TRUE(h.dict.Effect.empty());
  EXPECT_TRUE(h.state.rows.values.empty());
  EXPECT_TRUE(h.state.rows.checks.empty());
  EXPECT_EQ((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
            (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(h.state.rowClears, clears + 1);

  h.Add("透明度");
  ASSERT_EQ(h.dict.Effect.size(), 1u);
  EXPECT_EQ(h.state.rows.values.size(), 1u);
  EXPECT_EQ(h.dict.EffNum, 1);
}

TEST(EffectRows, RenderersLearnWhatChanged) {
  Harness h;
  ShownRows shown;
  const auto update = [&] {
    const RowsUpdate u = UpdateShownRows(h.state, shown);
    return std::vector<std::size_t>{u.removeAll ? 1u : 0u, u.firstNew, u.end};
  };
  using V = std::vector<std::size_t>;
  EXPECT_EQ(update(), (V{0, 0, 0}));
  h.Add("座標");
  h.Add("反転");
  EXPECT_EQ(update(), (V{0, 0, 2}));
  EXPECT_EQ(update(), (V{0, 2, 2}));
  h.Add("拡大率");
  EXPECT_EQ(update(), (V{0, 2, 3}));
  h.Add("ぼかし");
  EXPECT_EQ(update(), (V{0, 3, 3}));
  h.Press(Handler::DelEffect);
  EXPECT_EQ(update(), (V{1, 0, 0}));
  // A clear and as many new effects as before between two looks.
  h.Add("座標");
  h.Press(Handler::DelEffect);
  h.Add("座標");
  EXPECT_EQ(update(), (V{1, 0, 1}));
}

TEST(Bindings, EveryControlReachesItsValue) {
  Harness h;
  h.Add("座標");
  h.Add("反転");
  for (const ControlSpec& control : Controls()) {
    SCOPED_TRACE(control.objectName.empty() ? control.text : control.objectName);
    std::string* text = BoundText(h.state, control);
    const std::optional<bool> check = BoundCheck(h.state, control);
    switch (control.kind) {
      case ControlKind::Label:
      case ControlKind::Button:
        EXPECT_EQ(text, nullptr);
        EXPECT_FALSE(check);
        break;
      case ControlKind::CheckBox:
        EXPECT_EQ(text, nullptr);
        ASSERT_TRUE(check);
        SetBoundCheck(h.state, control, true);
        EXPECT_TRUE(ValueOf(h.state, *control.field).checked);
        break;
      case ControlKind::Entry:
      case ControlKind::TextBox:
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text, &ValueOf(h.state, *control.field).text);
        break;
      case ControlKind::Chooser:
        EXPECT_EQ(text, &h.state.effectChoice);
        break;
    }
  }
  const std::vector<EffectGroupLayout> groups = LayOutEffectRows(h.dict);
  for (const EffectGroupLayout& group : groups) {
    for (const ControlSpec& control : group.controls) {
      SCOPED_TRACE(control.objectName);
      std::string* text = BoundText(h.state, control);
      ValueRow* row = control.rowIndex < h.state.rows.values.size()
                          ? &h.state.rows.values[control.rowIndex]
                          : nullptr;
      switch (control.part) {
        case RowPart::None:
          EXPECT_EQ(text, nullptr);
          break;
        case RowPart::Start:
          EXPECT_EQ(text, &row->start);
          break;
        case RowPart::Movement:
          EXPECT_EQ(text, &row->movement);
          break;
        case RowPart::End:
          EXPECT_EQ(text, &row->end);
          break;
        case RowPart::Setting:
          EXPECT_EQ(text, &row->setting);
          break;
        case RowPart::Check:
          EXPECT_EQ(text, nullptr);
          EXPECT_EQ(BoundCheck(h.state, control), false);
          SetBoundCheck(h.state, control, true);
          EXPECT_TRUE(h.state.rows.checks[control.rowIndex]);
          break;
      }
    }
  }
  EXPECT_EQ(h.state.rows.checks, std::vector<bool>(5, true));
}

TEST(Run, TrackEntry) {
  // The track list is read before the required fields are checked, so a run with empty
  // paths shows what the entry selects.
  using Tracks = std::optional<std::vector<std::uint64_t>>;
  const struct {
    const char* name;
    std::string text;
    Tracks expected;
  } rows[] = {
      {"two tracks", "1,3", std::vector<std::uint64_t>{1, 3}},
      {"a blank drops the piece", "1, 3", std::vector<std::uint64_t>{1}},
      {"leading zeros", "01,3", std::vector<std::uint64_t>{1, 3}},
      {"no number", "a,b", std::vector<std::uint64_t>{}},
      {"full-width digits", "１,３", std::vector<std::uint64_t>{1, 3}},
      {"full-width comma", "１，３", std::vector<std::uint64_t>{}},
      {"empty entry", "", std::nullopt},
  };
  Harness h;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    h.fake.calls.clear();
    h.Set(Field::Track, row.text);
    h.Press(Handler::Run);
    EXPECT_EQ(h.dict.Track, row.expected);
    EXPECT_EQ(h.fake.Boxes(), std::vector<std::string>{kMissingInput});
  }
}

TEST(Run, RequiredFields) {
  const struct {
    const char* name;
    bool project, output;
    std::string fps;
    std::vector<std::string> boxes;
  } rows[] = {
      {"everything empty", false, false, "", {kMissingInput}},
      {"no project", false, true, "60", {kMissingInput}},
      {"no output", true, false, "60", {kMissingInput}},
      {"no frame rate", true, true, "", {kMissingInput}},
      {"a blank frame rate is filled", true, true, " ", {kDone}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    const std::string project = PathToUtf8(
        h.dir.Write("empty.rpp", "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n  <TRACK {A}\n  >\n>\n"));
    h.Set(Field::RPPPath, row.project ? project : "");
    h.Set(Field::EXOPath, row.output ? h.PathOf("out.exo") : "");
    h.Set(Field::fps, row.fps);
    h.Press(Handler::Run);
    EXPECT_EQ(h.fake.Boxes(), row.boxes);
    // The window was copied before the check stopped the run.
    EXPECT_EQ(h.dict.fps, row.fps);
    EXPECT_EQ(h.dict.RPPPath, row.project ? project : "");
    if (row.boxes == std::vector<std::string>{kDone})
      EXPECT_EQ(h.Output(), ShiftJis(kHeader));
    else
      EXPECT_FALSE(h.OutputExists());
  }
}

TEST(Run, CopiesEveryFieldWhereItBelongs) {
  Harness h;
  std::size_t n = 0;
  for (const SettingField& field : SettingFields()) {
    FieldValue& value = ValueOf(h.state, field.field);
    value.text = "text" + std::to_string(n++);
    value.checked = n % 2 == 0;
  }
  h.Set(Field::RPPPath, h.PathOf("none.rpp"));
  h.Press(Handler::Run);
  n = 0;
  for (const SettingField& field : SettingFields()) {
    SCOPED_TRACE(std::string(field.key));
    const std::string text = "text" + std::to_string(n++);
    const bool ticked = n % 2 == 0;
    if (field.kind == FieldKind::Text && field.field != Field::RPPPath) {
      EXPECT_EQ(h.dict.*field.setting, text);
    }
    if (field.kind == FieldKind::Flag) {
      EXPECT_EQ(h.dict.*field.setting, ticked ? "1" : "0");
    }
  }
  // "text5" is no track number: the list is empty, not absent.
  EXPECT_EQ(h.dict.Track, std::optional<std::vector<std::uint64_t>>(std::vector<std::uint64_t>{}));
  // The frame rate "text2" does not parse: the run fails after the copy.
  ASSERT_EQ(h.fake.err.size(), 1u);
  EXPECT_TRUE(h.fake.err[0].starts_with("Run: 変換できませんでした: ")) << h.fake.err[0];
}

TEST(Run, CompositionBoxes) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const auto move = [](Harness& h, std::size_t row, const std::string& movement,
                       const std::string& end, const std::string& setting = {}) {
    h.state.rows.values[row].movement = movement;
    h.state.rows.values[row].end = end;
    h.state.rows.values[row].setting = setting;
  };
  const struct {
    const char* name;
    std::function<void(Harness&)> setup;
    std::vector<std::string> boxes;
    std::vector<Pairs> pairs;  // per effect after the run
  } rows[] = {
      {"linear move",
       [&](Harness& h) {
         h.Add("座標");
         move(h, 0, "直線移動", "100");
         h.state.rows.values[1].end = "ignored";  // Y stays on 移動なし
       },
       {kNotice, kDone},
       {{{"X", "0.0,100,1"}, {"Y", "0.0"}, {"Z", "0.0"}}}},
      {"repeated move with a setting",
       [&](Harness& h) {
         h.Add("座標");
         move(h, 0, "反復移動", "100", "5");
       },
       {kNotice, kDone},
       {{{"X", "0.0,100,8,5"}, {"Y", "0.0"}, {"Z", "0.0"}}}},
      {"script movement ignores the setting and shows no notice",
       [&](Harness& h) {
         h.Add("座標");
         move(h, 2, "スクリプト(終了値,15@スクリプト名,)", "100,15@name", "7");
       },
       {kDone},
       {{{"X", "0.0"}, {"Y", "0.0"}, {"Z", "0.0,100,15@name,"}}}},
      {"a missing end stops before later notices",
       [&](Harness& h) {
         h.Add("座標");
         h.Add("座標");
         move(h, 0, "直線移動", "");
         move(h, 3, "直線移動", "100");
       },
       {kMissingInput},
       {{}, {}}},
      {"check parameters",
       [&](Harness& h) {
         h.Add("反転");
         h.state.rows.checks[0] = true;
       },
       {kDone},
       {{{"上下反転", "1"},
         {"左右反転", "0"},
         {"輝度反転", "0"},
         {"色相反転", "0"},
         {"透明度反転", "0"}}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.Ready();
    row.setup(h);
    // Twice: the pairs are composed afresh, not appended.
    for (int run = 0; run < 2; ++run) {
      h.fake.calls.clear();
      h.Press(Handler::Run);
      EXPECT_EQ(h.fake.Boxes(), row.boxes);
      ASSERT_EQ(h.dict.Effect.size(), row.pairs.size());
      for (std::size_t i = 0; i < row.pairs.size(); ++i) {
        if (row.boxes.back() == kDone) {
          EXPECT_EQ(h.dict.Effect[i].pairs, row.pairs[i]);
        }
      }
    }
    EXPECT_EQ(h.OutputExists(), row.boxes.back() == kDone);
  }

  // A movement typed outside the table stops the run with a box that names it.
  Harness h;
  h.Ready();
  h.Add("座標");
  move(h, 0, "斜め移動", "100");
  h.Press(Handler::Run);
  ASSERT_EQ(h.fake.Boxes().size(), 1u);
  EXPECT_TRUE(h.fake.Boxes()[0].starts_with(kError + "|"));
  EXPECT_NE(h.fake.Boxes()[0].find("斜め移動"), std::string::npos);
  EXPECT_FALSE(h.OutputExists());
}

TEST(Run, FullRun) {
  Harness h;
  h.Ready();
  h.Set(Field::SrcPath, "C:\\clips\\clip.mp4");
  h.Set(Field::Track, "1");
  h.Tick(Field::IsLoop);
  h.Tick(Field::IsFlipHEvenObj);
  h.Tick(Field::AlternateLayers);
  h.Add("座標");
  h.state.rows.values[0].movement = "直線移動";
  h.state.rows.values[0].end = "100";
  h.Set(Field::Script, "a\nb");
  h.Press(Handler::Run);

  EXPECT_EQ(h.fake.Boxes(), (std::vector<std::string>{kNotice, kDone}));
  EXPECT_EQ(h.fake.out, (std::vector<std::string>{"a\nb", "a\nb"}));
  EXPECT_TRUE(h.fake.err.empty());

  const std::string script = "61000a006200" + std::string(4084, '0');
  const std::string source =
      "_name=動画ファイル\n再生位置=1\n再生速度=100\nループ再生=1\nアルファチャンネルを読み込む=0\n"
      "file=C:\\clips\\clip.mp4\n";
  const std::string effect = "_name=座標\nX=0.0,100,1\nY=0.0\nZ=0.0\n";
  const std::string drawing =
      "_name=標準描画\nX=0.0\nY=0.0\nZ=0.0\n拡大率=100.0\n透明度=0.0\n回転=0.00\nblend=0";
  const std::string expected =
      std::string(kHeader) +
      "\n[0]\nstart=91\nend=120\nlayer=1\ngroup=1\noverlay=1\nclipping=0\ncamera=0\n"
      "[0.0]\n" +
      source + "[0.1]\n" + effect +
      "[0.2]\n_name=反転\n上下反転=0\n左右反転=1\n輝度反転=0\n色相反転=0\n透明度反転=0\n"
      "[0.3]\n_name=スクリプト制御\ntext=" +
      script + "\n[0.4]\n" + drawing +
      "\n[1]\nstart=181\nend=240\nlayer=2\ngroup=1\noverlay=1\nclipping=0\ncamera=0\n"
      "[1.0]\n" +
      source + "[1.1]\n" + effect + "[1.2]\n_name=スクリプト制御\ntext=" + script + "\n[1.3]\n" +
      drawing;
  EXPECT_EQ(h.Output(), ShiftJis(expected));
}

TEST(Run, FailedRunKeepsTheExistingFile) {
  const struct {
    const char* name;
    std::function<void(Harness&)> setup;
    std::string named;  // what the messages must name
  } rows[] = {
      {"missing effect file", [](Harness& h) { h.Set(Field::EffectFile, h.PathOf("nofx.txt")); },
       "nofx.txt"},
      {"unencodable source path", [](Harness& h) { h.Set(Field::SrcPath, "C:/①.mp4"); }, "①"},
      {"missing project", [](Harness& h) { h.Set(Field::RPPPath, h.PathOf("gone.rpp")); },
       "gone.rpp"},
      // Told in words, never by the C++ name of what was thrown.
      {"memory runs out",
       [](Harness& h) {
         h.dialogs.out = [](const std::string&) { throw std::bad_alloc(); };
         h.Set(Field::Script, "x");
       },
       std::string(texts::kOutOfMemory)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.Ready();
    h.dir.Write("out.exo", "old bytes");
    row.setup(h);
    h.Press(Handler::Run);
    const std::vector<std::string> boxes = h.fake.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with(kError + "|変換できませんでした。\n")) << boxes[0];
    EXPECT_NE(boxes[0].find(row.named), std::string::npos) << boxes[0];
    ASSERT_EQ(h.fake.err.size(), 1u);
    EXPECT_TRUE(h.fake.err[0].starts_with("Run: 変換できませんでした: ")) << h.fake.err[0];
    EXPECT_NE(h.fake.err[0].find(row.named), std::string::npos);
    EXPECT_EQ(h.Output(), "old bytes");
    EXPECT_EQ(boxes[0].find("std::"), std::string::npos) << boxes[0];
  }
}

// The output entry naming the project or the effect file, however spelt, stops the run with
// a box that names both; nothing is written.
TEST(Run, AnOutputThatIsTheProjectOrTheEffectFileIsRefused) {
  const struct {
    const char* name;
    std::string_view file;
    std::string kept;    // the entry that names the file to keep
    std::string output;  // the output entry, relative to the folder
  } rows[] = {
      {"the project, spelt through .", texts::kProjectFile, "song.rpp", "./song.rpp"},
      {"the effect file", texts::kEffectFile, "effects.txt", "effects.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.Ready();
    h.dir.Write("effects.txt", "[0.1]\n_name=ぼかし\n");
    h.Set(Field::EffectFile, h.PathOf("effects.txt"));
    h.Set(Field::EXOPath, h.PathOf(row.output));
    h.Press(Handler::Run);
    EXPECT_EQ(
        h.fake.Boxes(),
        std::vector<std::string>{
            kError + "|" + texts::OutputClash(h.PathOf(row.output), row.file, h.PathOf(row.kept))});
    EXPECT_TRUE(h.fake.err.empty());
    EXPECT_EQ(test::ReadAll(h.dir.path / "song.rpp"), Harness::kProject);
    EXPECT_EQ(test::ReadAll(h.dir.path / "effects.txt"), "[0.1]\n_name=ぼかし\n");
    EXPECT_FALSE(h.OutputExists());
  }
}

TEST(Handlers, FailuresOutsideTheUsersReachAreReported) {
  // A dialog that throws stands for any failure the handler cannot foresee.
  const struct {
    const char* name;
    Handler handler;
    std::vector<std::string> boxes;
    std::string err;
  } rows[] = {
      {"run",
       Handler::Run,
       {kError + "|変換できませんでした。\nbroken box"},
       "Run: 変換できませんでした: broken box"},
      {"add",
       Handler::AddEffect,
       {kError + "|効果を追加できませんでした。\nbroken box"},
       "AddEffect: 効果を追加できませんでした: broken box"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    std::vector<std::string> boxes;
    int shown = 0;
    h.dialogs.showInfo = [&](const std::string& title, const std::string& text) {
      if (shown++ == 0)
        throw std::runtime_error("broken box");
      boxes.push_back(title + "|" + text);
    };
    h.state.effectChoice = "ぼかし";  // "+" shows a box
    h.Press(row.handler);
    EXPECT_EQ(boxes, row.boxes);
    EXPECT_EQ(h.fake.err, std::vector<std::string>{row.err});
  }
}

TEST(Press, RunsTheHandlerOfEachButton) {
  for (const ControlSpec& control : Controls()) {
    if (control.kind != ControlKind::Button)
      continue;
    SCOPED_TRACE(control.objectName);
    Harness h;
    h.fake.answers = {"C:/x/chosen.rpp"};
    h.Press(control.handler);
    const bool browses = std::ranges::any_of(
        BrowseButtons(), [&](const BrowseSpec& b) { return b.handler == control.handler; });
    EXPECT_EQ(h.fake.answers.empty(), browses);
    EXPECT_EQ(h.dict.Effect.size(), control.handler == Handler::AddEffect ? 1u : 0u);
    EXPECT_EQ(h.dict.Track.has_value() || h.fake.Boxes() == std::vector<std::string>{kMissingInput},
              control.handler == Handler::Run);
  }
  Harness h;
  h.Press(Handler::None);
  EXPECT_TRUE(h.fake.calls.empty());
}

}  // namespace
}  // namespace sequora
