// The window's handlers over its state, with dialogs answered from a queue: no toolkit and no
// display, so the same tests run on Linux and, cross-built, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"
#include "support/fake_dialogs.h"
#include "support/test_support.h"
#include "ui/overview_view.h"
#include "ui/window.h"

namespace sequora {
namespace {

namespace fs = std::filesystem;

using test::FakeDialogs;

// A window state in its own folder, where config.ini and the files of a run live.
struct Harness {
  // Members are built in the order they are declared and each later one needs an earlier one:
  // `state` is constructed over `dict`, and `dialogs` comes from `fake`. Moving `state` above
  // `dict` or `dialogs` above `fake` would use an object before its construction.
  test::TempDir dir;
  MyDict dict;
  // The state works on the harness's own settings object, so a test reads what a handler stored
  // straight from `h.dict`, although `Press` is handed just the state and the dialogs.
  WindowState state{dict};
  FakeDialogs fake;
  // The bound callbacks are a plain member that a test may replace one at a time, as the tests
  // with a throwing `out` or `showInfo` do. `Press` passes the member on each call, so a
  // replacement counts from the next press.
  Dialogs dialogs = fake.Bind();

  // The three start folders differ from each other, so the folder recorded with a dialog tells
  // which setting it was opened from. The path to config.ini is moved into the temporary folder
  // because its default is relative, and a remembered folder would otherwise be written to the
  // working directory.
  Harness() {
    dict.RPPLastDir = "C:/start/rpp";
    dict.EXOLastDir = "C:/start/exo";
    dict.SrcLastDir = "C:/start/src";
    state.configFile = dir.path / "config.ini";
  }

  // Goes through the UTF-8 conversions instead of building a path from the narrow string, which on
  // Windows would be read in the system code page and spoil names such as 曲.
  std::string PathOf(std::string_view name) const {
    return PathToUtf8(dir.path / PathFromUtf8(name));
  }
  // The qualification is needed: inside the struct the plain name finds this member and hides the
  // function of the namespace.
  void Press(Handler handler) { sequora::Press(handler, state, dialogs); }
  // Stands for typing. It changes the text in the state and runs no handler, so nothing is copied
  // to `dict` until a button is pressed.
  void Set(Field field, std::string text) { ValueOf(state, field).text = std::move(text); }
  const std::string& Text(Field field) { return ValueOf(state, field).text; }
  void Tick(Field field) { ValueOf(state, field).checked = true; }
  // Chooses the name and presses "+", the same way a user adds an effect. A name outside the
  // catalogue leaves the rows as they were and shows a box, which some tests rely on.
  void Add(std::string name) {
    state.effectChoice = std::move(name);
    Press(Handler::AddEffect);
  }
  // Paths to a project and an object file in the folder, ready to run.
  void Ready(std::string_view project = kProject) {
    // The project is really written while the output is merely named, so `OutputExists` afterwards
    // tells whether a run wrote something. The frame rate is not set here: it stays at the
    // window's default of 60, on which the frame numbers expected below depend.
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

// The fake records a box as its title, a bar and its text. This is the title alone, for messages
// whose text a test builds itself; the constants after it are whole records.
const std::string kError(texts::kErrorTitle);
const std::string kNotice =
    std::string(texts::kNoticeTitle) + "|" + std::string(texts::kSettingNotice);
const std::string kDone = std::string(texts::kDoneTitle) + "|" + std::string(texts::kDone);
const std::string kMissingInput = kError + "|" + std::string(texts::kFillIn);

// Gives the bytes an output file should hold for a UTF-8 text. When a character has no encoding
// the marker is returned in place of the half-filled buffer, so a mistake in an expected text
// shows as a plain mismatch.
std::string ShiftJis(const std::string& utf8) {
  std::string bytes;
  if (AppendShiftJis(bytes, utf8))
    return "<not encodable>";
  return bytes;
}

TEST(WindowState, StartsAsTheWindowOpens) {
  MyDict dict;
  const WindowState state(dict);
  // A second default object to compare with: a text field must open with the default of its
  // setting, found through the table's member pointer, while a field of another kind must open
  // with an empty text.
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
  // The loop compares two defaults that come from the same type, so it would not notice one that
  // changed. These lines pin the actual values, and other tests count on the 60.
  EXPECT_EQ(ValueOf(state, Field::fps).text, "60");
  EXPECT_EQ(ValueOf(state, Field::SrcPosition).text, "1");
  EXPECT_EQ(ValueOf(state, Field::Size).text, "100.0");
  EXPECT_EQ(state.effectChoice, "座標");
  EXPECT_TRUE(state.rows.values.empty());
  EXPECT_EQ(state.configFile, fs::path("config.ini"));
  EXPECT_EQ(state.overviewText, texts::kOverviewHint);
  EXPECT_FALSE(state.overview);
  // This button needs an overview of a project that states a frame rate, and a fresh window has
  // none.
  EXPECT_FALSE(IsEnabled(state, *FindControl("UseProjectFps")));
  EXPECT_TRUE(IsEnabled(state, *FindControl("Check")));
}

TEST(BrowseButtons, FillTheirEntryAndRememberTheFolder) {
  // One harness serves the whole table, so the rows depend on their order: a row expects its
  // dialog to open in the folder that an earlier row left behind. Inserting or moving a row means
  // adjusting the folder in the rows after it.
  Harness h;
  // What config.ini is expected to remember, kept beside the values in `dict`. The file says
  // C:/old where the settings say C:/start, so the test shows two things: dialogs open from the
  // settings in memory, and a store changes one key and leaves the other two as the file had them.
  std::string rppDir = "C:/old/rpp", exoDir = "C:/old/exo", srcDir = "C:/old/src";
  // Captures the three folders by reference and is called again for each row, so it gives the file
  // as it should be at that moment. It has the rewritten form: lower-case keys, " = " between key
  // and value, CRLF line ends and a blank line after the section.
  const auto config = [&] {
    return "[Directory]\r\nrppdir = " + rppDir + "\r\nexodir = " + exoDir +
           "\r\nsrcdir = " + srcDir + "\r\n\r\n";
  };
  // Deliberately unlike the rewritten form, with mixed case, a colon and bare line feeds, so
  // reading must accept these spellings and a rewrite can be told from an untouched file.
  const std::string original =
      "[Directory]\nRPPDir = C:/old/rpp\nEXODir: C:/old/exo\nSrcDir=C:/old/src\n";
  h.dir.Write("config.ini", original);

  // A recorded dialog reads kind, title, filters and folder, joined by bars. The open dialogs pass
  // no title, hence the two bars in a row.
  const auto openRpp = [](const std::string& dir) {
    return "open||REAPERプロジェクトファイル (*.rpp)|" + dir;
  };
  const auto saveExo = [](const std::string& dir) {
    return "save|EXOファイル保存場所の選択|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト "
           "(*.object)|" +
           dir;
  };
  const auto openSrc = [](const std::string& dir) { return "open||動画ファイル (*)|" + dir; };
  const auto openEff = [](const std::string& dir) { return "open||ファイル (*)|" + dir; };
  struct Row {
    const char* name;
    Handler button;
    // What the fake user picks. A tab and a number after the path select a file type by its index
    // from 0, so "E:/out/movie" is saved under the first type as movie.exo and "E:/o/movie\t1"
    // under the second as movie.object. An empty answer cancels.
    std::string answer;
    std::string dialog;  // a chosen folder is used by the next dialog at once
    Field entry;
    std::string entryText;
    std::string* stored;  // the remembered directory that changes, if any
    std::string storedText;
  };
  // The remembered folder is the parent of the chosen file, and a root keeps its slash:
  // "C:/music/song.rpp" stores "C:/music" but "D:/song.rpp" stores "D:/". The effect file's dialog
  // borrows the output's folder without changing it, which is why its row stores nothing.
  const Row rows[] = {
      {"project", Handler::RPPSelelctBtn, "C:/music/song.rpp", openRpp("C:/start/rpp"),
       Field::RPPPath, "C:/music/song.rpp", &rppDir, "C:/music"},
      {"project at a root", Handler::RPPSelelctBtn, "D:/song.rpp", openRpp("C:/music"),
       Field::RPPPath, "D:/song.rpp", &rppDir, "D:/"},
      {"output gets .exo", Handler::EXOSaveBtn, "E:/out/movie", saveExo("C:/start/exo"),
       Field::EXOPath, "E:/out/movie.exo", &exoDir, "E:/out"},
      {"output keeps .EXO", Handler::EXOSaveBtn, "E:/out2/movie.EXO", saveExo("E:/out"),
       Field::EXOPath, "E:/out2/movie.EXO", &exoDir, "E:/out2"},
      {"output with another dot gets .exo", Handler::EXOSaveBtn, "E:/out3/my.take",
       saveExo("E:/out2"), Field::EXOPath, "E:/out3/my.take.exo", &exoDir, "E:/out3"},
      {"output for AviUtl2 gets .object", Handler::EXOSaveBtn, "E:/o/movie\t1", saveExo("E:/out3"),
       Field::EXOPath, "E:/o/movie.object", &exoDir, "E:/o"},
      {"output for AviUtl2 with another dot gets .object", Handler::EXOSaveBtn, "E:/o/my.take\t1",
       saveExo("E:/o"), Field::EXOPath, "E:/o/my.take.object", &exoDir, "E:/o"},
      {"an .object in any case is kept", Handler::EXOSaveBtn, "E:/o/movie.OBJECT\t1",
       saveExo("E:/o"), Field::EXOPath, "E:/o/movie.OBJECT", &exoDir, "E:/o"},
      {"the name decides over the type", Handler::EXOSaveBtn, "E:/o/movie.Object", saveExo("E:/o"),
       Field::EXOPath, "E:/o/movie.Object", &exoDir, "E:/o"},
      {"an .object as Windows stores it is kept", Handler::EXOSaveBtn, "E:/o/movie.object. ",
       saveExo("E:/o"), Field::EXOPath, "E:/o/movie.object. ", &exoDir, "E:/o"},
      {"an .exo chosen as AviUtl2's is kept", Handler::EXOSaveBtn, "E:/o/movie.Exo\t1",
       saveExo("E:/o"), Field::EXOPath, "E:/o/movie.Exo", &exoDir, "E:/o"},
      {"output keeps .exo", Handler::EXOSaveBtn, "E:/out3/movie.exo", saveExo("E:/o"),
       Field::EXOPath, "E:/out3/movie.exo", &exoDir, "E:/out3"},
      {"source", Handler::SelectSrc, "F:/素材/clip.mp4", openSrc("C:/start/src"), Field::SrcPath,
       "F:/素材/clip.mp4", &srcDir, "F:/素材"},
      {"effect file opens beside the output and stores nothing",
       Handler::SelectEffConf,
       "G:/fx/effects.txt",
       openEff("E:/out3"),
       Field::EffectFile,
       "G:/fx/effects.txt",
       nullptr,
       {}},
      {"cancelled project",
       Handler::RPPSelelctBtn,
       "",
       openRpp("D:/"),
       Field::RPPPath,
       "D:/song.rpp",
       nullptr,
       {}},
      {"cancelled output",
       Handler::EXOSaveBtn,
       "",
       saveExo("E:/out3"),
       Field::EXOPath,
       "E:/out3/movie.exo",
       nullptr,
       {}},
      {"cancelled source",
       Handler::SelectSrc,
       "",
       openSrc("F:/素材"),
       Field::SrcPath,
       "F:/素材/clip.mp4",
       nullptr,
       {}},
      {"cancelled effect file",
       Handler::SelectEffConf,
       "",
       openEff("E:/out3"),
       Field::EffectFile,
       "G:/fx/effects.txt",
       nullptr,
       {}},
  };
  bool first = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    h.fake.calls.clear();
    // Replaces the queue instead of adding to it, so an answer that a row failed to use cannot
    // reach the next one.
    h.fake.answers = {row.answer};
    h.Press(row.button);
    EXPECT_EQ(h.fake.calls, std::vector<std::string>{row.dialog});
    EXPECT_EQ(h.Text(row.entry), row.entryText);
    // Must come before `config()` is called below, which reads these strings to build the expected
    // file.
    if (row.stored)
      *row.stored = row.storedText;
    // The file keeps its own form until the first store rewrites it.
    if (!first || row.stored)
      EXPECT_EQ(h.Config(), config());
    else
      EXPECT_EQ(h.Config(), original);
    first = first && !row.stored;
  }
  // The settings in memory must have followed the file. The effect file taken from G:/fx left the
  // output's folder at E:/out3, and the cancelled dialogs changed none of the three.
  EXPECT_EQ(h.dict.RPPLastDir, "D:/");
  EXPECT_EQ(h.dict.EXOLastDir, "E:/out3");
  EXPECT_EQ(h.dict.SrcLastDir, "F:/素材");
  EXPECT_TRUE(h.fake.err.empty());
  // Browsing changes only the entry it fills; a chosen project is checked with the window's
  // values, as 確認 does, and the overview says why it could not be read.
  EXPECT_EQ(h.Text(Field::fps), "60");
  EXPECT_EQ(h.dict.RPPPath, "D:/song.rpp");
  EXPECT_TRUE(h.state.overviewText.starts_with("実行できません: ")) << h.state.overviewText;
  EXPECT_NE(h.state.overviewText.find("D:/song.rpp"), std::string::npos);
  EXPECT_FALSE(h.state.overview);
}

// Before a file that exists is chosen for writing, the user is asked about the file that will
// be written, the completed name; "no" opens the dialog again where they were.
TEST(ChooseFileToWrite, AsksBeforeReplacingTheFileItWillWrite) {
  Harness h;
  h.dir.Write("taken.object", "old");
  const std::string dir = PathToUtf8(h.dir.path);
  const std::span<const FileFilter> types = BrowseButtons()[1].types;
  // The output button's types are taken by position in the table. Should the table be reordered,
  // this stops the test with a clear reason instead of letting the expected dialog texts fail
  // oddly.
  ASSERT_EQ(BrowseButtons()[1].handler, Handler::EXOSaveBtn);
  const std::string save =
      "save|t|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト (*.object)|" + dir;
  const std::string taken = h.PathOf("taken.object");
  // The question shows the path with the separators of the platform: backslashes on Windows,
  // unchanged on Linux. The returned path keeps the spelling it was given, so `taken` itself is
  // not converted.
  const std::string ask =
      "ask|t|" + texts::ReplaceExisting(PathToUtf8(PathFromUtf8(taken).make_preferred()));
  // The answers are used up in the order of the boxes: a name, then yes or no if that file exists,
  // then another name after a no. The question is about the completed name, so answering "taken"
  // with type 1 asks about taken.object. After a no the dialog opens again with that completed
  // name and the type index 1, which the fake records as two further parts.
  const struct {
    const char* name;
    std::deque<std::string> answers;
    std::vector<std::string> calls;
    std::string chosen;
  } rows[] = {
      {"a new file", {h.PathOf("new") + "\t1"}, {save}, h.PathOf("new.object")},
      {"replaced", {h.PathOf("taken") + "\t1", "yes"}, {save, ask}, taken},
      {"kept, then cancelled",
       {h.PathOf("taken") + "\t1", "no", ""},
       {save, ask,
        "save|t|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト (*.object)|" + dir +
            "|taken.object|1"},
       ""},
      {"kept, then another name",
       {h.PathOf("taken") + "\t1", "no", h.PathOf("other.object")},
       {save, ask,
        "save|t|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト (*.object)|" + dir +
            "|taken.object|1"},
       h.PathOf("other.object")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    h.fake.calls.clear();
    h.fake.answers = row.answers;
    // A cancelled choice comes back as an empty path, so a caller can tell it from a chosen file
    // without a separate flag.
    EXPECT_EQ(ChooseFileToWrite(h.dialogs, "t", types, dir).path, row.chosen);
    EXPECT_EQ(h.fake.calls, row.calls);
  }
  // Agreeing to replace a file is just a choice. The old contents must survive it, since nothing
  // is written until the run itself.
  EXPECT_EQ(test::ReadAll(h.dir.path / "taken.object"), "old");
}

// What the save dialogs of both windows make of a name before they ask about replacing a file.
TEST(SavedPath, CompletesANameByTheTypeSelected) {
  const FileFilter objects[] = {{"AviUtl オブジェクト", "*.exo"},
                                {"AviUtl2 オブジェクト", "*.object"}};
  const FileFilter any[] = {{"ファイル", "*"}};
  // A name that already ends in the extension of one of the listed types is kept, whichever type
  // is selected. Case does not matter, nor do trailing dots and spaces, which Windows drops from
  // file names. Otherwise the selected type's extension is appended to the whole name and replaces
  // nothing: "my.take" becomes "my.take.object" and "movie.exo.bak" becomes "movie.exo.bak.exo".
  // The index counts from 0, and one past the list, such as 5 with two types, falls back to the
  // first.
  const struct {
    const char* name;
    std::span<const FileFilter> types;
    std::string path;
    std::size_t type;
    std::string saved;
  } rows[] = {
      {"a bare name, AviUtl's type", objects, "C:/o/movie", 0, "C:/o/movie.exo"},
      {"a bare name, AviUtl2's type", objects, "C:/o/movie", 1, "C:/o/movie.object"},
      {"another dot, AviUtl2's type", objects, "C:/o/my.take", 1, "C:/o/my.take.object"},
      {"an .exo in capitals, AviUtl2's type", objects, "C:/o/movie.EXO", 1, "C:/o/movie.EXO"},
      {"an .object, AviUtl's type", objects, "C:/o/movie.oBJect", 0, "C:/o/movie.oBJect"},
      {"an .object as Windows stores it", objects, "C:/o/movie.object .", 0, "C:/o/movie.object ."},
      {"an .exo as Windows stores it", objects, "C:/o/movie.exo. ", 1, "C:/o/movie.exo. "},
      {"the extension inside the name only", objects, "C:/o/movie.exo.bak", 0,
       "C:/o/movie.exo.bak.exo"},
      {"a type past the list counts as the first", objects, "C:/o/movie", 5, "C:/o/movie.exo"},
      {"a type for every file adds nothing", any, "C:/o/notes", 0, "C:/o/notes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SavedPath(row.path, row.types, row.type), row.saved);
  }
}

// Whatever becomes of config.ini, the entry shows the path, the next dialog opens in its
// folder and no box interrupts: a failure is a line on the console naming config.ini.
TEST(BrowseButtons, ConfigFileCreatedKeptOrReported) {
  namespace fs = std::filesystem;
  const std::string old = "[Directory]\nrppdir = C:/old\n";
  const struct {
    const char* name;
    // Prepares config.ini before the button is pressed. Each row gets a harness of its own,
    // because the rows leave the file in states that would spoil the next one.
    std::function<void(Harness&)> setup;
    std::string after;  // config.ini afterwards
    std::string
        report;  // the console line, after "RPPSelelctBtn: フォルダを記憶できませんでした: "
  } rows[] = {
      {"none yet: created with its section", [](Harness&) {},
       "[Directory]\r\nrppdir = C:/music\r\n\r\n", ""},
      {"another key only: the new one goes last",
       [](Harness& h) { h.dir.Write("config.ini", "[Directory]\nsrcdir = F:/clips\n"); },
       "[Directory]\r\nsrcdir = F:/clips\r\nrppdir = C:/music\r\n\r\n", ""},
      {"read-only: left alone",
       [&](Harness& h) {
         // The file has to be written before its write permission is taken away. All three write
         // bits go, since a file that any of them still covers need not count as read-only.
         h.dir.Write("config.ini", old);
         fs::permissions(h.state.configFile,
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       old, "設定ファイル「<config>」は読み取り専用のため変更していません"},
      {"broken: left alone",
       [](Harness& h) { h.dir.Write("config.ini", "[Directory]\nrppdir /old\n"); },
       "[Directory]\nrppdir /old\n",
       "<config>: 2行目: セクションの見出しでもキーの行でもありません (「=」か「:」がありません) "
       "(ファイルは変更していません)"},
      {"a folder in its place", [](Harness& h) { fs::create_directory(h.state.configFile); },
       "<folder>", "設定ファイル「<config>」はフォルダです"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    row.setup(h);
    h.fake.answers = {"C:/music/song.rpp"};
    h.Press(Handler::RPPSelelctBtn);
    // Checked in the failing rows too: the entry and the folder in memory are set whether or not
    // the folder could be stored in the file.
    EXPECT_EQ(h.Text(Field::RPPPath), "C:/music/song.rpp");
    EXPECT_EQ(h.dict.RPPLastDir, "C:/music");
    EXPECT_TRUE(h.fake.Boxes().empty());
    // A folder has no contents to compare, so its row carries a marker instead, and reaching this
    // branch with another row fails.
    if (fs::is_directory(h.state.configFile))
      EXPECT_EQ(row.after, "<folder>");
    else
      EXPECT_EQ(h.Config(), row.after);
    std::string report = row.report;
    // The path of the temporary folder is known only once the harness exists, so the table holds a
    // placeholder of 8 characters, filled in here.
    if (const auto at = report.find("<config>"); at != std::string::npos)
      report.replace(at, 8, PathToUtf8(h.state.configFile));
    if (report.empty()) {
      EXPECT_TRUE(h.fake.err.empty());
    } else {
      // The whole list is compared, so the failure must be reported exactly once.
      EXPECT_EQ(h.fake.err, std::vector<std::string>{
                                "RPPSelelctBtn: フォルダを記憶できませんでした: " + report});
    }
    // Writable again, so that the folder can go.
    std::error_code ec;
    // The form with an error code is used so that a failure here cannot throw out of the test. It
    // adds the owner's write bit and leaves the other bits alone.
    fs::permissions(h.state.configFile, fs::perms::owner_write, fs::perm_options::add, ec);
  }
}

TEST(Drop, FilesFillTheEntryTheyLandOn) {
  using Paths = std::vector<std::string>;
  const std::string song = "/music/Song.RPP";
  const std::string clip = "/clips/clip.mp4";
  // The entry under the pointer is asked first and takes the first file that suits it. The output
  // entry wants .exo or .object, so from a clip and 新.Object it takes the second; the source entry
  // passes over a project when there is a clip. If that finds nothing, the first .rpp in the drop
  // goes to the project entry wherever it landed. The suffix must really end the name:
  // "song.rpp.bak" and a file called just "rpp" do not count.
  const struct {
    const char* name;
    Paths files;
    std::optional<Field> over;   // the entry under the pointer
    std::optional<Field> entry;  // the entry filled, if the drop is taken
    std::string path;
  } rows[] = {
      {"a project on the window", {song}, std::nullopt, Field::RPPPath, song},
      {"a project on the project entry", {song}, Field::RPPPath, Field::RPPPath, song},
      {"a project on another entry still fills the project entry",
       {song},
       Field::SrcPath,
       Field::RPPPath,
       song},
      {"the suffix in any case",
       {"C:\\曲\\take.RpP"},
       std::nullopt,
       Field::RPPPath,
       "C:\\曲\\take.RpP"},
      {"the first project among other files",
       {clip, "/a/one.rpp", "/a/two.rpp"},
       std::nullopt,
       Field::RPPPath,
       "/a/one.rpp"},
      {"a clip on the source entry", {clip}, Field::SrcPath, Field::SrcPath, clip},
      {"a clip and a project on the source entry",
       {song, clip},
       Field::SrcPath,
       Field::SrcPath,
       clip},
      {"an object file on the output entry",
       {"/out/old.EXO"},
       Field::EXOPath,
       Field::EXOPath,
       "/out/old.EXO"},
      {"an AviUtl2 object file on the output entry",
       {clip, "/out/新.Object"},
       Field::EXOPath,
       Field::EXOPath,
       "/out/新.Object"},
      {"an effect file on its entry",
       {"/fx/effects.txt"},
       Field::EffectFile,
       Field::EffectFile,
       "/fx/effects.txt"},
      {"a clip on the window", {clip}, std::nullopt, std::nullopt, ""},
      {"a clip on the project entry", {clip}, Field::RPPPath, std::nullopt, ""},
      {"a clip on the output entry", {clip}, Field::EXOPath, std::nullopt, ""},
      {"a clip on an entry for no path", {clip}, Field::X, std::nullopt, ""},
      {"rpp inside the name only",
       {"/music/song.rpp.bak", "/music/rpp"},
       std::nullopt,
       std::nullopt,
       ""},
      {"nothing", {}, Field::SrcPath, std::nullopt, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The decision alone, without touching a window. `DropFiles` below must reach the same answer
    // and then carry it out.
    const std::optional<DropTarget> target = DropTargetOf(row.files, row.over);
    // Stops the row on a mismatch, since `*row.entry` below may be read only when an entry is
    // expected.
    ASSERT_EQ(target.has_value(), row.entry.has_value());
    if (target) {
      EXPECT_EQ(target->entry, *row.entry);
      EXPECT_EQ(target->path, row.path);
    }
    Harness h;
    // Every entry with a browse button starts with a text of its own, so a drop that filled the
    // wrong one, or cleared one, is seen.
    for (const BrowseSpec& spec : BrowseButtons())
      h.Set(spec.entry, "typed");
    EXPECT_EQ(DropFiles(h.state, h.dialogs, row.files, row.over), row.entry.has_value());
    // An absent expected entry equals no field, so for a refused drop this demands that each entry
    // still says "typed".
    for (const BrowseSpec& spec : BrowseButtons())
      EXPECT_EQ(h.Text(spec.entry), spec.entry == row.entry ? row.path : "typed");
    // No dialog and no box, even for projects that do not exist on disk: a drop is judged by its
    // names, and a project that cannot be read is told in the overview.
    EXPECT_TRUE(h.fake.calls.empty());
  }
}

// A dropped file counts as chosen in its entry's dialog: the folder is remembered alike.
TEST(Drop, RemembersTheFolderLikeADialog) {
  Harness h;
  // Neither the folder 曲 nor the file exists. The drop is taken all the same, and the folder
  // remembered is simply the parent in the given path.
  const std::vector<std::string> project{h.PathOf("曲/song.rpp")};
  EXPECT_TRUE(DropFiles(h.state, h.dialogs, project, std::nullopt));
  EXPECT_EQ(h.dict.RPPLastDir, h.PathOf("曲"));
  EXPECT_EQ(h.Config(), "[Directory]\r\nrppdir = " + h.PathOf("曲") + "\r\n\r\n");
  const std::vector<std::string> effects{h.PathOf("fx/effects.txt")};
  // The effect file's dialog opens in the output's folder but never stores one, and a drop on its
  // entry has to behave the same: the output's folder stays at its start value.
  EXPECT_TRUE(DropFiles(h.state, h.dialogs, effects, Field::EffectFile));
  EXPECT_EQ(h.dict.EXOLastDir, "C:/start/exo");
  // The proof that the dropped folder counts: the next project dialog opens there and not in
  // C:/start/rpp.
  h.fake.answers = {"C:/music/other.rpp"};
  h.Press(Handler::RPPSelelctBtn);
  EXPECT_EQ(h.fake.calls,
            std::vector<std::string>{"open||REAPERプロジェクトファイル (*.rpp)|" + h.PathOf("曲")});
}

TEST(EffectRows, PlusAddsRowsAndClearRemovesThem) {
  Harness h;
  h.Add("座標");
  h.Add("反転");
  h.Add("透明度");
  EXPECT_TRUE(h.fake.calls.empty());
  // Traced through the three effects: 座標 brings 3 value rows, 反転 brings 5 check boxes and 透明度
  // brings 1 value row. That makes 3 effects, 3 + 1 = 4 value rows, 5 checks and 4 + 5 = 9
  // parameters together.
  EXPECT_EQ((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
            (std::vector<int>{3, 4, 5, 9}));
  ASSERT_EQ(h.dict.Effect.size(), 3u);
  EXPECT_EQ(h.dict.Effect[1].name, "反転");
  EXPECT_TRUE(h.dict.Effect[1].pairs.empty());
  // Value rows and checks are numbered across all effects, each in a list of its own. 反転 adds no
  // value row, so index 3 is the row of 透明度, directly after the three of 座標.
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

  // Clears are counted, not flagged, so the test compares with the count before the press. The
  // renderer uses the same counter to notice a clear.
  const std::uint64_t clears = h.state.rowClears;
  h.Press(Handler::DelEffect);
  EXPECT_TRUE(h.dict.Effect.empty());
  EXPECT_TRUE(h.state.rows.values.empty());
  EXPECT_TRUE(h.state.rows.checks.empty());
  EXPECT_EQ((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
            (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(h.state.rowClears, clears + 1);

  // Numbering starts again from zero after a clear. Counters left over from the removed effects
  // would give this row a wrong index.
  h.Add("透明度");
  ASSERT_EQ(h.dict.Effect.size(), 1u);
  EXPECT_EQ(h.state.rows.values.size(), 1u);
  EXPECT_EQ(h.dict.EffNum, 1);
}

TEST(EffectRows, RenderersLearnWhatChanged) {
  Harness h;
  // What a renderer has already drawn. `UpdateShownRows` compares it with the state and brings it
  // up to date in the same call, so each look reports just what happened since the one before.
  ShownRows shown;
  const auto update = [&] {
    const RowsUpdate u = UpdateShownRows(h.state, shown);
    // Flattened to numbers so that a whole update is compared at once: whether to remove all rows
    // first, then the first effect to draw and the one past the last. Equal bounds mean there is
    // nothing to draw, as in {0, 2, 2}.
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
  // The number of effects alone would show just one new effect. The clear in between must still be
  // reported, or a renderer could keep rows that belong to effects long gone.
  EXPECT_EQ(update(), (V{1, 0, 1}));
}

// The button of a caption row removes its effect alone; the rows after it move up, keeping
// what was typed into them, and the focus goes to the button now in its place.
TEST(EffectRows, TheButtonOfACaptionRowRemovesItsEffect) {
  // The start texts v0, v1 and so on mark the value rows before the removal. With 座標, 反転 and 透明度,
  // rows 0 to 2 belong to the first and row 3 to the last; 反転 has check boxes only. Removing the
  // first therefore leaves just v3, and removing 反転 leaves all four. The focus goes to the button
  // with the removed number, to the new last one if there is none, or to the chooser when the list
  // is empty.
  const struct {
    const char* name;
    std::vector<std::string> effects;
    std::size_t remove;
    std::vector<std::string> left;
    std::vector<std::string> starts;  // the value rows' start texts afterwards
    std::string focus;
  } rows[] = {
      {"the first", {"座標", "反転", "透明度"}, 0, {"反転", "透明度"}, {"v3"}, "effect0Remove"},
      {"one in the middle",
       {"座標", "反転", "透明度"},
       1,
       {"座標", "透明度"},
       {"v0", "v1", "v2", "v3"},
       "effect1Remove"},
      {"the last",
       {"座標", "反転", "透明度"},
       2,
       {"座標", "反転"},
       {"v0", "v1", "v2"},
       "effect1Remove"},
      {"the only one", {"透明度"}, 0, {}, {}, "effectChooser"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    for (const std::string& name : row.effects)
      h.Add(name);
    for (std::size_t n = 0; n < h.state.rows.values.size(); ++n)
      h.state.rows.values[n].start = "v" + std::to_string(n);
    ShownRows shown;
    // A look before the removal, so that the update further down tells about the removal and not
    // about the effects added here.
    UpdateShownRows(h.state, shown);

    // The layout is a copy taken before the press. `button` points into it, so it has to outlive
    // the press, which changes the list of effects it was made from.
    const std::vector<EffectGroupLayout> before = LayOutEffectRows(h.dict);
    const auto button = std::ranges::find_if(before[row.remove].controls, [](const auto& c) {
      return c.handler == Handler::RemoveEffect;
    });
    ASSERT_NE(button, before[row.remove].controls.end());
    EXPECT_EQ(button->objectName, "effect" + std::to_string(row.remove) + "Remove");
    // Pressed with the control and not just its handler: the handler is the same for each caption
    // row, and the control is what says which effect is meant.
    sequora::Press(*button, h.state, h.dialogs);

    std::vector<std::string> left;
    for (const EffectChoice& choice : h.dict.Effect)
      left.push_back(choice.name);
    EXPECT_EQ(left, row.left);
    std::vector<std::string> starts;
    for (const ValueRow& value : h.state.rows.values)
      starts.push_back(value.start);
    EXPECT_EQ(starts, row.starts);
    EXPECT_EQ(h.dict.EffCount, static_cast<int>(row.left.size()));
    EXPECT_EQ(h.state.focus, row.focus);
    EXPECT_TRUE(h.fake.calls.empty());
    // The renderer makes every row anew: their names and numbers changed.
    const RowsUpdate update = UpdateShownRows(h.state, shown);
    // One effect went, yet the whole list is drawn again. Object names such as effect1Remove carry
    // the position, so the rows that moved up can no longer use their old controls.
    EXPECT_TRUE(update.removeAll);
    EXPECT_EQ(update.firstNew, 0u);
    EXPECT_EQ(update.end, row.left.size());
  }
  // A button of the fixed controls knows no effect to remove.
  Harness h;
  h.Add("座標");
  h.Press(Handler::RemoveEffect);
  EXPECT_EQ(h.dict.Effect.size(), 1u);
}

TEST(Bindings, EveryControlReachesItsValue) {
  Harness h;
  // 座標 supplies value rows and 反転 check boxes, so the second half of the test meets both sorts of
  // row.
  h.Add("座標");
  h.Add("反転");
  for (const ControlSpec& control : Controls()) {
    SCOPED_TRACE(control.objectName.empty() ? control.text : control.objectName);
    std::string* text = BoundText(h.state, control);
    const std::optional<bool> check = BoundCheck(h.state, control);
    // There is no default branch, which lets the compiler warn here when a new kind of control is
    // added without a decision on what it is bound to.
    switch (control.kind) {
      case ControlKind::Label:
      case ControlKind::Button:
      case ControlKind::Picture:
        EXPECT_EQ(text, nullptr);
        // Asks whether there is a value at all: a control without a check gives an empty optional,
        // which differs from a box that is not ticked.
        EXPECT_FALSE(check);
        // Only the labels of a running editor show a text of the state.
        if (control.objectName == kEditorStatusName)
          EXPECT_EQ(ShownText(h.state, control), &h.state.editorStatus.editor);
        else if (control.objectName == kEditorProjectName)
          EXPECT_EQ(ShownText(h.state, control), &h.state.editorStatus.project);
        else
          EXPECT_EQ(ShownText(h.state, control), nullptr);
        break;
      case ControlKind::Report:
        EXPECT_EQ(text, nullptr);
        EXPECT_FALSE(check);
        EXPECT_EQ(ShownText(h.state, control), &h.state.overviewText);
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
        // Compares addresses, not texts. A control must edit the very string the handlers read; an
        // equal copy would pass a comparison of contents and lose what is typed.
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
      // The index counts value rows for some controls and check boxes for others, and here there
      // are 3 of one and 5 of the other. The bound keeps an index meant for the checks from
      // reaching past the value rows; `row` is used only in the cases for value rows.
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
          // Compared with false and not merely tested, because an empty optional, meaning no check
          // is bound, must fail here.
          EXPECT_EQ(BoundCheck(h.state, control), false);
          SetBoundCheck(h.state, control, true);
          EXPECT_TRUE(h.state.rows.checks[control.rowIndex]);
          break;
      }
    }
  }
  // Each box was seen unticked just before it was ticked, so five ticked boxes at the end mean
  // that each had a control of its own and no two shared one.
  EXPECT_EQ(h.state.rows.checks, std::vector<bool>(5, true));
}

TEST(Run, TrackEntry) {
  // The track list is read before the required fields are checked, so a run with empty
  // paths shows what the entry selects.
  using Tracks = std::optional<std::vector<std::uint64_t>>;
  // The text is split at the ASCII comma and a piece that is not purely digits is dropped. "1, 3"
  // gives the pieces "1" and " 3", and the blank costs the second one. Full-width digits count as
  // digits, but a full-width comma does not split, so "１，３" is a single piece and no number. Mind
  // the last two results: an empty list means something was typed but no track was selected, while
  // no list at all means the entry was empty.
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
    // One harness serves all rows, so the track list is also shown to be replaced by each run and
    // not added to.
    h.Set(Field::Track, row.text);
    h.Press(Handler::Run);
    EXPECT_EQ(h.dict.Track, row.expected);
    EXPECT_EQ(h.fake.Boxes(), std::vector<std::string>{kMissingInput});
  }
}

TEST(Run, RequiredFields) {
  // The project written below has a track without items, so a run that passes the check writes the
  // header and no object. A single blank counts as filled in, since the check asks whether the
  // entry is empty.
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
      EXPECT_EQ(h.Output(), ShiftJis(std::string(test::kExoHeader)));
    else
      EXPECT_FALSE(h.OutputExists());
  }
}

// "値を入力して実行" keeps its box; the focus goes to what is missing, in the order the run
// checks.
TEST(Run, FocusGoesToTheFirstEmptyRequiredField) {
  const struct {
    const char* name;
    std::function<void(Harness&)> fill;
    std::string focus;
  } rows[] = {
      {"nothing filled", [](Harness& h) { h.Set(Field::fps, ""); }, "RPPPath"},
      {"no object file", [](Harness& h) { h.Set(Field::RPPPath, "a.rpp"); }, "EXOPath"},
      {"no frame rate",
       [](Harness& h) {
         h.Set(Field::RPPPath, "a.rpp");
         h.Set(Field::EXOPath, "a.exo");
         h.Set(Field::fps, "");
       },
       "fps"},
      {"a moving parameter without its end",
       [](Harness& h) {
         h.Ready();
         h.Add("座標");
         h.Add("座標");
         // Two 座標 give value rows 0 to 2 and 3 to 5. Row 0 moves and has its end, row 4 is the Y
         // of the second effect and has none, hence the focus on value4End: the number runs on
         // across effects.
         h.state.rows.values[0].movement = "直線移動";
         h.state.rows.values[0].end = "100";
         h.state.rows.values[4].movement = "直線移動";
       },
       "value4End"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    row.fill(h);
    h.Press(Handler::Run);
    EXPECT_EQ(h.fake.Boxes().back(), kMissingInput);
    EXPECT_EQ(h.state.focus, row.focus);
  }
  // Other stops leave the focus alone.
  Harness h;
  h.Ready();
  h.Add("座標");
  // This movement is not in the table of movements. The run stops with a box, but no entry is
  // empty, so there is no place to send the focus.
  h.state.rows.values[0].movement = "斜め移動";
  h.state.rows.values[0].end = "100";
  h.Press(Handler::Run);
  EXPECT_EQ(h.state.focus, "");
}

// A box the run would show again with the same title and text comes once, after the run,
// saying how often; the console still gets every line.
TEST(Run, RepeatedBoxesComeOnceWithTheirCount) {
  // The effect file is gone through for each object: 2 bad lines times the project's 3 objects
  // make 6 reports. They come as one box with the number 6 and as 6 lines on the console.
  const std::string fileProblem = kError + "|" + texts::Repeated(texts::kEffectFileProblem, 6);
  const struct {
    const char* name;
    std::function<void(Harness&)> setup;
    std::vector<std::string> boxes;
    std::size_t outLines;
  } rows[] = {
      {"one moving parameter",
       [](Harness& h) {
         h.Add("座標");
         h.state.rows.values[0].movement = "直線移動";
         h.state.rows.values[0].end = "100";
       },
       {kNotice, kDone},
       0},
      {"three moving parameters",
       [](Harness& h) {
         h.Add("座標");
         for (ValueRow& value : h.state.rows.values) {
           value.movement = "反復移動";
           value.end = "100";
         }
       },
       {std::string(texts::kNoticeTitle) + "|" + texts::Repeated(texts::kSettingNotice, 3), kDone},
       0},
      {"an effect file with two bad lines, three objects",
       [](Harness& h) {
         h.Set(Field::EffectFile,
               PathToUtf8(h.dir.Write("fx.txt", "bad one\nbad two\n[0.1]\n_name=ぼかし\n")));
       },
       {fileProblem, kDone},
       6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.Ready();
    row.setup(h);
    h.Press(Handler::Run);
    EXPECT_EQ(h.fake.Boxes(), row.boxes);
    EXPECT_EQ(h.fake.out.size(), row.outLines);
    EXPECT_TRUE(h.OutputExists());
  }
  // The boxes collected before a failure come before its own.
  Harness h;
  h.Ready();
  // The character ① cannot be encoded for the .exo file, so the conversion fails after the two
  // moving parameters have already called for a notice. Those two must still appear, as one box
  // with the count 2, before the error.
  h.Set(Field::SrcPath, "C:/①.mp4");
  h.Add("座標");
  h.state.rows.values[0].movement = "直線移動";
  h.state.rows.values[0].end = "100";
  h.state.rows.values[1].movement = "直線移動";
  h.state.rows.values[1].end = "100";
  h.Press(Handler::Run);
  const std::vector<std::string> boxes = h.fake.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0],
            std::string(texts::kNoticeTitle) + "|" + texts::Repeated(texts::kSettingNotice, 2));
  EXPECT_TRUE(boxes[1].starts_with(kError + "|変換できませんでした。\n")) << boxes[1];
}

TEST(Run, CopiesEveryFieldWhereItBelongs) {
  Harness h;
  // Gives each field a text of its own, so two fields swapped in the copy would be noticed. The
  // number is raised before the tick is decided: text0 is unticked, text1 ticked, text2 unticked,
  // and so on. The second loop has to repeat these steps in the same order to arrive at the same
  // values.
  std::size_t n = 0;
  for (const SettingField& field : SettingFields()) {
    FieldValue& value = ValueOf(h.state, field.field);
    value.text = "text" + std::to_string(n++);
    value.checked = n % 2 == 0;
  }
  // Overwrites the numbered text of the project entry, which is why the second loop leaves that
  // field out.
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
    // Flags are stored as the strings "1" and "0", not as booleans.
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
  // Sets the three parts of one value row. The setting is written even when it is left out, so a
  // row never keeps one from before.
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
    // The composed text is the start, the end and the movement, joined by commas, with a setting
    // last. From start 0.0 and end 100, 直線移動 gives "0.0,100,1" and 反復移動 with the setting 5 gives
    // "0.0,100,8,5". A script movement adds no number: its end is typed as "100,15@name" and the
    // result is "0.0,100,15@name,". A row that does not move keeps its start alone, even when an
    // end was typed.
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
      // The state and its effects carry over into the second run, and just the record of boxes is
      // cleared. Pairs appended to those of the first run would make the lists longer than
      // expected.
      h.fake.calls.clear();
      h.Press(Handler::Run);
      EXPECT_EQ(h.fake.Boxes(), row.boxes);
      ASSERT_EQ(h.dict.Effect.size(), row.pairs.size());
      for (std::size_t i = 0; i < row.pairs.size(); ++i) {
        // A run that stops for a missing end promises nothing about the pairs, so they are
        // compared only when it finished. The empty lists in that row are there to match the
        // number of effects.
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
  // Makes sure there is a box before the next lines look at its text.
  ASSERT_EQ(h.fake.Boxes().size(), 1u);
  EXPECT_TRUE(h.fake.Boxes()[0].starts_with(kError + "|"));
  EXPECT_NE(h.fake.Boxes()[0].find("斜め移動"), std::string::npos);
  EXPECT_FALSE(h.OutputExists());
}

TEST(Run, FullRun) {
  Harness h;
  h.Ready();
  h.Set(Field::SrcPath, "C:\\clips\\clip.mp4");
  // Only the first track is converted, so the item of the second one, from frame 1 to 120, must
  // not appear in the expected file.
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
  // The script is printed once for each object written, and track 1 has two.
  EXPECT_EQ(h.fake.out, (std::vector<std::string>{"a\nb", "a\nb"}));
  EXPECT_TRUE(h.fake.err.empty());

  // The text field holds UTF-16 code units with the low byte first, as hex: a is 6100, the line
  // feed 0a00 and b 6200. These 12 digits are filled up with 4084 zeros to 4096, which makes 2048
  // bytes.
  const std::string script = "61000a006200" + std::string(4084, '0');
  const std::string source =
      "_name=動画ファイル\n再生位置=1\n再生速度=100\nループ再生=1\nアルファチャンネルを読み込む=0\n"
      "file=C:\\clips\\clip.mp4\n";
  const std::string effect = "_name=座標\nX=0.0,100,1\nY=0.0\nZ=0.0\n";
  const std::string drawing =
      "_name=標準描画\nX=0.0\nY=0.0\nZ=0.0\n拡大率=100.0\n透明度=0.0\n回転=0.00\nblend=0";
  // At 60 frames a second the item at 1.5 s starts after 90 frames, so at frame 91, and its 0.5 s
  // end at 120; the item at 3 s runs from 181 to 240. With alternating layers the second object
  // goes to layer 2. The flip is added to object 0 and not to object 1, so in the first the script
  // is effect 3 and the drawing 4, in the second they are 2 and 3.
  const std::string expected =
      std::string(test::kExoHeader) +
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
    // Must be found both in the box and in the console line, so that either one alone tells the
    // user what to look for.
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
         // The script text goes out through this callback while objects are being converted, so
         // replacing it makes the run fail in the middle of its work and not before it.
         h.dialogs.out = [](const std::string&) { throw std::bad_alloc(); };
         h.Set(Field::Script, "x");
       },
       std::string(texts::kOutOfMemory)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.Ready();
    // The file stands there before the run fails. Finding these bytes afterwards shows that the
    // output was neither emptied nor partly replaced.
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
    // The text of an exception may name its C++ type, as that of `std::bad_alloc` commonly does,
    // so no such name may reach the box.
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
    // Joined to the folder as it stands, so "./song.rpp" reaches the run as a different spelling
    // of the project's path. Comparing the two strings would not find the clash.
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
    // The message quotes both paths as they were entered, the dot included, so the user recognises
    // what is in the window.
    EXPECT_EQ(
        h.fake.Boxes(),
        std::vector<std::string>{
            kError + "|" + texts::OutputClash(h.PathOf(row.output), row.file, h.PathOf(row.kept))});
    // A refusal is an answer to what was entered and not a failure, so there is a box but no line
    // on the console.
    EXPECT_TRUE(h.fake.err.empty());
    EXPECT_EQ(test::ReadAll(h.dir.path / "song.rpp"), Harness::kProject);
    EXPECT_EQ(test::ReadAll(h.dir.path / "effects.txt"), "[0.1]\n_name=ぼかし\n");
    EXPECT_FALSE(h.OutputExists());
  }
}

// The project of Harness as 確認 and 実行 see it at 60 frames a second: on track 2 frames 1 to
// 120, on track 1 frames 91 to 120 and 181 to 240; no TIMEMODE line.
const std::string kFigures = "オブジェクト 3個、レイヤ 2まで、フレーム 1〜240 (4.000秒)";
// The rate is unknown because the project has no TIMEMODE line, and no item carries a MUTE line.
// Several tests also use this line to recognise a complete overview, as it is the last one when
// there are no warnings.
const std::string kProjectLine = "ミュートしたアイテム 0個、プロジェクトのFPS 不明";

// The project with its own lines (TIMEMODE, a MUTE line for the item at 3 s) added.
std::string ProjectWith(std::string_view projectLines, std::string_view secondItemLines = "") {
  // Works on a copy of the shared project. The first lines go right after the opening line, and
  // the others after the length of the item at 3 s, the one item whose length is exactly 1. Added
  // lines have to bring their own indentation and line end. Changing how that length is written in
  // the project means changing the text searched for here.
  std::string project(Harness::kProject);
  project.insert(project.find('\n') + 1, projectLines);
  const std::string_view length = "      LENGTH 1\n";
  project.insert(project.find(length) + length.size(), secondItemLines);
  return project;
}

// A project chosen in its dialog or dropped is checked at once: the overview shows what 実行
// would write, also before an object file is chosen; no box, no focus moved, nothing written.
TEST(Overview, AChosenProjectIsCheckedAtOnce) {
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "browsed");
    Harness h;
    // Written directly and not through `Ready`, which would also set the output path; here the
    // object file has to be missing while the overview is made.
    const std::string project = PathToUtf8(h.dir.Write("song.rpp", Harness::kProject));
    if (dropped) {
      // Dropped on the source entry on purpose: a project goes to its own entry from there too,
      // and is checked all the same.
      EXPECT_TRUE(DropFiles(h.state, h.dialogs, std::vector<std::string>{project}, Field::SrcPath));
    } else {
      h.fake.answers = {project};
      h.Press(Handler::RPPSelelctBtn);
    }
    EXPECT_EQ(h.state.overviewText, "実行すると: " + kFigures + "\n" + kProjectLine);
    ASSERT_TRUE(h.state.overview);
    EXPECT_EQ(h.state.overview->bars.size(), 3u);
    // Asks for boxes only, because in the browsed case the record also holds the dialog that was
    // opened.
    EXPECT_EQ(h.fake.Boxes(), std::vector<std::string>{});
    EXPECT_TRUE(h.state.focus.empty());
    EXPECT_FALSE(IsEnabled(h.state, *FindControl("UseProjectFps")));
    EXPECT_EQ(fs::directory_entry(h.dir.path / "song.rpp").file_size(), Harness::kProject.size());
    EXPECT_FALSE(h.OutputExists());

    // One that cannot be read takes the place of the overview with the reason.
    h.fake.answers = {h.PathOf("gone.rpp")};
    if (dropped)
      DropFiles(h.state, h.dialogs, std::vector<std::string>{h.PathOf("gone.rpp")}, std::nullopt);
    else
      h.Press(Handler::RPPSelelctBtn);
    EXPECT_TRUE(h.state.overviewText.starts_with("実行できません: ")) << h.state.overviewText;
    EXPECT_NE(h.state.overviewText.find("gone.rpp"), std::string::npos);
    // One line means the reason alone, with nothing left of the figures from the project before
    // it.
    EXPECT_EQ(h.state.overviewText.find('\n'), std::string::npos);
    EXPECT_FALSE(h.state.overview);
    EXPECT_EQ(h.fake.Boxes(), std::vector<std::string>{});
  }
}

// 確認 tells what 実行 will write and writes nothing; 実行 then tells the same figures as
// written, its warnings too.
TEST(Overview, CheckThenRun) {
  Harness h;
  h.Ready();
  h.Set(Field::Track, "1,7");
  h.Press(Handler::Check);
  // Track 1 has two objects between frames 91 and 240. That is 150 frames, at 60 a second 2.5
  // seconds. Track 7 does not exist, which is a warning and does not stop the run.
  const std::string figures = "オブジェクト 2個、レイヤ 1まで、フレーム 91〜240 (2.500秒)\n" +
                              kProjectLine +
                              "\n注意: トラック番号 7 に当たるトラックがプロジェクトにありません";
  EXPECT_EQ(h.state.overviewText, "実行すると: " + figures);
  EXPECT_EQ(h.fake.calls, std::vector<std::string>{});
  EXPECT_FALSE(h.OutputExists());
  ASSERT_TRUE(h.state.overview);
  // A copy is needed, since the run puts its own overview in the place of this one.
  const Overview checked = *h.state.overview;

  h.Press(Handler::Run);
  EXPECT_EQ(h.state.overviewText, "書き出しました: " + figures);
  EXPECT_TRUE(h.OutputExists());
  ASSERT_TRUE(h.state.overview);
  EXPECT_EQ(h.state.overview->bars, checked.bars);
  EXPECT_EQ(h.state.overview->warnings, checked.warnings);
}

// For an .object the area names the format. 確認 composes the effects as AviUtl2 takes them
// without touching the window's own list, which the next 実行 composes again; what AviUtl2
// cannot take is named there as the run names it.
TEST(Overview, CheckAndRunForAviutl2) {
  // Turns the effects with their names and pairs into a flat list of strings, so that one
  // comparison covers them all.
  const auto effects = [](const MyDict& dict) {
    std::vector<std::string> flat;
    for (const EffectChoice& effect : dict.Effect) {
      flat.push_back(effect.name);
      for (const auto& [key, value] : effect.pairs)
        flat.push_back(key + "=" + value);
    }
    return flat;
  };
  Harness h;
  h.Ready();
  h.Set(Field::EXOPath, h.PathOf("out.object"));
  h.Add("座標");
  // Taken before any run, so the effect has its name but no pairs yet. Had the check composed into
  // the window's list, entries such as X=0.0 would turn up in the second comparison.
  const std::vector<std::string> listed = effects(h.dict);
  const std::string shown = kFigures + "\n" + kProjectLine;
  h.Press(Handler::Check);
  EXPECT_EQ(h.state.overviewText, "実行すると (AviUtl2 の .object): " + shown);
  ASSERT_TRUE(h.state.overview);
  // Compares addresses: the overview points at the one shared description of the format and does
  // not hold its own.
  EXPECT_EQ(h.state.overview->format, &Aviutl2Format());
  EXPECT_EQ(effects(h.dict), listed);
  EXPECT_FALSE(fs::exists(h.dir.path / "out.object"));

  h.Press(Handler::Run);
  EXPECT_EQ(h.state.overviewText, "書き出しました (AviUtl2 の .object): " + shown);
  EXPECT_NE(test::ReadAll(h.dir.path / "out.object").find("effect.name=座標"), std::string::npos);

  // Filter objects too: the same objects and layers, written without source and drawing.
  h.Tick(Field::IsAddFilterAsMediaObj);
  h.Press(Handler::Run);
  EXPECT_EQ(h.state.overviewText, "書き出しました (AviUtl2 の .object): " + shown);
  const std::string filters = test::ReadAll(h.dir.path / "out.object");
  // The filter object takes place 0 of the object and the effect follows at 1, so neither a source
  // nor a drawing stands around it.
  EXPECT_NE(filters.find("[0.0]\r\neffect.name=フィルタオブジェクト\r\n[0.1]\r\neffect.name=座標"),
            std::string::npos)
      << filters;
  EXPECT_EQ(filters.find("映像再生"), std::string::npos);
}

// 確認 names the first reason 実行 would stop for, the focus on an entry to fill, and shows
// the overview wherever the project could be read.
TEST(Overview, CheckNamesWhyARunWouldStop) {
  const std::string fillIn = "実行できません: " + std::string(texts::kFillIn);
  const std::string overview = "実行すると: " + kFigures + "\n" + kProjectLine;
  const struct {
    const char* name;
    std::function<void(Harness&)> setup;
    // A function and not a string, because one of the reasons quotes a path in the harness's
    // temporary folder, which does not exist yet when the table is built.
    std::function<std::string(const Harness&)> text;
    std::string focus;
  } rows[] = {
      {"no object file", [](Harness& h) { h.Set(Field::EXOPath, ""); },
       [&](const Harness&) { return fillIn + "\n" + overview; }, "EXOPath"},
      {"no project", [](Harness& h) { h.Set(Field::RPPPath, ""); },
       [&](const Harness&) { return fillIn; }, "RPPPath"},
      {"no frame rate", [](Harness& h) { h.Set(Field::fps, ""); },
       [&](const Harness&) { return fillIn; }, "fps"},
      {"a moving parameter without its end",
       [](Harness& h) {
         h.Add("座標");
         h.state.rows.values[0].movement = "直線移動";
       },
       [&](const Harness&) { return fillIn; }, "value0End"},
      {"a missing output folder",
       [](Harness& h) { h.Set(Field::EXOPath, h.PathOf("none/out.exo")); },
       [&](const Harness& h) {
         return "実行できません: 出力先のフォルダ「" + h.PathOf("none") + "」がありません\n" +
                overview;
       },
       ""},
      {"everything ready", [](Harness&) {}, [&](const Harness&) { return overview; }, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.Ready();
    row.setup(h);
    h.Press(Handler::Check);
    const std::string expected = row.text(h);
    EXPECT_EQ(h.state.overviewText, expected);
    // The figures and the overview have to come and go together. Without a warning the text ends
    // in the project's line exactly when the project was read and counted, so its last line tells
    // whether an overview is due.
    EXPECT_EQ(h.state.overview.has_value(), expected.ends_with(kProjectLine));
    EXPECT_EQ(h.state.focus, row.focus);
    EXPECT_EQ(h.fake.calls, std::vector<std::string>{});
    EXPECT_FALSE(h.OutputExists());
  }
}

// After 実行 the area tells what was written, or why nothing was; the box says it too.
TEST(Overview, RunTellsWhatWasWritten) {
  const struct {
    const char* name;
    std::function<void(Harness&)> setup;
    std::string start;  // of the area's text
    std::string named;  // somewhere in it
  } rows[] = {
      {"written", [](Harness&) {}, "書き出しました: " + kFigures, kProjectLine},
      {"an empty entry", [](Harness& h) { h.Set(Field::EXOPath, ""); },
       "書き出せませんでした: " + std::string(texts::kFillIn), ""},
      {"a missing project", [](Harness& h) { h.Set(Field::RPPPath, h.PathOf("gone.rpp")); },
       "書き出せませんでした: ", "gone.rpp"},
      {"the output is the project", [](Harness& h) { h.Set(Field::EXOPath, h.PathOf("song.rpp")); },
       "書き出せませんでした: ", "song.rpp"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.Ready();
    // Fills the area first, so that the rows that fail show the old overview being taken away and
    // not just never made.
    h.Press(Handler::Check);
    row.setup(h);
    h.Press(Handler::Run);
    EXPECT_TRUE(h.state.overviewText.starts_with(row.start)) << h.state.overviewText;
    EXPECT_NE(h.state.overviewText.find(row.named), std::string::npos) << h.state.overviewText;
    const bool written = row.start.starts_with("書き出しました");
    EXPECT_EQ(h.state.overview.has_value(), written);
    EXPECT_EQ(h.OutputExists(), written);
    EXPECT_EQ(h.fake.Boxes().empty(), false);
  }
}

// このFPSを使う takes REAPER's rate into the FPS entry and checks again with it; without a
// rate in the project it can not be pressed and does nothing.
TEST(Overview, UseTheProjectsFrameRate) {
  Harness h;
  // The rate in the project differs from the 60 in the window. That makes the overview add its
  // remark, and gives the button something to change.
  h.Ready(ProjectWith("  TIMEMODE 1 5 -1 29.97 0 0 -1\n"));
  h.Press(Handler::Check);
  EXPECT_TRUE(IsEnabled(h.state, *FindControl("UseProjectFps")));
  EXPECT_TRUE(h.state.overviewText.ends_with(
      "\nミュートしたアイテム 0個、プロジェクトのFPS 29.97 (FPS欄と違います)"))
      << h.state.overviewText;
  h.Press(Handler::UseProjectFps);
  EXPECT_EQ(h.Text(Field::fps), "29.97");
  EXPECT_TRUE(h.state.overviewText.ends_with("\nミュートしたアイテム 0個、プロジェクトのFPS 29.97"))
      << h.state.overviewText;
  ASSERT_TRUE(h.state.overview);
  // The last item ends at 4 s, which at 29.97 frames a second is 119.88 frames and so frame 120.
  // At 60 it was 240, so this shows that the overview was made again with the new rate.
  EXPECT_EQ(h.state.overview->lastFrame, 120);
  EXPECT_FALSE(h.OutputExists());
  EXPECT_EQ(h.fake.calls, std::vector<std::string>{});

  Harness without;
  without.Ready();
  without.Press(Handler::Check);
  EXPECT_FALSE(IsEnabled(without.state, *FindControl("UseProjectFps")));
  const std::string shown = without.state.overviewText;
  without.Press(Handler::UseProjectFps);
  EXPECT_EQ(without.Text(Field::fps), "60");
  EXPECT_EQ(without.state.overviewText, shown);
}

// ミュートしたアイテムを除く, ticked in the window, leaves the muted item out of the check and the
// run alike; unticked, it is counted and converted.
TEST(Overview, SkipMutedFromTheWindow) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "ticked" : "unticked");
    Harness h;
    // The MUTE line goes to the item at 3 s, the second object of the first track, and leaves two
    // others.
    h.Ready(ProjectWith("", "      MUTE 1 0\n"));
    if (skip)
      h.Tick(Field::SkipMuted);
    h.Press(Handler::Check);
    ASSERT_TRUE(h.state.overview);
    EXPECT_EQ(h.state.overview->objects, skip ? 2u : 3u);
    EXPECT_NE(h.state.overviewText.find(skip ? "ミュートしたアイテム 1個 (除きます)、"
                                             : "ミュートしたアイテム 1個、"),
              std::string::npos)
        << h.state.overviewText;
    h.Press(Handler::Run);
    // The check says what will be left out and the run what was left out, so the wording in
    // brackets changes between the two.
    EXPECT_NE(h.state.overviewText.find(skip ? "(除きました)" : "アイテム 1個、"),
              std::string::npos);
    const std::string written = h.Output();
    EXPECT_NE(written.find("\r\n[1]\r\n"), std::string::npos);
    // Objects are numbered from 0, so [1] is there with two objects or three, while [2] appears
    // only when the muted item is converted as well.
    EXPECT_EQ(written.find("\r\n[2]\r\n") != std::string::npos, !skip);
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
    // Throws on the first box alone. The second is the report of that failure and has to get
    // through, or there would be nothing to compare.
    h.dialogs.showInfo = [&](const std::string& title, const std::string& text) {
      if (shown++ == 0)
        throw std::runtime_error("broken box");
      boxes.push_back(title + "|" + text);
    };
    // Serves the row that adds an effect: the name is not in the catalogue, so its box is the one
    // that throws. The run needs no preparation, as its empty entries already lead to a box.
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
    // The queue holds a single answer, which only a dialog takes out. An empty queue after the
    // press therefore means that a dialog was opened, and that must hold for exactly the buttons
    // in the browse table.
    EXPECT_EQ(h.fake.answers.empty(), browses);
    // The chooser opens on 座標, so pressing "+" in a fresh window adds one effect, and a button
    // mixed up with it would be noticed here.
    EXPECT_EQ(h.dict.Effect.size(), control.handler == Handler::AddEffect ? 1u : 0u);
    // AviUtlに送る with no editor to reach says so before it runs anything.
    if (control.handler == Handler::SendToEditor) {
      EXPECT_EQ(h.fake.Boxes(), std::vector<std::string>{std::string(texts::kErrorTitle) + "|" +
                                                         std::string(texts::kNoEditor)});
      continue;
    }
    // With empty entries a run is recognised by its box about missing input, since an empty track
    // entry leaves the list absent. The comparison works both ways: the run has to leave this
    // trace and no other button may.
    EXPECT_EQ(h.dict.Track.has_value() || h.fake.Boxes() == std::vector<std::string>{kMissingInput},
              control.handler == Handler::Run);
  }
  Harness h;
  // The value for controls that are no buttons; pressing it has to be harmless.
  h.Press(Handler::None);
  EXPECT_TRUE(h.fake.calls.empty());
}

}  // namespace
}  // namespace sequora
