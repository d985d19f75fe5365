// The running editor reached through the stand-in (standin_editor.h): the block as the
// Windows programs read it, each request byte for byte as the extension receives it, and the
// real sequora-cli.exe run as a user runs it with --send and --check.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"
#include "service/win32/editor_link.h"
#include "standin_editor.h"
#include "support/test_support.h"

namespace sequora {

// Failures show the fields rather than the bytes of the objects.
inline void PrintTo(const EditorBlock& b, std::ostream* os) {
  *os << "{window " << b.window << ", " << b.width << "x" << b.height << ", " << b.videoRate << "/"
      << b.videoScale << " fps, " << b.audioRate << " Hz x" << b.audioChannels << ", API "
      << b.apiVersion << ", project \"" << Utf16ToUtf8(b.projectPath) << "\", flags " << b.flags
      << ", AviUtl " << b.aviutlVersion << ", extension " << b.extensionVersion << "}";
}

inline void PrintTo(const EditorLook& look, std::ostream* os) {
  constexpr const char* kSeen[] = {"None", "Busy", "Seen"};
  *os << kSeen[static_cast<int>(look.seen)] << " ";
  PrintTo(look.block, os);
}

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A stand-in whose requests land in a folder of its own. The folder outlives the stand-in,
// which writes into it until it ends.
struct RecordingEditor {
  test::TempDir records;
  std::unique_ptr<test::StandInEditor> editor;

  explicit RecordingEditor(std::vector<std::wstring> args) {
    args.push_back(L"--record");
    args.push_back(records.path.wstring());
    editor = test::StartStandInEditor(args);
  }
  std::vector<test::RecordedRequest> Requests() const {
    return test::ReadRecordedRequests(records.path);
  }
};

// The block carries the window as a 32-bit value, widened with its sign as Windows does.
HWND WindowOf(const EditorBlock& block) {
  return static_cast<HWND>(LongToHandle(static_cast<LONG>(block.window)));
}

DWORD ProcessOfWindow(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// The bytes of the legacy request: UTF-16, little-endian.
std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A Windows path inside a JSON string: it holds no quote or control character, and each
// backslash is doubled.
std::string InJson(std::string_view path) {
  std::string escaped;
  for (const char c : path) {
    if (c == '\\')
      escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string Hex(std::uintptr_t value) {
  std::ostringstream text;
  text << std::hex << value;
  return text.str();
}

const std::string kNoEditor(texts::kNoEditor);

std::string SentToAviutl2(const std::string& path) {
  return texts::SentToAviutl2(path);
}

std::string SentToAviutl(const std::string& path) {
  return texts::SentToAviutl(path);
}

std::string Aviutl2Request(const std::string& path) {
  return R"({"layer":0,"frameAdvance":0,"margin":-1,"files":[")" + InJson(path) + "\"]}";
}

std::string AviutlRequest(const std::string& path) {
  return R"({"layer":-1,"frameAdvance":0,"files":[")" + InJson(path) + "\"]}";
}

// The block, field by field, as each API version's extension shares it.

TEST(LookAtRunningEditor, ReadsEachVersionsBlock) {
  const struct {
    const char* name;
    std::vector<std::wstring> args;
    EditorBlock block;  // but the window, which is the stand-in's
  } cases[] = {
      {"AviUtl2 with a Japanese project at 29.97 fps",
       {L"--api", L"3", L"--size", L"1280x720", L"--rate", L"30000", L"--scale", L"1001",
        L"--audio", L"44100", L"--project", L"C:\\作品🎬\\曲.aup2", L"--flags", L"0",
        L"--aviutl-version", L"2003000", L"--gcmz-version", L"7"},
       {.width = 1280,
        .height = 720,
        .videoRate = 30000,
        .videoScale = 1001,
        .audioRate = 44100,
        .audioChannels = 2,
        .apiVersion = 3,
        .projectPath = u"C:\\作品🎬\\曲.aup2",
        .aviutlVersion = 2003000,
        .extensionVersion = 7}},
      {"AviUtl2 without a project",
       {L"--api", L"3", L"--no-project"},
       {.videoRate = 30,
        .videoScale = 1,
        .audioRate = 48000,
        .audioChannels = 2,
        .apiVersion = 3,
        .projectPath = u"",
        .aviutlVersion = 2002401,
        .extensionVersion = 1}},
      {"API 2: an English-patched ExEdit",
       {L"--api", L"2", L"--size", L"640x480", L"--rate", L"24", L"--project", L"D:\\動画\\曲.aup",
        L"--flags", L"1"},
       {.width = 640,
        .height = 480,
        .videoRate = 24,
        .videoScale = 1,
        .audioRate = 48000,
        .audioChannels = 2,
        .apiVersion = 2,
        .projectPath = u"D:\\動画\\曲.aup",
        .flags = 1}},
      // The block ends before Flags: what lies beyond it is no field.
      {"API 1",
       {L"--api", L"1", L"--project", L"C:\\曲.aup", L"--flags", L"3"},
       {.width = 1920,
        .height = 1080,
        .videoRate = 30,
        .videoScale = 1,
        .audioRate = 48000,
        .audioChannels = 2,
        .apiVersion = 1,
        .projectPath = u"C:\\曲.aup"}},
      {"API 1 without a project",
       {L"--api", L"1", L"--no-project"},
       {.videoRate = 30,
        .videoScale = 1,
        .audioRate = 48000,
        .audioChannels = 2,
        .apiVersion = 1,
        .projectPath = u""}},
      // Too old to name its version or its project.
      {"API 0",
       {L"--api", L"0", L"--size", L"800x600", L"--rate", L"60", L"--project", L"C:\\曲.aup"},
       {.width = 800,
        .height = 600,
        .videoRate = 60,
        .videoScale = 1,
        .audioRate = 48000,
        .audioChannels = 2,
        .projectPath = u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto editor = test::StartStandInEditor(c.args);
    const EditorLook look = win32::LookAtRunningEditor();
    ASSERT_EQ(look.seen, EditorSeen::Seen);
    // The window that answers requests is the editor's own.
    EXPECT_EQ(ProcessOfWindow(WindowOf(look.block)), editor->process.dwProcessId);
    EditorBlock expected = c.block;
    expected.window = look.block.window;
    EXPECT_EQ(look.block, expected);
  }
}

TEST(LookAtRunningEditor, NothingRuns) {
  EXPECT_EQ(win32::LookAtRunningEditor(), EditorLook{});
}

// An editor that keeps the block locked is busy, and the look gives up after its wait
// instead of hanging the window.
TEST(LookAtRunningEditor, ALockedBlockIsBusy) {
  const auto editor = test::StartStandInEditor({L"--hold-mutex"});
  const Clock::time_point start = Clock::now();
  const EditorLook look = win32::LookAtRunningEditor();
  const long long waited = MillisecondsSince(start);
  EXPECT_EQ(look.seen, EditorSeen::Busy);
  EXPECT_EQ(look.block, EditorBlock{});
  EXPECT_LT(waited, 3000);
}

// An editor that ended while holding the lock leaves it abandoned; whoever still holds the
// names reads its last block, but its window is gone and no request reaches it.
TEST(LookAtRunningEditor, AnEditorThatEndedHoldingTheLock) {
  auto editor = test::StartStandInEditor(
      {L"--api", L"3", L"--hold-mutex", L"--project", L"C:\\作品\\曲.aup2"});
  struct Held {
    HANDLE handle;
    ~Held() {
      if (handle)
        CloseHandle(handle);
    }
  };
  // These keep the names alive once the editor is gone; they close before it is stopped.
  const Held mutex{OpenMutexW(SYNCHRONIZE, FALSE, L"GCMZDropsMutex")};
  const Held mapping{OpenFileMappingW(FILE_MAP_READ, FALSE, L"GCMZDrops")};
  ASSERT_TRUE(mutex.handle && mapping.handle);
  TerminateProcess(editor->process.hProcess, 1);
  ASSERT_EQ(WaitForSingleObject(editor->process.hProcess, 10000), WAIT_OBJECT_0);

  const EditorLook look = win32::LookAtRunningEditor();
  EXPECT_EQ(look.seen, EditorSeen::Seen);
  EXPECT_EQ(look.block.apiVersion, 3);
  EXPECT_EQ(look.block.projectPath, u"C:\\作品\\曲.aup2");
  EXPECT_EQ(win32::SendToEditorWindow(look.block, FileRequest(look.block, "C:\\出力\\例.object"),
                                      nullptr, 1000),
            EditorAnswer::NoAnswer);
}

// Requests as the extension receives them.

TEST(SendToEditor, EachEditorReceivesTheRequestItReads) {
  using namespace std::string_view_literals;
  const struct {
    const char* name;
    std::vector<std::wstring> args;
    std::string path;
    unsigned kind;
    std::string bytes;
    std::string text;
  } cases[] = {
      // AviUtl2 reads UTF-8: a character beyond Shift_JIS goes as it is.
      {"AviUtl2",
       {L"--api", L"3"},
       "C:\\出力🎬\\例.object",
       2,
       R"({"layer":0,"frameAdvance":0,"margin":-1,"files":["C:\\出力🎬\\例.object"]})",
       SentToAviutl2("C:\\出力🎬\\例.object")},
      {"AviUtl, API 2",
       {L"--api", L"2"},
       "C:\\出力\\例.exo",
       1,
       R"({"layer":-1,"frameAdvance":0,"files":["C:\\出力\\例.exo"]})",
       SentToAviutl("C:\\出力\\例.exo")},
      {"AviUtl, API 1",
       {L"--api", L"1"},
       "D:\\動画 素材\\例.exo",
       1,
       R"({"layer":-1,"frameAdvance":0,"files":["D:\\動画 素材\\例.exo"]})",
       SentToAviutl("D:\\動画 素材\\例.exo")},
      {"AviUtl, API 0",
       {L"--api", L"0"},
       "C:\\出力\\例.exo",
       0,
       Utf16Bytes(u"-1\0"
                  u"0\0"
                  u"C:\\出力\\例.exo\0"sv),
       SentToAviutl("C:\\出力\\例.exo")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordingEditor editor(c.args);
    const SendReport report = SendToEditor(win32::NativeEditorLink(nullptr, 5000), c.path);
    EXPECT_EQ(report.outcome, SendOutcome::Sent);
    EXPECT_EQ(report.text, c.text);
    const std::vector<test::RecordedRequest> requests = editor.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, c.kind);
    EXPECT_EQ(requests[0].bytes, c.bytes);
    EXPECT_EQ(requests[0].senderHex, "0");
    EXPECT_TRUE(requests[0].rejected.empty());
  }
}

// The window of the program may be made after its link: each send names the one there is then.
TEST(SendToEditor, TheSenderIsTheLinksWindowAtEachSend) {
  const RecordingEditor editor({L"--api", L"3"});
  HWND window = nullptr;
  const EditorLink link = win32::NativeEditorLink(&window, 5000);
  EXPECT_EQ(SendToEditor(link, "C:\\出力\\一.object").outcome, SendOutcome::Sent);
  window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendToEditor(link, "C:\\出力\\二.object").outcome, SendOutcome::Sent);
  const std::string windowHex = Hex(reinterpret_cast<std::uintptr_t>(window));
  DestroyWindow(window);

  const std::vector<test::RecordedRequest> requests = editor.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].senderHex, "0");
  EXPECT_EQ(requests[0].bytes, Aviutl2Request("C:\\出力\\一.object"));
  EXPECT_EQ(requests[1].senderHex, windowHex);
  EXPECT_EQ(requests[1].bytes, Aviutl2Request("C:\\出力\\二.object"));
}

// What the user is told when the file does not go in, and whether a request left at all.
TEST(SendToEditor, EveryOutcomeButSent) {
  const struct {
    const char* name;
    std::optional<std::vector<std::wstring>> editor;  // nothing: none runs
    std::string path;
    SendOutcome outcome;
    std::string text;
    std::size_t requests;
  } cases[] = {
      {"no editor", std::nullopt, "C:\\出力\\例.object", SendOutcome::NoEditor, kNoEditor, 0},
      {"busy",
       {{L"--api", L"3", L"--hold-mutex"}},
       "C:\\出力\\例.object",
       SendOutcome::NoAnswer,
       "AviUtl が応答しません: GCMZDrops の共有情報が使用中のままです",
       0},
      {"no project",
       {{L"--api", L"3", L"--no-project"}},
       "C:\\出力\\例.object",
       SendOutcome::NoProject,
       "AviUtl2 でプロジェクトが開かれていません: プロジェクトを開いてから送ってください",
       0},
      {"refused by AviUtl2",
       {{L"--api", L"3", L"--answer", L"refuse"}},
       "C:\\出力\\例.object",
       SendOutcome::Refused,
       texts::EditorRefused("AviUtl2", "GCMZDrops2"),
       1},
      {"refused by AviUtl",
       {{L"--api", L"2", L"--answer", L"refuse"}},
       "C:\\出力\\例.exo",
       SendOutcome::Refused,
       texts::EditorRefused("AviUtl", "GCMZDrops"),
       1},
      // AviUtl 1.x opens files in Shift_JIS, which has no 🎬.
      {"a path AviUtl cannot open",
       {{L"--api", L"2"}},
       "C:\\出力🎬\\例.exo",
       SendOutcome::Unopenable,
       "AviUtl では開けないパスです (Shift_JIS にない文字 U+1F3AC「🎬」): C:\\出力🎬\\例.exo。"
       "出力先のフォルダとファイル名を変えてください",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<RecordingEditor> editor;
    if (c.editor)
      editor.emplace(*c.editor);
    const SendReport report = SendToEditor(win32::NativeEditorLink(nullptr, 5000), c.path);
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(report.text, c.text);
    if (editor) {
      EXPECT_EQ(editor->Requests().size(), c.requests);
    }
  }
}

// An editor still inserting when the time is up: the sender stops waiting at its timeout, and
// the request had arrived all the same.
TEST(SendToEditor, NoAnswerWithinTheTimeout) {
  const RecordingEditor editor({L"--api", L"3", L"--delay", L"2000"});
  const Clock::time_point start = Clock::now();
  const SendReport report =
      SendToEditor(win32::NativeEditorLink(nullptr, 300), "C:\\出力\\例.object");
  const long long waited = MillisecondsSince(start);
  EXPECT_EQ(report.outcome, SendOutcome::NoAnswer);
  EXPECT_EQ(report.text,
            "AviUtl2 から 0.3 秒待っても返事がありません: 置けたかどうか AviUtl2 のタイムラインを"
            "確かめてください");
  EXPECT_LT(waited, 1500);
  const std::vector<test::RecordedRequest> requests = editor.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bytes, Aviutl2Request("C:\\出力\\例.object"));
}

// The real sequora-cli.exe, through the shell, with a job of its own folder.

test::Outcome RunCli(const std::vector<std::string>& args) {
  std::string command = test::ShellQuote(SEQUORA_CLI_EXE);
  for (const std::string& arg : args)
    command += " " + test::ShellQuote(arg);
  return test::RunCommand(command);
}

const std::string kDoneLine =
    std::string(texts::kDoneTitle) + ": " + std::string(texts::kDone) + "\n";

// A user's folder: the example project, the output's folder and the job naming the output
// (relative, found from the job's folder). Returns the job file's path.
std::string WriteJob(const test::TempDir& dir, std::string_view output, std::string_view fps = "30",
                     std::string_view name = "job.json") {
  if (!std::filesystem::exists(dir.path / "example.rpp"))
    std::filesystem::copy_file(SEQUORA_EXAMPLE_PROJECT, dir.path / "example.rpp");
  std::filesystem::create_directories((dir.path / PathFromUtf8(output)).parent_path());
  Json job = {{"RPPPath", "example.rpp"}, {"EXOPath", std::string(output)}, {"fps", fps}};
  return PathToUtf8(dir.Write(name, job.dump()));
}

// The written file as Windows spells it.
std::string Written(const test::TempDir& dir, std::string_view output) {
  return PathToUtf8((dir.path / PathFromUtf8(output)).make_preferred());
}

std::string NoProjectLine(const std::string&) {
  return "AviUtl2 でプロジェクトが開かれていません: プロジェクトを開いてから送ってください";
}

// A send of the written file and what comes of it.
struct SendCase {
  const char* name;
  std::optional<std::vector<std::wstring>> editor;  // nothing: none runs
  std::string output;                               // EXOPath, from the job's folder
  std::string written;                              // the file it makes, from there too
  int status;
  // The line after the conversion's, of the written path.
  std::string (*line)(const std::string& written);
  // The request the editor receives, of the written path; null: none.
  std::string (*request)(const std::string& written);
};

void ExpectSend(const SendCase& c) {
  SCOPED_TRACE(c.name);
  const test::TempDir dir;
  const std::string job = WriteJob(dir, c.output);
  std::optional<RecordingEditor> editor;
  if (c.editor)
    editor.emplace(*c.editor);
  const test::Outcome outcome = RunCli({"--send", job});
  const std::string written = Written(dir, c.written);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.out, "");
  // A send known to be refused writes nothing; once it is written, the file stays whatever the
  // editor makes of it.
  const bool writes = c.status == 0 || c.request != nullptr;
  EXPECT_EQ(outcome.err, (writes ? kDoneLine : "") + c.line(written) + "\n");
  EXPECT_EQ(std::filesystem::is_regular_file(PathFromUtf8(written)), writes) << written;
  if (!editor)
    return;
  const std::vector<test::RecordedRequest> requests = editor->Requests();
  if (!c.request) {
    EXPECT_TRUE(requests.empty());
    return;
  }
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bytes, c.request(written));
  EXPECT_TRUE(requests[0].rejected.empty());
}

TEST(SequoraCliSend, EachOutcome) {
  const SendCase cases[] = {
      {"sent to AviUtl2",
       {{L"--api", L"3"}},
       "out/例.object",
       "out/例.object",
       0,
       SentToAviutl2,
       Aviutl2Request},
      {"sent to AviUtl",
       {{L"--api", L"2"}},
       "出力/例.exo",
       "出力/例.exo",
       0,
       SentToAviutl,
       AviutlRequest},
      {"no editor", std::nullopt, "out/例.object", "out/例.object", 1,
       [](const std::string&) { return kNoEditor; }, nullptr},
      {"no project",
       {{L"--api", L"3", L"--no-project"}},
       "out/例.object",
       "out/例.object",
       1,
       NoProjectLine,
       nullptr},
      {"an .exo for AviUtl2",
       {{L"--api", L"3"}},
       "out/例.exo",
       "out/例.exo",
       1,
       [](const std::string&) {
         return std::string(
             "AviUtl2 に送れるのは .object のファイルです: "
             "出力ファイル名を「例.object」にして送ってください");
       },
       nullptr},
      {"an .object for AviUtl",
       {{L"--api", L"1"}},
       "out/例.object",
       "out/例.object",
       1,
       [](const std::string&) {
         return std::string(
             "AviUtl に送れるのは .exo のファイルです: 出力ファイル名を「例.exo」にして送って"
             "ください");
       },
       nullptr},
      {"refused",
       {{L"--api", L"3", L"--answer", L"refuse"}},
       "out/例.object",
       "out/例.object",
       1,
       [](const std::string&) { return texts::EditorRefused("AviUtl2", "GCMZDrops2"); },
       Aviutl2Request},
      {"a folder AviUtl cannot open",
       {{L"--api", L"2"}},
       "出力🎬/例.exo",
       "出力🎬/例.exo",
       1,
       [](const std::string& written) {
         return "AviUtl では開けないパスです (Shift_JIS にない文字 U+1F3AC「🎬」): " + written +
                "。出力先のフォルダとファイル名を変えてください";
       },
       nullptr},
  };
  for (const SendCase& c : cases)
    ExpectSend(c);
}

// Windows drops the dots and spaces at the end of a file name: "例.object." is written as
// "例.object". The editor must be told, and the user shown, the file that is there, and the
// name to use instead is that of the file too. The job here is given by its full path, so
// the output's path is a full one already, as in the window.
TEST(SequoraCliSend, TheFileAsWindowsNamedIt) {
  const SendCase cases[] = {
      {"a dot after the name",
       {{L"--api", L"3"}},
       "out/例.object.",
       "out/例.object",
       0,
       SentToAviutl2,
       Aviutl2Request},
      {"a space after the name",
       {{L"--api", L"2"}},
       "out/例.exo ",
       "out/例.exo",
       0,
       SentToAviutl,
       AviutlRequest},
      {"an .exo for AviUtl2",
       {{L"--api", L"3"}},
       "out/例.exo.",
       "out/例.exo",
       1,
       [](const std::string&) {
         return std::string(
             "AviUtl2 に送れるのは .object のファイルです: "
             "出力ファイル名を「例.object」にして送ってください");
       },
       nullptr},
  };
  for (const SendCase& c : cases)
    ExpectSend(c);
}

// A job that writes nothing sends nothing: its own failure is the only line.
TEST(SequoraCliSend, NothingWrittenNothingSent) {
  const test::TempDir dir;
  const std::string job = WriteJob(dir, "out/例.object");
  std::filesystem::remove(dir.path / "out");
  const RecordingEditor editor({L"--api", L"3"});
  const test::Outcome outcome = RunCli({"--send", job});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  EXPECT_EQ(outcome.err.find("AviUtl"), std::string::npos) << outcome.err;
  EXPECT_TRUE(editor.Requests().empty());
}

// The converter waits for AviUtl2 to insert the objects as long as it gives it, 5 seconds.
TEST(SequoraCliSend, NoAnswerInTime) {
  const test::TempDir dir;
  const std::string job = WriteJob(dir, "out/例.object");
  const RecordingEditor editor({L"--api", L"3", L"--delay", L"8000"});
  const test::Outcome outcome = RunCli({"--send", job});
  const std::string written = Written(dir, "out/例.object");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, kDoneLine +
                             "AviUtl2 から 5 秒待っても返事がありません: 置けたかどうか AviUtl2 の"
                             "タイムラインを確かめてください\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(written)));
  const std::vector<test::RecordedRequest> requests = editor.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bytes, Aviutl2Request(written));
}

TEST(SequoraCliSend, UsageErrors) {
  const std::string usage =
      "使い方: sequora-cli [--check | --list | --send] ジョブ.json [ジョブ.json ...]\n";
  const test::TempDir dir;
  const std::string job = WriteJob(dir, "out/例.object");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"no job", {"--send"}, usage},
      // A check writes nothing that could be sent.
      {"check and send",
       {"--check", "--send", job},
       std::string(texts::kCheckWithSend) + "\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Outcome outcome = RunCli(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path / PathFromUtf8("out/例.object")));
}

// A job's rate against the editor's project: another rate is refused before anything is
// written, "editor" takes the project's exact rate, and the file is that of a conversion at it.
TEST(SequoraCliSend, TheEditorsFrameRate) {
  const test::TempDir dir;
  const std::vector<std::wstring> ntsc = {L"--api", L"3", L"--rate", L"30000", L"--scale", L"1001"};
  {
    const RecordingEditor editor(ntsc);
    const test::Outcome outcome = RunCli({"--send", WriteJob(dir, "out/60.object", "60")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              texts::JobFpsDiffersFromEditor("60", "AviUtl2", "29.97002997002997") + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out" / "60.object"));
    EXPECT_TRUE(editor.Requests().empty());
  }
  // The same conversion with the rate written out, for the bytes to expect.
  ASSERT_EQ(RunCli({WriteJob(dir, "out/ref.object", "29.97002997002997", "ref.json")}).status, 0);
  {
    const RecordingEditor editor(ntsc);
    const test::Outcome outcome =
        RunCli({"--send", WriteJob(dir, "out/editor.object", "editor", "editor.json")});
    const std::string written = Written(dir, "out/editor.object");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, kDoneLine + SentToAviutl2(written) + "\n");
    EXPECT_EQ(test::ReadAll(dir.path / "out" / "editor.object"),
              test::ReadAll(dir.path / "out" / "ref.object"));
    const std::vector<test::RecordedRequest> requests = editor.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes, Aviutl2Request(written));
  }
  // Where none runs, "editor" names no rate.
  const test::Outcome none = RunCli({WriteJob(dir, "out/none.object", "editor", "none.json")});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, texts::NoEditorFps(texts::kNoEditor) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "out" / "none.object"));

  // --check warns of the difference, and takes "editor" as converting does.
  const RecordingEditor editor(ntsc);
  const test::Outcome checked =
      RunCli({"--check", WriteJob(dir, "out/60.object", "60"),
              WriteJob(dir, "out/editor.object", "editor", "editor.json")});
  EXPECT_EQ(checked.status, 0);
  const std::size_t end = checked.out.find('\n');
  ASSERT_NE(end, std::string::npos) << checked.out;
  const Json first = Json::parse(checked.out.substr(0, end), nullptr, false);
  const Json second = Json::parse(checked.out.substr(end + 1), nullptr, false);
  ASSERT_TRUE(first.is_object() && second.is_object()) << checked.out;
  EXPECT_EQ(first["warnings"],
            Json::array({texts::CheckedFpsDiffersFromEditor("60", "AviUtl2", "29.97002997002997")}))
      << checked.out;
  EXPECT_EQ(second["warnings"], Json::array()) << checked.out;
  EXPECT_EQ(second["ok"], true) << checked.out;
}

// --check tells what the running editor has open, so that a job's frame rate can be taken
// from it; it writes nothing and sends nothing.
TEST(SequoraCliCheck, TellsOfTheRunningEditor) {
  const struct {
    const char* name;
    std::optional<std::vector<std::wstring>> editor;  // nothing: none runs
    Json expected;
    std::string printed;  // a piece of the line as it is printed
  } cases[] = {
      // The rate reads back as exactly 30000/1001, and its text is what the FPS entry takes.
      {"AviUtl2 at 29.97 fps",
       {{L"--api", L"3", L"--size", L"1280x720", L"--rate", L"30000", L"--scale", L"1001",
         L"--project", L"C:\\作品🎬\\曲.aup2"}},
       {{"name", "AviUtl2"},
        {"answered", true},
        {"project_open", true},
        {"fps", 30000.0 / 1001.0},
        {"fps_text", "29.97002997002997"},
        {"video_rate", 30000},
        {"video_scale", 1001},
        {"width", 1280},
        {"height", 720},
        {"project", "C:\\作品🎬\\曲.aup2"},
        {"api", 3}},
       R"("fps":29.97002997002997,"fps_text":"29.97002997002997",)"},
      {"AviUtl without a project",
       {{L"--api", L"2", L"--no-project"}},
       {{"name", "AviUtl"},
        {"answered", true},
        {"project_open", false},
        {"fps", nullptr},
        {"fps_text", nullptr},
        {"video_rate", 30},
        {"video_scale", 1},
        {"width", 0},
        {"height", 0},
        {"project", ""},
        {"api", 2}},
       R"("fps":null,"fps_text":null,)"},
      {"busy",
       {{L"--hold-mutex"}},
       {{"name", nullptr},
        {"answered", false},
        {"project_open", false},
        {"fps", nullptr},
        {"fps_text", nullptr},
        {"video_rate", 0},
        {"video_scale", 0},
        {"width", 0},
        {"height", 0},
        {"project", ""},
        {"api", 0}},
       R"("editor":{"name":null,"answered":false,)"},
      // The line is then the same as on a system without editors.
      {"none runs", std::nullopt, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempDir dir;
    const std::string job = WriteJob(dir, "out/例.object");
    std::optional<RecordingEditor> editor;
    if (c.editor)
      editor.emplace(*c.editor);
    const test::Outcome outcome = RunCli({"--check", job});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    ASSERT_EQ(outcome.out.find('\n'), outcome.out.size() - 1) << outcome.out;
    const Json line = Json::parse(outcome.out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << outcome.out;
    EXPECT_EQ(line.value("ok", false), true) << outcome.out;
    if (!c.editor) {
      EXPECT_FALSE(line.contains("editor")) << outcome.out;
    } else {
      ASSERT_TRUE(line.contains("editor")) << outcome.out;
      EXPECT_EQ(line["editor"], c.expected) << outcome.out;
      EXPECT_NE(outcome.out.find(c.printed), std::string::npos) << outcome.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path / PathFromUtf8("out/例.object")));
    if (editor) {
      EXPECT_TRUE(editor->Requests().empty());
    }
  }
}

}  // namespace
}  // namespace sequora
