// The running editor as the window and the converter see it, through a link that plays the
// editor: what is shown of it, each outcome of a send, and the window's handlers.
#include "service/editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/fake_dialogs.h"
#include "support/fake_editor.h"
#include "support/test_support.h"
#include "ui/window.h"

namespace sequora {
namespace {

namespace fs = std::filesystem;
using test::FakeEditor;
using test::Running;

TEST(Editor, StatusLine) {
  EditorLook busy;
  busy.seen = EditorSeen::Busy;
  const struct {
    EditorLook look;
    EditorStatus status;
  } cases[] = {
      // Sequora looks for one, and says where the extension is to be had.
      {EditorLook{}, {std::string(texts::kNoEditorStatus), std::string(texts::kNoEditorWhere)}},
      {busy, {"AviUtl: 応答がありません", ""}},
      {Running(2, 0), {"AviUtl", "プロジェクトが開かれていません"}},
      {Running(3, 0), {"AviUtl2", "プロジェクトが開かれていません"}},
      {Running(3), {"AviUtl2: 1920×1080 30fps", "曲.aup2"}},
      {Running(1, 1280, 30000, 1001, u"D:\\作業\\曲.aup"),
       {"AviUtl: 1280×1080 29.97fps", "曲.aup"}},
      {Running(3, 1920, 24000, 1001, u""),
       {"AviUtl2: 1920×1080 23.976fps", "(未保存のプロジェクト)"}},
      // A rate that is no rate is left out rather than shown as nonsense.
      {Running(3, 1920, 30, 0), {"AviUtl2: 1920×1080", "曲.aup2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditorStatusOf(c.look), c.status);
  }
  EXPECT_EQ(EditorProjectFps(Running(3, 1920, 30000, 1001)), 30000.0 / 1001.0);
  EXPECT_EQ(EditorProjectFps(Running(3, 0)), std::nullopt);
  EXPECT_EQ(EditorProjectFps(busy), std::nullopt);
}

// The FPS entry against the editor's project: only a number that reads as another rate differs.
TEST(Editor, FpsDiffersFromEditor) {
  const EditorLook ntsc = Running(3, 1920, 30000, 1001);
  const struct {
    const char* name;
    EditorLook look;
    const char* fps;
    std::optional<double> differs;
  } cases[] = {
      {"exact rate", ntsc, "29.97002997002997", std::nullopt},
      {"rounded rate", ntsc, "29.97", 30000.0 / 1001.0},
      {"other rate", ntsc, "60", 30000.0 / 1001.0},
      {"same rate written otherwise", Running(3), "３０.0", std::nullopt},
      {"no number: the conversion says so", ntsc, "abc", std::nullopt},
      {"empty", ntsc, "", std::nullopt},
      {"no project", Running(3, 0), "60", std::nullopt},
      {"no editor", EditorLook{}, "60", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FpsDiffersFromEditor(c.look, ReadFrameRate(c.fps)), c.differs);
  }
}

TEST(Editor, EveryOutcomeOfASend) {
  test::TempDir dir;
  const std::string object =
      PathToUtf8(dir.path / PathFromUtf8("出力") / PathFromUtf8("曲.object"));
  const std::string exo = PathToUtf8(dir.path / PathFromUtf8("出力") / PathFromUtf8("曲.exo"));
  const std::string shown =
      PathToUtf8((dir.path / PathFromUtf8("出力") / PathFromUtf8("曲.exo")).make_preferred());
  EditorLook busy;
  busy.seen = EditorSeen::Busy;
  EditorLook windowless = Running(3);
  windowless.block.window = 0;
  const std::string noEditor(texts::kNoEditor);
  struct Case {
    const char* name;
    EditorLook look;
    EditorAnswer answer;
    std::string path;
    SendOutcome outcome;
    std::string text;  // the start of the line
    bool requested;
  };
  const std::vector<Case> cases = {
      {"nothing runs", EditorLook{}, EditorAnswer::Accepted, object, SendOutcome::NoEditor,
       noEditor, false},
      {"no window in the block", windowless, EditorAnswer::Accepted, object, SendOutcome::NoEditor,
       noEditor, false},
      {"locked block", busy, EditorAnswer::Accepted, object, SendOutcome::NoAnswer,
       "AviUtl が応答しません", false},
      {"no project", Running(3, 0), EditorAnswer::Accepted, object, SendOutcome::NoProject,
       "AviUtl2 でプロジェクトが開かれていません: プロジェクトを開いてから送ってください", false},
      {".exo to AviUtl2", Running(3), EditorAnswer::Accepted, exo, SendOutcome::WrongFormat,
       "AviUtl2 に送れるのは .object のファイルです: 出力ファイル名を「曲.object」にして送って"
       "ください",
       false},
      {".object to AviUtl", Running(2), EditorAnswer::Accepted, object, SendOutcome::WrongFormat,
       "AviUtl に送れるのは .exo のファイルです: 出力ファイル名を「曲.exo」にして送ってください",
       false},
      // AviUtl 1.x opens the temporary folder's files on every system; AviUtl2 only those of
      // a drive, as the Windows suites show.
      {"refused", Running(2), EditorAnswer::Refused, exo, SendOutcome::Refused,
       texts::EditorRefused("AviUtl", "GCMZDrops"), true},
      {"no answer", Running(1), EditorAnswer::NoAnswer, exo, SendOutcome::NoAnswer,
       "AviUtl から 5 秒待っても返事がありません: 置けたかどうか AviUtl のタイムラインを確かめ"
       "てください",
       true},
      {"sent", Running(2), EditorAnswer::Accepted, exo, SendOutcome::Sent,
       "AviUtl に送りました: " + shown +
           " (編集カーソルの位置、表示中の一番上のレイヤから)。"
           "置けなかったときは AviUtl がメッセージを出します",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEditor editor{c.look, c.answer, {}};
    const SendReport report = SendToEditor(editor.Link(), c.path);
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_TRUE(report.text.starts_with(c.text)) << report.text;
    EXPECT_EQ(report.text.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(report.seen, c.look);
    EXPECT_EQ(editor.requests.size(), c.requested ? 1u : 0u);
  }
  EXPECT_EQ(SendToEditor(EditorLink{}, object).outcome, SendOutcome::NoEditor);
}

// The editor is told the file as an absolute path without "." or "..", whatever the entry
// held; a path it could not open is not sent at all.
TEST(Editor, ThePathTheEditorIsGiven) {
  test::TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path);
  FakeEditor editor{Running(2), EditorAnswer::Accepted, {}};
  const SendReport report = SendToEditor(editor.Link(), "sub/./../出力.exo");
  fs::current_path(previous);
  ASSERT_EQ(editor.requests.size(), 1u);
  const std::string full =
      PathToUtf8((fs::absolute(dir.path) / PathFromUtf8("出力.exo")).make_preferred());
  EXPECT_EQ(editor.requests[0].bytes,
            R"({"layer":-1,"frameAdvance":0,"files":[)" + JsonString(full) + "]}");
  EXPECT_NE(report.text.find(full), std::string::npos) << report.text;

  FakeEditor aviutl{Running(1), EditorAnswer::Accepted, {}};
  const SendReport unopenable =
      SendToEditor(aviutl.Link(), PathToUtf8(dir.path / PathFromUtf8("🎬.exo")));
  EXPECT_EQ(unopenable.outcome, SendOutcome::Unopenable);
  EXPECT_TRUE(unopenable.text.starts_with("AviUtl では開けないパスです (Shift_JIS にない文字 "))
      << unopenable.text;
  EXPECT_TRUE(aviutl.requests.empty());
}

// The window's side: what it shows of the editor, its frame rate taken into the FPS entry, the
// overview's warning while they differ, and 実行 followed by the send.
struct Window {
  test::TempDir dir;
  MyDict dict;
  WindowState state{dict};
  test::FakeDialogs fake;
  Dialogs dialogs = fake.Bind();
  FakeEditor editor{Running(3, 1920, 30000, 1001), EditorAnswer::Accepted, {}};

  Window() {
    state.configFile = dir.path / "config.ini";
    state.editor = editor.Link();
    ValueOf(state, Field::RPPPath).text = PathToUtf8(dir.Write(
        "song.rpp",
        "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n  <TRACK {A}\n    <ITEM\n      POSITION 1\n"
        "      SNAPOFFS 0\n      LENGTH 2\n    >\n  >\n>\n"));
  }
  void Press(Handler handler) { sequora::Press(handler, state, dialogs); }
  std::string Output(std::string_view name) const {
    return PathToUtf8(dir.path / PathFromUtf8(name));
  }
};

// What the window's two editor labels show, as one text.
std::string Status(const WindowState& state) {
  ControlSpec label;
  label.kind = ControlKind::Label;
  label.objectName = std::string(kEditorStatusName);
  std::string shown = *ShownText(state, label);
  label.objectName = std::string(kEditorProjectName);
  return shown + "|" + *ShownText(state, label);
}

TEST(EditorInTheWindow, FpsFollowsTheEditorUntilTypedByHand) {
  Window w;
  ControlSpec useFps;
  useFps.kind = ControlKind::Button;
  useFps.handler = Handler::UseEditorFps;
  EXPECT_FALSE(IsEnabled(w.state, useFps));
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "60");
  // Seen at start: its exact rate, which reads back as 30000/1001, without a press.
  w.Press(Handler::LookAtEditor);
  EXPECT_EQ(Status(w.state), "AviUtl2: 1920×1080 29.97fps|曲.aup2");
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "29.97002997002997");
  EXPECT_TRUE(IsEnabled(w.state, useFps));
  w.Press(Handler::Check);
  EXPECT_EQ(w.state.overviewText.find("注意: FPS欄"), std::string::npos) << w.state.overviewText;

  // The project in the editor changed its rate while the window was in the background: FPS
  // follows, and the overview is checked again with it.
  w.editor.look = Running(3, 1920, 30, 1);
  w.Press(Handler::LookAtEditor);
  EXPECT_EQ(Status(w.state), "AviUtl2: 1920×1080 30fps|曲.aup2");
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "30");
  EXPECT_TRUE(w.state.overviewText.starts_with("実行すると: ")) << w.state.overviewText;

  // Typed by hand: it stays, and the overview says that it differs.
  ValueOf(w.state, Field::fps).text = "25";
  w.Press(Handler::Check);
  w.editor.look = Running(3, 1920, 30000, 1001);
  w.Press(Handler::LookAtEditor);
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "25");
  const std::string warning =
      "注意: " + texts::FpsDiffersFromEditor("25", "AviUtl2", "29.97002997002997");
  EXPECT_NE(w.state.overviewText.find("\n" + warning + "\n"), std::string::npos)
      << w.state.overviewText;

  // AviUtlのFPSを使う takes it again, and FPS follows from then on.
  w.Press(Handler::UseEditorFps);
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "29.97002997002997");
  EXPECT_EQ(w.state.overviewText.find("注意: FPS欄"), std::string::npos) << w.state.overviewText;
  w.editor.look = Running(3, 1920, 24000, 1001);
  w.Press(Handler::LookAtEditor);
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "23.976023976023978");

  // The editor closed: the status says Sequora looks for one, its rate can not be taken, and
  // FPS keeps the last rate.
  w.editor.look = EditorLook{};
  w.Press(Handler::LookAtEditor);
  EXPECT_EQ(Status(w.state),
            std::string(texts::kNoEditorStatus) + "|" + std::string(texts::kNoEditorWhere));
  EXPECT_FALSE(IsEnabled(w.state, useFps));
  EXPECT_EQ(w.state.overviewText.find("注意: FPS欄"), std::string::npos) << w.state.overviewText;
  w.Press(Handler::UseEditorFps);
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "23.976023976023978");
  EXPECT_EQ(w.fake.calls, std::vector<std::string>{});
}

TEST(EditorInTheWindow, SendWritesThenSendsWithOneBox) {
  Window w;
  w.editor.look = Running(2, 1280, 30000, 1001, u"C:\\動画\\曲.aup");
  ValueOf(w.state, Field::EXOPath).text = w.Output("曲.exo");
  w.Press(Handler::SendToEditor);
  ASSERT_TRUE(fs::exists(w.dir.path / PathFromUtf8("曲.exo")));
  ASSERT_EQ(w.editor.requests.size(), 1u);
  EXPECT_EQ(w.editor.requests[0].kind, 1u);
  ASSERT_EQ(w.fake.calls.size(), 1u);
  EXPECT_TRUE(w.fake.calls[0].starts_with("box|AviUtlに送る|AviUtl に送りました: "))
      << w.fake.calls[0];
  EXPECT_TRUE(w.state.overviewText.starts_with("書き出しました")) << w.state.overviewText;
  EXPECT_EQ(Status(w.state), "AviUtl: 1280×1080 29.97fps|曲.aup");
  // FPS followed the editor before the file was made.
  EXPECT_EQ(ValueOf(w.state, Field::fps).text, "29.97002997002997");

  // A run that stops before writing sends nothing: its own box says why.
  ValueOf(w.state, Field::fps).text = "";
  w.fake.calls.clear();
  w.Press(Handler::SendToEditor);
  EXPECT_EQ(w.editor.requests.size(), 1u);
  EXPECT_EQ(w.fake.calls, std::vector<std::string>{"box|エラー|" + std::string(texts::kFillIn)});
  EXPECT_EQ(w.state.focus, FieldInfo(Field::fps).objectName);
}

// Every refusal that can be known before converting comes first, alone, and leaves the output
// folder as it was.
TEST(EditorInTheWindow, RefusedBeforeAnythingIsWritten) {
  EditorLook busy;
  busy.seen = EditorSeen::Busy;
  const struct {
    const char* name;
    EditorLook look;
    const char* output;
    std::string box;
  } cases[] = {
      {"no editor", EditorLook{}, "曲.object", std::string(texts::kNoEditor)},
      {"locked block", busy, "曲.object", std::string(texts::kEditorBusy)},
      {"no project", Running(3, 0), "曲.object", texts::EditorHasNoProject("AviUtl2")},
      {".exo for AviUtl2", Running(3), "曲.exo",
       texts::EditorTakesOther("AviUtl2", ".object", "曲.object")},
      {".object for AviUtl", Running(2), "曲.object",
       texts::EditorTakesOther("AviUtl", ".exo", "曲.exo")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.editor.look = c.look;
    // A moving parameter whose 注意 would come before the send's box if the run went ahead.
    ASSERT_TRUE(AppendEffect(w.dict, w.state.rows, "座標"));
    w.state.rows.values[0].movement = "直線移動";
    w.state.rows.values[0].end = "100";
    ValueOf(w.state, Field::EXOPath).text = w.Output(c.output);
    w.Press(Handler::SendToEditor);
    EXPECT_EQ(w.fake.calls, std::vector<std::string>{"box|エラー|" + c.box});
    EXPECT_TRUE(w.editor.requests.empty());
    EXPECT_FALSE(fs::exists(w.dir.path / PathFromUtf8(c.output)));
  }

  // A name AviUtl 1.x cannot open (é is not in code page 932): refused before writing too.
  Window w;
  w.editor.look = Running(2);
  ValueOf(w.state, Field::EXOPath).text = w.Output("café.exo");
  w.Press(Handler::SendToEditor);
  ASSERT_EQ(w.fake.calls.size(), 1u);
  EXPECT_TRUE(w.fake.calls[0].starts_with("box|エラー|AviUtl では開けないパスです"))
      << w.fake.calls[0];
  EXPECT_FALSE(fs::exists(w.dir.path / PathFromUtf8("café.exo")));
}

// A rate typed by hand that differs from the editor's is asked about before writing: yes (the
// default) converts at the editor's rate, no as typed, cancel writes nothing.
TEST(EditorInTheWindow, SendAsksWhenTheRatesDiffer) {
  const std::string question =
      "ask3|AviUtlに送る|" + texts::SendAtWhichFps("30", "AviUtl", "29.97002997002997");
  const struct {
    const char* answer;
    bool written;
    const char* fps;  // the entry afterwards, and the rate converted at
  } cases[] = {
      {"yes", true, "29.97002997002997"},
      {"no", true, "30"},
      {"cancel", false, "30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Window w;
    w.editor.look = Running(2, 1920, 30000, 1001);
    w.Press(Handler::LookAtEditor);
    ValueOf(w.state, Field::fps).text = "30";
    ValueOf(w.state, Field::EXOPath).text = w.Output("曲.exo");
    w.fake.answers = {c.answer};
    w.Press(Handler::SendToEditor);
    ASSERT_FALSE(w.fake.calls.empty());
    EXPECT_EQ(w.fake.calls[0], question);
    EXPECT_EQ(ValueOf(w.state, Field::fps).text, c.fps);
    EXPECT_EQ(fs::exists(w.dir.path / PathFromUtf8("曲.exo")), c.written);
    EXPECT_EQ(w.editor.requests.size(), c.written ? 1u : 0u);
    if (c.written) {
      EXPECT_EQ(w.dict.fps, c.fps);
    } else {
      EXPECT_EQ(w.fake.calls.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace sequora
